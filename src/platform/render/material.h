#pragma once

#include <filesystem>
#include <glm/vec4.hpp>
#include <string>

#include "platform/core/assets.h"

namespace engine {

// How a surface is drawn: for now one colour, lit by the scene's light. An
// alpha below 1 draws it see-through, after the opaque surfaces.
struct Material {
    static constexpr const char* kAssetKind = "material";

    std::string name;
    glm::vec4 color{1.0f};
};

// What a renderer without a material, or with one the content lacks, draws with.
Material default_material();

// Makes the "material" kind of `assets` read `content_dir/materials.json`:
//   {"asphalt": {"color": [r, g, b, a]}, ...}
// with components from 0 to 1 (alpha may be left out). A bad entry is logged
// and skipped. A name the file lacks is logged once and gets a copy of the
// default material under that name, so the scene naming it still loads.
void install_material_assets(AssetLibrary& assets, const std::filesystem::path& content_dir);

}  // namespace engine
