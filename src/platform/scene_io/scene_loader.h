#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/json_doc.h"
#include "platform/core/world.h"

namespace engine {

// Reads scene and template files (JSON) and builds their objects.
//
// A file holds {"objects": [object, ...]}; an object is
//   {"name": "Canvas", "tag": "Untagged", "layer": 5, "active": true,
//    "position": [x, y, z], "euler": [x, y, z], "scale": [x, y, z],
//    "components": {"ClassName": {"field": value, ...}, ...},
//    "children": [object, ...]}
// Only "name" is required. References name an object by its path from the
// file's roots ("Canvas/garage/panel_left"). A template file holds one root.
//
// A file is checked whole before anything is built: an unknown class or
// field, a value of the wrong type, a reference to nothing, a syntax error or
// a key written twice in one object refuses the file with a message naming
// the file, the object and the field;
// so does a control whose bound component or operation does not resolve.
// A template is refused when instantiating it would instantiate it again,
// through the fields that name templates.
// Components attach in the order the file lists them.
class SceneLoader : public SceneContent {
public:
    // Scene i is the i-th file of `scene_files`; templates are
    // `template_dir/<name>.json`.
    SceneLoader(std::vector<std::filesystem::path> scene_files, std::filesystem::path template_dir);

    int scene_count() const override { return static_cast<int>(scene_files_.size()); }
    // Each scene file is read and checked the first time it loads; later
    // loads (a reload, a restart) build from that check.
    bool load_scene(World& world, int index) override;
    GameObject* instantiate(World& world, std::string_view template_name, const glm::vec3& position,
                            const glm::quat& rotation) override;

    // Replaces the world's objects with the file's; false (logged) if the file is refused.
    static bool load_file(World& world, const std::filesystem::path& file);

    // Parses and checks a file without building it: the document, or the
    // reason it is refused.
    struct Checked {
        std::optional<JsonDoc> document;
        std::string error;
    };
    // Asset names (materials, sounds) are checked against `assets`; without
    // a library any asset name is refused.
    static Checked check_file(const ClassRegistry& registry, const std::filesystem::path& file,
                              const AssetLibrary* assets = nullptr);
    static Checked check_text(const ClassRegistry& registry, const std::string& text,
                              const std::string& file_label, const AssetLibrary* assets = nullptr);

    // Builds a checked document's roots into the world and returns them. A
    // pose, when given, places the first root before any component wakes.
    struct Pose {
        glm::vec3 position;
        glm::quat rotation;
    };
    static std::vector<GameObject*> build(World& world, const JsonDoc& document,
                                          const std::optional<Pose>& first_root_pose = {});
    // How many roots a checked document holds.
    static std::size_t root_count(const JsonDoc& document);

private:
    std::vector<std::filesystem::path> scene_files_;
    // A template file's own check, kept by name; not logged, since the walk
    // below reads templates that may never be instantiated.
    const Checked& checked_template(World& world, std::string_view name);
    // Empty, or why `name` instantiates itself, directly or through the
    // templates its fields name.
    std::string self_instantiation(World& world, const std::string& name);

    std::filesystem::path template_dir_;
    std::map<std::string, Checked, std::less<>> checked_templates_;
    // Templates by name once first instantiated: their document, or null for
    // one that was refused (logged once).
    std::map<std::string, const JsonDoc*, std::less<>> templates_;
    // Scenes that passed their check, by index.
    std::map<int, JsonDoc> scenes_;
};

}  // namespace engine
