/*
 * Checks how a graphics level is chosen, what it costs, and how it is named and stored. The
 * devices are plain descriptions passed to choose_quality, so no GPU or window is needed and
 * machines of many kinds can be tried on any one. The level then leads to its drawing parameters
 * through quality_params, to text and back through quality_name and parse_quality, and to the
 * player's saved choice through stored_quality. Only the last of these touches the disk, in a
 * temporary folder.
 */
#include "platform/render/graphics_quality.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/prefs/pref_store.h"
#include "support/test_world.h"

namespace {

using engine::DeviceDescription;
using engine::GraphicsQuality;

// Screen size is given as a pixel count, here 2,073,600, so the shape of the screen plays no part.
constexpr long kFullHd = 1920L * 1080L;

TEST(GraphicsQualityChoice, ByDeviceAndScreen) {
    struct Case {
        const char* what;
        DeviceDescription device;
        GraphicsQuality want;
    };
    // Several rows differ in what tips the choice. Among discrete GPUs, a texture limit of 8192
    // gives medium where 16384 and 32768 give high. Among phone GPUs, 1080 x 2340 (about 2.5
    // million pixels) gives medium, but 2560 x 1600 (about 4.1 million) drops to low. Software
    // renderers get low even with large textures, and so does a device that cannot be identified.
    const Case cases[] = {
        {"Mesa's software rasteriser",
         {"Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)", "4.5 (Core Profile) Mesa 22.3.6", 8192,
          kFullHd},
         GraphicsQuality::low},
        {"a browser on SwiftShader",
         {"WebKit",
          "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader "
          "driver)",
          "OpenGL ES 3.0 (WebGL 2.0)", 8192, kFullHd},
         GraphicsQuality::low},
        {"Windows' fallback adapter",
         {"Microsoft Corporation", "GDI Generic / Microsoft Basic Render Driver", "1.1.0", 4096,
          kFullHd},
         GraphicsQuality::low},
        {"a discrete GPU",
         {"NVIDIA Corporation", "NVIDIA GeForce RTX 3060/PCIe/SSE2", "4.6.0", 32768, kFullHd},
         GraphicsQuality::high},
        {"a discrete GPU through a browser",
         {"WebKit", "ANGLE (AMD, AMD Radeon RX 580 Direct3D11 vs_5_0 ps_5_0, D3D11)",
          "OpenGL ES 3.0 (WebGL 2.0)", 16384, 2560L * 1440L},
         GraphicsQuality::high},
        {"an old discrete GPU with small textures",
         {"ATI Technologies Inc.", "AMD Radeon HD 5450", "3.3.0", 8192, kFullHd},
         GraphicsQuality::medium},
        {"an integrated GPU",
         {"Intel", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "4.6 (Core Profile) Mesa 22.3.6",
          16384, kFullHd},
         GraphicsQuality::medium},
        {"a phone",
         {"ARM", "Mali-G76", "OpenGL ES 3.2", 8192, 1080L * 2340L},
         GraphicsQuality::medium},
        {"a phone GPU behind a tablet's screen",
         {"Qualcomm", "Adreno (TM) 640", "OpenGL ES 3.2", 16384, 2560L * 1600L},
         GraphicsQuality::low},
        {"a browser that hides the GPU",
         {"WebKit", "WebKit WebGL", "WebGL 2.0", 16384, kFullHd},
         GraphicsQuality::low},
        {"a device with 2048 texel textures",
         {"Broadcom", "V3D 4.2", "OpenGL ES 3.1 Mesa", 2048, 1280L * 720L},
         GraphicsQuality::low},
        {"nothing known (no strings, no limit read)", {}, GraphicsQuality::low},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::choose_quality(c.device), c.want)
            << c.what << ": got " << engine::quality_name(engine::choose_quality(c.device));
    }
}

TEST(GraphicsQualityChoice, LevelsCostMoreAsTheyRise) {
    const auto low = engine::quality_params(GraphicsQuality::low);
    const auto medium = engine::quality_params(GraphicsQuality::medium);
    const auto high = engine::quality_params(GraphicsQuality::high);
    // Zero switches a feature off. Multisampling needs more than one sample to have any effect,
    // hence the check against 1 for medium.
    EXPECT_EQ(low.shadow_map_size, 0) << "LOW draws as before: no shadows";
    EXPECT_EQ(low.msaa_samples, 0) << "and no multisampling";
    EXPECT_GT(medium.shadow_map_size, 0);
    EXPECT_GT(medium.msaa_samples, 1);
    EXPECT_GT(high.shadow_map_size, medium.shadow_map_size);
    EXPECT_GT(high.pcf_radius, medium.pcf_radius);
    EXPECT_GT(high.msaa_samples, medium.msaa_samples);
}

TEST(GraphicsQualityChoice, NamesReadBackAndNothingElse) {
    for (const GraphicsQuality q :
         {GraphicsQuality::low, GraphicsQuality::medium, GraphicsQuality::high}) {
        EXPECT_EQ(engine::parse_quality(engine::quality_name(q)), q);
    }
    // Parsing is exact: a capital letter, a trailing space or a level's number is refused, not
    // mended to the closest name.
    for (const char* bad : {"", "High", "ultra", "2", "low "}) {
        EXPECT_FALSE(engine::parse_quality(bad)) << '"' << bad << '"';
    }
}

TEST(GraphicsQualityChoice, StoredSettingReadsAsTheNearestLevel) {
    testing_support::TempDir dir;
    engine::PrefStore prefs(dir.path());
    // Has to run before the loop, which writes the key. No value at all must stay distinct from a
    // stored 0, which means low.
    EXPECT_FALSE(engine::stored_quality(prefs)) << "absent until chosen";
    const std::pair<float, GraphicsQuality> cases[] = {
        {0.0f, GraphicsQuality::low},    {1.0f, GraphicsQuality::medium},
        {2.0f, GraphicsQuality::high},   {-3.0f, GraphicsQuality::low},
        {0.6f, GraphicsQuality::medium}, {7.0f, GraphicsQuality::high},
    };
    // Each value overwrites the one before under the same key. Fractions go to the nearest level,
    // so 0.6 reads as 1, medium, and values off the scale are held to its ends: -3 reads as low
    // and 7 as high.
    for (const auto& [value, want] : cases) {
        prefs.set_float(engine::kGraphicsQualityKey, value);
        EXPECT_EQ(engine::stored_quality(prefs), want) << value;
    }
}

}  // namespace
