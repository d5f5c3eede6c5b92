/*
 * Checks font loading, text layout and UI drawing on the CPU, by reading back what lands in
 * ImGui's draw lists. HeadlessImGui supplies the context, and its atlas must be filled by
 * load_ui_fonts() before a frame is opened. A drawing test then builds a scene in a UiRig, opens
 * an ImGui frame, calls draw() and reads the vertices before the frame ends. vertices_of() picks
 * out a shape by its exact colour, so the test scenes give shapes that must be told apart
 * different colours. The immediate-mode GUI is tested mostly through its recorded labels, which
 * need no ImGui context.
 */
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/gui.h"
#include "platform/ui/ui_imgui.h"
#include "support/test_world.h"
#include "ui/ui_rig.h"

namespace {

using engine::Rect;
using engine::TextAlignment;
using testing_support::LogCapture;
using testing_support::TempDir;
using ui_testing::UiRig;

// An ImGui context with no window and no GL: fonts are built on the CPU and
// draw lists fill as in the windowed game; nothing is rendered.
class HeadlessImGui {
public:
    // The new context becomes the current one if there is none yet, and the ImGui calls below work
    // on the current context. Keep one instance alive at a time.
    explicit HeadlessImGui(glm::vec2 display = {1280, 720}) {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // A null name stops ImGui from loading or saving its settings file, so no state passes
        // from one run to the next.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(display.x, display.y);
        // ImGui wants a positive time step from the second frame on, and no platform backend is
        // here to set one.
        io.DeltaTime = 1.0f / 60.0f;
    }
    ~HeadlessImGui() {
        // A failed ASSERT returns from the test before end_frame() is reached, so a frame may
        // still be open here; it is closed before its context is destroyed.
        if (engine::imgui_frame_open()) ImGui::EndFrame();
        ImGui::DestroyContext(context_);
    }
    // The context is owned through a raw pointer, so a copy would destroy it a second time.
    HeadlessImGui(const HeadlessImGui&) = delete;
    HeadlessImGui& operator=(const HeadlessImGui&) = delete;

