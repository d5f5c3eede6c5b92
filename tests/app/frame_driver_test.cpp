/*
 * Checks the order and timing of FrameDriver's frames through a client that records each call and
 * the delta passed with it. The client's feed can inject one key press and its frame step reads
 * that key back, so clearing, feeding and running show up as a list of strings. One test uses a
 * fixed delta, the other sleeps to make measured deltas predictable.
 */
#include "platform/app/frame_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/input/input.h"
#include "support/test_world.h"

namespace {

using engine::Key;

// A run without a window: the feed presses a key when asked to, the frame
// notes whether the game saw it go down.
class Client : public engine::FrameClient {
public:
    engine::World& world() override { return fixture.world(); }
    engine::Input& input() override { return fixture.input(); }
    bool feed(float dt) override {
        calls.push_back("feed");
        deltas.push_back(dt);
        // Pressed at most once per request, so a key still down in the next frame means the driver
        // did not forget it.
        if (press_next) fixture.input().press_key(Key::Space);
        press_next = false;
        return feed_succeeds;
    }
    void run_frame(float dt) override {
        calls.push_back(fixture.input().key_down(Key::Space) ? "frame, space down" : "frame");
        fixture.world().run_frame(dt);
    }

    testing_support::TestWorld fixture;
    std::vector<std::string> calls;
    std::vector<float> deltas;
    bool press_next = false;
    bool feed_succeeds = true;
};

TEST(FrameDriverTest, WithoutAWindowEachFrameForgetsLastPressesThenFeedsThenRuns) {
    Client client;
    engine::FrameDriver driver(client, {true, 0.025f, 0.1f});
    client.press_next = true;
    ASSERT_TRUE(driver.frame());
    ASSERT_TRUE(driver.frame());
    EXPECT_EQ(client.calls,
              (std::vector<std::string>{"feed", "frame, space down", "feed", "frame"}))
        << "a press lasts the frame it was fed for";
    EXPECT_EQ(client.deltas, (std::vector<float>{0.025f, 0.025f}));
    EXPECT_FLOAT_EQ(client.world().time().unscaled_time, 0.05f);

    // A failing script ends the run before its frame.
    client.calls.clear();
    client.feed_succeeds = false;
    EXPECT_FALSE(driver.frame());
    EXPECT_EQ(client.calls, (std::vector<std::string>{"feed"}));
}

TEST(FrameDriverTest, MeasuredFramesFollowTheClockUpToTheCap) {
    Client client;
    engine::FrameDriver driver(client, {false, 0.025f, 0.05f});
    ASSERT_TRUE(driver.frame());  // from the driver's making
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    ASSERT_TRUE(driver.frame());
    // 30 ms lies between the fixed 0.025 and the 0.05 cap, so the result differs from the fixed
    // delta; an overlong sleep still passes, since the cap bounds it.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_TRUE(driver.frame());
    ASSERT_EQ(client.deltas.size(), 3u);
    EXPECT_FLOAT_EQ(client.deltas[1], 0.05f) << "a stall is capped";
    EXPECT_GE(client.deltas[2], 0.03f) << "measured, not the fixed delta";
    EXPECT_LE(client.deltas[2], 0.05f);
}

}  // namespace
