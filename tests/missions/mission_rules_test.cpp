// The missions' rules, records and ghost files on their own: the cases a
// scripted drive cannot aim at precisely (rings out of order, a ghost file
// damaged in each of its fields, the payout of a second and a third run).

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "economy/money.h"
#include "missions/checkpoint_race.h"
#include "missions/delivery.h"
#include "missions/ghost_file.h"
#include "missions/ghost_run.h"
#include "missions/mission_marker.h"
#include "missions/mission_records.h"
#include "platform/core/shared_values.h"
#include "platform/prefs/pref_store.h"
#include "support/test_world.h"

namespace {

using game::MissionFrame;
using game::MissionStatus;

// Only these three fields are set; the rest of the frame keeps its defaults. `elapsed` is the time
// since the mission began, not a step, so later calls pass larger values.
MissionFrame at(float x, float z, float elapsed, float life = 100.0f) {
    MissionFrame f;
    f.car = {x, 0.5f, z};
    f.elapsed = elapsed;
    f.life = life;
    return f;
}

TEST(MissionRules, RaceRingsCountOnlyInOrder) {
    // Rings stand 100 apart along z, with a radius of 6 and 30 s to finish. An x offset of 6.1
    // falls outside a ring and 5.9 inside it.
    game::CheckpointRace race({{0, 0, 100}, {0, 0, 200}, {0, 0, 300}}, 6.0f, 30.0f);
    race.begin(at(0, 0, 0));
    // The second ring first counts nothing; a ring just outside the radius neither.
    EXPECT_EQ(race.step(at(0, 200, 1)), MissionStatus::kRunning);
    EXPECT_EQ(race.progress_text(), "RING 1/3");
    EXPECT_EQ(race.step(at(6.1f, 100, 2)), MissionStatus::kRunning);
    // The index counts from zero while the text counts from one: point 0 goes with "RING 1/3".
    EXPECT_EQ(race.next_point(), 0);
    EXPECT_EQ(race.step(at(5.9f, 100, 3)), MissionStatus::kRunning);
    EXPECT_EQ(race.progress_text(), "RING 2/3");
    // The same spot that counted nothing at 1 s counts now, because the first ring has been taken.
    EXPECT_EQ(race.step(at(0, 200, 4)), MissionStatus::kRunning);
    EXPECT_EQ(race.step(at(0, 300, 29.9f)), MissionStatus::kCompleted) << "the last ring in time";

    game::CheckpointRace late({{0, 0, 100}}, 6.0f, 30.0f);
    late.begin(at(0, 0, 0));
    // Reaching the limit exactly already fails, while 29.9 s above still passed. The car is 50
    // short of the ring, so only the clock can end this run.
    EXPECT_EQ(late.step(at(0, 50, 30.0f)), MissionStatus::kFailed);
    EXPECT_EQ(late.failure_text(), "TIME UP");
}

TEST(MissionRules, DeliveryCountsTheWorstLifeLostNotWhatHealedBack) {
    game::Delivery d({0, 0, 300}, 8.0f, 30.0f, 30.0f);
    // Loss is measured from the life at the start, here 90. Measured from 100, the 65 below would
    // be 35 lost and fail at once.
    d.begin(at(0, 0, 0, 90.0f));
    EXPECT_EQ(d.step(at(0, 50, 1, 65.0f)), MissionStatus::kRunning) << "25 lost, 30 allowed";
    EXPECT_EQ(d.step(at(0, 100, 2, 80.0f)), MissionStatus::kRunning);
    // The 200 m are what is left of 300 after 100. Life 80 is only 10 under the start, yet the 25
    // lost earlier still stands.
    EXPECT_EQ(d.progress_text(), "200 m  LIFE -25") << "healing gave nothing back";
    // 90 - 59 = 31, one more than the 30 allowed; at 3 s the clock cannot be the cause.
    EXPECT_EQ(d.step(at(0, 150, 3, 59.0f)), MissionStatus::kFailed);
    EXPECT_EQ(d.failure_text(), "TOO MUCH DAMAGE");
}

// Bytes of a good ghost with one field spoiled, and what the reader says.
TEST(MissionRules, DamagedGhostBytesAreRefusedByField) {
    std::vector<game::GhostPose> poses(3);
    poses[1].position = {12.345f, 0.5f, -1300.019f};
    poses[2].rotation = glm::angleAxis(1.0f, glm::vec3(0, 1, 0));
    const std::string good = game::ghost_file::encode(poses);
    // A header of 12 bytes and 20 for each pose make 72, the size the messages below are worked
    // out from.
    ASSERT_EQ(good.size(), 12u + 3u * 20u);
    const game::ghost_file::Decoded back = game::ghost_file::decode(good);
    ASSERT_TRUE(back.error.empty()) << back.error;
    ASSERT_EQ(back.poses.size(), 3u);
    // The tolerance takes in 12.345 rounded to 12.35 but not 12.34, which cutting off the third
    // decimal would give.
    EXPECT_NEAR(back.poses[1].position.x, 12.35f, 0.006f) << "centimetres";
    EXPECT_NEAR(back.poses[1].position.z, -1300.02f, 0.006f);
    EXPECT_NEAR(glm::angle(back.poses[2].rotation), 1.0f, 1e-3f);

    // Works on a copy, so each case carries one fault and `good` stays whole for the next.
    auto spoiled = [&](std::size_t at, char byte) {
        std::string b = good;
        b[at] = byte;
        return b;
    };
    // The offsets follow the header: magic at 0, version at 4, interval at 6, pose count at 8, low
    // byte first. Putting 0x7f in byte 11 over a count of 3 gives 0x7f000003, which is 2130706435.
    const struct {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"empty", "", "shorter than its header"},
        {"header cut", good.substr(0, 11), "shorter than its header"},
        {"magic", spoiled(0, 'X'), "not a ghost file"},
        {"version", spoiled(4, 9), "version 9"},
        {"interval", spoiled(6, 50), "sample interval 50 ms"},
        {"no poses", spoiled(8, 0), "pose count 0"},
        {"more poses than bytes", spoiled(8, 4), "72 bytes for 4 poses"},
        {"a byte short", good.substr(0, good.size() - 1), "71 bytes for 3 poses"},
        {"a byte over", good + "x", "73 bytes for 3 poses"},
        {"huge count", spoiled(11, 0x7f), "pose count 2130706435"},
    };
    for (const auto& c : cases) {
        const game::ghost_file::Decoded d = game::ghost_file::decode(c.bytes);
        EXPECT_EQ(d.error, c.error) << c.what;
        // A refusal must hand over no poses at all, even where the first ones could still be read.
        EXPECT_TRUE(d.poses.empty()) << c.what;
    }
    std::string zero_rotation = good;
    // Skips the header (12), pose 0 (20) and the position of pose 1 (12) to clear the 8 bytes of
    // its rotation.
    std::memset(zero_rotation.data() + 12 + 20 + 12, 0, 8);
    EXPECT_EQ(game::ghost_file::decode(zero_rotation).error, "pose 1 has no rotation");
}