    // Reads the atlas of the current context rather than going through context_.
    ImFontAtlas& fonts() { return *ImGui::GetIO().Fonts; }
    void begin_frame() { ImGui::NewFrame(); }
    void end_frame() { ImGui::EndFrame(); }

private:
    ImGuiContext* context_;
};

// Splits UTF-8 text into code points, so that a glyph can be looked up for each. СМОТРЕТЬ is 16
// bytes and gives 8 entries.
std::vector<unsigned> code_points(const std::string& utf8) {
    std::vector<unsigned> out;
    const char* p = utf8.c_str();
    const char* end = p + utf8.size();
    while (p < end) {
        unsigned c = 0;
        // The decoder returns the number of bytes it used, 2 for a Cyrillic letter and 1 for an
        // ASCII one, which moves p to the next character.
        p += ImTextCharFromUtf8(&c, p, end);
        out.push_back(c);
    }
    return out;
}

// ---- Fonts ------------------------------------------------------------------

TEST(UiFont, DejaVuGivesEveryBaseSizeTheCyrillicLetters) {
    HeadlessImGui imgui;
    LogCapture log;
    ASSERT_TRUE(engine::load_ui_fonts(imgui.fonts()));
    EXPECT_TRUE(log.lines().empty());
    ASSERT_TRUE(imgui.fonts().IsBuilt());
    // With an empty font list the loop below would check nothing and still pass.
    ASSERT_GE(imgui.fonts().Fonts.Size, 1);
    for (const ImFont* font : imgui.fonts().Fonts) {
        SCOPED_TRACE(testing::Message() << "base size " << font->FontSize);
        // FindGlyph() would answer a missing letter with the fallback glyph; this lookup gives
        // null, so the gap shows.
        EXPECT_NE(font->FindGlyphNoFallback(0x0421), nullptr) << "no Cyrillic capital Es";
        for (const char* text : {"СМОТРЕТЬ", "Недоступно", "x 900", "Zombie killed: 3"}) {
            for (unsigned c : code_points(text)) {
                EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
                    << "U+" << std::hex << c << " of " << text;
            }
        }
    }
}

// Whatever is wrong with the file, the result must be the same: false, one log line naming the
// file, and an atlas holding one usable font without Cyrillic.
TEST(UiFont, UnusableFontFileIsReportedOnceAndTheBuiltInFontTakesOver) {
    TempDir dir;
    // The temporary stream closes at the end of its statement, so the bytes are on disk before the
    // path is returned. Binary mode keeps them unchanged.
    const auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir.path() / name, std::ios::binary) << bytes;
        return dir.path() / name;
    };
    std::string cut;
    {
        std::ifstream real(engine::kUiFontFile, std::ios::binary);
        // A TrueType header takes 12 bytes plus 16 for each table, so 4096 bytes have room for 255
        // table entries. The directory survives the cut while glyph data further on is lost.
        cut.resize(4096);
        real.read(cut.data(), static_cast<std::streamsize>(cut.size()));
        // read() sets the fail bit when it gets fewer bytes than asked for, so this catches a font
        // file that is missing as well as one shorter than the cut.
        ASSERT_TRUE(real) << "the font file is needed to make a cut-off copy";
    }
    struct Case {
        const char* name;
        std::filesystem::path file;
    };
    const Case cases[] = {
        {"missing", dir.path() / "missing.ttf"},
        {"a folder", dir.path()},
        {"empty", write("empty.ttf", "")},
        {"not a font", write("notes.ttf", "these are not the glyphs you are looking for\n")},
        {"cut off after its table directory", write("cut.ttf", cut)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh context for each case starts with an empty atlas; the count of exactly one font
        // below depends on that.
        HeadlessImGui imgui;
        LogCapture log;
        EXPECT_FALSE(engine::load_ui_fonts(imgui.fonts(), c.file));
        // Fatal, because the next line's message reads the first log line.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(c.file.string())) << log.lines()[0];
        ASSERT_TRUE(imgui.fonts().IsBuilt());
        ASSERT_EQ(imgui.fonts().Fonts.Size, 1);
        const ImFont& fallback = *imgui.fonts().Fonts[0];
        EXPECT_NE(fallback.FindGlyphNoFallback('A'), nullptr);
        // The missing Cyrillic letter tells the built-in font from the real one, which the first
        // font test shows to have it.
        EXPECT_EQ(fallback.FindGlyphNoFallback(0x0421), nullptr);
        // The game draws on with it.
        imgui.begin_frame();
        // None of these letters is in the fallback font, so this runs the path where glyphs are
        // missing.
        ImGui::GetBackgroundDrawList()->AddText(&fallback, 20, ImVec2(0, 0), 0xffffffff,
                                                "СМОТРЕТЬ");
        imgui.end_frame();
    }
}

// The rule is the smallest base size not below the wanted one, or the largest when none is tall
// enough. An exact match counts as tall enough.
TEST(UiFont, PicksTheSmallestBaseSizeTallEnough) {
    HeadlessImGui imgui;
    ASSERT_TRUE(engine::load_ui_fonts(imgui.fonts()));
    std::vector<float> sizes;
    for (const ImFont* font : imgui.fonts().Fonts) sizes.push_back(font->FontSize);
    // Sorted here so that the test doesn't depend on the order in which the sizes were added to
    // the atlas.
    std::sort(sizes.begin(), sizes.end());
    ASSERT_GE(sizes.size(), 2u) << "small and large texts want their own base sizes";
    const float small = sizes.front(), large = sizes.back();
    EXPECT_EQ(engine::pick_font(imgui.fonts(), 1)->FontSize, small);
    EXPECT_EQ(engine::pick_font(imgui.fonts(), small)->FontSize, small);
    EXPECT_GT(engine::pick_font(imgui.fonts(), small + 1)->FontSize, small);
    EXPECT_EQ(engine::pick_font(imgui.fonts(), large)->FontSize, large);
    EXPECT_EQ(engine::pick_font(imgui.fonts(), large * 4)->FontSize, large);
    // A bare atlas has no font to choose from, so callers must be ready for null.
    ImFontAtlas empty;
    EXPECT_EQ(engine::pick_font(empty, 20), nullptr);
}

// ---- Text layout --------------------------------------------------------------

