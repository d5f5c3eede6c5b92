#pragma once

#include <memory>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/world.h"

namespace engine {
class Canvas;
}

// Internal to platform/ui: per-world state of the UI.
namespace engine::ui_detail {

// Per-world state kept in the world's asset library, the one per-world store
// that dies with its world, under a kind no scene file can name. Stands in
// until World has a slot for services of other folders.
template <class T, class Make>
T& world_state(World& world, const char* kind, Make make) {
    if (auto slot = world.assets().find(kind, "")) return *static_cast<T*>(slot.get());
    std::shared_ptr<T> made = make();
    world.assets().add(kind, "", made);
    return *made;
}

// Every Canvas that woke in `world`, in waking order; destroyed ones read as
// empty until the next layout drops them. Canvases add themselves in awake(),
// so layouts visit the canvases' trees and never the rest of the world.
std::vector<Handle<Canvas>>& woken_canvases(World& world);

}  // namespace engine::ui_detail
