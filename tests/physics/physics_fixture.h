/*
 * Lets a test build a small scene in a few calls, advance it by a chosen number of fixed steps and
 * read back what touched what. PhysicsTest owns the registry and the world and hands out
 * references to objects living there. ContactLog, added to an object, turns the engine's touch
 * callbacks into Report entries in order of arrival, which the test then counts or inspects.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/mesh/mesh_classes.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_classes.h"
#include "platform/physics/physics_queries.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene_io/scene_loader.h"

namespace physics_testing {

// One touch report as a component received it.
struct Report {
    enum Kind { trigger_enter, trigger_exit, collision_enter } kind;
    // Compare this pointer freely, but follow it only while the collider still exists; a reaction
    // may have destroyed it.
    engine::Collider* other = nullptr;
    std::string other_name;
    std::string other_tag;
    engine::Collision hit;  // collision_enter only
};

// Records every touch report its object receives; `react` runs after each.
class ContactLog : public engine::Component {
public:
    std::vector<Report> reports;
    std::function<void(ContactLog&, const Report&)> react;

    void on_trigger_enter(engine::Collider& other) { record(Report::trigger_enter, other, {}); }
    void on_trigger_exit(engine::Collider& other) { record(Report::trigger_exit, other, {}); }
    // Takes the other collider from the hit itself, so hit.collider must not be null here.
    void on_collision_enter(const engine::Collision& hit) {
        record(Report::collision_enter, *hit.collider, hit);
    }

    int count(Report::Kind kind) const {
        int n = 0;
        for (const Report& r : reports) n += r.kind == kind ? 1 : 0;
        return n;
    }

private:
    // Name and tag are copied now, so they stay readable if the other object is destroyed later.
    // The report is stored before react runs, so a count() made inside react already includes it.
    void record(Report::Kind kind, engine::Collider& other, const engine::Collision& hit) {
        reports.push_back(
            {kind, &other, other.game_object().name(), other.game_object().tag(), hit});
        if (react) react(*this, reports.back());
    }
};

// A headless world with the physics and render classes (MeshFilter feeds
// MeshCollider) whose fixed step runs physics. One run_frame = one step.
class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() {
        engine::register_physics_classes(registry_);
        engine::register_mesh_classes(registry_);
        // The world is built on the registry, so the classes are registered first; physics is
        // installed before a test can step.
        world_ = std::make_unique<engine::World>(registry_);
        engine::PhysicsWorld::install(*world_);
    }

    engine::World& world() { return *world_; }
    engine::PhysicsWorld& physics() { return engine::physics(*world_); }

    void steps(int count) {
        for (int i = 0; i < count; ++i) world_->run_frame(engine::Time::kFixedDeltaTime);
    }

    // The position is in world space even with a parent: a child placed at {-1, 2, 0} under a
    // parent at {0, 2, 0} sits one unit to its left.
    engine::GameObject& object(const std::string& name, const glm::vec3& position,
                               engine::Transform* parent = nullptr) {
        engine::GameObject& o = world_->create_object(name, parent);
        o.transform().set_position(position);
        return o;
    }

    engine::BoxCollider& box_collider(engine::GameObject& o, const glm::vec3& size,
                                      bool trigger = false) {
        auto& box = o.add_component<engine::BoxCollider>();
        box.size = size;
        box.is_trigger = trigger;
        return box;
    }

    // A static box; its top face is at position.y + size.y / 2.
    engine::GameObject& static_box(const std::string& name, const glm::vec3& position,
                                   const glm::vec3& size, bool trigger = false) {
        engine::GameObject& o = object(name, position);
        box_collider(o, size, trigger);
        return o;
    }

    // A dynamic sphere.
    engine::Rigidbody& ball(const std::string& name, const glm::vec3& position, float radius = 0.5f,
                            bool gravity = true) {
        engine::GameObject& o = object(name, position);
        o.add_component<engine::SphereCollider>().radius = radius;
        auto& body = o.add_component<engine::Rigidbody>();
        body.use_gravity = gravity;
        return body;
    }

    // Returns an empty list when the text is rejected, so callers check the size before indexing.
    // EXPECT is used because a fatal gtest assertion cannot stand in a function that returns a
    // value.
    std::vector<engine::GameObject*> build(const std::string& scene_json) {
        auto checked = engine::SceneLoader::check_text(registry_, scene_json, "test scene");
        EXPECT_TRUE(checked.document) << checked.error;
        if (!checked.document) return {};
        return engine::SceneLoader::build(*world_, *checked.document);
    }

    // Declared before world_ so that it is destroyed after the world built on it.
    engine::ClassRegistry registry_;
    std::unique_ptr<engine::World> world_;
};

}  // namespace physics_testing
