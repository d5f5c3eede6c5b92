// The keyboard as SDL delivers it: each key the game reads arrives under the
// name an input script uses for it.
#include "platform/input/sdl_input.h"

#include <gtest/gtest.h>

namespace {

// Sets nothing but the event type and the key code, so a case that depends on the scancode,
// modifiers or repeat flag has to fill them in itself.
SDL_Event key_event(Uint32 type, SDL_Keycode code) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = code;
    return event;
}

// Both SDLK_ESCAPE and SDLK_AC_BACK arrive as "Escape", so a failure traced as "Escape" can come
// from either row.
TEST(SdlInputTest, KeysArriveUnderTheirScriptNames) {
    const struct {
        SDL_Keycode code;
        const char* name;
    } keys[] = {{SDLK_UP, "Up"},
                {SDLK_DOWN, "Down"},
                {SDLK_LEFT, "Left"},
                {SDLK_RIGHT, "Right"},
                {SDLK_w, "W"},
                {SDLK_a, "A"},
                {SDLK_s, "S"},
                {SDLK_d, "D"},
                {SDLK_SPACE, "Space"},
                {SDLK_LSHIFT, "Shift"},
                {SDLK_r, "R"},
                {SDLK_ESCAPE, "Escape"},
                {SDLK_AC_BACK, "Escape"},
                {SDLK_F3, "F3"}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        const auto key = engine::Input::key_from_name(k.name);
        ASSERT_TRUE(key.has_value());
        // A new Input for each row keeps a key held in one row from satisfying the checks of the
        // next.
        engine::Input input;
        engine::SdlInput sdl;
        sdl.handle(key_event(SDL_KEYDOWN, k.code), input);
        EXPECT_TRUE(input.key_down(*key));
        EXPECT_TRUE(input.key(*key));
        // Starting the next frame ends key_down, while key lasts until the SDL_KEYUP below.
        input.begin_frame();
        EXPECT_FALSE(input.key_down(*key)) << "down for one frame";
        sdl.handle(key_event(SDL_KEYUP, k.code), input);
        EXPECT_FALSE(input.key(*key));
    }
}

}  // namespace
