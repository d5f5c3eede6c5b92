#pragma once

#include <vector>

#include "platform/core/handle.h"

namespace engine {

class Canvas;
class World;

namespace ui_detail {

// Internal to platform/ui: every Canvas that woke in a world, in waking order
// (a World service). Canvases add themselves in awake(), so layouts visit the
// canvases' trees and never the rest of the world; destroyed ones read as
// empty until the next layout drops them.
struct CanvasList {
    explicit CanvasList(World&) {}
    std::vector<Handle<Canvas>> canvases;
    // The canvases a layout starts from; kept so a layout allocates nothing.
    std::vector<const Canvas*> roots;
    std::vector<const Canvas*> ordered;
};

}  // namespace ui_detail
}  // namespace engine
