#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/class_registry.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_classes.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/vehicle/vehicle_classes.h"
#include "platform/vehicle/vehicle_controller.h"

namespace vehicle_testing {

using nlohmann::json;

// Counts the triggers that report the car entering them.
class TriggerCount : public engine::Component {
public:
    int entered = 0;
    void on_trigger_enter(engine::Collider&) { ++entered; }
};

constexpr float kStep = 0.02f;  // one frame is one physics step
constexpr float kWheelRadius = 0.35f;

// A wheel model: a cylinder turned onto its side, as the game's cars have them.
inline json wheel(const std::string& name, float x, float z) {
    return {{"name", name}, {"position", {x, kWheelRadius, z}}, {"euler", {0, 0, 90}}};
}

// Wheel models set `n` of the car: corners at +-half_track, +-1.3, one extra
// rear wheel behind the right rear one.
inline json wheel_set(int n, float half_track) {
    return {{"name", "wheels" + std::to_string(n)},
            {"children",
             {wheel("fl", -half_track, 1.3f), wheel("fr", half_track, 1.3f),
              wheel("rl", -half_track, -1.3f), wheel("rr", half_track, -1.3f),
              wheel("extra", half_track, -2.0f)}}};
}

inline void refer_to_set(json& fields, const std::string& prefix, int n) {
    const std::string folder = "car/wheels" + std::to_string(n) + "/";
    fields[prefix + "front_left"] = folder + "fl";
    fields[prefix + "front_right"] = folder + "fr";
    fields[prefix + "rear_left"] = folder + "rl";
    fields[prefix + "rear_right"] = folder + "rr";
    fields[prefix + "extra_rear_wheels"] = {folder + "extra"};
}

// car01's build: 1.8 x 1.3 x 4.2 m, 1200 kg, its origin on the ground under
// the middle, wheels of radius 0.35 at (+-0.85, 0.35, +-1.3); set 1 is wider.
// `controller` overrides the VehicleController's fields, `rigidbody` the
// Rigidbody's, `collider` the body's BoxCollider, and `more` adds objects to
// the scene beside the flat ground.
inline json car_scene(const json& controller = json::object(),
                      const json& rigidbody = json::object(), const json& more = json::array(),
                      const json& collider = json::object()) {
    json fields = {{"max_speed", 120}, {"dashboard", "dash"}, {"on_screen_controls", "controls"}};
    refer_to_set(fields, "", 0);
    refer_to_set(fields, "set0_", 0);
    refer_to_set(fields, "set1_", 1);
    fields.update(controller);
    json body = {{"mass", 1200}, {"center_of_mass", {0, 0.45, 0}}};
    body.update(rigidbody);
    json box = {{"center", {0, 0.8, 0}}, {"size", {1.8, 1.0, 4.2}}};
    box.update(collider);
    json objects = {
        {{"name", "ground"},
         {"position", {0, -0.5, 0}},
         {"components", {{"BoxCollider", {{"size", {800, 1, 800}}}}}}},
        {{"name", "dash"}, {"components", {{"DashboardInputs", json::object()}}}},
        {{"name", "controls"}},
        {{"name", "car"},
         {"position", {0, 0.02, 0}},
         {"components", {{"Rigidbody", body}, {"BoxCollider", box}, {"VehicleController", fields}}},
         {"children", {wheel_set(0, 0.85f), wheel_set(1, 0.95f)}}},
    };
    for (const json& object : more) objects.push_back(object);
    return {{"objects", objects}};
}

// A headless world with physics and the vehicle, stepped one physics step
// per frame, and the driver's input.
class CarRig {
public:
    explicit CarRig(const json& scene = car_scene()) {
        engine::register_physics_classes(registry_);
        engine::register_vehicle_classes(registry_);
        registry_.add<TriggerCount>("TriggerCount");
        world_.set_input(&input_);
        engine::PhysicsWorld::install(world_);
        auto checked = engine::SceneLoader::check_text(registry_, scene.dump(), "car test scene");
        EXPECT_TRUE(checked.document) << checked.error;
        if (checked.document) engine::SceneLoader::build(world_, *checked.document);
        car_ = world_.find("car");
    }

    engine::World& world() { return world_; }
    engine::Input& input() { return input_; }
    engine::GameObject& car() { return *car_; }
    engine::GameObject& object(const std::string& path_from_car) {
        engine::GameObject* found = nullptr;
        for (engine::GameObject* o : world_.objects_in_hierarchy_order()) {
            if (o->path() == path_from_car) found = o;
        }
        EXPECT_NE(found, nullptr) << path_from_car;
        return found ? *found : *car_;
    }
    engine::VehicleController& controller() {
        return *car_->get_component<engine::VehicleController>();
    }
    engine::Rigidbody& body() { return *car_->get_component<engine::Rigidbody>(); }
    engine::DashboardInputs& dashboard() {
        return *world_.find("dash")->get_component<engine::DashboardInputs>();
    }

    void steps(int count) {
        for (int i = 0; i < count; ++i) world_.run_frame(kStep);
    }
    // Runs `seconds` of steps, calling `each()` after every one.
    template <class F>
    void run_for(float seconds, F&& each) {
        const int count = static_cast<int>(std::lround(seconds / kStep));
        for (int i = 0; i < count; ++i) {
            world_.run_frame(kStep);
            each();
        }
    }
    void run_for(float seconds) {
        run_for(seconds, [] {});
    }
    // Lets the car drop onto its wheels and come to rest.
    void settle() {
        drive(0, 0);
        run_for(1.5f);
    }

    void drive(float vertical, float horizontal, bool handbrake = false) {
        input_.set_axis("Vertical", vertical);
        input_.set_axis("Horizontal", horizontal);
        input_.set_button("Jump", handbrake);
    }
    // Sends the resting car forward at `kmh` along its heading.
    void launch(float kmh) { body().set_velocity(car_->transform().forward() * (kmh / 3.6f)); }

    glm::vec3 position() const { return car_->transform().position(); }
    // Over the flat ground: the springs leave a resting body a small upward
    // velocity between steps.
    float speed_kmh() {
        const glm::vec3 v = body().velocity();
        return glm::length(glm::vec2(v.x, v.z)) * 3.6f;
    }
    float forward_kmh() { return glm::dot(body().velocity(), car_->transform().forward()) * 3.6f; }
    // [Units: degrees] of the nose from +Z, above zero towards +X (right).
    float heading() const {
        const glm::vec3 f = car_->transform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
    // [Units: degrees] between the car's up and the world's.
    float tilt() const {
        const float up = std::clamp(car_->transform().up().y, -1.0f, 1.0f);
        return glm::degrees(std::acos(up));
    }

private:
    engine::ClassRegistry registry_;
    engine::Input input_;
    engine::World world_{registry_};
    engine::GameObject* car_ = nullptr;
};

}  // namespace vehicle_testing
