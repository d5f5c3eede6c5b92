#pragma once

// How the physics world marks the Bullet objects it owns and sorts them into
// collision groups. Internal to the physics folder.

namespace engine {

// What a Bullet object's user pointer is; other values belong to objects
// someone else added, which touch reports and queries leave out.
constexpr int kColliderObject = 0x70687901;  // pointer: Collider
constexpr int kBodyObject = 0x70687902;      // pointer: Rigidbody

// Collision groups. Pairs that meet: dynamic with anything; kinematic with
// triggers; static solids with triggers that move with a body; triggers that
// move with a body with each other and static triggers.
constexpr int kDynamic = 1;
constexpr int kKinematic = 2;
constexpr int kStatic = 4;
constexpr int kBodyTrigger = 8;
constexpr int kStaticTrigger = 16;
constexpr int kMaskDynamic = kDynamic | kKinematic | kStatic | kBodyTrigger | kStaticTrigger;
constexpr int kMaskKinematic = kDynamic | kBodyTrigger | kStaticTrigger;
constexpr int kMaskStatic = kDynamic | kBodyTrigger;
constexpr int kMaskBodyTrigger = kDynamic | kKinematic | kStatic | kBodyTrigger | kStaticTrigger;
constexpr int kMaskStaticTrigger = kDynamic | kKinematic | kBodyTrigger;

}  // namespace engine
