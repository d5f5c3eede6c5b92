#pragma once

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/app/gl_window.h"
#include "platform/audio/audio_mixer.h"
#include "platform/input/sdl_input.h"
#include "platform/render/graphics_quality.h"
#include "platform/ui/ui_backend.h"

namespace engine {

class GlRenderer;
class Input;
class UISystem;

// A frame's window side, for the frame driver: the window, the renderer,
// the immediate GUI, SDL's input and the mixer, one run's worth.
class WindowFrame {
public:
    using EventHook = std::function<void(const SDL_Event&)>;

    WindowFrame();
    ~WindowFrame();
    WindowFrame(const WindowFrame&) = delete;
    WindowFrame& operator=(const WindowFrame&) = delete;

    // Opens the window for `world`, whose after_present phase then feeds the
    // mixer: the window frame outlives the world's frames. False (logged)
    // when no window can be had. The mixer stays closed until the caller
    // opens it. The renderer draws at `forced` when given; else at the saved
    // setting, which the first start chooses from the device and stores.
    bool open(const GlWindow::Request& request, World& world,
              std::optional<GraphicsQuality> forced = std::nullopt);

    // Every event is shown to `hook` before the GUI and the game take it.
    void on_event(EventHook hook) { on_event_ = std::move(hook); }
    GlWindow& window() { return window_; }
    AudioMixer& mixer() { return mixer_; }

    // What the world's render phase does in a window: the scene (at the
    // quality the setting holds now), the game's user interface, then a shown
    // ad over everything.
    void draw(World& world, UISystem& ui);

    // The frame's input: the drawable size becomes the game's screen, then
    // every waiting event goes to the hook, the GUI and the game's input,
    // then the virtual axes follow the keys.
    void read_input(World& world, Input& input);
    void begin_ui() { ui_backend_.begin_frame(); }
    void end_ui() { ui_backend_.end_frame(); }
    void save_screenshot(const std::filesystem::path& file, const ScreenSize& size);
    void present() { window_.present(); }

private:
    GlWindow window_;
    std::unique_ptr<GlRenderer> renderer_;  // made once the context is current
    UiBackend ui_backend_;
    AudioMixer mixer_;
    SdlInput sdl_input_;
    EventHook on_event_;
    std::optional<GraphicsQuality> forced_quality_;
    GraphicsQuality device_quality_ = GraphicsQuality::low;  // this device's choice
};

}  // namespace engine
