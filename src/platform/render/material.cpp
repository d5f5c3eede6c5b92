/*
 * Loads materials by name from one JSON file and hands them out through the asset library.
 * Installing reads and checks the whole file once, turning each good entry into a Material in a
 * map. The loader registered with the library then answers from that map alone, so later edits to
 * the file have no effect until installation runs again. A file that cannot be read or parsed
 * gives an empty map, and lookups then fall back to the default colour.
 */
#include "platform/render/material.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/core/json_input.h"
#include "platform/core/log.h"
#include "platform/os/read_file.h"

namespace engine {
namespace {

using nlohmann::json;

// Empty when `entry` is a good material, else what is wrong with it.
std::string read_entry(const json& entry, Material& material) {
    if (!entry.is_object()) return "expected an object with a \"color\"";
    // Keys are checked before the colour, so a misspelt optional key rejects the entry even when
    // its colour is good. Values go into `material` as they are read, so after a failure it may be
    // half filled and the caller must drop it.
    for (const auto& [key, value] : entry.items()) {
        if (key == "specular" || key == "emission") {
            if (!value.is_number() || !(value.get<double>() >= 0.0 && value.get<double>() <= 1.0))
                return "\"" + key + "\" must be a number from 0 to 1";
            (key == "specular" ? material.specular : material.emission) = value.get<float>();
        } else if (key == "facade" || key == "casts_shadows") {
            if (!value.is_boolean()) return "\"" + key + "\" must be true or false";
            (key == "facade" ? material.facade : material.casts_shadows) = value.get<bool>();
        } else if (key != "color") {
            return "unknown key \"" + clip_text(key) + "\"";
        }
    }
    glm::vec4& color = material.color;
    const auto found = entry.find("color");
    if (found == entry.end()) return "missing \"color\"";
    const json& c = *found;
    if (!c.is_array() || (c.size() != 3 && c.size() != 4)) {
        return "\"color\" must be a list of 3 or 4 numbers";
    }
    // Starting from all ones gives a three-number colour alpha 1: [0.2, 0.4, 0.6] becomes (0.2,
    // 0.4, 0.6, 1).
    color = glm::vec4(1.0f);
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (!c[i].is_number()) return "\"color\" must be a list of 3 or 4 numbers";
        const float v = c[i].get<float>();
        // Written as a negated in-range test so that a NaN, for which both comparisons are false,
        // would be rejected too.
        if (!(v >= 0.0f && v <= 1.0f)) return "\"color\" components must be from 0 to 1";
        color[static_cast<glm::length_t>(i)] = v;
    }
    return "";
}

// The transparent std::less<> lets the loader look a name up by string_view without building a
// std::string.
std::map<std::string, Material, std::less<>> read_materials(const std::filesystem::path& file) {
    std::map<std::string, Material, std::less<>> colors;
    const FileRead read = read_file(file, std::size_t{16} << 20);
    if (read.status != FileRead::Status::kOk) {
        log::write(file.string() + ": cannot read the materials file (" + read.error +
                   "); every material is drawn in the default colour");
        return colors;
    }
    const JsonParse<json> parsed = parse_json<json>(read.text);
    if (!parsed.document) {
        log::write(file.string() + ": " + parsed.error +
                   "; every material is drawn in the default colour");
        return colors;
    }
    const json& document = *parsed.document;
    if (!document.is_object()) {
        log::write(file.string() + ": expected a JSON object of materials by name; every " +
                   "material is drawn in the default colour");
        return colors;
    }
    for (const auto& [name, entry] : document.items()) {
        Material material;
        const std::string problem = read_entry(entry, material);
        if (!problem.empty()) {
            log::write(file.string() + ": material \"" + clip_text(name) +
                       "\" skipped: " + problem);
            continue;
        }
        material.name = name;
        colors.emplace(name, material);
    }
    return colors;
}

}  // namespace

Material default_material() { return Material{"default", glm::vec4(0.75f, 0.75f, 0.75f, 1.0f)}; }

void install_material_assets(AssetLibrary& assets, const std::filesystem::path& content_dir) {
    const std::filesystem::path file = content_dir / "materials.json";
    auto colors = read_materials(file);
    // The lambda owns its copies of the path and the map, since it must outlive this function's
    // locals.
    assets.add_kind(Material::kAssetKind,
                    [file, colors = std::move(colors)](std::string_view name,
                                                       std::string&) -> std::shared_ptr<void> {
                        // Each call makes a new object, so changing a returned material does not
                        // alter the map. A found entry overwrites the default whole, its name
                        // included.
                        auto material = std::make_shared<Material>(default_material());
                        material->name = std::string(name);
                        if (const auto found = colors.find(name); found != colors.end()) {
                            *material = found->second;
                        } else {
                            // The library keeps what we return, so this is said once per name.
                            log::write("material \"" + std::string(name) + "\" is not in " +
                                       file.string() + "; drawing it in the default colour");
                        }
                        return material;
                    });
}

}  // namespace engine
