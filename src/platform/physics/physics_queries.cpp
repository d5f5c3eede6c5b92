/*
 * Answers ray, line and sphere queries with the nearest collider that a QueryFilter lets through.
 * Each query calls prepare_query(), turns away unusable input, then runs a Bullet test whose
 * callback filters twice: whole objects in needsCollision(), and layers in addSingleResult(), once
 * the part that was hit is known. With exact_boxes, rays settle box shapes through enter_box()
 * during the broadphase walk, and cast_ray() keeps the nearer of that result and Bullet's. found()
 * then maps object and part to a collider, and hit_of() fills in the caller's result.
 */
#include "platform/physics/physics_queries.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "platform/core/game_object.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/bullet_objects.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace engine {

// Null and repeated bodies take no slot. With all slots taken the assert fires; where asserts are
// compiled out, the extra body is simply not ignored.
QueryFilter& QueryFilter::ignore(const Rigidbody* body) {
    if (!body || ignores(body)) return *this;
    const auto free = std::find(ignored.begin(), ignored.end(), nullptr);
    assert(free != ignored.end() && "a query ignores at most kMaxIgnored bodies");
    if (free != ignored.end()) *free = body;
    return *this;
}

bool QueryFilter::ignores(const Rigidbody* body) const {
    // Free slots hold null, so without the first test a static collider, whose body is null, would
    // count as ignored.
    return body && std::find(ignored.begin(), ignored.end(), body) != ignored.end();
}

namespace {

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Whether the filter lets a Bullet object through, before its shape is
// looked at. Layers belong to colliders, so a body's wait for the hit part.
bool passes(const btCollisionObject& object, const QueryFilter& filter) {
    const int kind = object.getUserIndex();
    // The kind must be known before the user pointer is cast below: it is a Rigidbody for one and
    // a Collider for the other.
    if (kind != kColliderObject && kind != kBodyObject) return false;
    if (!filter.hit_triggers && !object.hasContactResponse()) return false;
    // With nothing ignored, the lookup of the collider's body is skipped.
    if (std::all_of(filter.ignored.begin(), filter.ignored.end(),
                    [](const Rigidbody* body) { return body == nullptr; })) {
        return true;
    }
    if (kind == kBodyObject) {
        return !filter.ignores(static_cast<const Rigidbody*>(object.getUserPointer()));
    }
    // Static colliders and satellites have objects of their own; a satellite is ignored along with
    // the body it follows.
    return !filter.ignores(
        static_cast<const Collider*>(object.getUserPointer())->attached_rigidbody());
}

// Whether the collider behind part `child` of the object is on the filter's layers.
bool on_layers(const btCollisionObject& object, int child, const QueryFilter& filter) {
    if (filter.layers == QueryFilter::kAllLayers) return true;
    const Collider* collider = PhysicsWorld::collider_of(&object, child);
    if (!collider) return false;
    const int layer = collider->game_object().layer();
    // The range test comes first, since shifting by a negative count or by 32 and more is
    // undefined. With layers = 4, only layer 2 passes: 4 >> 2 leaves the lowest bit set.
    return layer >= 0 && layer < 32 && (filter.layers >> layer & 1u) != 0;
}

// Where a ray from `from` to `to` enters a box placed at `frame`: the share
// of the way and the face's normal. A ray starting inside finds nothing to
// stand on.
bool enter_box(const btVector3& from, const btVector3& to, const btBoxShape& box,
               const btTransform& frame, btScalar& fraction, btVector3& normal) {
    // Working in the box's own frame lines its faces up with the axes. Fractions along the ray are
    // the same in both frames.
    const btTransform to_box = frame.inverse();
    const btVector3 a = to_box(from);
    const btVector3 d = to_box(to) - a;
    const btVector3 half = box.getHalfExtentsWithMargin();
    // The part of the ray inside all slabs so far runs from enter to leave. A ray from x = -3 to x
    // = 5 against a half extent of 1 has d = 8, in = 0.25 and out = 0.5, so it enters at x = -1
    // through the low face, with normal (-1, 0, 0).
    btScalar enter = 0;
    btScalar leave = 1;
    int face = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: dividing would blow up, and the ray either lies between
        // them all the way or misses the box.
        if (btFabs(d[i]) < SIMD_EPSILON) {
            if (a[i] < -half[i] || a[i] > half[i]) return false;
            continue;
        }
        btScalar in = (-half[i] - a[i]) / d[i];
        btScalar out = (half[i] - a[i]) / d[i];
        btScalar facing = -1;  // moving up the axis, the ray comes in through the low face
        if (in > out) {
            std::swap(in, out);
            facing = 1;
        }
        if (in > enter) {
            enter = in;
            face = i;
            side = facing;
        }
        leave = std::min(leave, out);
        if (enter > leave) return false;
    }
    // No face was crossed after the start, so the ray began inside the box or on its surface.
    if (face < 0) return false;
    fraction = enter;
    btVector3 n(0, 0, 0);
    n[face] = side;
    // Only the rotation applies, since a normal is a direction.
    normal = frame.getBasis() * n;
    return true;
}

