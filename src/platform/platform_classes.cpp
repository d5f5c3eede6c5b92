/*
 * Passes the caller's registry or asset library straight through to each module's own function, in
 * a fixed sequence, and keeps no state of its own.
 */
#include "platform/platform_classes.h"

#include "platform/animation/animation_classes.h"
#include "platform/audio/audio_classes.h"
#include "platform/audio/audio_clip.h"
#include "platform/cameras/camera_classes.h"
#include "platform/character/character_classes.h"
#include "platform/mesh/mesh_classes.h"
#include "platform/nav/nav_classes.h"
#include "platform/physics/physics_classes.h"
#include "platform/render/material.h"
#include "platform/render/render_classes.h"
#include "platform/traffic/traffic_classes.h"
#include "platform/ui/ui_classes.h"
#include "platform/vehicle/vehicle_classes.h"

namespace engine {

// The classes themselves are listed in each module's function, so a new module needs its own call
// here before scene files can use its components.
void register_platform_classes(ClassRegistry& registry) {
    register_ui_classes(registry);
    register_mesh_classes(registry);
    register_render_classes(registry);
    register_camera_classes(registry);
    register_audio_classes(registry);
    register_physics_classes(registry);
    register_vehicle_classes(registry);
    register_traffic_classes(registry);
    register_animation_classes(registry);
    register_nav_classes(registry);
    register_character_classes(registry);
}

void install_platform_assets(AssetLibrary& assets, const std::filesystem::path& content_dir,
                             bool muted) {
    install_material_assets(assets, content_dir);
    // Only sounds take the mute flag; materials install the same way either way, from the same
    // content_dir.
    install_sound_assets(assets, content_dir, muted);
}

}  // namespace engine
