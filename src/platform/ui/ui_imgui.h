#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string_view>
#include <vector>

#include "platform/ui/rect.h"
#include "platform/ui/ui_components.h"

// What the UI needs of Dear ImGui without a GL context: fonts, text layout,
// colours. Used headless by tests as well as by the windowed program.

struct ImFont;
struct ImFontAtlas;

namespace engine {

// The UI's typeface: it has the Latin and Cyrillic letters the game's texts use.
inline constexpr const char* kUiFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Fills `atlas` (cleared first) with `file` at the few base sizes texts are
// scaled from, with Latin, Cyrillic and common punctuation, and builds it (on
// the CPU; the backend uploads the texture). A file that is missing, unreadable
// or not a font gives one log line, and the atlas gets ImGui's built-in font
// instead (Latin only; other letters draw as '?'). False in that case.
bool load_ui_fonts(ImFontAtlas& atlas, const std::filesystem::path& file = kUiFontFile);

// The font of `atlas` to draw text `pixel_size` tall with: the smallest base
// size at least that tall, else the largest. Null for an atlas without fonts.
ImFont* pick_font(const ImFontAtlas& atlas, float pixel_size);

// One line of a laid-out text: where it starts (its top-left, whole pixels)
// and which bytes of the text it holds.
struct TextLine {
    glm::vec2 position{0.0f};
    std::size_t begin = 0;
    std::size_t end = 0;
    float width = 0.0f;  // [Units: px]
};

// Places `text` (UTF-8, lines split at '\n') drawn `pixel_size` tall with
// `font` in `rect`: each line aligned across the rect, the block centred from
// top to bottom. Text wider than the rect overflows it.
std::vector<TextLine> layout_text(const ImFont& font, float pixel_size, std::string_view text,
                                  const Rect& rect, TextAlignment alignment);

// A colour as ImGui packs it, each channel clamped to 0..1 (NaN reads as 0).
std::uint32_t pack_color(const glm::vec4& color);

// True while an ImGui frame is open (between ImGui::NewFrame and Render or
// EndFrame), the only time draw lists take drawing.
bool imgui_frame_open();

}  // namespace engine
