// A car driven through its input struct by a driver component instead of
// the input axes.
#include <gtest/gtest.h>

#include <cmath>

#include "vehicle/car_rig.h"

namespace {

using vehicle_testing::car_scene;
using vehicle_testing::CarRig;

TEST(VehicleInput, ADriversStructDrivesTheCarAndTheAxesDoNot) {
    CarRig rig(car_scene({{"input_from_driver", true}}));
    rig.settle();
    rig.drive(-1, 1);  // the axes say full reverse and full lock: nobody reads them
    rig.controller().input = {};
    rig.run_for(1.0f);
    EXPECT_LT(rig.speed_kmh(), 0.5f);
    EXPECT_EQ(rig.controller().steer_angle(), 0.0f);

    rig.controller().input.throttle = 1.0f;
    rig.controller().input.steer = -0.5f;
    rig.run_for(2.0f);
    EXPECT_GT(rig.forward_kmh(), 15.0f);
    EXPECT_LT(rig.controller().steer_angle(), 0.0f) << "to the left, as the struct says";
}

TEST(VehicleInput, TheServiceBrakeBeatsTheThrottle) {
    CarRig rig(car_scene({{"input_from_driver", true}}));
    rig.settle();
    rig.controller().input.throttle = 1.0f;
    rig.run_for(3.0f);
    const float cruising = rig.forward_kmh();
    ASSERT_GT(cruising, 25.0f);
    rig.controller().input.brake = 1.0f;  // throttle still held
    rig.run_for(2.5f);
    EXPECT_LT(rig.speed_kmh(), 1.0f);
    // Half the brake takes longer: the pedal is proportional.
    rig.controller().input = {};
    rig.controller().input.throttle = 1.0f;
    rig.run_for(3.0f);
    rig.controller().input.brake = 0.2f;
    rig.run_for(0.5f);
    EXPECT_GT(rig.forward_kmh(), 5.0f);
}

}  // namespace
