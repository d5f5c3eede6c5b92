#include "economy/money.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/shared_values.h"
#include "platform/core/world.h"
#include "platform/prefs/pref_store.h"
#include "support/test_world.h"

namespace {

using game::money;
using testing_support::LogCapture;
using testing_support::TestWorld;

constexpr const char* kSaveLine = "money, crystal - save";
constexpr const char* kMoneyKey = "money_save";
constexpr const char* kCrystalKey = "crystal_save";

// Starts after the wallet in the same frame, so it sees the balances as the
// wallet's start() left them, before any update() has clamped them.
class BalanceAtStart : public engine::Component {
public:
    float money1 = -1.0f;
    float crystal1 = -1.0f;
    void start() {
        money1 = money::money1;
        crystal1 = money::crystal1;
    }
};

class WalletTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Class-wide balances outlive every world; start each test as the class loads.
        engine::SharedValues::reset_all();
    }

    money& add_wallet(const std::string& fields = "{}") {
        const auto roots = t.build(R"({"objects": [{"name": "Wallet", "components": {"money": )" +
                                   fields + "}}]}");
        if (roots.empty()) throw std::runtime_error("the wallet scene was refused");
        return *roots.front()->get_component<money>();
    }

    std::optional<float> stored(const char* key) {
        if (!t.prefs().has_key(key)) return std::nullopt;
        return t.prefs().get_float(key);
    }

    int saves() const { return log.count(kSaveLine); }

    TestWorld t;
    LogCapture log;
};

// ---- Restoring -------------------------------------------------------------

struct RestoreCase {
    const char* name;
    std::map<std::string, float> on_disk;
    float money_at_start, crystal_at_start;  // after start(), before the first update()
    float money_after, crystal_after;        // after the first frame
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }

class WalletRestoreTest : public WalletTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(WalletRestoreTest, BalancesComeFromTheStoreOrTheDefaults) {
    const RestoreCase& c = GetParam();
    for (const auto& [key, value] : c.on_disk) t.prefs().set_float(key, value);
    t.reopen_prefs();  // read back from the file, as a new run of the game would
    // Whatever an earlier scene left in the class-wide balances must not leak in.
    money::money1 = 1234.0f;
    money::crystal1 = 7.0f;

    add_wallet();
    auto& probe = t.world().create_object("probe").add_component<BalanceAtStart>();
    t.frames(1);