TEST(UiTextLayout, LinesAlignAcrossTheRectAndTheBlockCentresDown) {
    HeadlessImGui imgui;
    ASSERT_TRUE(engine::load_ui_fonts(imgui.fonts()));
    const ImFont& font = *engine::pick_font(imgui.fonts(), 20);
    const Rect rect{100, 50, 400, 100};
    struct Case {
        const char* name;
        std::string text;
        TextAlignment alignment;
        std::vector<float> tops;
    };
    // Tops follow from 50 + (100 - 20 * lines) / 2, with 20 more for each further line. Two lines
    // start at 80. The Windows text ends in a line break, which counts as opening a third, empty
    // line, so its block is 60 high and starts at 70.
    const Case cases[] = {
        {"left", "СМОТРЕТЬ", TextAlignment::Left, {90}},  // 50 + (100 - 20) / 2
        {"center", "СМОТРЕТЬ", TextAlignment::Center, {90}},
        {"right", "СМОТРЕТЬ", TextAlignment::Right, {90}},
        {"two lines", "Недоступно\nСМОТРЕТЬ", TextAlignment::Center, {80, 100}},
        {"Windows line ends", "Недоступно\r\nx 900\r\n", TextAlignment::Right, {70, 90, 110}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = engine::layout_text(font, 20, c.text, rect, c.alignment);
        ASSERT_EQ(lines.size(), c.tops.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const engine::TextLine& line = lines[i];
            // begin and end are byte offsets into the text, not counts of letters, which matters
            // for two-byte Cyrillic.
            const std::string_view bytes =
                std::string_view(c.text).substr(line.begin, line.end - line.begin);
            EXPECT_EQ(bytes.find_first_of("\r\n"), std::string_view::npos);
            // Exact comparison works because these tops are whole numbers, which a float holds
            // exactly.
            EXPECT_EQ(line.position.y, c.tops[i]);
            // An empty line still takes up its height, but has no ink whose sideways position
            // could be checked.
            if (bytes.empty()) continue;
            // Guards the gap checks: a line wrongly measured as 0 wide could still pass them.
            EXPECT_GT(line.width, 20.0f);
            const float left_gap = line.position.x - rect.x;
            const float right_gap = rect.x + rect.w - (line.position.x + line.width);
            switch (c.alignment) {
                case TextAlignment::Left:
                    // Left alignment doesn't involve the measured width, so no rounding is allowed
                    // for, unlike in the other two cases.
                    EXPECT_EQ(left_gap, 0.0f);
                    break;
                case TextAlignment::Right:
                    EXPECT_NEAR(right_gap, 0.0f, 0.5f);
                    break;
                case TextAlignment::Center:
                    // Moving a line by half a pixel widens one gap and narrows the other by 0.5
                    // each, a difference of 1.
                    EXPECT_NEAR(left_gap, right_gap, 1.0f);
                    break;
            }
        }
    }
}

// Centring goes line by line, not for the block as a whole. In a rect 300 wide, lines of 100 and
// 20 would start at 100 and 140, so the shorter one starts further right.
TEST(UiTextLayout, TwoLinesOfDifferentWidthCentreApart) {
    HeadlessImGui imgui;
    ASSERT_TRUE(engine::load_ui_fonts(imgui.fonts()));
    const auto lines =
        engine::layout_text(*engine::pick_font(imgui.fonts(), 20), 20, "Недоступно\nOK",
                            {0, 0, 300, 60}, TextAlignment::Center);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_LT(lines[0].position.x, lines[1].position.x);
    EXPECT_GT(lines[0].width, lines[1].width);
}

// ---- Drawing the retained UI into ImGui's draw lists --------------------------

struct Box {
    // The box starts inside out, so the first vertex sets both corners. While vertices is 0 the
    // corners mean nothing; check the count first.
    ImVec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
    int vertices = 0;
    int first = -1;  // index of the first vertex
};

// Where the background list put vertices of one colour.
Box vertices_of(std::uint32_t color) {
    Box box;
    // The list belongs to the current context and is refilled each frame, so call this between
    // begin_frame() and end_frame(), after drawing.
    const ImDrawList& list = *ImGui::GetBackgroundDrawList();
    for (int i = 0; i < list.VtxBuffer.Size; ++i) {
        const ImDrawVert& v = list.VtxBuffer[i];
        // Colours must match in all four channels, so the transparent outer vertices of an
        // anti-aliased edge are left out. Shapes sharing a colour are merged into one box.
        if (v.col != color) continue;
        if (box.first < 0) box.first = i;
        ++box.vertices;
        box.min = ImVec2(std::min(box.min.x, v.pos.x), std::min(box.min.y, v.pos.y));
        box.max = ImVec2(std::max(box.max.x, v.pos.x), std::max(box.max.y, v.pos.y));
    }
    return box;
}

// With both anchors at the top left corner, offsets are plain pixels on a 1280x720 screen. Red and
// blue overlap from (150, 150) to (250, 200), which makes their drawing order matter. Each item
// has its own colour for vertices_of() to find.
const char* const kPainted = R"({"objects": [
  {"name": "Canvas", "components": {"Canvas": {}}, "children": [
    {"name": "red", "components": {
       "UIRect": {"anchor_max": [0, 0], "offset_min": [100, 100], "offset_max": [300, 200]},
       "UIImage": {"color": [1, 0, 0, 1]},
       "Button": {"target": "Canvas/red", "component": "Bell", "operation": "ring"},
       "Bell": {}}},
    {"name": "blue", "components": {
       "UIRect": {"anchor_max": [0, 0], "offset_min": [150, 150], "offset_max": [250, 250]},
       "UIImage": {"color": [0, 0, 1, 1]}}},
    {"name": "green_hidden", "active": false, "components": {"UIImage": {"color": [0, 1, 0, 1]}}},
    {"name": "label", "components": {
       "UIRect": {"anchor_max": [0, 0], "offset_min": [400, 300], "offset_max": [800, 400]},
       "UIText": {"text": "Недоступно", "font_size": 40, "color": [1, 1, 0, 1],
                  "alignment": "center"}}}
  ]}
]})";

