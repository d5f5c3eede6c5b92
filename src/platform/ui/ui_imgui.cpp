#include "platform/ui/ui_imgui.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/core/log.h"

// ImGui asserts (and so aborts) on font data it cannot read, so a file is
// checked before it is handed over, with a private copy of the TrueType reader
// ImGui builds its atlas with.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <imstb_truetype.h>

namespace engine {
namespace {

// Basic Latin and Latin-1, Cyrillic, general punctuation (dashes, quotes,
// ellipsis), the numero sign and the rouble sign. Must outlive the atlas.
constexpr ImWchar kGlyphRanges[] = {
    0x0020, 0x00FF, 0x0400, 0x04FF, 0x2010, 0x2027, 0x2116, 0x2116, 0x20BD, 0x20BD, 0,
};

// Base sizes texts are scaled from: small labels stay sharp, large titles do
// not blur. The large one needs no horizontal oversampling to look smooth.
struct BaseSize {
    float pixels;
    int oversample_h;
};
constexpr BaseSize kBaseSizes[] = {{20.0f, 2}, {48.0f, 1}};

// Far above any real font file; keeps a wrong path to a huge file from being read whole.
constexpr std::uintmax_t kMaxFontBytes = 64u << 20;

std::uint32_t read_u32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// A font whose table directory and tables lie inside the file, and that the
// reader accepts. The reader itself trusts those offsets, so a cut-off file
// would send it past the end.
bool tables_in_bounds(const unsigned char* font, std::uintmax_t bytes) {
    if (bytes < 16) return false;  // the longest header the offset lookup reads
    const int offset = stbtt_GetFontOffsetForIndex(font, 0);
    if (offset < 0 || offset + std::uintmax_t{12} > bytes) return false;
    const unsigned char* directory = font + offset;
    const std::uint32_t tables = (std::uint32_t{directory[4]} << 8) | directory[5];
    if (offset + 12 + 16 * std::uintmax_t{tables} > bytes) return false;
    for (std::uint32_t i = 0; i < tables; ++i) {
        const unsigned char* record = directory + 12 + 16 * i;
        const std::uintmax_t start = read_u32(record + 8);  // from the start of the file
        const std::uintmax_t length = read_u32(record + 12);
        if (start + length > bytes) return false;
    }
    stbtt_fontinfo info;
    return stbtt_InitFont(&info, font, offset) != 0;
}

// The file's bytes in ImGui's heap, or null with `problem` set.
void* read_font(const std::filesystem::path& file, int& size, std::string& problem) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        problem = std::filesystem::exists(file, error) ? "not a regular file" : "no such file";
        return nullptr;
    }
    const std::uintmax_t bytes = std::filesystem::file_size(file, error);
    if (error || bytes == 0 || bytes > kMaxFontBytes) {
        problem = error ? "cannot read its size" : bytes == 0 ? "the file is empty" : "too large";
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    void* data = IM_ALLOC(bytes);
    if (!in.read(static_cast<char*>(data), static_cast<std::streamsize>(bytes))) {
        IM_FREE(data);
        problem = "cannot read the file";
        return nullptr;
    }
    if (!tables_in_bounds(static_cast<const unsigned char*>(data), bytes)) {
        IM_FREE(data);
        problem = "not a TrueType or OpenType font";
        return nullptr;
    }
    size = static_cast<int>(bytes);
    return data;
}

bool add_file_fonts(ImFontAtlas& atlas, const std::filesystem::path& file, std::string& problem) {
    int size = 0;
    void* data = read_font(file, size, problem);
    if (!data) return false;
    bool owner = true;  // the first size frees the bytes with the atlas; the others share them
    for (const BaseSize& base : kBaseSizes) {
        ImFontConfig config;
        config.FontDataOwnedByAtlas = owner;
        config.OversampleH = base.oversample_h;
        config.OversampleV = 1;
        atlas.AddFontFromMemoryTTF(data, size, base.pixels, &config, kGlyphRanges);
        owner = false;
    }
    if (atlas.Build()) return true;
    problem = "its glyphs could not be built";
    return false;
}

}  // namespace

bool load_ui_fonts(ImFontAtlas& atlas, const std::filesystem::path& file) {
    atlas.Clear();
    std::string problem;
    if (add_file_fonts(atlas, file, problem)) return true;
    atlas.Clear();
    log::write("UI font " + file.string() + ": " + problem +
               "; using the built-in font, which has no Cyrillic");
    atlas.AddFontDefault();
    atlas.Build();
    return false;
}

ImFont* pick_font(const ImFontAtlas& atlas, float pixel_size) {
    ImFont* best = nullptr;
    for (ImFont* font : atlas.Fonts) {
        const bool tall_enough = font->FontSize >= pixel_size;
        if (!best) {
            best = font;
        } else if (best->FontSize >= pixel_size) {
            if (tall_enough && font->FontSize < best->FontSize) best = font;
        } else if (font->FontSize > best->FontSize) {
            best = font;
        }
    }
    return best;
}

std::vector<TextLine> layout_text(const ImFont& font, float pixel_size, std::string_view text,
                                  const Rect& rect, TextAlignment alignment) {
    std::vector<TextLine> lines;
    std::size_t begin = 0;
    while (true) {
        const std::size_t newline = text.find('\n', begin);
        std::size_t end = newline == std::string_view::npos ? text.size() : newline;
        const std::size_t next = end + 1;
        if (end > begin && text[end - 1] == '\r') --end;
        lines.push_back(TextLine{{}, begin, end, 0.0f});
        if (newline == std::string_view::npos) break;
        begin = next;
    }
    const float block = pixel_size * static_cast<float>(lines.size());
    float y = rect.y + (rect.h - block) * 0.5f;
    for (TextLine& line : lines) {
        const char* start = text.data() + line.begin;
        line.width = font.CalcTextSizeA(pixel_size, FLT_MAX, 0.0f, start, text.data() + line.end).x;
        const float slack = rect.w - line.width;
        const float x = alignment == TextAlignment::Center  ? rect.x + slack * 0.5f
                        : alignment == TextAlignment::Right ? rect.x + slack
                                                            : rect.x;
        // Whole pixels keep the glyphs sharp.
        line.position = {std::round(x), std::round(y)};
        y += pixel_size;
    }
    return lines;
}

std::uint32_t pack_color(const glm::vec4& color) {
    auto channel = [](float v) {
        const float clamped = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;  // NaN fails both tests
        return static_cast<std::uint32_t>(clamped * 255.0f + 0.5f);
    };
    return IM_COL32(channel(color.r), channel(color.g), channel(color.b), channel(color.a));
}

bool imgui_frame_open() {
    const ImGuiContext* context = ImGui::GetCurrentContext();
    return context && context->WithinFrameScope;
}

}  // namespace engine
