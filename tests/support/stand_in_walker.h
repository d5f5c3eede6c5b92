#pragma once

#include <filesystem>
#include <fstream>

namespace testing_support {

// Copies the game's content to `to` with one template more, "walker": a stand-in pedestrian
// (a kinematic capsule with a box for a body, despawned like the game's pedestrians) for runs
// that want crowds without the cost of the pedestrians' rigs.
inline void copy_content_with_walker(const std::filesystem::path& to) {
    std::filesystem::copy(GAME_CONTENT_DIR, to, std::filesystem::copy_options::recursive);
    std::ofstream(to / "templates" / "walker.json") << R"({"objects": [{
        "name": "walker", "tag": "walker",
        "components": {
            "Rigidbody": {"mass": 70, "is_kinematic": true},
            "CapsuleCollider": {"radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
            "DestroyFarObject": {"myRoot": "walker", "myBody": "walker/body", "human": true}},
        "children": [{"name": "body", "position": [0, 0.9, 0], "components": {
            "MeshFilter": {"shape": "box", "size": [0.5, 1.8, 0.3]},
            "MeshRenderer": {"materials": ["concrete"]}}}]}]})";
}

}  // namespace testing_support