TEST(UiDraw, ImagesFillTheirRectsInHierarchyOrderAndHiddenOnesDrawNothing) {
    HeadlessImGui imgui;
    ASSERT_TRUE(engine::load_ui_fonts(imgui.fonts()));
    UiRig rig;
    rig.build(kPainted);
    imgui.begin_frame();
    rig.ui.draw(rig.world());
    const Box red = vertices_of(IM_COL32(255, 0, 0, 255));
    const Box blue = vertices_of(IM_COL32(0, 0, 255, 255));
    EXPECT_EQ(vertices_of(IM_COL32(0, 255, 0, 255)).vertices, 0);
    // A plain filled rect is one quad, so 4 vertices mean the image was drawn exactly once.
    ASSERT_EQ(red.vertices, 4);
    ASSERT_EQ(blue.vertices, 4);
    EXPECT_EQ(red.min.x, 100);
    EXPECT_EQ(red.min.y, 100);
    EXPECT_EQ(red.max.x, 300);
    EXPECT_EQ(red.max.y, 200);
    // Vertex order in the list follows the order of the draw calls, so a lower index means painted
    // earlier.
    EXPECT_LT(red.first, blue.first) << "the later image draws on top";
    imgui.end_frame();
}

TEST(UiDraw, HeldButtonDrawsItsImageTinted) {
    HeadlessImGui imgui;
    ASSERT_TRUE(engine::load_ui_fonts(imgui.fonts()));
    UiRig rig;
    rig.build(kPainted);
    rig.component<engine::Button>("Canvas/red").pressed_tint = {0.5f, 1, 1, 1};
    // The point (120, 120) lies in red but outside blue, which starts at 150. The finger is not
    // lifted, so the button is still held when draw() runs.
    rig.frame([](engine::Input& in) { in.pointer_down(1, {120, 120}); });
    imgui.begin_frame();
    rig.ui.draw(rig.world());
    EXPECT_EQ(vertices_of(IM_COL32(255, 0, 0, 255)).vertices, 0);
    // The tint multiplies the image's colour: 1 * 0.5 gives 127.5 of 255, rounded to 128. Green
    // and blue stay 0.
    EXPECT_EQ(vertices_of(IM_COL32(128, 0, 0, 255)).vertices, 4);
    imgui.end_frame();
}

