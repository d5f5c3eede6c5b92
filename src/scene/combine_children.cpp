/*
 * Merges the meshes under this object by material when the component starts. One pass over the
 * renderers opens a group per material, a second over the mesh filters puts each eligible mesh in
 * its group and destroys its renderer, and a last loop builds a combined child from each group.
 * The groups must be complete before the second pass, which looks them up without a null check.
 */
#include "scene/combine_children.h"

#include <memory>
#include <utility>
#include <vector>

#include "platform/core/world.h"
#include "platform/mesh/mesh.h"
#include "platform/mesh/mesh_filter.h"
#include "platform/render/mesh_renderer.h"

namespace game {

void CombineChildren::start() {
    using MaterialPtr = std::shared_ptr<engine::Material>;
    const glm::mat4 to_root = transform().world_to_local();

    // Keyed by material identity, in the order materials are first met.
    std::vector<std::pair<MaterialPtr, std::vector<engine::MeshPiece>>> groups;
    auto group_of = [&groups](const MaterialPtr& material) -> std::vector<engine::MeshPiece>* {
        for (auto& [key, pieces] : groups) {
            if (key == material) return &pieces;
        }
        return nullptr;
    };

    for (engine::MeshRenderer* renderer :
         game_object().get_components_in_children<engine::MeshRenderer>()) {
        for (const MaterialPtr& material : renderer->materials) {
            if (material && !group_of(material))
                groups.emplace_back(material, std::vector<engine::MeshPiece>{});
        }
    }

    for (engine::MeshFilter* filter :
         game_object().get_components_in_children<engine::MeshFilter>()) {
        if (!filter->mesh) continue;
        auto* renderer = filter->game_object().get_component<engine::MeshRenderer>();
        // A source with several materials keeps its own renderer, as does one whose single
        // material is null.
        if (!renderer || renderer->materials.size() != 1 || !renderer->materials.front()) continue;
        // The matrix goes from the source's space through world to root space: with an unturned,
        // unscaled root at x = 10, a source at x = 12 lands at 2.
        group_of(renderer->materials.front())
            ->push_back({filter->mesh, to_root * filter->transform().local_to_world()});
        world().destroy(*renderer);
    }

    for (auto& [material, pieces] : groups) {
        engine::GameObject& combined = world().create_object("Combined mesh", &transform());
        combined.set_layer(game_object().layer());
        // The vertices are already in root space, so the child gets an identity local pose; any
        // other would move them a second time.
        combined.transform().set_local_position(glm::vec3(0.0f));
        combined.transform().set_local_rotation(glm::quat(1, 0, 0, 0));
        combined.transform().set_local_scale(glm::vec3(1.0f));
        auto& filter = combined.add_component<engine::MeshFilter>();
        filter.mesh = std::make_shared<engine::Mesh>(engine::combine_meshes(pieces));
        combined.add_component<engine::MeshRenderer>().materials = {material};
    }
}

}  // namespace game
