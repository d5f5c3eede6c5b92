#pragma once

#include <filesystem>

#include "platform/core/assets.h"
#include "platform/core/class_registry.h"

namespace engine {

// Registers the engine's own component classes (controls, renderers,
// cameras, sound sources, ...) so scene files can use them.
void register_platform_classes(ClassRegistry& registry);

// Lets a world's scenes name the content's shared assets: materials from
// content_dir/materials.json, sounds from content_dir/sounds (see
// install_sound_assets for `muted`).
void install_platform_assets(AssetLibrary& assets, const std::filesystem::path& content_dir,
                             bool muted = false);

}  // namespace engine
