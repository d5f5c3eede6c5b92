/*
 * Feeds an Input in two steps. handle applies each event as it comes, as a pointer, key or Jump
 * change, and update_axes then works out the axes from the keys held at that moment, so it has to
 * run after the frame's events. The last values it keeps decide whether the keyboard may write an
 * axis at all.
 */
#include "platform/input/sdl_input.h"

#include <optional>

namespace engine {
namespace {

// Works on key codes, which follow the keyboard layout, not on physical positions. Keys the engine
// has no name for give nullopt, and handle ignores them.
std::optional<Key> key_of(SDL_Keycode code) {
    switch (code) {
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_w:
            return Key::W;
        case SDLK_a:
            return Key::A;
        case SDLK_s:
            return Key::S;
        case SDLK_d:
            return Key::D;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return Key::Shift;
        case SDLK_r:
            return Key::R;
        case SDLK_ESCAPE:
        // Android's back button arrives as this code and so acts as Escape.
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_F3:
            return Key::F3;
        default:
            return std::nullopt;
    }
}

// Finger ids are 64-bit; keep them apart from the mouse and script fingers.
int pointer_id(SDL_FingerID finger) { return static_cast<int>(finger & 0x3fffffff); }

}  // namespace

void SdlInput::handle(const SDL_Event& event, Input& input) {
    switch (event.type) {
        case SDL_KEYDOWN:
            // The system resends a held key as further downs, which are not new presses.
            if (event.key.repeat) break;
            if (const auto key = key_of(event.key.keysym.sym)) {
                input.press_key(*key);
                // Space is both a key and the Jump button, so the two are set together here and
                // let go together on key up.
                if (*key == Key::Space) input.set_button("Jump", true);
            }
            break;
        case SDL_KEYUP:
            if (const auto key = key_of(event.key.keysym.sym)) {
                input.release_key(*key);
                if (*key == Key::Space) input.set_button("Jump", false);
            }
            break;
        // Touches also arrive as synthetic mouse events; take them once, as fingers.
        case SDL_MOUSEBUTTONDOWN:
            // The same test guards the up event, so another button's release cannot end the left
            // button's pointer.
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
                input.pointer_down(Input::kMouse, mouse(event.button.x, event.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            // Motion is passed on whether or not a button is down; Input drops it when the mouse
            // has no pointer.
            if (event.motion.which != SDL_TOUCH_MOUSEID) {
                input.pointer_move(Input::kMouse, mouse(event.motion.x, event.motion.y));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
                input.pointer_up(Input::kMouse, mouse(event.button.x, event.button.y));
            }
            break;
        case SDL_FINGERDOWN:
            // pointer_id keeps the low 30 bits, so the id is never negative and cannot equal
            // kMouse, which is -1. The position scales by the drawable size: x = 0.5 on a width of
            // 1080 is pixel 540.
            input.pointer_down(pointer_id(event.tfinger.fingerId),
                               touch(event.tfinger.x, event.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            input.pointer_move(pointer_id(event.tfinger.fingerId),
                               touch(event.tfinger.x, event.tfinger.y));
            break;
        case SDL_FINGERUP:
            input.pointer_up(pointer_id(event.tfinger.fingerId),
                             touch(event.tfinger.x, event.tfinger.y));
            break;
        default:
            break;
    }
}

void SdlInput::update_axes(Input& input) {
    auto held = [&input](Key a, Key b) { return input.key(a) || input.key(b); };
    // Opposite directions cancel out: Right with A gives 1 - 1 = 0. Right with D still gives 1, as
    // either key counts once.
    const float horizontal =
        static_cast<float>(held(Key::Right, Key::D)) - static_cast<float>(held(Key::Left, Key::A));
    const float vertical =
        static_cast<float>(held(Key::Up, Key::W)) - static_cast<float>(held(Key::Down, Key::S));
    // Only write while keys steer or when they let go, so the on-screen
    // joystick and scripts keep the axes otherwise.
    if (horizontal != 0.0f || last_horizontal_ != 0.0f) input.set_axis("Horizontal", horizontal);
    // Holding Up writes 1 each frame. On the frame it is let go, vertical is 0 but the last value
    // is 1, so 0 is written once; after that both are 0 and the axis is left to others.
    if (vertical != 0.0f || last_vertical_ != 0.0f) input.set_axis("Vertical", vertical);
    // Stored only after both tests, which need the previous frame's values.
    last_horizontal_ = horizontal;
    last_vertical_ = vertical;
}

}  // namespace engine
