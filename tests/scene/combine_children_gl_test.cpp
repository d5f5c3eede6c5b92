// Combining a group of scenery must not change the picture, only the number
// of draws.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/gl_renderer.h"
#include "support/gl_context.h"
#include "support/test_world.h"

namespace {

using testing_support::GlContext;

// 50 boxes in three materials, seen by one camera, with or without combining.
std::string group_scene(bool combine) {
    const char* materials[] = {"asphalt", "grass", "building_brick"};
    std::string pieces;
    for (int i = 0; i < 50; ++i) {
        // Ten columns by five rows. Piece 37 gets x = 2 and z = 3, so it stands at (3, 0.3, 4.5),
        // turned 259 degrees, in the second material.
        const int x = i % 10 - 5;
        const int z = i / 10;
        if (i) pieces += ",";
        pieces +=
            R"({"name": "piece)" + std::to_string(i) + R"(", "position": [)" +
            std::to_string(x * 1.5) + ", " + std::to_string((i % 4) * 0.3) + ", " +
            std::to_string(z * 1.5) + R"(], "euler": [0, )" + std::to_string(i * 7) +
            R"(, 0], "components": {"MeshFilter": {"shape": "box"}, "MeshRenderer": {"materials": [")" +
            materials[i % 3] + R"("]}}})";
    }
    // The group has its own offset, turn and uneven scale, so a combined mesh built in the wrong
    // space would shift or distort the picture.
    return R"({"objects": [
      {"name": "camera", "position": [0, 6, -10], "euler": [25, 0, 0], "components": {"Camera": {}}},
      {"name": "sun", "euler": [50, -30, 0], "components": {"Light": {}}},
      {"name": "group", "position": [1, 0, 4], "euler": [0, 15, 0], "scale": [1.2, 1, 1],
       "components": {)" +
           std::string(combine ? R"("CombineChildren": {})" : "") + R"(}, "children": [)" + pieces +
           "]}]}";
}

struct Drawn {
    testing_support::Image image;
    int draw_calls = 0;
};

// Runs a whole world for one variant, so the two pictures share no state and differ only in the
// CombineChildren component.
Drawn draw(bool combine, const std::filesystem::path& file) {
    testing_support::TestWorld fixture;
    fixture.world().screen() = {GlContext::kWidth, GlContext::kHeight};
    fixture.build(group_scene(combine));
    engine::GlRenderer renderer;
    // Joins the render phase before any frame runs; the drawing then happens inside frames() at
    // its usual place.
    fixture.world().phases().join(engine::FramePhase::render, "drawing",
                                  [&](float) { renderer.render(fixture.world()); });
    fixture.frames(2);
    // Reads back what the last frame drew. The count belongs to one frame too: 50 pieces give 50
    // draws, not 100 after two frames.
    renderer.save_screenshot(file, GlContext::kWidth, GlContext::kHeight);
    return {testing_support::read_png(file), renderer.stats().draw_calls};
}

TEST(CombineChildrenPicture, CombiningKeepsThePictureWithFewerDraws) {
    GlContext& gl = testing_support::shared_gl_context();
    if (!gl.context) GTEST_SKIP() << "no OpenGL context to draw with: " << gl.failure;
    ASSERT_EQ(SDL_GL_MakeCurrent(gl.window, gl.context), 0) << SDL_GetError();

    testing_support::TempDir dir;
    const Drawn separate = draw(false, dir.path() / "separate.png");
    const Drawn combined = draw(true, dir.path() / "combined.png");
    EXPECT_EQ(separate.draw_calls, 50);
    EXPECT_EQ(combined.draw_calls, 3) << "one renderer per material";
    // Equal, non-empty sizes are required before the loop reads both pictures at the same
    // coordinates.
    ASSERT_EQ(separate.image.rgba.size(), combined.image.rgba.size());
    ASSERT_FALSE(separate.image.rgba.empty());

    // Rasterising one big mesh may round a few edge pixels differently.
    int differing = 0;
    // Pixels unlike the top left corner, which counts as background. Without this count two blank
    // pictures would pass as equal.
    int foreground = 0;
    for (int y = 0; y < separate.image.height; ++y) {
        for (int x = 0; x < separate.image.width; ++x) {
            const auto a = separate.image.at(x, y);
            const auto b = combined.image.at(x, y);
            int worst = 0;
            // The largest difference among red, green and blue; alpha is ignored. A pixel counts
            // as differing when that exceeds 8.
            for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(a[k] - b[k]));
            differing += worst > 8;
            foreground += a != separate.image.at(0, 0);
        }
    }
    EXPECT_GT(foreground, 2000) << "the group fills a good part of the picture";
    // Half a percent of the pixels may differ; a picture of 640 by 480 would allow fewer than
    // 1536.
    EXPECT_LT(differing, separate.image.width * separate.image.height / 200);
}

}  // namespace
