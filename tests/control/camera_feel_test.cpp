/*
 * Runs camera_feel on a rigged main camera and checks the speed-dependent field of view and the
 * impact shake. Each FeelRig owns a separate world; a test sets the dashboard speed or calls
 * impact, steps frames, and reads the camera's field of view or position. The shake is judged
 * against a reference, either a second undisturbed rig or the starting position.
 */
#include "control/camera_feel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <glm/glm.hpp>
#include <string>

#include "control/camera_views.h"
#include "platform/render/camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "support/test_world.h"

namespace {

using game::camera_feel;
using game::CamManager;

constexpr float kDt = 1.0f / 60.0f;

// The main camera as the game scene has it, following a car that only has a
// dashboard (the test sets its speed).
struct FeelRig {
    FeelRig() {
        t.build(R"({"objects": [
            {"name": "car", "position": [0, 0, 0],
             "components": {"DashboardInputs": {}}},
            {"name": "Main Camera", "position": [0, 3, -9],
             "components": {"Camera": {}, "FollowCamera": {}, "OrbitCamera": {},
                            "cabina_camera": {}, "CamManager": {"target": "car",
                            "targetcabina": "car"},
                            "camera_feel": {"car": "car"}}}]})");
        camera = t.world().find("Main Camera");
        board = t.world().find("car")->get_component<engine::DashboardInputs>();
        feel = camera->get_component<camera_feel>();
    }
    float fov() const { return camera->get_component<engine::Camera>()->field_of_view; }
    glm::vec3 position() const { return camera->transform().position(); }

    testing_support::TestWorld t;
    engine::GameObject* camera = nullptr;
    engine::DashboardInputs* board = nullptr;
    camera_feel* feel = nullptr;
};

TEST(CameraFeel, FollowViewWidensWithSpeedAndTheCockpitDoesNot) {
    struct Case {
        const char* what;
        int view;
        float kmh;
        float fov;  // after 3 s
    };
    for (const Case c :
         {Case{"follow, standing", 0, 0, 60}, Case{"follow, 75 km/h", 0, 75, 66},
          Case{"follow, flat out", 0, 200, 72}, Case{"cockpit, flat out", 1, 200, 40}}) {
        // A fresh rig per case, so no field of view carries over from the one before. At 200 km/h
        // view 0 reaches 72 while view 1 stays at 40.
        FeelRig rig;
        rig.camera->get_component<CamManager>()->cameraChangeCount = c.view;
        rig.board->KMH = c.kmh;
        rig.t.run_for(3.0, kDt);
        EXPECT_NEAR(rig.fov(), c.fov, 0.1f) << c.what;
    }
}

TEST(CameraFeel, ImpactShakesAndSettlesBackOnTheFollowPath) {
    // Both rigs step the same frames from the same scene, so the distance between the two cameras
    // is the shake alone, without the follow motion.
    FeelRig calm, hit;
    calm.t.frames(30, kDt);
    hit.t.frames(30, kDt);
    hit.feel->impact(25.0f);
    float widest = 0.0f;
    for (int i = 0; i < 120; ++i) {
        calm.t.frames(1, kDt);
        hit.t.frames(1, kDt);
        // Keeps the peak over the frames, since the offset in a single frame may be near zero.
        widest = std::max(widest, glm::length(hit.position() - calm.position()));
    }
    EXPECT_GT(widest, 0.1f) << "no shake";
    EXPECT_LE(widest, hit.feel->max_shake * 1.3f);
    // Two seconds on, nothing of the shake is left in the pose.
    EXPECT_LT(glm::length(hit.position() - calm.position()), 1e-3f);
    EXPECT_EQ(hit.feel->shake(), 0.0f);
}

TEST(CameraFeel, ShakeDoesNotBuildUpOnACameraNothingMoves) {
    // Garage-like: no view component places the camera, yet it comes back.
    FeelRig rig;
    // CamManager goes off as well, because in view 0 it would enable the follow camera again. With
    // neither running, an offset left in the pose would stay there.
    rig.camera->get_component<CamManager>()->set_enabled(false);
    rig.camera->get_component<engine::FollowCamera>()->set_enabled(false);
    rig.t.frames(2, kDt);
    const glm::vec3 start = rig.position();
    rig.feel->impact(30.0f);
    rig.t.run_for(3.0, kDt);
    EXPECT_LT(glm::length(rig.position() - start), 1e-4f);
}

}  // namespace
