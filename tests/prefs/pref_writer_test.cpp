// Saves leave the frame at once: the store's writer writes on a thread of its own, one write at a
// time, always the newest values, and nothing handed to it is lost when the store goes.

#include "platform/prefs/pref_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/prefs/pref_store.h"
#include "support/game_process.h"
#include "support/test_world.h"

namespace {

namespace fs = std::filesystem;
using engine::PrefStore;
using testing_support::LogCapture;
using testing_support::read_file;
using testing_support::TempDir;
using Values = std::map<std::string, float, std::less<>>;

// Holds every write of a store at its start until opened, and counts, from the writer's own
// signals, the writes begun and the writes that reached the file.
class WriteGate {
public:
    // Long enough for any check while held; only a store that writes on the caller's thread
    // (where a held write would hold the test too) ever waits this out.
    static constexpr auto kHold = std::chrono::seconds(20);

    // Each write is held until open() or for `hold`, whichever comes first.
    explicit WriteGate(PrefStore& store, std::chrono::milliseconds hold = kHold)
        : file_(store.file()) {
        store.on_writing([this, hold] {
            std::unique_lock held(mutex_);
            ++begun_;
            changed_.notify_all();
            changed_.wait_for(held, hold, [this] { return open_; });
        });
        store.on_saved([this] {
            const std::string text = read_file(file_);
            const std::lock_guard held(mutex_);
            saved_.push_back(text);
            changed_.notify_all();
        });
    }

    bool wait_begun(int writes) {
        std::unique_lock held(mutex_);
        return changed_.wait_for(held, kHold, [&] { return begun_ >= writes; });
    }
    bool wait_saved(std::size_t writes) {
        std::unique_lock held(mutex_);
        return changed_.wait_for(held, kHold, [&] { return saved_.size() >= writes; });
    }
    void open() {
        const std::lock_guard held(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    int begun() {
        const std::lock_guard held(mutex_);
        return begun_;
    }
    // The file's text as each write that reached it left it.
    std::vector<std::string> saved() {
        const std::lock_guard held(mutex_);
        return saved_;
    }

private:
    const fs::path file_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int begun_ = 0;
    std::vector<std::string> saved_;
};

Values values_in(const std::string& text) {
    Values values;
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.contains("values")) return {{"<not a store>", 0.0f}};
    for (const auto& [key, value] : doc["values"].items()) values[key] = value.get<float>();
    return values;
}

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(PrefWriterTest, SaveReturnsWhileItsWriteIsStillUnderWay) {
    const TempDir dir;
    PrefStore store(dir.path());
    WriteGate gate(store);

    store.set_float("money_save", 900.0f);
    ASSERT_TRUE(gate.wait_begun(1)) << "the writer never began the write";
    // The write is held at its start, so a save that waited for it could not have returned yet.
    EXPECT_TRUE(gate.saved().empty()) << "the save returned only once its write had ended";
    EXPECT_EQ(store.get_float("money_save"), 900.0f);
    EXPECT_FALSE(fs::exists(store.file()));

    gate.open();
    store.flush();
    ASSERT_EQ(gate.saved().size(), 1u);
    EXPECT_EQ(values_in(read_file(store.file())), (Values{{"money_save", 900.0f}}));
}

// Whatever a frame changes while a write is under way, the next write holds the values as they
// are then, and the ones between are never written.
TEST(PrefWriterTest, ChangesDuringAWriteMakeOneMoreWriteOfTheNewestValues) {
    struct Case {
        const char* name;
        std::function<void(PrefStore&)> during_write;
        Values newest;
    };
    const Case cases[] = {
        {"one key raised again and again",
         [](PrefStore& s) {
             for (float money = 901.0f; money <= 905.0f; money += 1.0f) {
                 s.set_float("money_save", money);
             }
         },
         {{"money_save", 905.0f}}},
        {"new keys",
         [](PrefStore& s) {
             s.set_float("crystal_save", 3.0f);
             s.set_float("EngineLVL", 1.0f);
         },
         {{"EngineLVL", 1.0f}, {"crystal_save", 3.0f}, {"money_save", 900.0f}}},
        {"wiped, then a key set",
         [](PrefStore& s) {
             s.delete_all();
             s.set_float("save_rate", 1.0f);
         },
         {{"save_rate", 1.0f}}},
        {"a key set, then wiped",
         [](PrefStore& s) {
             s.set_float("save_rate", 1.0f);
             s.delete_all();
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        PrefStore store(dir.path());
        WriteGate gate(store);
        store.set_float("money_save", 900.0f);
        ASSERT_TRUE(gate.wait_begun(1));
        c.during_write(store);
        EXPECT_EQ(gate.begun(), 1) << "a second write began while the first was under way";

        gate.open();
        store.flush();
        const std::vector<std::string> saved = gate.saved();
        ASSERT_EQ(saved.size(), 2u) << "one write under way, one of the newest values";
        EXPECT_EQ(values_in(saved[0]), (Values{{"money_save", 900.0f}}));
        EXPECT_EQ(values_in(saved[1]), c.newest);
        EXPECT_EQ(store.values(), c.newest);
        EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"prefs.json"}));
    }
}

TEST(PrefWriterTest, StoreClosedWithAWriteUnderWayStillWritesTheNewestValues) {
    const TempDir dir;
    std::unique_ptr<WriteGate> gate;  // the store's last writes still report to it
    {
        PrefStore store(dir.path());
        // Each write ends on its own, well after the store is closed.
        gate = std::make_unique<WriteGate>(store, std::chrono::milliseconds(300));
        store.set_float("money_save", 900.0f);
        ASSERT_TRUE(gate->wait_begun(1));
        store.set_float("money_save", 1250.0f);
        store.set_float("crystal_save", 2.0f);
    }
    EXPECT_EQ(values_in(read_file(dir.path() / "prefs.json")),
              (Values{{"crystal_save", 2.0f}, {"money_save", 1250.0f}}));
}

// A disk that never answers must not keep the game from exiting: the store gives up waiting, says
// so, and the write ends on its own if it ever can.
TEST(PrefWriterTest, StoreClosedOnAStuckDiskStopsWaitingAndTheWriteEndsLater) {
    const TempDir dir;
    const fs::path file = dir.path() / "prefs.json";
    // Outlives the store: the write left behind still reports to it.
    std::unique_ptr<WriteGate> gate;
    LogCapture log;
    {
        PrefStore store(dir.path());
        gate = std::make_unique<WriteGate>(store);
        store.set_float("money_save", 900.0f);
        ASSERT_TRUE(gate->wait_begun(1));
    }
    EXPECT_TRUE(gate->saved().empty()) << "the store waited for the stuck write";
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("did not end")) << (log.lines().empty() ? "" : log.lines()[0]);

    // The disk comes back: the write left behind completes.
    gate->open();
    ASSERT_TRUE(gate->wait_saved(1));
    EXPECT_EQ(values_in(read_file(file)), (Values{{"money_save", 900.0f}}));
}

}  // namespace
