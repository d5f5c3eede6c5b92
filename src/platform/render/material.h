#pragma once

#include <filesystem>
#include <glm/vec4.hpp>
#include <string>

#include "platform/core/assets.h"

namespace engine {

// How a surface is drawn: one colour, lit by the scene's light. An alpha
// below 1 draws it see-through, after the opaque surfaces.
struct Material {
    static constexpr const char* kAssetKind = "material";

    std::string name;
    glm::vec4 color{1.0f};
    float specular = 0.0f;  // [Limit: 0..1] strength of the light's highlight and of a rim glint
    float emission = 0.0f;  // [Limit: 0..1] share of the colour shown whatever the light
    // Walls with rows of windows on its upright faces and a darker roof on top,
    // laid out in world space (a window every 3 m across, a floor every 3.2 m).
    bool facade = false;
    // False: the surface casts no sun shadow, as an indoor set's walls and
    // ceiling, which would otherwise keep the sun off everything inside.
    bool casts_shadows = true;
};

// What a renderer without a material, or with one the content lacks, draws with.
Material default_material();

// Makes the "material" kind of `assets` read `content_dir/materials.json`:
//   {"asphalt": {"color": [r, g, b, a]}, "gold": {"color": [...], "specular": 0.8,
//    "emission": 0.3}, "offices": {"color": [...], "facade": true},
//    "showroom_wall": {"color": [...], "casts_shadows": false}, ...}
// with components from 0 to 1 (alpha may be left out). A bad entry is logged
// and skipped. A name the file lacks is logged once and gets a copy of the
// default material under that name, so the scene naming it still loads.
void install_material_assets(AssetLibrary& assets, const std::filesystem::path& content_dir);

}  // namespace engine