// Boxes, or compounds of nothing but boxes.
bool only_boxes(const btCollisionShape& shape) {
    if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) return true;
    if (shape.getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
    const auto& compound = static_cast<const btCompoundShape&>(shape);
    // An empty compound passes too; try_boxes() then finds nothing in it.
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        if (!only_boxes(*compound.getChildShape(i))) return false;
    }
    return true;
}

// Bullet's nearest hit through the filter; with exact_boxes, boxes are
// settled by enter_box as the broadphase offers them and kept from
// Bullet's own test.
struct RayCallback final : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, const QueryFilter& filter)
        : ClosestRayResultCallback(from, to), filter(filter) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
        const auto& object = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!passes(object, filter)) return false;
        if (!filter.exact_boxes) return true;
        const btCollisionShape* shape = object.getCollisionShape();
        if (!shape || !only_boxes(*shape)) return true;
        // Runs for its side effect on the box fields. Returning false afterwards keeps Bullet from
        // testing the same shape again. Part -1 means no compound child has been chosen yet.
        try_boxes(object, *shape, object.getWorldTransform(), -1);
        return false;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool world_normal) override {
        // For a compound, Bullet passes the child's index in m_triangleIndex. Without shape info
        // there is no part, hence -1.
        const int part = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        // Returning the old fraction leaves the nearest hit as it was, so a collider on another
        // layer does not hide what lies behind it.
        if (!on_layers(*result.m_collisionObject, part, filter)) return m_closestHitFraction;
        // Bullet only reports hits nearer than the nearest so far.
        child = part;
        return ClosestRayResultCallback::addSingleResult(result, world_normal);
    }

    void try_boxes(const btCollisionObject& object, const btCollisionShape& shape,
                   const btTransform& frame, int part) const {
        if (shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            const auto& compound = static_cast<const btCompoundShape&>(shape);
            for (int i = 0; i < compound.getNumChildShapes(); ++i) {
                // The index from the outermost compound is kept through nested ones, because that
                // is the level at which rebuild() adds the colliders.
                try_boxes(object, *compound.getChildShape(i), frame * compound.getChildTransform(i),
                          part < 0 ? i : part);
            }
            return;
        }
        btScalar fraction;
        btVector3 normal;
        // The layer test comes last, as it has to look up the collider and only matters for a
        // nearer box. Rejected boxes leave box_fraction alone, so they block nothing.
        if (enter_box(m_rayFromWorld, m_rayToWorld, static_cast<const btBoxShape&>(shape), frame,
                      fraction, normal) &&
            fraction < box_fraction && on_layers(object, part, filter)) {
            box = &object;
            box_child = part;
            box_fraction = fraction;
            box_normal = normal;
        }
    }

    // Held by reference: the filter must outlive the callback.
    const QueryFilter& filter;
    int child = -1;  // of Bullet's hit
    // The nearest box entered so far.
    mutable const btCollisionObject* box = nullptr;
    mutable int box_child = -1;
    // Compared strictly, so a box entered exactly at the ray's end is not a hit.
    mutable btScalar box_fraction = 1;
    mutable btVector3 box_normal{0, 1, 0};
};

// Filters in the same two stages as RayCallback, but leaves boxes to Bullet's sweep whatever
// exact_boxes says.
struct SweepCallback final : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, const QueryFilter& filter)
        : ClosestConvexResultCallback(from, to), filter(filter) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ClosestConvexResultCallback::needsCollision(proxy) &&
               passes(*static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool world_normal) override {
        const int part = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        if (!on_layers(*result.m_hitCollisionObject, part, filter)) return m_closestHitFraction;
        child = part;
        return ClosestConvexResultCallback::addSingleResult(result, world_normal);
    }

    const QueryFilter& filter;
    int child = -1;
};

// What a query found, before it is put in the caller's terms.
struct Found {
    // Not null: found() gives no result when no collider stands behind the hit.
    Collider* collider;
    btScalar fraction;
    glm::vec3 normal;
};

std::optional<Found> found(const btCollisionObject* object, int child, btScalar fraction,
                           const btVector3& normal) {
    if (!object) return std::nullopt;
    Collider* collider = PhysicsWorld::collider_of(object, child);
    if (!collider) return std::nullopt;
    // A normal too short to normalize becomes straight up, which avoids dividing by zero.
    const btScalar length = normal.length();
    return Found{collider, fraction,
                 to_glm(length > SIMD_EPSILON ? normal / length : btVector3(0, 1, 0))};
}