// The text's drawn extent on a screen of that size.
Box text_on(engine::ScreenSize screen) {
    HeadlessImGui imgui({static_cast<float>(screen.width), static_cast<float>(screen.height)});
    // A fatal ASSERT can't be used in a function that returns a value, so a failure here is
    // recorded and the function goes on.
    EXPECT_TRUE(engine::load_ui_fonts(imgui.fonts()));
    // The rig's screen must match ImGui's display size. Both are local, so the two calls in the
    // test below share nothing.
    UiRig rig(screen);
    rig.build(kPainted);
    imgui.begin_frame();
    rig.ui.draw(rig.world());
    const Box box = vertices_of(IM_COL32(255, 255, 0, 255));
    imgui.end_frame();
    return box;
}

TEST(UiDraw, TextDrawsCentredAtItsSizeScaledWithTheScreen) {
    const Box desktop = text_on({1280, 720});
    // The scale here comes from the heights, 1080 / 720 = 1.5; the widths would give 2160 / 1280,
    // about 1.69.
    const Box phone = text_on({2160, 1080});
    EXPECT_EQ(desktop.vertices, 4 * 10) << "one quad per letter of Недоступно";
    EXPECT_EQ(phone.vertices, desktop.vertices);
    // In its rect (400,300)-(800,400), centred across it.
    EXPECT_GE(desktop.min.x, 400);
    EXPECT_LE(desktop.max.x, 800);
    EXPECT_GE(desktop.min.y, 300);
    EXPECT_LE(desktop.max.y, 400);
    // The box is measured from ink, and the blank margins of the first and last letters differ,
    // hence the 3 px of slack.
    EXPECT_NEAR(desktop.min.x - 400, 800 - desktop.max.x, 3.0f);
    // 40 units tall: 40 px on the desktop, 60 px on the phone; the ink of a
    // line is most of its height.
    const float desktop_height = desktop.max.y - desktop.min.y;
    const float phone_height = phone.max.y - phone.min.y;
    EXPECT_GT(desktop_height, 20);
    EXPECT_LT(desktop_height, 40);
    // Glyph outlines land on different pixel fractions at the two sizes, so the ratio is only near
    // 1.5.
    EXPECT_NEAR(phone_height / desktop_height, 1.5f, 0.08f);
    EXPECT_NEAR((phone.max.x - phone.min.x) / (desktop.max.x - desktop.min.x), 1.5f, 0.05f);
}

