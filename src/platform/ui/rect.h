#pragma once

#include <algorithm>
#include <glm/vec2.hpp>

namespace engine {

// A rectangle in screen or GUI pixels: the top-left corner (x, y), y down, and
// its width and height.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    // The rectangle spanning two corners given in any order.
    static Rect from_corners(glm::vec2 a, glm::vec2 b) {
        const glm::vec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)};
        const glm::vec2 hi{std::max(a.x, b.x), std::max(a.y, b.y)};
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }

    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + w, y + h}; }
    glm::vec2 size() const { return {w, h}; }
    glm::vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }

    // Holds its top and left edges but not its bottom and right ones, so two
    // rectangles side by side never both hold a point.
    bool contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }

    bool operator==(const Rect&) const = default;
};

}  // namespace engine