std::optional<Found> cast_ray(PhysicsWorld& physics, const btVector3& from, const btVector3& to,
                              const QueryFilter& filter) {
    RayCallback hit(from, to, filter);
    physics.bullet()->rayTest(from, to, hit);
    const btCollisionObject* object = nullptr;
    int child = -1;
    btVector3 normal(0, 1, 0);
    btScalar fraction = 1;
    if (hit.hasHit()) {
        object = hit.m_collisionObject;
        child = hit.child;
        normal = hit.m_hitNormalWorld;
        fraction = hit.m_closestHitFraction;
    }
    // Bullet's hit does not shorten the box search, nor the other way round, so both may be set
    // and the nearer one wins. On a tie Bullet's hit stays.
    if (hit.box && hit.box_fraction < fraction) {
        object = hit.box;
        child = hit.box_child;
        normal = hit.box_normal;
        fraction = hit.box_fraction;
    }
    return found(object, child, fraction, normal);
}

RaycastHit hit_of(const Found& f, const glm::vec3& point, float distance) {
    RaycastHit hit;
    hit.point = point;
    hit.normal = f.normal;
    hit.distance = distance;
    hit.fraction = f.fraction;
    hit.collider = f.collider;
    // Null when the collider is static.
    hit.rigidbody = f.collider->attached_rigidbody();
    return hit;
}

// A usable direction and length: the unit direction and the reach, capped
// so Bullet's broadphase stays finite.
bool aim(const glm::vec3& from, const glm::vec3& direction, float max_distance, glm::vec3& unit,
         float& reach) {
    const float length = glm::length(direction);
    // Written as !(x > 0) so that a NaN distance fails too. An infinite distance passes and is
    // capped below.
    if (!finite(from) || !std::isfinite(length) || length < 1e-6f || !(max_distance > 0.0f)) {
        return false;
    }
    unit = direction / length;
    reach = std::min(max_distance, 1e6f);
    return true;
}

}  // namespace

std::optional<RaycastHit> raycast(PhysicsWorld& physics, const glm::vec3& from,
                                  const glm::vec3& direction, float max_distance,
                                  const QueryFilter& filter) {
    physics.prepare_query();
    glm::vec3 unit;
    float reach;
    if (!aim(from, direction, max_distance, unit, reach)) return std::nullopt;
    const std::optional<Found> f =
        cast_ray(physics, to_bt(from), to_bt(from + unit * reach), filter);
    if (!f) return std::nullopt;
    // The fraction is a share of the capped reach, not of max_distance: 0.25 of a reach of 40 is
    // 10.
    const float distance = f->fraction * reach;
    return hit_of(*f, from + unit * distance, distance);
}

std::optional<RaycastHit> linecast(PhysicsWorld& physics, const glm::vec3& from,
                                   const glm::vec3& to, const QueryFilter& filter) {
    physics.prepare_query();
    if (!finite(from) || !finite(to)) return std::nullopt;
    const float length = glm::length(to - from);
    // The negated comparison also catches NaN, and the second test catches a length that overflows
    // between two finite points.
    if (!(length >= 1e-6f) || !std::isfinite(length)) return std::nullopt;
    const btVector3 start = to_bt(from);
    const btVector3 end = to_bt(to);
    const std::optional<Found> f = cast_ray(physics, start, end, filter);
    if (!f) return std::nullopt;
    // Interpolates between the same end points the ray was tested with, so the point lies on the
    // caller's segment.
    return hit_of(*f, to_glm(start.lerp(end, f->fraction)), f->fraction * length);
}

std::optional<RaycastHit> sphere_cast(PhysicsWorld& physics, const glm::vec3& from, float radius,
                                      const glm::vec3& direction, float max_distance,
                                      const QueryFilter& filter) {
    physics.prepare_query();
    glm::vec3 unit;
    float reach;
    if (!aim(from, direction, max_distance, unit, reach) || !std::isfinite(radius) ||
        !(radius > 0.0f)) {
        return std::nullopt;
    }
    const btVector3 start = to_bt(from);
    const btVector3 end = to_bt(from + unit * reach);
    // Can live on the stack, because Bullet uses it only during the sweep call below.
    const btSphereShape sphere(radius);
    SweepCallback hit(start, end, filter);
    // Both frames keep the identity rotation, so the sweep is a pure move from start to end.
    btTransform start_frame = btTransform::getIdentity();
    start_frame.setOrigin(start);
    btTransform end_frame = btTransform::getIdentity();
    end_frame.setOrigin(end);
    physics.bullet()->convexSweepTest(&sphere, start_frame, end_frame, hit);
    if (!hit.hasHit()) return std::nullopt;
    const std::optional<Found> f =
        found(hit.m_hitCollisionObject, hit.child, hit.m_closestHitFraction, hit.m_hitNormalWorld);
    if (!f) return std::nullopt;
    // The point is where the surfaces touch, while the distance is how far the sphere's centre
    // travelled. A sphere of radius 0.5 moving from x = 0 towards a wall at x = 10 with reach 20
    // stops at a fraction of about 0.475: distance 9.5, point at x = 10.
    return hit_of(*f, to_glm(hit.m_hitPointWorld), f->fraction * reach);
}

}  // namespace engine
