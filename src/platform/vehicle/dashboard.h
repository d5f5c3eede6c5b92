#pragma once

#include "platform/core/class_registry.h"
#include "platform/core/component.h"

namespace engine {

// What the dashboard shows; a VehicleController writes it every frame.
class DashboardInputs : public Component {
public:
    float RPM = 0.0f;   // [Units: 1/min]
    float KMH = 0.0f;   // [Units: km/h] speed along the car's floor, never negative
    float Gear = 0.0f;  // -1 while reversing, else 1..5 from the speed

    static void describe(ClassBuilder<DashboardInputs>& c);
};

// The dial values for a car going `speed` km/h over the ground. The gearbox
// is for show: five gears share max_speed evenly and the revs climb from
// idle to the redline through each one.
struct DashboardReading {
    float kmh = 0.0f;
    float gear = 0.0f;
    float rpm = 0.0f;
};
DashboardReading read_dashboard(float speed, bool reversing, float max_speed,
                                float reverse_max_speed);

}  // namespace engine
