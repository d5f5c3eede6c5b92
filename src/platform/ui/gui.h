#pragma once

#include <cstdint>
#include <glm/vec4.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/time.h"
#include "platform/ui/rect.h"

namespace engine {

class World;

// The immediate-mode GUI components draw with from on_gui(). While the
// windowed program has an ImGui frame open, labels go to the screen on top of
// the retained UI; in every run the labels of the world's current frame are
// kept, so headless runs and tests can read what was drawn. Each frame starts
// with no labels and the colour back at opaque white.
class Gui {
public:
    static constexpr float kFontSize = 16.0f;  // [Units: GUI px] line height of a label

    struct Label {
        Rect rect;  // [Units: GUI px] from the screen's top-left corner
        std::string text;
        glm::vec4 color{1.0f};
    };

    // Made by World::service on first use; reach it through gui(world).
    explicit Gui(World& world);

    // `text` (UTF-8) from the top-left of `rect`, wrapped to its width and
    // clipped to it, in the current colour.
    void label(const Rect& rect, std::string_view text);
    // Red, green, blue, alpha, each 0..1; for the labels that follow.
    void set_color(const glm::vec4& color);
    glm::vec4 color() const;

    // The labels drawn so far in the current frame, in drawing order.
    std::span<const Label> labels() const;

private:
    bool current() const { return frame_ == time_.frame_count; }
    void begin_frame_if_new();

    const Time& time_;
    std::uint64_t frame_ = 0;
    glm::vec4 color_{1.0f};
    // Entries past used_ are last frames' labels, kept so their strings'
    // storage is reused: a steady overlay allocates nothing.
    std::vector<Label> labels_;
    std::size_t used_ = 0;
};

// The world's GUI (a World service), made on first use; it lives as long as
// the world.
Gui& gui(World& world);

}  // namespace engine
