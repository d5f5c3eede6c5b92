// Draw calls, triangles and frame cost of the game scene, drawn by Mesa's
// software renderer in an offscreen window (no GPU needed). Prints figures
// only; nothing here passes or fails.
//
//   render_bench [--frames N] [--size WxH]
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
#include "platform/render/gl_renderer.h"

namespace {

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 120;
    int width = 1280;
    int height = 720;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--frames") frames = std::max(1, std::atoi(argv[i + 1]));
        if (arg == "--size") std::sscanf(argv[i + 1], "%dx%d", &width, &height);
    }
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::log::set_sink([](std::string_view) {});  // keep the table readable

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::printf("no video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::printf("no OpenGL 3.3 context: %s\n", SDL_GetError());
        return 1;
    }
    {
        const std::filesystem::path data =
            std::filesystem::temp_directory_path() / ("render_bench_" + std::to_string(getpid()));
        game::GameSession::Config config;
        config.data_dir = data;
        config.content_dir = GAME_CONTENT_DIR;
        config.screen = {width, height};
        game::GameSession session(config);
        if (!session.start(2)) return 1;
        engine::GlRenderer renderer;
        session.draw_with([&] { renderer.render(session.world()); });

        std::vector<double> frame_ms;
        for (int i = 0; i < frames + 2; ++i) {
            const auto start = std::chrono::steady_clock::now();
            session.run_frame(1.0f / 60.0f);
            glFinish();
            const auto end = std::chrono::steady_clock::now();
            // The first two frames start components and combine scenery.
            if (i >= 2)
                frame_ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
        const engine::RenderStats& stats = renderer.stats();
        std::printf("game scene, %dx%d, %d frames, Mesa software rendering\n", width, height,
                    frames);
        std::printf("%-28s %12s\n", "figure", "value");
        std::printf("%-28s %12d   (goal: at most 200)\n", "draw calls per frame", stats.draw_calls);
        std::printf("%-28s %12ld\n", "triangles per frame", stats.triangles);
        std::printf("%-28s %12.2f\n", "frame time p50 [ms]", percentile(frame_ms, 0.5));
        std::printf("%-28s %12.2f\n", "frame time p99 [ms]", percentile(frame_ms, 0.99));
        std::filesystem::remove_all(data);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
