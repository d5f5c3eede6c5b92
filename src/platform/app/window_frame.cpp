/*
 * Joins the window, renderer, GUI, input and mixer into the steps a frame needs. open() comes
 * first, since it makes the context and then the renderer that draw() and save_screenshot() use.
 * Each read_input() refreshes the world's screen size, and draw() picks the quality again before
 * rendering.
 */
#include "platform/app/window_frame.h"

#include "platform/ads/ad_networks.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/prefs/pref_store.h"
#include "platform/render/gl_renderer.h"
#include "platform/ui/ui_system.h"

namespace engine {

// Defined here, with the destructor, because the header only declares GlRenderer and unique_ptr
// needs the full type to delete it.
WindowFrame::WindowFrame() = default;

WindowFrame::~WindowFrame() = default;

bool WindowFrame::open(const GlWindow::Request& request, World& world,
                       std::optional<GraphicsQuality> forced) {
    if (!window_.open(request)) return false;
    // Set before the device is described, as its pixel count goes into that: 1280 by 720 gives
    // 921600.
    world.screen() = window_.drawable_size();
    renderer_ = std::make_unique<GlRenderer>();
    forced_quality_ = forced;
    const DeviceDescription device = describe_current_device(
        static_cast<long>(world.screen().width) * static_cast<long>(world.screen().height));
    device_quality_ = choose_quality(device);
    const auto stored = stored_quality(world.prefs());
    // The order of precedence draw() also follows: forced, then saved, then the device's choice.
    const char* how = forced ? "forced" : stored ? "saved" : "chosen";
    log::write(std::string("Graphics quality ") +
               quality_name(forced.value_or(stored.value_or(device_quality_))) + " (" + how +
               ") on " + device.renderer);
    ui_backend_.init(window_.sdl(), window_.context());
    // After the swap, so sound follows the frame the player sees.
    world.phases().join(FramePhase::after_present, "audio",
                        [this, &world](float) { mixer_.update(world); });
    return true;
}

void WindowFrame::draw(World& world, UISystem& ui) {
    // Read every frame, so the settings screen's change shows at once; a
    // first start, or a reset of the settings, stores the device's choice.
    std::optional<GraphicsQuality> stored = stored_quality(world.prefs());
    // A forced run stores nothing, so it leaves the player's setting alone.
    if (!forced_quality_ && !world.prefs().has_key(kGraphicsQualityKey)) {
        world.prefs().set_float(kGraphicsQualityKey, static_cast<float>(device_quality_));
        // stored was read before the write, so it is brought up to date for this frame.
        stored = device_quality_;
    }
    renderer_->set_quality(forced_quality_.value_or(stored.value_or(device_quality_)));
    renderer_->render(world);
    ui.draw(world);
    draw_ad_overlay(world.service<AdNetworks>().overlay(), world);
}

void WindowFrame::read_input(World& world, Input& input) {
    // Must precede the event loop, so the events handled below count towards the new frame.
    input.begin_frame();
    const ScreenSize drawable = window_.drawable_size();
    world.screen() = drawable;
    int window_width = 0;
    int window_height = 0;
    SDL_GetWindowSize(window_.sdl(), &window_width, &window_height);
    // SDL gives mouse positions in window units, while the screen is in pixels; on a dense display
    // 1280 units may span 2560 pixels.
    sdl_input_.set_sizes(window_width, window_height, drawable.width, drawable.height);
    for (SDL_Event event; SDL_PollEvent(&event);) {
        if (on_event_) on_event_(event);
        ui_backend_.process_event(event);
        sdl_input_.handle(event, input);
    }
    sdl_input_.update_axes(input);
}

void WindowFrame::save_screenshot(const std::filesystem::path& file, const ScreenSize& size) {
    renderer_->save_screenshot(file, size.width, size.height);
}

}  // namespace engine