// A wide rect: view units span the square in its middle, so a map keeps its
// proportions; what reaches past the rect is clipped to it.
TEST(UiDraw, ShapesSpanTheSquareInTheirRectAndAreClippedToIt) {
    HeadlessImGui imgui;
    ASSERT_TRUE(engine::load_ui_fonts(imgui.fonts()));
    UiRig rig;
    // One view unit is 100 px here, half the rect's shorter side. The line's width of 0.1 becomes
    // 10 px, while mark_size is already in pixels. The arrow starts and ends at the same point.
    rig.build(R"({"objects": [
      {"name": "Canvas", "components": {"Canvas": {}}, "children": [
        {"name": "marks", "components": {
           "UIRect": {"anchor_max": [0, 0], "offset_min": [100, 100], "offset_max": [500, 300]},
           "UIShapes": {"dots": [[1, 1], [-1, -1]], "arrows": [[0, 0, 0, 0]],
                        "color": [1, 0, 1, 1], "mark_size": 5}}},
        {"name": "road", "components": {
           "UIRect": {"anchor_max": [0, 0], "offset_min": [100, 100], "offset_max": [500, 300]},
           "UIShapes": {"lines": [[-3, 0, 3, 0]], "color": [0, 1, 1, 1], "line_width": 0.1}}}
      ]}
    ]})");
    imgui.begin_frame();
    rig.ui.draw(rig.world());
    const ImDrawList& list = *ImGui::GetBackgroundDrawList();
    // The square is 200 px across, centred on (300, 200): the dots' centres sit
    // on its corners (200, 100) and (400, 300), not on the rect's.
    const Box dots = vertices_of(IM_COL32(255, 0, 255, 255));
    ASSERT_GT(dots.vertices, 0);
    EXPECT_NEAR(dots.min.x, 200 - 5, 1.0f);
    EXPECT_NEAR(dots.max.x, 400 + 5, 1.0f);
    EXPECT_NEAR(dots.min.y, 100 - 5, 1.0f);
    EXPECT_NEAR(dots.max.y, 300 + 5, 1.0f);
    // The line runs three half-squares each way, past the rect's sides, 10 px
    // wide (and ImGui's anti-aliased edge)...
    const Box road = vertices_of(IM_COL32(0, 255, 255, 255));
    // Clipping happens when a command is rendered, so the vertices keep their full reach: 300 - 3
    // * 100 = 0 and 300 + 3 * 100 = 600, though the rect ends at 100 and 500.
    EXPECT_NEAR(road.min.x, 0, 1.0f);
    EXPECT_NEAR(road.max.x, 600, 1.0f);
    EXPECT_NEAR(road.max.y - road.min.y, 10, 2.5f);
    // ...and its draw command is clipped to the rect.
    bool clipped = false;
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
        // ClipRect holds the left, top, right and bottom edges, not a width and height. Commands
        // without elements are passed over because they draw nothing.
        clipped |= cmd.ClipRect.x == 100 && cmd.ClipRect.y == 100 && cmd.ClipRect.z == 500 &&
                   cmd.ClipRect.w == 300 && cmd.ElemCount > 0;
    }
    EXPECT_TRUE(clipped);
    // An arrow without a direction draws nothing (no NaN vertices).
    for (int i = 0; i < list.VtxBuffer.Size; ++i) {
        // Box can't reveal a NaN, since std::min and std::max keep their first argument when the
        // second is NaN. Hence this pass over the raw vertices.
        EXPECT_TRUE(std::isfinite(list.VtxBuffer[i].pos.x) &&
                    std::isfinite(list.VtxBuffer[i].pos.y));
    }
}

// Most steps here have no expectation of their own; the test passes when the draw calls return
// without a crash or a failed assertion.
TEST(UiDraw, NothingHappensWithoutAnOpenFrameOrForBadText) {
    UiRig rig;
    rig.build(kPainted);
    rig.ui.draw(rig.world());  // no ImGui at all
    HeadlessImGui imgui;
    ASSERT_TRUE(engine::load_ui_fonts(imgui.fonts()));
    rig.ui.draw(rig.world());  // a context but no frame
    auto& text = rig.component<engine::UIText>("Canvas/label");
    imgui.begin_frame();
    // The cases are broken UTF-8, a zero byte inside the text, line breaks alone, and nothing. The
    // explicit length 3 is needed because a string built from the bare literal would stop at the
    // zero.
    for (const std::string& bad : {std::string("\xff\xfe\xc3"), std::string("a\0b", 3),
                                   std::string("\n\n\n"), std::string()}) {
        text.text = bad;
        rig.ui.draw(rig.world());
    }
    // Gives the two extreme font sizes below a real letter to work on, since the last bad text was
    // empty.
    text.text = "x";
    text.font_size = 1e30f;
    rig.ui.draw(rig.world());
    text.font_size = -5;
    rig.ui.draw(rig.world());
    imgui.end_frame();
}

TEST(UiText, UnknownAlignmentIsReportedOnceAndDrawsLeft) {
    UiRig rig;
    // Capture starts before the scene is built, because the report is expected by the time build()
    // returns.
    LogCapture log;
    rig.build(R"({"objects": [{"name": "Canvas", "components": {"Canvas": {}}, "children": [
        {"name": "title", "components": {"UIText": {"text": "x", "alignment": "middle"}}}]}]})");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("Canvas/title")) << log.lines()[0];
    EXPECT_EQ(rig.component<engine::UIText>("Canvas/title").text_alignment(), TextAlignment::Left);
}

// ---- The immediate-mode GUI ---------------------------------------------------

// Draws the population overlay's kind of labels from on_gui().
class Overlay : public engine::Component {
public:
    void on_gui() {
        engine::Gui& gui = engine::gui(world());
        // Sets the colour once for both labels and doesn't restore it; the tests below rely on its
        // carrying over to PlainLabel.
        gui.set_color({0, 0, 0, 1});
        gui.label({10, 30, 200, 20}, "Max Vehicles: 3/8");
        gui.label({10, 100, 200, 20}, "FPS: 59.9");
    }
};

