/*
 * Checks how CamManager steers the cameras that share its object, and how the cockpit follower and
 * the layer distances behave on their own. The CamManager tests build one scene from text, change
 * a field or press the view control, run a frame and read the result from the sibling components.
 * The frame in between matters, since the manager passes its settings on during the frame and not
 * when a field is set. Several tests first put in values the components would not choose, so that
 * a skipped update shows.
 */
#include "control/camera_views.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "ads/rotator_reclam.h"
#include "platform/audio/audio_source.h"
#include "platform/core/shared_values.h"
#include "support/test_world.h"

namespace {

using game::CamManager;

// The main camera as the game scene carries it, framing a car.
constexpr const char* kCameraScene = R"({"objects": [
  {"name": "car", "position": [0, 0, 10], "children": [{"name": "seat", "position": [0, 1.2, 0.3]}]},
  {"name": "Main Camera", "components": {
    "Camera": {}, "FollowCamera": {}, "OrbitCamera": {}, "cabina_camera": {},
    "AudioSource": {"play_on_awake": false},
    "CamManager": {"target": "car", "targetcabina": "car/seat", "click": "click"}}}
]})";

class CamManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Called without an instance, so what it resets is shared by the whole process. It runs
        // before the scene is built, so a new world does not start from values an earlier test
        // left.
        engine::SharedValues::reset_all();
        fixture.build(kCameraScene);
        engine::GameObject* camera = fixture.world().find("Main Camera");
        manager = camera->get_component<CamManager>();
        follow = camera->get_component<engine::FollowCamera>();
        orbit = camera->get_component<engine::OrbitCamera>();
        cockpit = camera->get_component<game::cabina_camera>();
        view = camera->get_component<engine::Camera>();
        // One frame lets the manager find its cameras and apply its settings before a test body
        // looks at them.
        fixture.frames(1);
    }

    testing_support::TestWorld fixture;
    // Borrowed pointers into the fixture's world, valid as long as that scene stands. They are
    // null until SetUp has built it.
    CamManager* manager = nullptr;
    engine::FollowCamera* follow = nullptr;
    engine::OrbitCamera* orbit = nullptr;
    game::cabina_camera* cockpit = nullptr;
    engine::Camera* view = nullptr;
};

TEST_F(CamManagerTest, FindsItsCamerasAndAimsThemEveryFrame) {
    EXPECT_EQ(manager->cameraScript.get(), follow);
    EXPECT_EQ(manager->orbitScript.get(), orbit);
    EXPECT_EQ(manager->cabina_camera.get(), cockpit);
    EXPECT_EQ(manager->camera_view.get(), view);

    follow->distance = 30.0f;
    follow->height = 7.0f;
    manager->dist = 12.0f;
    fixture.frames(1);
    // The manager's dist of 12 goes to the orbit camera alone; the follow camera returns to 9 and
    // 1.8 from the 30 and 7 set above.
    EXPECT_EQ(follow->distance, 9.0f) << "re-imposed whatever another component set";
    EXPECT_EQ(follow->height, 1.8f);
    EXPECT_EQ(orbit->distance, 12.0f);
    EXPECT_EQ(follow->target->name(), "car");
    EXPECT_EQ(orbit->target->name(), "car");
    EXPECT_EQ(cockpit->target->name(), "seat");
}

TEST_F(CamManagerTest, ViewsSetCamerasAndFieldOfView) {
    struct Case {
        int view;
        bool follow, orbit, cockpit;
        // A case that expects 33 means the view leaves the lens alone, as that is the value set
        // before each frame; the views that do set it use 60 and 40.
        float field_of_view;
    };
    // Before each case: everything enabled and a field of view no view uses.
    const Case cases[] = {
        {0, true, false, false, 60.0f},
        {1, false, false, true, 40.0f},
        {2, false, false, true, 33.0f},  // cockpit follower and field of view unchanged
        {3, true, true, true, 33.0f},    // nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        follow->set_enabled(true);
        orbit->set_enabled(true);
        cockpit->set_enabled(true);
        view->field_of_view = 33.0f;
        // Set directly, because presses from view 0 alternate between 0 and 1 and would not reach
        // 2 or 3.
        manager->cameraChangeCount = c.view;
        fixture.frames(1);
        EXPECT_EQ(follow->enabled(), c.follow);
        EXPECT_EQ(orbit->enabled(), c.orbit);
        EXPECT_EQ(cockpit->enabled(), c.cockpit);
        EXPECT_EQ(view->field_of_view, c.field_of_view);
    }
}