    EXPECT_FLOAT_EQ(probe.money1, c.money_at_start);
    EXPECT_FLOAT_EQ(probe.crystal1, c.crystal_at_start);
    EXPECT_FLOAT_EQ(money::money1, c.money_after);
    EXPECT_FLOAT_EQ(money::crystal1, c.crystal_after);
    EXPECT_EQ(saves(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, WalletRestoreTest,
    ::testing::Values(
        RestoreCase{"empty", {}, 900, 0, 900, 0},
        RestoreCase{"both", {{kMoneyKey, 4321.5f}, {kCrystalKey, 12}}, 4321.5f, 12, 4321.5f, 12},
        // A key that is present counts, even when it holds 0.
        RestoreCase{"zeros", {{kMoneyKey, 0}, {kCrystalKey, 0}}, 0, 0, 0, 0},
        RestoreCase{"money_only", {{kMoneyKey, 50}}, 50, 0, 50, 0},
        RestoreCase{"crystal_only", {{kCrystalKey, 5}}, 900, 5, 900, 5},
        RestoreCase{"unrelated_key", {{"EngineLVL", 2}}, 900, 0, 900, 0},
        // Out-of-range stored values load as they are; the first frame trims them.
        RestoreCase{"crystal_over_cap", {{kCrystalKey, 150}}, 900, 150, 900, 99},
        RestoreCase{"money_over_cap", {{kMoneyKey, 120000}}, 120000, 0, 99999, 0},
        RestoreCase{"negative", {{kMoneyKey, -20}, {kCrystalKey, -1}}, -20, -1, 0, 0}),
    [](const ::testing::TestParamInfo<RestoreCase>& info) { return std::string(info.param.name); });

// ---- Periodic save -----------------------------------------------------------

TEST_F(WalletTest, FirstSaveComesTenSecondsOfGameTimeAfterTheFirstFrame) {
    // The scene's timer value is replaced by the interval before the first frame.
    money& wallet = add_wallet(R"({"save_time": 0.5})");

    t.frames(1, 0.5f);
    EXPECT_FLOAT_EQ(wallet.save_time, 9.5f);
    money::money1 = 1500.0f;  // balances change between saves
    money::crystal1 = 4.0f;
    t.frames(18, 0.5f);  // 9.5 s of game time
    EXPECT_EQ(saves(), 0);
    EXPECT_FALSE(stored(kMoneyKey));
    EXPECT_FALSE(stored(kCrystalKey));

    t.frames(1, 0.5f);  // 10 s
    EXPECT_EQ(saves(), 1);
    EXPECT_EQ(stored(kMoneyKey), 1500.0f);
    EXPECT_EQ(stored(kCrystalKey), 4.0f);
    t.reopen_prefs();
    EXPECT_EQ(stored(kMoneyKey), 1500.0f);
    EXPECT_EQ(stored(kCrystalKey), 4.0f);

    // The cadence stays tied to the first frame: 20 s, 30 s.
    money::money1 = 1600.0f;
    t.frames(19, 0.5f);
    EXPECT_EQ(saves(), 1);
    t.frames(1, 0.5f);
    EXPECT_EQ(saves(), 2);
    EXPECT_EQ(stored(kMoneyKey), 1600.0f);
    t.frames(20, 0.5f);
    EXPECT_EQ(saves(), 3);
}

TEST_F(WalletTest, PausedGameNeitherSavesNorRunsTheTimer) {
    money& wallet = add_wallet();
    t.frames(8, 0.5f);  // 4 s: 6 s to the first save
    ASSERT_FLOAT_EQ(wallet.save_time, 6.0f);

    t.world().time().time_scale = 0.0f;
    t.frames(100, 0.5f);  // 50 s of wall-clock frames
    EXPECT_EQ(saves(), 0);
    EXPECT_FLOAT_EQ(wallet.save_time, 6.0f);
    EXPECT_FALSE(stored(kMoneyKey));

    t.world().time().time_scale = 1.0f;
    t.frames(11, 0.5f);
    EXPECT_EQ(saves(), 0);
    t.frames(1, 0.5f);
    EXPECT_EQ(saves(), 1);
}

TEST_F(WalletTest, FrameLongerThanTheIntervalSavesAgainNextFrame) {
    money& wallet = add_wallet();
    t.frames(1, 25.0f);  // 10 - 25 = -15, then +10
    EXPECT_EQ(saves(), 1);
    EXPECT_FLOAT_EQ(wallet.save_time, -5.0f);

    t.frames(1, 0.5f);  // still overdue
    EXPECT_EQ(saves(), 2);
    EXPECT_FLOAT_EQ(wallet.save_time, 4.5f);

    t.frames(8, 0.5f);
    EXPECT_EQ(saves(), 2);
    t.frames(1, 0.5f);
    EXPECT_EQ(saves(), 3);
}

// ---- Caps ------------------------------------------------------------------

TEST_F(WalletTest, CrystalPickupAtTheCapIsTrimmedAndSavedAsTheCap) {
    t.prefs().set_float(kCrystalKey, 99.0f);
    add_wallet();
    t.frames(6, 0.5f);  // 3 s in, 7 s before the save
    ASSERT_FLOAT_EQ(money::crystal1, 99.0f);

    // A pickup elsewhere adds one and stores the new balance right away.
    money::crystal1 = 100.0f;
    t.prefs().set_float(kCrystalKey, 100.0f);

    t.frames(1, 0.5f);
    EXPECT_FLOAT_EQ(money::crystal1, 99.0f);
    EXPECT_EQ(saves(), 0);

    t.frames(13, 0.5f);  // 10 s
    ASSERT_EQ(saves(), 1);
    EXPECT_EQ(stored(kCrystalKey), 99.0f);
    t.reopen_prefs();
    EXPECT_EQ(stored(kCrystalKey), 99.0f);
}

TEST_F(WalletTest, BalancesAreBroughtBackInsideTheirCapsEachFrame) {
    struct Case {
        float money_in, crystal_in, money_out, crystal_out;
    };
    const Case cases[] = {
        {-50.0f, -3.0f, 0.0f, 0.0f},          {-0.25f, 0.0f, 0.0f, 0.0f},
        {100000.0f, 100.0f, 99999.0f, 99.0f}, {1e9f, 1e6f, 99999.0f, 99.0f},
        {99999.0f, 99.0f, 99999.0f, 99.0f},   {0.0f, 0.0f, 0.0f, 0.0f},
        {123.25f, 42.0f, 123.25f, 42.0f},
    };
    add_wallet();
    t.frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "money " << c.money_in << ", crystal " << c.crystal_in);
        // Another component spends or earns during its frame.
        money::money1 = c.money_in;
        money::crystal1 = c.crystal_in;
        t.frames(1);
        EXPECT_FLOAT_EQ(money::money1, c.money_out);
        EXPECT_FLOAT_EQ(money::crystal1, c.crystal_out);
    }
}

}  // namespace
