#pragma once

#include <SDL.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// One offscreen window and OpenGL 3.3 core context for the whole test
// process, never torn down: unloading the GL driver makes LeakSanitizer
// report the driver's own memory.
struct GlContext {
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 180;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string failure;  // why there is no context
};
GlContext& shared_gl_context();

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;

    std::array<int, 3> at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
};
// Empty (0 x 0) when the file cannot be read.
Image read_png(const std::filesystem::path& file);

}  // namespace testing_support
