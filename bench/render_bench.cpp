// Draw calls, triangles and frame cost of the game scene, drawn by Mesa's
// software renderer in an offscreen window (no GPU needed), in three views:
// the garage, the street at the spawn and a drive down it. With --before DIR
// the same views of another content folder (an older city) are measured in
// the same run and printed beside this build's. Prints figures only; nothing
// here passes or fails. --quality draws at that graphics quality (LOW by default).
//
//   render_bench [--frames N] [--size WxH] [--before CONTENT_DIR] [--quality low|medium|high]
#include <GL/gl.h>
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/runner/game_session.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/gl_renderer.h"
#include "platform/ui/button.h"

namespace {

// Sorts its own copy, so the caller's samples keep their order. The index is cut down to a whole
// number, not interpolated: with 120 samples, p = 0.99 gives 117.81 and so index 117, the third
// largest. There must be at least one sample, because size() - 1 wraps round at zero.
double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

struct ViewFigures {
    int draw_calls = 0;
    long triangles = 0;
    double p50 = 0.0;
    double p99 = 0.0;
};

// ok turns true only once all three views are measured; until then some views may still hold their
// zero defaults.
struct ContentFigures {
    bool ok = false;
    ViewFigures garage, street, drive;
};

// A fixed step makes game time independent of drawing speed: 120 frames are 2 s of game time,
// however long they take to render.
constexpr float kDelta = 1.0f / 60.0f;

// Runs one session through the three views in order. Each view starts from the state the previous
// one left, so the order matters. A GL context must be current before the call.
ContentFigures measure(const std::filesystem::path& content, int frames, int width, int height,
                       engine::GraphicsQuality quality) {
    ContentFigures out;
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("render_bench_" + std::to_string(getpid()));
    game::GameSession::Config config;
    config.data_dir = data;
    config.content_dir = content;
    config.screen = {width, height};
    config.settings.ads_fill_rate = 0.0f;  // no ad over the view
    {
        game::GameSession session(config);
        if (!session.start(2)) return out;
        engine::GlRenderer renderer;
        renderer.set_quality(quality);
        session.draw_with([&] { renderer.render(session.world()); });
        const auto run = [&](int count) {
            ViewFigures view;
            std::vector<double> frame_ms;
            for (int i = 0; i < count; ++i) {
                const auto start = std::chrono::steady_clock::now();
                session.run_frame(kDelta);
                // Waits until GL has carried out the frame's commands, so the time covers the
                // drawing and not just the queuing of it.
                glFinish();
                const auto end = std::chrono::steady_clock::now();
                frame_ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            }
            // The counts are read once, after the last frame, while the percentiles cover every
            // frame of the run.
            view.draw_calls = renderer.stats().draw_calls;
            view.triangles = renderer.stats().triangles;
            view.p50 = percentile(frame_ms, 0.5);
            view.p99 = percentile(frame_ms, 0.99);
            return view;
        };
        // The first two frames start components and combine scenery.
        run(2);
        out.garage = run(frames);
        // A non-empty result ends the measurement here with ok still false, since the later views
        // need the garage to be left.
        if (!engine::press_control(session.world(), "button_back").empty()) return out;
        run(30);  // the camera settles behind the car
        out.street = run(frames);
        // Set only after the street frames, so they are measured without this input. The drive has
        // no settling run, so its figures include pulling away.
        session.input().set_axis("Vertical", 1.0f);
        out.drive = run(frames);
        out.ok = true;
    }
    std::filesystem::remove_all(data);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 120;
    int width = 1280;
    int height = 720;
    std::filesystem::path before_dir;
    engine::GraphicsQuality quality = engine::GraphicsQuality::low;
    // Arguments are taken as flag and value pairs; a last flag without a value is not read.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        // atoi gives 0 for text that is no number, and the lower bound of 1 keeps percentile
        // supplied with a sample.
        if (arg == "--frames") frames = std::max(1, std::atoi(argv[i + 1]));
        if (arg == "--size") std::sscanf(argv[i + 1], "%dx%d", &width, &height);
        if (arg == "--before") before_dir = argv[i + 1];
        if (arg == "--quality") quality = engine::parse_quality(argv[i + 1]).value_or(quality);
    }
    // Must come before SDL_Init, which picks the video driver. A driver already set by the caller
    // is kept.
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::log::set_sink([](std::string_view) {});  // keep the table readable

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::printf("no video: %s\n", SDL_GetError());
        return 1;
    }
    // SDL applies these attributes when it creates the window and context, so they have to be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_OPENGL);
    // Also makes the context current on this thread. A failed window gives a null context, so one
    // check covers both.
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::printf("no OpenGL 3.3 context: %s\n", SDL_GetError());
        return 1;
    }
    int status = 0;
    ContentFigures before;
    if (!before_dir.empty()) {
        // A failure here does not skip the second measurement, so both folders get reported, but
        // the table needs both to succeed.
        before = measure(before_dir, frames, width, height, quality);
        if (!before.ok) {
            std::printf("%s: the game scene did not load or run\n", before_dir.c_str());
            status = 1;
        }
    }
    const ContentFigures now = measure(GAME_CONTENT_DIR, frames, width, height, quality);
    if (!now.ok) {
        std::printf("%s: the game scene did not load or run\n", GAME_CONTENT_DIR);
        status = 1;
    }
    if (status == 0) {
        // Null means there is nothing to compare with, which drops the extra column from the
        // header and from every row.
        const ContentFigures* b = before_dir.empty() ? nullptr : &before;
        std::printf("game scene, %dx%d, %d frames a view, Mesa software rendering\n", width, height,
                    frames);
        std::printf("%-10s %-22s%s%12s\n", "view", "figure", b ? "      before" : "", "now");
        // The member pointer selects the same view from both results, so one loop body serves all
        // three.
        for (const auto& [view, label] : {std::pair{&ContentFigures::garage, "garage"},
                                          std::pair{&ContentFigures::street, "street"},
                                          std::pair{&ContentFigures::drive, "drive"}}) {
            // The format goes straight to printf, so it must match the type read returns: %12d for
            // int, %12ld for long, %12.2f for double. The width of 12 lines up with the header.
            const auto cells = [&](const char* name, auto read, const char* format) {
                std::printf("%-10s %-22s", label, name);
                if (b) std::printf(format, read(*b.*view));
                std::printf(format, read(now.*view));
                std::printf("\n");
            };
            cells(
                "draw calls", [](const ViewFigures& v) { return v.draw_calls; }, "%12d");
            cells(
                "triangles", [](const ViewFigures& v) { return v.triangles; }, "%12ld");
            cells(
                "frame p50 [ms]", [](const ViewFigures& v) { return v.p50; }, "%12.2f");
            cells(
                "frame p99 [ms]", [](const ViewFigures& v) { return v.p99; }, "%12.2f");
        }
        // A fixed line to read the table against; no figure is compared with it.
        std::printf("draw-call budget: 200 a frame\n");
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}
