/*
 * Turns a car's speed into dial values without keeping state, so the same arguments always give
 * the same reading.
 */
#include "platform/vehicle/dashboard.h"

#include <algorithm>

namespace engine {
namespace {

constexpr int kGears = 5;
constexpr float kIdleRpm = 800.0f;
constexpr float kRedlineRpm = 6500.0f;

}  // namespace

void DashboardInputs::describe(ClassBuilder<DashboardInputs>& c) {
    c.field("RPM", &DashboardInputs::RPM)
        .field("KMH", &DashboardInputs::KMH)
        .field("Gear", &DashboardInputs::Gear);
}

DashboardReading read_dashboard(float speed, bool reversing, float max_speed,
                                float reverse_max_speed) {
    DashboardReading reading;
    reading.kmh = speed;
    float share = 0.0f;  // of the way through the current gear
    if (reversing) {
        reading.gear = -1.0f;
        share = reverse_max_speed > 0.0f ? speed / reverse_max_speed : 0.0f;
    } else {
        const float band = max_speed > 0.0f ? max_speed / kGears : 1.0f;
        // At max_speed 150 a band is 30 km/h, so 75 km/h gives index 2, shown as gear 3, with
        // share 0.5 and 3650 rpm. Beyond max_speed the index stays at 4 and the revs stay at the
        // redline.
        const int gear = std::clamp(static_cast<int>(speed / band), 0, kGears - 1);
        reading.gear = static_cast<float>(gear + 1);
        share = (speed - static_cast<float>(gear) * band) / band;
    }
    reading.rpm = kIdleRpm + std::clamp(share, 0.0f, 1.0f) * (kRedlineRpm - kIdleRpm);
    return reading;
}

}  // namespace engine