// Draws one label without choosing a colour.
class PlainLabel : public engine::Component {
public:
    // Takes whatever colour is in force: black after Overlay has run in the same frame, white when
    // Overlay is disabled.
    void on_gui() { engine::gui(world()).label({300, 10, 100, 20}, "Недоступно"); }
};

class GuiTest : public ::testing::Test {
protected:
    GuiTest() {
        // Both types must be registered before build(), which checks the scene against the
        // registry. On the one object Overlay comes before PlainLabel, and the expected label
        // order depends on that.
        rig.registry.add<Overlay>("Overlay");
        rig.registry.add<PlainLabel>("PlainLabel");
        rig.build(
            R"({"objects": [{"name": "Hud", "components": {"Overlay": {}, "PlainLabel": {}}}]})");
    }
    UiRig rig;
};

TEST_F(GuiTest, LabelsOfTheCurrentFrameAreRecordedInOrderWithTheirColour) {
    engine::Gui& gui = engine::gui(rig.world());
    // No ImGui context exists in this test, so labels are recorded whether or not they can be
    // drawn.
    rig.frame();
    const auto& labels = gui.labels();
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].text, "Max Vehicles: 3/8");
    EXPECT_EQ(labels[0].rect, (Rect{10, 30, 200, 20}));
    EXPECT_EQ(labels[0].color, glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(labels[1].text, "FPS: 59.9");
    EXPECT_EQ(labels[2].text, "Недоступно");
    EXPECT_EQ(labels[2].color, glm::vec4(0, 0, 0, 1))
        << "the colour holds for the rest of the frame";

    rig.frame();
    // Labels left over from the first frame would make this 6.
    EXPECT_EQ(gui.labels().size(), 3u) << "each frame starts empty";
}

TEST_F(GuiTest, ANewFrameStartsEmptyWithTheColourBackToWhite) {
    engine::Gui& gui = engine::gui(rig.world());
    rig.frame();
    // The first frame ended with black in force. With Overlay off nothing sets a colour in the
    // second, so white shows that the reset happened.
    rig.component<Overlay>("Hud").set_enabled(false);
    rig.frame();
    ASSERT_EQ(gui.labels().size(), 1u);
    EXPECT_EQ(gui.labels()[0].color, glm::vec4(1.0f));
    rig.component<PlainLabel>("Hud").set_enabled(false);
    rig.frame();
    EXPECT_TRUE(gui.labels().empty());
}

TEST_F(GuiTest, EachWorldHasItsOwnGui) {
    UiRig other;
    EXPECT_EQ(&engine::gui(rig.world()), &engine::gui(rig.world()));
    EXPECT_NE(&engine::gui(rig.world()), &engine::gui(other.world()));
    // Running one world's frame must leave the other world's labels untouched.
    rig.frame();
    EXPECT_TRUE(engine::gui(other.world()).labels().empty());
}

TEST_F(GuiTest, LabelsDrawWithImGuiWhileAFrameIsOpen) {
    HeadlessImGui imgui;
    ASSERT_TRUE(engine::load_ui_fonts(imgui.fonts()));
    // The ImGui frame has to be open before the world's frame runs, since the labels are drawn in
    // the course of it.
    imgui.begin_frame();
    rig.frame();
    // These labels go to the foreground list, above the retained UI, which the drawing tests find
    // in the background list.
    const ImDrawList& list = *ImGui::GetForegroundDrawList();
    int black = 0, white = 0;
    for (const ImDrawVert& v : list.VtxBuffer) {
        if (v.col == IM_COL32(0, 0, 0, 255)) ++black;
        if (v.col == IM_COL32(255, 255, 255, 255)) ++white;
    }
    EXPECT_GT(black, 0);
    EXPECT_EQ(white, 0) << "the third label is black too";
    // Drawing doesn't use the labels up; they stay recorded for the rest of the frame.
    EXPECT_EQ(engine::gui(rig.world()).labels().size(), 3u);
    imgui.end_frame();
}

}  // namespace
