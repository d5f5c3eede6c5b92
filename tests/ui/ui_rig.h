#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/class_registry.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/ui/ui_classes.h"
#include "platform/ui/ui_system.h"

namespace ui_testing {

// Receives a control's presses: counts the calls of its one operation.
class Bell : public engine::Component {
public:
    int rings = 0;
    static void describe(engine::ClassBuilder<Bell>& c) { c.operation("ring", &Bell::ring); }
    void ring() { ++rings; }
};

// A headless world with the UI classes (and Bell) only, its own input and the
// UI's pointer pass, on a screen of a chosen size.
class UiRig {
public:
    explicit UiRig(engine::ScreenSize screen = {1280, 720}) {
        engine::register_ui_classes(registry);
        registry.add<Bell>("Bell");
        world_ = std::make_unique<engine::World>(registry);
        world_->set_input(&input);
        world_->screen() = screen;
    }

    engine::World& world() { return *world_; }

    // Builds a scene from JSON text; fails the test when it is refused.
    std::vector<engine::GameObject*> build(const std::string& scene_json) {
        auto checked = engine::SceneLoader::check_text(registry, scene_json, "ui test scene");
        EXPECT_TRUE(checked.document) << checked.error;
        if (!checked.document) return {};
        return engine::SceneLoader::build(*world_, *checked.document);
    }

    engine::GameObject* at(const std::string& path) const {
        for (engine::GameObject* object : world_->objects_in_hierarchy_order()) {
            if (object->path() == path) return object;
        }
        ADD_FAILURE() << "no object " << path;
        return nullptr;
    }

    template <class T>
    T& component(const std::string& path) {
        engine::GameObject* object = at(path);
        T* found = object ? object->template get_component<T>() : nullptr;
        if (!found) throw std::runtime_error("no such component on " + path);
        return *found;
    }

    // One frame as the windowed program runs it: last frame's input is
    // forgotten, this frame's touches arrive, the UI takes its fingers, then
    // the world's frame.
    void frame(const std::function<void(engine::Input&)>& touches = {}) {
        input.begin_frame();
        if (touches) touches(input);
        ui.process_pointers(*world_);
        world_->run_frame(1.0f / 60.0f);
    }

    engine::ClassRegistry registry;
    engine::Input input;
    engine::UISystem ui;

private:
    std::unique_ptr<engine::World> world_;
};

}  // namespace ui_testing