TEST_F(CamManagerTest, TheViewControlClicksAsksForAnAdAndCyclesTheViews) {
    auto* source = manager->game_object().get_component<engine::AudioSource>();
    manager->button_change_view();
    EXPECT_TRUE(game::rotator_reclam::reclam_on_easy);
    // The scene turns play_on_awake off, so a playing source here comes from the press.
    EXPECT_TRUE(source->is_playing());
    ASSERT_TRUE(source->clip);
    EXPECT_EQ(source->clip->name, "click");
    // The count changes at once, but the lens follows on the next frame, which is why a frame runs
    // before each check of the field of view.
    EXPECT_EQ(manager->cameraChangeCount, 1);
    fixture.frames(1);
    EXPECT_EQ(view->field_of_view, 40.0f);
    manager->button_change_view();
    EXPECT_EQ(manager->cameraChangeCount, 0);
    fixture.frames(1);
    EXPECT_EQ(view->field_of_view, 60.0f);

    // From the scene-only view 2 the control counts on upwards.
    manager->cameraChangeCount = 2;
    manager->button_change_view();
    EXPECT_EQ(manager->cameraChangeCount, 3);
    manager->button_change_view();
    EXPECT_EQ(manager->cameraChangeCount, 4);
}

TEST(CabinaCameraTest, TurnsTheShortWay) {
    struct Case {
        float wanted, current, step;
    };
    // Each row is wanted, current, step. The difference is brought into the range above -180 up to
    // and including 180: 350 - 10 = 340 becomes -20, 190 becomes -170, 180 stays, and two full
    // turns, 720, become 0.
    const Case cases[] = {{350, 10, -20}, {10, 350, 20}, {90, 0, 90},    {180, 0, 180},
                          {190, 0, -170}, {0, 0, 0},     {-30, 20, -50}, {720, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(game::cabina_camera::yaw_step(c.wanted, c.current), c.step)
            << c.wanted << " from " << c.current;
    }
}

TEST(CabinaCameraTest, TrailsTheTargetAtItsHeightLookingAtIt) {
    testing_support::TestWorld fixture;
    fixture.build(R"({"objects": [
      {"name": "seat", "position": [5, 1.2, 5], "euler": [0, 90, 0]},
      {"name": "follower", "components": {"cabina_camera": {"target": "seat", "distance": 15}}}
    ]})");
    fixture.frames(2, 0.05f);  // damping 50 x 0.05 s: the whole turn in one frame
    const engine::Transform& follower = fixture.world().find("follower")->transform();
    // A yaw of 90 degrees turns the seat's forward to +x, so 15 behind x = 5 is x = -10, with the
    // height 1.2 and z = 5 taken from the seat.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(follower.position(), glm::vec3(-10, 1.2f, 5), 1e-3f)));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(follower.forward(), glm::vec3(1, 0, 0), 1e-3f)));
}

TEST(LayerDistanceTest, GivesItsCameraTheDistancesEveryFrame) {
    testing_support::TestWorld fixture;
    std::string distances = "[0";
    // Appends 31 entries to the leading 0, making 32 with 150 at index 10.
    for (int i = 1; i < 32; ++i) distances += i == 10 ? ", 150" : ", 0";
    distances += "]";
    fixture.build(R"({"objects": [{"name": "cam", "components": {"Camera": {},
                      "Layer_Distance": {"distances": )" +
                  distances + "}}}]}");
    auto* camera = fixture.world().find("cam")->get_component<engine::Camera>();
    fixture.frames(1);
    ASSERT_EQ(camera->layer_cull_distances.size(), 32u);
    EXPECT_EQ(camera->layer_cull_distances[10], 150.0f);
    // Overwrites the whole list with 1, so finding 0 at index 0 a frame later proves the distances
    // were handed over again and not just once at the start.
    camera->layer_cull_distances.assign(32, 1.0f);
    fixture.frames(1);
    EXPECT_EQ(camera->layer_cull_distances[0], 0.0f);
}

}  // namespace
