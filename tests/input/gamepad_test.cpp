/*
 * Checks the gamepad state that the game reads, first by setting it directly and then through SDL
 * with virtual devices. In the SDL tests a change on the device reaches the Gamepad when poll()
 * runs, which also starts a new frame for button presses, while play() carries a waiting vibration
 * the other way. The order of changes and polls is therefore part of each test.
 */
#include "platform/input/gamepad.h"

#include <gtest/gtest.h>

#include "platform/input/sdl_gamepad.h"
#include "platform/input/virtual_pad.h"
#include "support/test_world.h"

namespace {

using engine::Gamepad;
using engine::PadAxis;
using engine::PadButton;

// Windows that tests before left in this process hold no focus; SDL would
// drop the pad's events for it.
constexpr engine::SdlGamepad::Config kTestPads{.virtual_only = true, .unfocused = true};

TEST(GamepadStateTest, AxesReadZeroInsideTheDeadZoneAndRiseFromItsEdge) {
    testing_support::TestWorld t;
    Gamepad pad(t.world());
    pad.connect();
    struct Case {
        float device, read;
    };
    // The dead zone is 0.15 wide and the rest is stretched to the full range: 0.575 gives (0.575 -
    // 0.15) / 0.85 = 0.5. The sign is kept, and a device value beyond 1, such as 3, is held at 1.
    for (const Case c :
         {Case{0.0f, 0.0f}, Case{0.1f, 0.0f}, Case{-0.15f, 0.0f}, Case{0.575f, 0.5f},
          Case{-0.575f, -0.5f}, Case{1.0f, 1.0f}, Case{-1.0f, -1.0f}, Case{3.0f, 1.0f}}) {
        SCOPED_TRACE(c.device);
        pad.set_axis(PadAxis::LeftX, c.device);
        EXPECT_NEAR(pad.axis(PadAxis::LeftX), c.read, 1e-6);
    }
}

TEST(GamepadStateTest, UnpluggingLetsGoOfEverythingAndADeadPadReadsNothing) {
    testing_support::TestWorld t;
    Gamepad pad(t.world());
    pad.set_button(PadButton::A, true);  // not connected yet
    EXPECT_FALSE(pad.button(PadButton::A));
    pad.connect();
    pad.set_axis(PadAxis::TriggerRight, 1.0f);
    pad.set_button(PadButton::A, true);
    EXPECT_TRUE(pad.touched());
    pad.disconnect();
    EXPECT_EQ(pad.axis(PadAxis::TriggerRight), 0.0f);
    EXPECT_FALSE(pad.button(PadButton::A));
    // The press came in this same frame, so unplugging has to clear the press mark as well as the
    // held state.
    EXPECT_FALSE(pad.button_down(PadButton::A));
}

// A quick tap whose down and up events arrive together is still a press.
TEST(GamepadStateTest, APressReleasedWithinAFrameStillCounts) {
    testing_support::TestWorld t;
    Gamepad pad(t.world());
    pad.connect();
    pad.begin_frame();
    pad.set_button(PadButton::Start, true);
    pad.set_button(PadButton::Start, false);
    EXPECT_TRUE(pad.button_down(PadButton::Start));
    EXPECT_FALSE(pad.button(PadButton::Start));
    // A new frame clears the press mark, so one tap is not counted twice.
    pad.begin_frame();
    EXPECT_FALSE(pad.button_down(PadButton::Start));
}

TEST(GamepadStateTest, OfTwoPulsesInAFrameTheStrongerPlays) {
    testing_support::TestWorld t;
    Gamepad pad(t.world());
    pad.vibrate({0.3f, 0.1f});
    pad.vibrate({0.8f, 0.2f});
    pad.vibrate({0.5f, 0.4f});
    pad.vibrate({2.0f, 0.0f});  // no time: nothing
    // The strongest pulse wins whole, with its own 0.2 s, and does not borrow the longer 0.4 s of
    // a weaker one. Taking it empties the slot, so a second call returns nothing.
    const auto pulse = pad.take_pulse();
    ASSERT_TRUE(pulse);
    EXPECT_FLOAT_EQ(pulse->strength, 0.8f);
    EXPECT_FLOAT_EQ(pulse->seconds, 0.2f);
    EXPECT_FALSE(pad.take_pulse());
}

// SDL's own path with its virtual joystick: plugged in, moved, tapped,
// rumbled and pulled out, as a real pad is.
TEST(SdlGamepadTest, AVirtualPadReachesTheGamepadThroughSdl) {
    // Declared before the virtual pad, so it is destroyed after it.
    engine::SdlGamepad sdl(kTestPads);
    testing_support::TestWorld t;
    Gamepad pad(t.world());
    engine::VirtualPad device;
    // connect() returns an error text, and an empty one means success.
    ASSERT_EQ(device.connect(), "");
    sdl.poll(pad);
    ASSERT_TRUE(pad.connected());
    EXPECT_EQ(pad.axis(PadAxis::TriggerRight), 0.0f) << "a trigger at rest reads 0";

    device.set_axis(PadAxis::TriggerRight, 1.0f);
    device.set_axis(PadAxis::LeftX, -1.0f);
    device.set_button(PadButton::Y, true);
    sdl.poll(pad);
    // SDL passes axes as 16-bit integers, so the value may come back slightly rounded.
    EXPECT_NEAR(pad.axis(PadAxis::TriggerRight), 1.0f, 1e-3);
    EXPECT_NEAR(pad.axis(PadAxis::LeftX), -1.0f, 1e-3);
    EXPECT_TRUE(pad.button_down(PadButton::Y));
    EXPECT_TRUE(pad.button(PadButton::Y));
    sdl.poll(pad);
    EXPECT_FALSE(pad.button_down(PadButton::Y)) << "a press lasts one frame";
    EXPECT_TRUE(pad.button(PadButton::Y));
    device.set_button(PadButton::Y, false);
    sdl.poll(pad);
    EXPECT_FALSE(pad.button(PadButton::Y));

    device.set_axis(PadAxis::TriggerRight, 0.0f);
    sdl.poll(pad);
    EXPECT_EQ(pad.axis(PadAxis::TriggerRight), 0.0f);

    pad.vibrate({0.5f, 0.1f});
    sdl.play(pad);
    EXPECT_EQ(device.rumbles(), 1);
    sdl.play(pad);
    EXPECT_EQ(device.rumbles(), 1) << "played once";

    // The stick is left fully pushed when the pad is pulled out, so the final 0 shows that a stale
    // value is not kept.
    device.set_axis(PadAxis::LeftX, 1.0f);
    sdl.poll(pad);
    device.disconnect();
    sdl.poll(pad);
    EXPECT_FALSE(pad.connected());
    EXPECT_EQ(pad.axis(PadAxis::LeftX), 0.0f);
}

// Of two pads the first plugged in plays; pulled out, the other takes over.
TEST(SdlGamepadTest, ASecondPadTakesOverWhenTheFirstIsUnplugged) {
    engine::SdlGamepad sdl(kTestPads);
    testing_support::TestWorld t;
    Gamepad pad(t.world());
    engine::VirtualPad first;
    engine::VirtualPad second;
    ASSERT_EQ(first.connect(), "");
    // Polling between the two connections settles which pad came first.
    sdl.poll(pad);
    ASSERT_EQ(second.connect(), "");
    sdl.poll(pad);
    second.set_button(PadButton::B, true);
    sdl.poll(pad);
    EXPECT_FALSE(pad.button(PadButton::B)) << "the second pad is not the one playing";
    first.disconnect();
    sdl.poll(pad);
    EXPECT_TRUE(pad.connected());
    // B was already held while the second pad was not playing. Releasing it and pressing again
    // gives a fresh press that must arrive through the new pad.
    second.set_button(PadButton::B, false);
    sdl.poll(pad);
    second.set_button(PadButton::B, true);
    sdl.poll(pad);
    EXPECT_TRUE(pad.button_down(PadButton::B));
}

}  // namespace
