/*
 * Runs one ImGui context from init() to shutdown() and one frame at a time inside it. in_frame_
 * pairs begin_frame() with end_frame(), so a repeated or unmatched call does nothing. sdl_started_
 * and gl_started_ record how far init() came, which lets shutdown() undo a partial start as well
 * as a full one.
 */
#include "platform/ui/ui_backend.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "platform/core/log.h"
#include "platform/render/gl_api.h"

namespace engine {

bool UiBackend::init(SDL_Window* window, SDL_GLContext gl_context,
                     const std::filesystem::path& font_file) {
    // A repeated init() drops the earlier context first.
    shutdown();
    window_ = window;
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no window layout of ours to keep; never write files
    io.LogFilename = nullptr;
    // The UI draws through draw lists, not ImGui widgets: leave the cursor to the program.
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    load_ui_fonts(*io.Fonts, font_file);

    sdl_started_ = ImGui_ImplSDL2_InitForOpenGL(window, gl_context);
    // The renderer's GLSL version; the backend picks its own shader source for it.
    gl_started_ = sdl_started_ && ImGui_ImplOpenGL3_Init(kGlslVersion);
    if (!gl_started_) {
        log::write(sdl_started_ ? "UI: the ImGui OpenGL 3 renderer did not start; no UI is drawn"
                                : "UI: the ImGui SDL2 backend did not start; no UI is drawn");
        shutdown();
        return false;
    }
    return true;
}

void UiBackend::process_event(const SDL_Event& event) {
    if (context_) ImGui_ImplSDL2_ProcessEvent(&event);
}

void UiBackend::begin_frame() {
    if (!context_ || in_frame_) return;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    int width = 0;
    int height = 0;
    // Must come after the SDL2 backend's new frame, which sets its own display size and scale, and
    // before ImGui::NewFrame(), which uses them. An 800x600 window with a 1600x1200 drawable is
    // laid out as 1600x1200 at scale 1.
    SDL_GL_GetDrawableSize(window_, &width, &height);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    ImGui::NewFrame();
    in_frame_ = true;
}

void UiBackend::end_frame() {
    if (!context_ || !in_frame_) return;
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    in_frame_ = false;
}

void UiBackend::shutdown() {
    if (!context_) return;
    // Closes an open frame without drawing it. The backends then stop before the context goes,
    // because they keep their data in it.
    if (in_frame_) ImGui::EndFrame();
    in_frame_ = false;
    if (gl_started_) ImGui_ImplOpenGL3_Shutdown();
    if (sdl_started_) ImGui_ImplSDL2_Shutdown();
    gl_started_ = sdl_started_ = false;
    ImGui::DestroyContext(context_);
    context_ = nullptr;
    window_ = nullptr;
}

}  // namespace engine
