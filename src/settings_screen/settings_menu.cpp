#include "settings_screen/settings_menu.h"

#include <glm/gtc/quaternion.hpp>

#include "economy/money.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/game_object.h"
#include "platform/core/shared_values.h"
#include "platform/core/world.h"
#include "scene/scene_flow.h"
#include "settings_screen/apply_settings.h"
#include "settings_screen/settings_screen.h"
#include "shared/value_groups.h"

namespace game {

// The volumes in use: every scene start sets them from the saved progress.
const engine::SharedValue mixer_gains[] = {
    {engine::AudioMixer::gains.master, "SettingsMenu::mixer_master", value_group::kSession},
    {engine::AudioMixer::gains.engine, "SettingsMenu::mixer_engine", value_group::kSession},
    {engine::AudioMixer::gains.effects, "SettingsMenu::mixer_effects", value_group::kSession},
};

void SettingsMenu::describe(engine::ClassBuilder<SettingsMenu>& c) {
    c.template_field("screen_template", &SettingsMenu::screen_template)
        .class_value("mixer_master", &engine::AudioMixer::gains.master)
        .class_value("mixer_engine", &engine::AudioMixer::gains.engine)
        .class_value("mixer_effects", &engine::AudioMixer::gains.effects);
    c.operation("Open", &SettingsMenu::Open).operation("QuitToTitle", &SettingsMenu::QuitToTitle);
}

// After every component of the scene woke: the overlay and the scheme are there.
void SettingsMenu::start() { apply_settings(world()); }

void SettingsMenu::Open() {
    if (!screen_) {
        engine::GameObject* built =
            world().instantiate(screen_template, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
        if (!built) return;  // logged by the world
        screen_ = built->handle();
    }
    screen_->set_active(true);
    if (auto* screen = screen_->get_component<SettingsScreen>()) screen->show_values();
}

void SettingsMenu::QuitToTitle() {
    money::save(world().prefs());
    // The pause stopped the game's clock; the title runs on it.
    world().time().time_scale = 1.0f;
    world().load_scene(kOpeningScene);
}

}  // namespace game