TEST(MissionRules, GhostSamplesEveryTenthOfASecondAndPlaysBetweenThem) {
    game::GhostRecorder recorder;
    // Frames of 1/30 s, then one long frame of 0.35 s that repeats its pose.
    float t = 0.0f;
    // The first call comes at 1/30 s but also fills the slot for 0.0, so one second gives 11 poses
    // rather than 10.
    for (int i = 0; i < 30; ++i) {
        t += 1.0f / 30.0f;
        recorder.sample(t, {{t * 10.0f, 0, 0}, {}});
    }
    EXPECT_EQ(recorder.poses().size(), 11u) << "poses for 0.0 .. 1.0 s";
    t += 0.35f;
    // The time is now about 1.35 s, so the slots 1.1, 1.2 and 1.3 are all due and one call fills
    // them. Without the repeats, a pose's index would no longer tell its time.
    recorder.sample(t, {{99, 0, 0}, {}});
    EXPECT_EQ(recorder.poses().size(), 14u);

    game::GhostPlayer player;
    player.set({{{0, 0, 0}, {}}, {{10, 0, 0}, {}}, {{30, 0, 0}, {}}});
    game::GhostPose pose;
    // Poses lie 0.1 s apart, so 0.05 s is halfway from 0 to 10, and 0.15 s halfway from 10 to 30.
    ASSERT_TRUE(player.pose_at(0.05f, pose));
    EXPECT_NEAR(pose.position.x, 5.0f, 1e-3f);
    ASSERT_TRUE(player.pose_at(0.15f, pose));
    EXPECT_NEAR(pose.position.x, 20.0f, 1e-3f);
    EXPECT_FALSE(player.pose_at(0.2f, pose)) << "the recorded run has ended";
}

TEST(MissionRules, RunsPayMoneyEachTimeAndCrystalsForTheFirstAndForRecords) {
    // The expected balances start from the 900 money and no crystals that the wallet holds after a
    // reset.
    engine::SharedValues::reset_all();
    testing_support::TempDir dir;
    engine::PrefStore prefs(dir.path());
    game::mission_marker race;
    race.id = "race_test";
    race.kind = "race";
    race.reward_money = 300;
    race.crystals_first = 2;
    race.crystals_record = 1;

    // Balances run on from row to row, so the order of the rows matters. The first completion pays
    // its 2 crystals without the record crystal on top, although it sets the record.
    const struct {
        bool completed;
        float time;
        float money, crystals;  // balances after the run
        bool record;
    } runs[] = {
        {false, 10.0f, 900, 0, false},  // a failure pays and saves nothing
        {true, 20.0f, 1200, 2, true},   // the first completion sets the record
        {true, 25.0f, 1500, 2, false},  // slower: money only
        {true, 19.0f, 1800, 3, true},   // faster: a record crystal
    };
    for (const auto& r : runs) {
        const auto pay = game::mission_records::settle(prefs, race, r.completed, r.time);
        EXPECT_EQ(pay.record, r.record) << r.time;
        EXPECT_FLOAT_EQ(game::money::money1, r.money) << r.time;
        EXPECT_FLOAT_EQ(game::money::crystal1, r.crystals) << r.time;
        if (r.completed) {
            EXPECT_FLOAT_EQ(prefs.get_float("money_save"), r.money) << "saved at once";
        }
    }
    // What reached the file, read back by a new store.
    prefs.flush();
    // A second store on the folder sees what was written to disk, not what the first one holds in
    // memory.
    engine::PrefStore reread(dir.path());
    EXPECT_FLOAT_EQ(reread.get_float("mission_race_test_done"), 1.0f);
    // The best of 20, 25 and 19 s; the failed run's 10 s must not count.
    EXPECT_FLOAT_EQ(reread.get_float("mission_race_test_best_time"), 19.0f);
    // This race is ranked by time, so no score is stored for it.
    EXPECT_FALSE(reread.has_key("mission_race_test_best_score"));
    engine::SharedValues::reset_all();
}

}  // namespace
