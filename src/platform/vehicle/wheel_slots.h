#pragma once

// The four wheels of a car in Bullet's wheel order, as every part of the
// car counts them, and the units they share. In their own namespace so the
// controller's header does not hand them to everyone who includes it.

#include <array>

namespace engine::car {

enum WheelSlot { kFrontLeft, kFrontRight, kRearLeft, kRearRight, kSlots };

constexpr std::array<const char*, kSlots> kSlotNames{"front_left", "front_right", "rear_left",
                                                     "rear_right"};

constexpr bool is_rear(int slot) { return slot >= kRearLeft; }

constexpr float kKmhPerMs = 3.6f;
constexpr float kGravity = 9.81f;  // [Units: m/s²] for the weight the springs carry

}  // namespace engine::car
