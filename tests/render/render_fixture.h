#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/mesh/mesh_classes.h"
#include "platform/mesh/mesh_filter.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_classes.h"
#include "platform/scene_io/scene_loader.h"

namespace render_testing {

// A headless world with only the mesh and render classes, so it stands apart from
// whichever catalog the game registers them in.
class RenderWorld {
public:
    RenderWorld() {
        engine::register_mesh_classes(registry_);
        engine::register_render_classes(registry_);
        world_ = std::make_unique<engine::World>(registry_);
        world_->screen() = {1280, 720};
    }

    engine::World& world() { return *world_; }
    engine::ClassRegistry& registry() { return registry_; }

    // A camera at `position` looking along +Z, turned by `euler` degrees.
    engine::Camera& camera(const glm::vec3& position, const glm::vec3& euler = glm::vec3(0.0f),
                           const std::string& name = "camera") {
        engine::World::ConstructionScope scope(*world_);
        engine::GameObject& object = world_->create_object(name);
        object.transform().set_position(position);
        object.transform().set_euler(euler);
        return object.add_component<engine::Camera>();
    }

    // A box of `size` with a renderer, at `position` on `layer`.
    engine::MeshRenderer& box(const glm::vec3& position, int layer = 0,
                              const glm::vec3& size = glm::vec3(1.0f),
                              engine::Transform* parent = nullptr) {
        engine::World::ConstructionScope scope(*world_);
        engine::GameObject& object = world_->create_object("box", parent);
        object.set_layer(layer);
        object.transform().set_position(position);
        auto& filter = object.add_component<engine::MeshFilter>();
        filter.shape = "box";
        filter.size = size;
        return object.add_component<engine::MeshRenderer>();
    }

    // Builds scene JSON, asset names read from the world's library.
    std::vector<engine::GameObject*> build(const std::string& scene_json) {
        auto checked =
            engine::SceneLoader::check_text(registry_, scene_json, "test scene", &world_->assets());
        EXPECT_TRUE(checked.document) << checked.error;
        if (!checked.document) return {};
        return engine::SceneLoader::build(*world_, *checked.document);
    }

private:
    engine::ClassRegistry registry_;
    std::unique_ptr<engine::World> world_;
};

}  // namespace render_testing
