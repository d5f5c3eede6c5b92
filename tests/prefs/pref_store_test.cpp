/*
 * Exercises PrefStore, which keeps named floats in memory and in prefs.json, through its public
 * calls and through the bytes and names it leaves in a scratch folder. A typical test opens a
 * store, changes it, then opens the folder again to see what reached the disk; a flush or the
 * store's destruction comes first, because a save need not be finished when set_float returns.
 * Parameterised suites feed it unreadable files and broken write paths. Child processes cover lost
 * permissions and sudden death by SIGKILL. LogCapture runs alongside, since the number of log
 * lines is part of what is checked.
 */
#include "platform/prefs/pref_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/log.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using engine::PrefStore;
using Values = std::map<std::string, float, std::less<>>;

// Collects every log line while alive and puts the previous sink back afterwards.
class LogCapture {
public:
    // set_sink hands back the sink it replaces, which is kept for the destructor. The lambda may
    // be called as soon as it is installed, so lines_ has to be declared before previous_ and thus
    // be ready first.
    LogCapture()
        : previous_(
              engine::log::set_sink([this](std::string_view line) { lines_.emplace_back(line); })) {
    }
    // Captures may be nested, as long as they end in the reverse order of their start; otherwise a
    // sink pointing at a dead object would be put back.
    ~LogCapture() { engine::log::set_sink(std::move(previous_)); }
    // The installed sink holds this object's address, so a copy or move would leave it pointing at
    // the wrong object.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    std::string joined() const {
        std::string all;
        for (const auto& line : lines_) all += "\n  " + line;
        return all;
    }

private:
    std::vector<std::string> lines_;
    engine::log::Sink previous_;
};

// A file that cannot be opened reads as an empty string, so a comparison with known contents also
// fails when the file is missing.
std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ASSERT_TRUE needs a function returning void, and it leaves just this helper: the calling test
// carries on after a failed write.
void write_bytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// Lists one level, files and folders alike. The error code overload turns a missing folder into an
// empty set instead of an exception, and the set makes the order of the directory irrelevant.
std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::string os_error(int err) { return std::error_code(err, std::generic_category()).message(); }

// Gives each test a fresh root_ and leaves folder_ uncreated below it: the store has to make that
// folder itself, and a test that plants a file first creates it by hand.
class PrefStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
        // result is the real folder name.
        std::string pattern = (fs::temp_directory_path() / "pref_store_test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << os_error(errno);
        root_ = pattern;
        folder_ = root_ / "save";
    }

    void TearDown() override {
        // A failed test may leave a folder read-only; make everything removable again.
        std::error_code ec;
        // The iterator enters a folder on the increment after visiting it, so its permissions are
        // put right just before they matter. Errors go to ec, because tidying up should not throw.
        for (auto it = fs::recursive_directory_iterator(root_, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, ec);
        }
        fs::remove_all(root_, ec);
    }

    fs::path root_;
    fs::path folder_;
};

// ---------------------------------------------------------------------------------------------
// Values and persistence

TEST_F(PrefStoreTest, OpeningMissingStoreCreatesFolderAndIsSilentlyEmpty) {
    const fs::path nested = folder_ / "profile" / "slot_1";
    LogCapture log;
    PrefStore store(nested);

    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_EQ(store.file(), nested / "prefs.json");
    EXPECT_TRUE(store.values().empty());
    EXPECT_TRUE(names_in(nested).empty()) << "opening alone must not write";
    EXPECT_TRUE(log.lines().empty()) << log.joined();
}

TEST_F(PrefStoreTest, ValuesSurviveReopening) {
    LogCapture log;
    {
        // No flush here: the store's destruction at the end of this scope must bring the values to
        // disk and free the folder before it is opened again.
        PrefStore store(folder_);
        store.set_float("money_save", 900.0f);
        store.set_float("best_lap", 71.25f);
        store.set_float("money_save", 1250.5f);  // overwrites, does not add
        store.set_float("", 3.0f);               // an empty key is still a key

        EXPECT_TRUE(store.has_key("best_lap"));
        EXPECT_FALSE(store.has_key("best_la"));
        EXPECT_EQ(store.get_float("money_save"), 1250.5f);
        EXPECT_EQ(store.get_float("missing"), 0.0f);
        EXPECT_EQ(store.get_float("missing", -7.5f), -7.5f);
    }
    PrefStore reopened(folder_);
    EXPECT_EQ(reopened.values(),
              (Values{{"", 3.0f}, {"best_lap", 71.25f}, {"money_save", 1250.5f}}));
    EXPECT_TRUE(log.lines().empty()) << log.joined();
}

// The garage's restart keeps some keys: one write leaves exactly those, on disk too.
TEST_F(PrefStoreTest, DeleteAllButKeepsWhatItIsToldInOneWrite) {
    PrefStore store(folder_);
    store.set_float("money_save", 900.0f);
    store.set_float("setting_haptics", 0.0f);
    store.set_float("EngineLVL", 2.0f);
    store.set_float("setting_volume_master", 0.5f);
    // Brings the setup to disk before the hook is installed, so that its writes are not counted.
    store.flush();
    int writes = 0;
    store.on_saved([&] { ++writes; });
    store.delete_all_but([](std::string_view key) { return key.starts_with("setting_"); });
    store.flush();
    EXPECT_EQ(writes, 1);
    const std::map<std::string, float, std::less<>> kept = {{"setting_haptics", 0.0f},
                                                            {"setting_volume_master", 0.5f}};
    EXPECT_EQ(store.values(), kept);
    EXPECT_EQ(PrefStore(folder_).values(), kept) << "as the file holds them";
}

// The hook a browser build flushes its in-memory files with: once per write that reached the
// store file, and never for a write that did not.
TEST_F(PrefStoreTest, SavedHookRunsAfterEveryWriteThatReachedTheFile) {
    LogCapture log;
    PrefStore store(folder_);
    std::vector<std::string> seen;  // the file's text as each call found it
    store.on_saved([&] { seen.push_back(read_bytes(store.file())); });
    // Each change waits for its write: changes made during a write are written together.
    store.set_float("money_save", 900.0f);
    store.flush();
    store.set_float("crystal_save", 1.0f);
    store.flush();
    store.set_float("money_save", std::nanf(""));  // refused: nothing written
    store.flush();
    store.delete_all();
    store.flush();
    ASSERT_EQ(seen.size(), 3u) << log.joined();
    EXPECT_TRUE(contains(seen[0], "money_save")) << seen[0];
    EXPECT_FALSE(contains(seen[0], "crystal_save")) << seen[0];
    EXPECT_TRUE(contains(seen[1], "crystal_save")) << seen[1];
    EXPECT_FALSE(contains(seen[2], "money_save")) << seen[2];

    // A second store on the locked folder keeps values in memory only.
    PrefStore second(folder_);
    int second_calls = 0;
    second.on_saved([&] { ++second_calls; });
    second.set_float("money_save", 5.0f);
    EXPECT_EQ(second_calls, 0);
}

TEST_F(PrefStoreTest, FloatsRoundTripBitExact) {
    using limits = std::numeric_limits<float>;
    // Values that a short decimal form would damage: signed zero, subnormals, both ends of the
    // range and close neighbours. 16777217 is 2^24 + 1, which float cannot hold, so the literal is
    // already 16777216 before it is stored.
    const std::vector<float> cases = {
        0.0f,
        -0.0f,
        0.1f,
        1.0f / 3.0f,
        -2.5e-7f,
        16777217.0f,
        123456.789f,
        limits::min(),
        limits::denorm_min(),
        -limits::denorm_min(),
        limits::max(),
        limits::lowest(),
        limits::epsilon(),
        std::nextafter(1.0f, 2.0f),
        std::nextafter(limits::max(), 0.0f),
    };
    {
        PrefStore store(folder_);
        for (std::size_t i = 0; i < cases.size(); ++i)
            store.set_float("v" + std::to_string(i), cases[i]);
    }
    PrefStore reopened(folder_);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string key = "v" + std::to_string(i);
        // A missing key would read as 0 and pass for the 0.0f case, so presence is checked first.
        ASSERT_TRUE(reopened.has_key(key)) << key;
        // Compares bits because -0.0f == 0.0f is true and would hide a lost sign.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(reopened.get_float(key)),
                  std::bit_cast<std::uint32_t>(cases[i]))
            << key << " wrote " << cases[i] << " read " << reopened.get_float(key);
    }
}

// Whole and negative numbers and an unknown member are all taken without a word in the log. The
// odometer is 2^64 - 1, which rounds to 2^64 as a float, both when read and in the expected
// literal.
TEST_F(PrefStoreTest, ReadsHandWrittenFile) {
    fs::create_directories(folder_);
    write_bytes(folder_ / "prefs.json",
                R"({"version": 1, "note": "ignored", "values": {"money_save": 900, "fuel": 0.5,
                    "odometer": 18446744073709551615, "debt": -12}})");
    LogCapture log;
    PrefStore store(folder_);
    EXPECT_EQ(store.values(), (Values{{"debt", -12.0f},
                                      {"fuel", 0.5f},
                                      {"money_save", 900.0f},
                                      {"odometer", 18446744073709551615.0f}}));
    EXPECT_TRUE(log.lines().empty()) << log.joined();
}

TEST_F(PrefStoreTest, FileIsVersionedJson) {
    {
        PrefStore store(folder_);
        store.set_float("money_save", 0.1f);
    }
    const auto doc = nlohmann::json::parse(read_bytes(folder_ / "prefs.json"));
    EXPECT_EQ(doc.at("version"), 1);
    ASSERT_TRUE(doc.at("values").is_object());
    EXPECT_EQ(doc.at("values").size(), 1u);
    EXPECT_EQ(static_cast<float>(doc.at("values").at("money_save").get<double>()), 0.1f);
}

TEST_F(PrefStoreTest, DeleteAllEmptiesAndPersistsEmpty) {
    LogCapture log;
    {
        PrefStore store(folder_);
        store.set_float("money_save", 900.0f);
        store.set_float("best_lap", 71.0f);
        store.delete_all();
        EXPECT_TRUE(store.values().empty());
        EXPECT_FALSE(store.has_key("money_save"));
    }
    PrefStore reopened(folder_);
    EXPECT_TRUE(reopened.values().empty());
    // Emptying is saved as a file with no values; the file itself stays and no temporary is left
    // beside it.
    EXPECT_EQ(names_in(folder_), (std::set<std::string>{"prefs.json"}));
    EXPECT_TRUE(log.lines().empty()) << log.joined();
}

TEST_F(PrefStoreTest, LeftoverTemporaryFileIsNotRead) {
    {
        PrefStore store(folder_);
        store.set_float("money_save", 900.0f);
    }
    // What a save killed before its rename leaves behind.
    write_bytes(folder_ / "prefs.json.tmp", R"({"version": 1, "values": {"money_sa)");

    LogCapture log;
    PrefStore store(folder_);
    EXPECT_EQ(store.values(), (Values{{"money_save", 900.0f}}));
    EXPECT_EQ(names_in(folder_), (std::set<std::string>{"prefs.json"}));
    EXPECT_TRUE(log.lines().empty()) << log.joined();
}

// ---------------------------------------------------------------------------------------------
// Refused values

TEST_F(PrefStoreTest, NonFiniteValuesAreRefused) {
    const std::vector<std::pair<std::string, float>> cases = {
        {"money_save", std::numeric_limits<float>::quiet_NaN()},
        {"money_save", std::numeric_limits<float>::infinity()},
        {"brand_new_key", -std::numeric_limits<float>::infinity()},
    };
    PrefStore store(folder_);
    store.set_float("money_save", 900.0f);
    store.flush();
    const std::string on_disk = read_bytes(store.file());

    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key + " = " + std::to_string(value));
        LogCapture log;
        store.set_float(key, value);
        ASSERT_EQ(log.lines().size(), 1u) << log.joined();
        EXPECT_TRUE(contains(log.lines()[0], key)) << log.lines()[0];
        EXPECT_EQ(store.values(), (Values{{"money_save", 900.0f}}));
        store.flush();
        EXPECT_EQ(read_bytes(store.file()), on_disk);
    }
    EXPECT_EQ(PrefStore(folder_).values(), (Values{{"money_save", 900.0f}}));
}

TEST_F(PrefStoreTest, KeyThatIsNotUtf8IsRefused) {
    PrefStore store(folder_);
    store.set_float("money_save", 900.0f);

    LogCapture log;
    store.set_float("bad\xff\xfekey", 1.0f);
    EXPECT_EQ(log.lines().size(), 1u) << log.joined();
    EXPECT_EQ(store.values(), (Values{{"money_save", 900.0f}}));

    // The store still saves normally afterwards.
    log.clear();
    store.set_float("caf\xc3\xa9", 2.0f);
    store.flush();
    EXPECT_TRUE(log.lines().empty()) << log.joined();
    EXPECT_EQ(PrefStore(folder_).values(), (Values{{"caf\xc3\xa9", 2.0f}, {"money_save", 900.0f}}));
}

// Control characters take six bytes each in the file (\u00XX): the worst case of a key's size.
std::string control_key(std::size_t bytes, char tag) {
    // bytes must be at least 1, because the tag replaces the first one. The tag stands for itself
    // in the file: control_key(4, 'a') is 4 bytes in memory and 1 + 3 * 6 = 19 in the file, quotes
    // aside.
    std::string key(bytes, '\x01');
    key[0] = tag;
    return key;
}

TEST_F(PrefStoreTest, KeysBeyondTheLimitsAreRefusedAndTheStoreStaysReadable) {
    PrefStore store(folder_);
    store.set_float("money_save", 900.0f);
    const std::string longest = control_key(PrefStore::kMaxKeyBytes, 'a');
    store.set_float(longest, 1.0f);

    struct Case {
        const char* name;
        std::string key;
    };
    const Case refused[] = {
        {"one byte too long", control_key(PrefStore::kMaxKeyBytes + 1, 'b')},
        {"far too long", control_key(130 * 1000, 'c')},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        store.set_float(c.key, 2.0f);
        ASSERT_EQ(log.lines().size(), 1u) << log.joined();
        EXPECT_TRUE(contains(log.lines()[0], "longer than")) << log.joined();
        EXPECT_LT(log.lines()[0].size(), 400u) << "the key is not quoted whole";
        EXPECT_FALSE(store.has_key(c.key));
    }

    // What the store once lost the progress to: many huge keys, each written with the rest.
    {
        LogCapture log;
        // 26 keys of 130000 bytes would come to 26 * (1 + 129999 * 6), about 20 million bytes in
        // the file, had they been taken. One log line per key is expected, none for the flush.
        for (char tag = 'A'; tag <= 'Z'; ++tag) store.set_float(control_key(130 * 1000, tag), 1.0f);
        store.flush();
        EXPECT_EQ(log.lines().size(), 26u) << log.joined();
    }
    EXPECT_EQ(PrefStore(folder_).values(), (Values{{longest, 1.0f}, {"money_save", 900.0f}}));
}

TEST_F(PrefStoreTest, KeysPastTheCountAreRefusedButKnownKeysStillChange) {
    // One key short of the count, written by hand: one more fits, the next does not.
    Values on_disk;
    nlohmann::json values = nlohmann::json::object();
    // Writes kMaxKeys - 1 keys, key0 upwards, into both the JSON and the expected map. Adding 1 on
    // the left avoids subtracting from an unsigned limit.
    for (std::size_t i = 0; i + 1 < PrefStore::kMaxKeys; ++i) {
        const std::string key = "key" + std::to_string(i);
        values[key] = 1;
        on_disk.emplace(key, 1.0f);
    }
    fs::create_directories(folder_);
    write_bytes(folder_ / "prefs.json", nlohmann::json{{"version", 1}, {"values", values}}.dump());

    PrefStore store(folder_);
    LogCapture log;
    store.set_float("last", 1.0f);
    store.flush();
    EXPECT_TRUE(log.lines().empty()) << log.joined();
    store.set_float("one_too_many", 1.0f);
    ASSERT_EQ(log.lines().size(), 1u) << log.joined();
    EXPECT_TRUE(contains(log.lines()[0], std::to_string(PrefStore::kMaxKeys))) << log.joined();
    EXPECT_FALSE(store.has_key("one_too_many"));

    log.clear();
    // The count applies to new keys; a full store must still update those it has.
    store.set_float("key0", 5.0f);
    store.flush();
    EXPECT_TRUE(log.lines().empty()) << log.joined();
    on_disk["key0"] = 5.0f;
    on_disk["last"] = 1.0f;
    EXPECT_EQ(PrefStore(folder_).values(), on_disk);
}

TEST_F(PrefStoreTest, SaveLargerThanTheReaderAcceptsIsRefusedAndKeepsTheOldStore) {
    // A compact hand-written store just inside the reader's limit grows past it when rewritten
    // indented, one short key after another.
    std::string text = R"({"version":1,"values":{)";
    for (int i = 0; i < 200; ++i) text += "\"k" + std::to_string(i) + "\":1,";
    const std::string tail = R"(":1}})";
    // What is left for the long key after everything else: the text so far, its opening quote (the
    // 1) and the tail, which begins with the closing quote. The text is 23 + 1690 = 1713 bytes and
    // the tail 5, so the key takes kMaxFileBytes - 1719.
    const std::size_t big_key = PrefStore::kMaxFileBytes - text.size() - 1 - tail.size();
    text += '"' + std::string(big_key, 'x') + tail;
    ASSERT_EQ(text.size(), PrefStore::kMaxFileBytes);
    fs::create_directories(folder_);
    write_bytes(folder_ / "prefs.json", text);

    {
        LogCapture log;
        PrefStore store(folder_);
        ASSERT_TRUE(log.lines().empty()) << log.joined();
        ASSERT_EQ(store.values().size(), 201u);
        // Replaces a value and adds no key, so the growth past the limit comes from how the file
        // is laid out.
        store.set_float("k0", 2.0f);
        store.flush();
        ASSERT_EQ(log.lines().size(), 1u) << log.joined();
        EXPECT_TRUE(contains(log.lines()[0], "cannot save")) << log.joined();
        EXPECT_TRUE(contains(log.lines()[0], std::to_string(PrefStore::kMaxFileBytes)))
            << log.joined();
        EXPECT_EQ(store.get_float("k0"), 2.0f) << "kept in memory";
    }
    EXPECT_EQ(names_in(folder_), (std::set<std::string>{"prefs.json"}));
    EXPECT_TRUE(read_bytes(folder_ / "prefs.json") == text) << "the old store is untouched";
}

// ---------------------------------------------------------------------------------------------
// Unreadable stores

struct UnreadableCase {
    const char* name;
    std::string bytes;
    const char* reason;  // part of the log line that says why
};

// GoogleTest finds this by the argument's namespace and prints the short name instead of the
// object's raw bytes.
void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }

class UnreadableStoreTest : public PrefStoreTest,
                            public ::testing::WithParamInterface<UnreadableCase> {};

// A file that cannot be used must be renamed with its bytes intact, not dropped or overwritten,
// and reported in a single line that names both paths and the reason.
TEST_P(UnreadableStoreTest, IsMovedAsideAndStoreStartsEmpty) {
    const UnreadableCase& c = GetParam();
    fs::create_directories(folder_);
    write_bytes(folder_ / "prefs.json", c.bytes);

    LogCapture log;
    PrefStore store(folder_);

    EXPECT_TRUE(store.values().empty());
    EXPECT_FALSE(store.has_key("money_save"));
    const fs::path aside = folder_ / "prefs.json.unreadable-1";
    EXPECT_EQ(names_in(folder_), (std::set<std::string>{"prefs.json.unreadable-1"}));
    EXPECT_EQ(read_bytes(aside), c.bytes);
    ASSERT_EQ(log.lines().size(), 1u) << log.joined();
    const std::string& line = log.lines()[0];
    EXPECT_TRUE(contains(line, store.file().string())) << line;
    EXPECT_TRUE(contains(line, aside.string())) << line;
    EXPECT_TRUE(contains(line, c.reason)) << line;
    // Whatever the file holds, the report quotes only a little of it.
    EXPECT_LT(line.size(), 400u) << line.substr(0, 400);
}

// nested_arrays(3) gives [[[]]]: valid JSON whose depth equals the argument.
std::string nested_arrays(int levels) {
    return std::string(static_cast<std::size_t>(levels), '[') +
           std::string(static_cast<std::size_t>(levels), ']');
}

// GarbageBytes passes its length because the leading zero byte would end the string. 1e999 is too
// large for a double; 1e39 fits a double but not a float, whose largest value is about 3.4e38. In
// DeeplyNestedVersion the outer brace is level 1 and bracket n stands at column 12 + n, so the
// 128th bracket, at column 140, opens level 129. NestedVersion has 101 levels, stays under that
// limit and so gets as far as the version check. The 100000-byte cases check that the report cuts
// long text short.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableStoreTest,
    ::testing::Values(
        UnreadableCase{"GarbageBytes", std::string("\x00\x01\xff\xfe garbage", 13),
                       "not valid JSON"},
        UnreadableCase{"EmptyFile", "", "not valid JSON"},
        UnreadableCase{"TruncatedJson", R"({"version": 1, "values": {"money_save": 9)",
                       "not valid JSON"},
        UnreadableCase{"NanLiteral", R"({"version": 1, "values": {"money_save": nan}})",
                       "not valid JSON"},
        UnreadableCase{"HugeExponent", R"({"version": 1, "values": {"money_save": 1e999}})",
                       "overflow"},
        UnreadableCase{"BeyondFloatRange", R"({"version": 1, "values": {"money_save": 1e39}})",
                       "overflow"},
        UnreadableCase{"NotAnObject", R"([1, 2, 3])", "not a JSON object"},
        UnreadableCase{"MissingVersion", R"({"values": {"money_save": 900}})", "no version"},
        UnreadableCase{"OtherVersion", R"({"version": 2, "values": {"money_save": 900}})",
                       "unsupported version number 2"},
        UnreadableCase{"VersionAsString", R"({"version": "1", "values": {"money_save": 900}})",
                       "unsupported version"},
        UnreadableCase{"MissingValues", R"({"version": 1})", "no \"values\" object"},
        UnreadableCase{"ValuesNotAnObject", R"({"version": 1, "values": [900]})",
                       "no \"values\" object"},
        UnreadableCase{"StringValue", R"({"version": 1, "values": {"money_save": "900"}})",
                       "\"money_save\" is not a number"},
        UnreadableCase{"NullValue", R"({"version": 1, "values": {"a": 1, "money_save": null}})",
                       "\"money_save\" is not a number"},
        UnreadableCase{"BoolValue", R"({"version": 1, "values": {"money_save": true}})",
                       "\"money_save\" is not a number"},
        // Deep enough to overflow the stack of anything that walks it recursively.
        UnreadableCase{"DeeplyNestedVersion",
                       R"({"version": )" + nested_arrays(65000) + R"(, "values": {}})",
                       "nested deeper than 128 levels at line 1, column 140"},
        UnreadableCase{"NestedVersion", R"({"version": )" + nested_arrays(100) + "}",
                       "unsupported version array [[[[[[["},
        UnreadableCase{"LongStringVersion",
                       R"({"version": ")" + std::string(100000, 'x') + R"(", "values": {}})",
                       "unsupported version string \"xxxxx"},
        UnreadableCase{
            "LongKeyWithAString",
            R"({"version": 1, "values": {")" + std::string(100000, 'k') + R"(": "900"}})",
            "\"kkkkk"}),
    [](const ::testing::TestParamInfo<UnreadableCase>& info) { return info.param.name; });

TEST_F(PrefStoreTest, LaterUnreadableStoreDoesNotOverwriteEarlierOne) {
    const std::string first = "first broken store";
    const std::string second = R"({"version": 99, "values": {}})";
    fs::create_directories(folder_);
    write_bytes(folder_ / "prefs.json", first);
    {
        LogCapture log;
        PrefStore store(folder_);
        EXPECT_EQ(log.lines().size(), 1u) << log.joined();
    }
    write_bytes(folder_ / "prefs.json", second);
    {
        LogCapture log;
        PrefStore store(folder_);
        ASSERT_EQ(log.lines().size(), 1u) << log.joined();
        EXPECT_TRUE(contains(log.lines()[0], "prefs.json.unreadable-2")) << log.lines()[0];
        // With the bad file out of the way, prefs.json is free and this value is saved under that
        // name when the store closes.
        store.set_float("money_save", 10.0f);
    }
    EXPECT_EQ(read_bytes(folder_ / "prefs.json.unreadable-1"), first);
    EXPECT_EQ(read_bytes(folder_ / "prefs.json.unreadable-2"), second);

    // The fresh store written after the set-aside opens cleanly.
    LogCapture log;
    EXPECT_EQ(PrefStore(folder_).values(), (Values{{"money_save", 10.0f}}));
    EXPECT_TRUE(log.lines().empty()) << log.joined();
}

TEST_F(PrefStoreTest, StoreThatIsNotAFileIsMovedAsideWithoutWaiting) {
    // A FIFO would block a plain open for ever; a directory cannot be renamed over.
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> cases = {
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"directory", [](const fs::path& p) { fs::create_directory(p); }},
    };
    for (const auto& [kind, make] : cases) {
        SCOPED_TRACE(kind);
        // Starts over with an empty folder, so the aside name is number 1 in both rounds.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        make(folder_ / "prefs.json");

        LogCapture log;
        {
            PrefStore store(folder_);
            ASSERT_EQ(log.lines().size(), 1u) << log.joined();
            EXPECT_TRUE(contains(log.lines()[0], std::string("is a ") + kind)) << log.joined();
            EXPECT_TRUE(contains(log.lines()[0], "prefs.json.unreadable-1")) << log.joined();
            store.set_float("money_save", 900.0f);
        }
        EXPECT_EQ(PrefStore(folder_).values(), (Values{{"money_save", 900.0f}}));
    }
}

TEST_F(PrefStoreTest, DirectoriesInTheWayOfTemporaryNamesDoNotStopSaves) {
    // The fixed name older versions used, and the first name this process would pick.
    fs::create_directories(folder_ / "prefs.json.tmp");
    // Follows the store's own naming, prefs.json.tmp-PID-N with N counting from 1. If that scheme
    // changes, this directory no longer stands in the way and the test proves less.
    const std::string first_name = "prefs.json.tmp-" + std::to_string(::getpid()) + "-1";
    fs::create_directories(folder_ / first_name);

    LogCapture log;
    {
        PrefStore store(folder_);
        store.set_float("money_save", 900.0f);
        store.set_float("money_save", 950.0f);
    }
    EXPECT_TRUE(log.lines().empty()) << log.joined();
    EXPECT_EQ(PrefStore(folder_).values(), (Values{{"money_save", 950.0f}}));
    EXPECT_EQ(names_in(folder_),
              (std::set<std::string>{"prefs.json", "prefs.json.tmp", first_name}));
}

TEST_F(PrefStoreTest, SecondStoreOnALockedFolderReadsButNeverWrites) {
    // Held by pointer so that the test can end this store, and with it the lock, before the test
    // is over.
    auto first = std::make_unique<PrefStore>(folder_);
    first->set_float("money_save", 900.0f);
    first->flush();
    // What a save of the first store in flight looks like to anyone else.
    const fs::path in_flight = folder_ / "prefs.json.tmp-999999-1";
    write_bytes(in_flight, R"({"version": 1, "values": {"money_sa)");
    const std::string saved = read_bytes(first->file());

    LogCapture log;
    {
        PrefStore second(folder_);
        ASSERT_EQ(log.lines().size(), 1u) << log.joined();
        EXPECT_TRUE(contains(log.lines()[0], "another instance")) << log.joined();
        EXPECT_TRUE(contains(log.lines()[0], "does not save")) << log.joined();
        EXPECT_FALSE(second.saving());
        EXPECT_EQ(second.values(), (Values{{"money_save", 900.0f}}));
        second.set_float("money_save", 1.0f);
        second.delete_all();
        EXPECT_EQ(second.get_float("money_save", -1.0f), -1.0f) << "it still works in memory";
        EXPECT_EQ(read_bytes(first->file()), saved);
        EXPECT_TRUE(fs::exists(in_flight)) << "only the lock holder clears temporary files";
    }
    EXPECT_EQ(log.lines().size(), 1u) << log.joined();

    // The first store keeps saving; once it is gone the folder is free again.
    first->set_float("money_save", 950.0f);
    EXPECT_TRUE(first->saving());
    // Closing writes the 950 and gives up the lock; a third store opened before this would run
    // without saving.
    first.reset();
    log.clear();
    PrefStore third(folder_);
    EXPECT_TRUE(third.saving());
    EXPECT_EQ(third.values(), (Values{{"money_save", 950.0f}}));
    // Now that a new lock holder has started, the planted temporary is removed, whatever process
    // number its name bears.
    EXPECT_FALSE(fs::exists(in_flight));
    EXPECT_TRUE(log.lines().empty()) << log.joined();
}

// Runs `body` in a child process without root's power to read anything, so permissions bite;
// returns the log lines it wrote.
std::vector<std::string> run_unprivileged(const std::function<void()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return {"pipe: " + os_error(errno)};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // The group goes first, because a process that has given up user 0 may no longer change
        // its group. For a user who is not root there is nothing to give up.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(3);
        engine::log::set_sink([fd = fds[1]](std::string_view line) {
            const std::string text = std::string(line) + "\n";
            if (::write(fd, text.data(), text.size()) < 0) _exit(4);
        });
        body();
        // Leaves at once, so the child does not run the parent's exit handlers or flush its copied
        // output buffers a second time.
        _exit(0);
    }
    ::close(fds[1]);
    // The write end is closed in the parent first: while any copy is open, the loop below would
    // not see the end of the pipe.
    std::string output;
    char buffer[4096];
    // Drains the pipe before waiting, because a child with more output than the pipe holds would
    // block and never exit.
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::vector<std::string> lines;
    // The exit codes used in the child (3, 4, 5) or a crash become an extra first line, so a
    // caller that counts lines fails and shows the status.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        lines.push_back("child failed, status " + std::to_string(status));
    }
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(PrefStoreTest, IntactStoreThatCannotBeOpenedIsLeftInPlaceAndNothingIsSaved) {
    {
        PrefStore store(folder_);
        store.set_float("money_save", 4321.0f);
    }
    const fs::path file = folder_ / "prefs.json";
    const std::string saved = read_bytes(file);
    // Everyone may write the folder, nobody may read the store.
    fs::permissions(root_, fs::perms::all);
    // A writable folder matters: the store could move or replace the file, and must hold back
    // because a file it cannot open is not a file it found broken.
    fs::permissions(folder_, fs::perms::all);
    fs::permissions(file, fs::perms::none);

    // Runs in the child, where a failed assertion would go unseen by the parent; exit code 5
    // reports it instead.
    const std::vector<std::string> lines = run_unprivileged([this] {
        PrefStore store(folder_);
        if (store.saving() || !store.values().empty()) _exit(5);
        store.set_float("money_save", 900.0f);
        store.delete_all();
    });
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);

    std::string all;
    for (const auto& line : lines) all += "\n  " + line;
    ASSERT_EQ(lines.size(), 1u) << all;
    EXPECT_TRUE(contains(lines[0], "Permission denied")) << all;
    EXPECT_TRUE(contains(lines[0], "leaving it in place")) << all;
    EXPECT_TRUE(contains(lines[0], "does not save")) << all;
    EXPECT_EQ(names_in(folder_), (std::set<std::string>{"prefs.json"}));
    EXPECT_EQ(read_bytes(file), saved);
    EXPECT_EQ(PrefStore(folder_).values(), (Values{{"money_save", 4321.0f}}));
}

// ---------------------------------------------------------------------------------------------
// Failing writes

// One way of making saves fail, and of undoing it. Tests may run as root, where permissions do
// not stop writes, so most of these break the path or the file size instead.
struct WriteBreaker {
    const char* name;
    // Its system text must appear in the log line, so it has to be the error the breaker really
    // causes.
    int expected_errno;
    // Returns an empty string once writes into `folder` fail, else why that is impossible here.
    std::string (*break_writes)(const fs::path& folder);
    void (*restore)(const fs::path& folder);
    // Where the store file can be read while writes are broken.
    fs::path (*store_file_while_broken)(const fs::path& folder);
};

void PrintTo(const WriteBreaker& breaker, std::ostream* out) { *out << breaker.name; }

// += adds to the last name without a separator, so root/save becomes root/save.away, a neighbour
// that TearDown removes with the root.
fs::path moved_folder(const fs::path& folder) {
    fs::path away = folder;
    away += ".away";
    return away;
}

fs::path file_in_place(const fs::path& folder) { return folder / "prefs.json"; }
fs::path file_moved_away(const fs::path& folder) { return moved_folder(folder) / "prefs.json"; }

// Root writes into a read-only folder all the same; without CAP_DAC_OVERRIDE
// in its effective set it meets the permission bits as any user does. The
// capability stays permitted (and capabilities are per thread), so it comes back.
bool set_permission_override(bool on) {
    // Version 3 of the interface takes two data records of 32 capabilities each; process number 0
    // means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    // CAP_DAC_OVERRIDE is number 1, so it lives in the first record as bit value 2. The sets were
    // read first, so the other capabilities are written back unchanged.
    const std::uint32_t bit = std::uint32_t{1} << CAP_DAC_OVERRIDE;
    data[0].effective = on ? (data[0].effective | bit) : (data[0].effective & ~bit);
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Tries it for real, since mode bits do not tell what a privileged user may do. The probe is
// removed at once, so that it does not show up in names_in.
bool can_create_in(const fs::path& folder) {
    const fs::path probe = folder / "probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::string make_read_only(const fs::path& folder) {
    // Read and enter rights stay, so the store file can still be read while new files cannot be
    // made.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    // An ordinary user stops at the first check. Root goes on, drops the override, and if that
    // works the last check fails and the override stays off until make_writable. If files can
    // still be made after dropping it, it is put back at once.
    if (can_create_in(folder) && set_permission_override(false) && can_create_in(folder)) {
        set_permission_override(true);
    }
    if (!can_create_in(folder)) return {};
    fs::permissions(folder, fs::perms::owner_all);
    return "a read-only folder is still writable for this user";
}
void make_writable(const fs::path& folder) {
    set_permission_override(true);  // a no-op for a user who never had it
    fs::permissions(folder, fs::perms::owner_all);
}

// Needs no permission change, so it works for root as well: the path the store knows is simply
// gone, and a write there meets ENOENT.
std::string move_folder_away(const fs::path& folder) {
    fs::rename(folder, moved_folder(folder));
    return {};
}
void move_folder_back(const fs::path& folder) { fs::rename(moved_folder(folder), folder); }

// The store's path now leads through a regular file, which gives ENOTDIR even to root.
std::string replace_folder_by_file(const fs::path& folder) {
    fs::rename(folder, moved_folder(folder));
    std::ofstream(folder) << "not a folder";
    return {};
}
void put_folder_back(const fs::path& folder) {
    // The file has to go first, because a directory cannot be renamed over a file.
    fs::remove(folder);
    fs::rename(moved_folder(folder), folder);
}

// A file size limit far below the store's size fails writes the way a full disk does, halfway
// through the temporary file.
rlimit saved_file_size_limit;
// Kept at namespace scope, like the limit above, because WriteBreaker holds plain function
// pointers that cannot carry state. One break must therefore be undone before the next begins.
struct sigaction saved_sigxfsz;

std::string limit_file_size(const fs::path&) {
    if (::getrlimit(RLIMIT_FSIZE, &saved_file_size_limit) != 0)
        return "getrlimit: " + os_error(errno);
    // By default SIGXFSZ ends the process when a write passes the limit; ignored, it lets the
    // write fail with EFBIG. It must be ignored before the limit is lowered.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &saved_sigxfsz);
    rlimit tiny = saved_file_size_limit;
    // Only the soft limit changes. The hard limit stays, so any user may raise the soft one again.
    // With 16 bytes the temporary file is begun but cannot be finished.
    tiny.rlim_cur = 16;
    if (::setrlimit(RLIMIT_FSIZE, &tiny) != 0) {
        ::sigaction(SIGXFSZ, &saved_sigxfsz, nullptr);
        return "setrlimit: " + os_error(errno);
    }
    return {};
}
// Raises the limit first and only then gives the signal its old effect, the reverse of the order
// in which they were set.
void lift_file_size_limit(const fs::path&) {
    ::setrlimit(RLIMIT_FSIZE, &saved_file_size_limit);
    ::sigaction(SIGXFSZ, &saved_sigxfsz, nullptr);
}

class FailingWriteTest : public PrefStoreTest,
                         public ::testing::WithParamInterface<WriteBreaker> {};

// Breaks writes twice with a good save between, to show that a run of failures is logged once and
// that a success starts a new run. Meanwhile the old file stays whole and later changes wait in
// memory.
TEST_P(FailingWriteTest, IsLoggedOnceKeepsOldFileAndRetries) {
    const WriteBreaker& breaker = GetParam();
    PrefStore store(folder_);
    store.set_float("money_save", 900.0f);
    store.set_float("fuel", 0.5f);
    store.flush();
    const std::string saved = read_bytes(store.file());

    LogCapture log;
    if (const std::string why = breaker.break_writes(folder_); !why.empty()) GTEST_SKIP() << why;
    // Nothing below may assert until writes work again: a file size limit would swallow output.
    store.set_float("money_save", 1200.0f);
    store.set_float("trophy", 1.0f);
    store.delete_all();
    store.set_float("fuel", 0.25f);
    store.flush();
    // Everything needed from the broken state is copied now, as the path and the log change once
    // writes work again.
    const std::string while_broken = read_bytes(breaker.store_file_while_broken(folder_));
    const std::vector<std::string> lines = log.lines();
    breaker.restore(folder_);
    log.clear();

    EXPECT_EQ(while_broken, saved);
    ASSERT_EQ(lines.size(), 1u) << "one line for the whole run of failures";
    EXPECT_TRUE(contains(lines[0], store.file().string())) << lines[0];
    EXPECT_TRUE(contains(lines[0], os_error(breaker.expected_errno))) << lines[0];
    // Memory follows the calls in order: delete_all drops money_save and trophy, and fuel 0.25
    // comes after it.
    EXPECT_EQ(store.values(), (Values{{"fuel", 0.25f}}));
    EXPECT_EQ(names_in(folder_), (std::set<std::string>{"prefs.json"})) << "no temporary left";

    // The next write saves everything held in memory, and says nothing.
    store.set_float("trophy", 2.0f);
    store.flush();
    EXPECT_TRUE(log.lines().empty()) << log.joined();
    EXPECT_EQ(PrefStore(folder_).values(), (Values{{"fuel", 0.25f}, {"trophy", 2.0f}}));
    log.clear();  // that second store found the folder locked by the first, and said so

    // After a success, a new failure is news again.
    ASSERT_EQ(breaker.break_writes(folder_), "");
    store.set_float("trophy", 3.0f);
    store.set_float("trophy", 4.0f);
    store.flush();
    const std::size_t second_run_lines = log.lines().size();
    breaker.restore(folder_);
    EXPECT_EQ(second_run_lines, 1u) << log.joined();
    // The values 3 and 4 stayed in memory: the file still holds trophy 2 from the last good save.
    EXPECT_EQ(PrefStore(folder_).values(), (Values{{"fuel", 0.25f}, {"trophy", 2.0f}}));
}

// Pairs each way with its undo, its error and where the file can be read meanwhile. The two that
// rename the folder read it under .away; the other two read it in place. The size limit reports
// EFBIG, which is what the system gives for it, and not the ENOSPC of a disk that is really full.
INSTANTIATE_TEST_SUITE_P(
    Ways, FailingWriteTest,
    ::testing::Values(
        WriteBreaker{"ReadOnlyFolder", EACCES, make_read_only, make_writable, file_in_place},
        WriteBreaker{"FolderGone", ENOENT, move_folder_away, move_folder_back, file_moved_away},
        WriteBreaker{"FolderIsAFile", ENOTDIR, replace_folder_by_file, put_folder_back,
                     file_moved_away},
        WriteBreaker{"DiskFull", EFBIG, limit_file_size, lift_file_size_limit, file_in_place}),
    [](const ::testing::TestParamInfo<WriteBreaker>& info) { return info.param.name; });

// Whatever stops the unreadable file from moving aside, the store must not save over it.
TEST_F(PrefStoreTest, UnreadableStoreThatCannotBeMovedAsideIsKeptAndNothingIsSaved) {
    struct Case {
        const char* name;
        // Returns an empty string once the file cannot be moved, else why that is impossible.
        std::function<std::string()> block;
        std::function<void()> unblock;  // run once the store is open
    };
    const Case cases[] = {
        {"every aside name taken",
         [this] {
             // Occupies every number from 1 to kAsideSlots with an empty file; one gap would give
             // the store a name to use.
             for (int slot = 1; slot <= PrefStore::kAsideSlots; ++slot) {
                 std::ofstream(folder_ / ("prefs.json.unreadable-" + std::to_string(slot)));
             }
             return std::string();
         },
         [] {}},
        {"folder read-only at start", [this] { return make_read_only(folder_); },
         [this] { make_writable(folder_); }},
    };
    const std::string broken = R"({"version": 1, "values": {"money_save": 12)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        write_bytes(folder_ / "prefs.json", broken);
        const std::string why = c.block();
        if (!why.empty()) {  // only the last case may be impossible for this user
            make_writable(folder_);
            GTEST_SKIP() << why;
        }
        const std::set<std::string> names = names_in(folder_);

        LogCapture log;
        PrefStore store(folder_);
        // The folder may be writable again by now, but the choice not to save was made at opening
        // and has to hold for the store's whole life.
        c.unblock();
        EXPECT_FALSE(store.saving());
        store.set_float("money_save", 900.0f);
        store.delete_all();
        store.set_float("money_save", 950.0f);

        ASSERT_EQ(log.lines().size(), 1u) << log.joined();
        EXPECT_TRUE(contains(log.lines()[0], "could not be moved aside")) << log.joined();
        EXPECT_TRUE(contains(log.lines()[0], "does not save")) << log.joined();
        EXPECT_EQ(store.get_float("money_save"), 950.0f) << "it still works in memory";
        EXPECT_EQ(read_bytes(folder_ / "prefs.json"), broken);
        EXPECT_EQ(names_in(folder_), names);
    }
}

TEST_F(PrefStoreTest, FolderThatCannotBeCreatedKeepsValuesInMemory) {
    fs::create_directories(root_);
    write_bytes(root_ / "blocker", "a file where a folder should be");
    LogCapture log;
    // A folder cannot be made below a regular file, whoever asks, so this fails for root too.
    PrefStore store(root_ / "blocker" / "save");
    store.set_float("money_save", 900.0f);
    store.set_float("money_save", 950.0f);

    EXPECT_EQ(store.values(), (Values{{"money_save", 950.0f}}));
    EXPECT_FALSE(log.lines().empty());
    EXPECT_LE(log.lines().size(), 2u)
        << "folder failure and one save failure at most" << log.joined();
}

// ---------------------------------------------------------------------------------------------
// Crash safety

// The crash writer child: started on a folder, killed by the test, reaped on every path.
class CrashWriter {
public:
    CrashWriter() = default;
    // One object owns one child and one descriptor; a copy would kill and close them twice.
    CrashWriter(const CrashWriter&) = delete;
    CrashWriter& operator=(const CrashWriter&) = delete;
    ~CrashWriter() {
        if (pid_ > 0) kill_and_reap();
        if (ready_fd_ >= 0) ::close(ready_fd_);
    }

    // Returns an empty string on success, else what went wrong.
    std::string start(const fs::path& folder) {
        int fds[2];
        // With O_CLOEXEC a later child does not inherit this pipe; the copy made on standard
        // output below lacks the flag and stays open.
        if (::pipe2(fds, O_CLOEXEC) != 0) return "pipe2: " + os_error(errno);
        // Stored at once, so the destructor closes it on the error paths too.
        ready_fd_ = fds[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        std::string program = CRASH_WRITER_PATH;
        std::string argument = folder.string();
        char* argv[] = {program.data(), argument.data(), nullptr};
        const int err = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // The parent's write end is closed by now, so a child that dies early ends the pipe and
        // wait_ready returns 0 without sitting out its time limit.
        if (err != 0) {
            // The number is unspecified after a failed spawn; -1 keeps the destructor from
            // signalling some other process.
            pid_ = -1;
            return "posix_spawn " + program + ": " + os_error(err);
        }
        return {};
    }

    // Once the child's first save has returned: '1' when it saves, '0' when it runs without
    // saving; 0 when it never got there.
    char wait_ready() {
        pollfd ready = {ready_fd_, POLLIN, 0};
        // Waits up to 20000 ms. A closed pipe also counts as ready; the read below then gets no
        // byte and the result is 0.
        if (::poll(&ready, 1, 20000) != 1) return 0;
        char byte = 0;
        return ::read(ready_fd_, &byte, 1) == 1 ? byte : 0;
    }

    // Needs a running child: with pid_ at -1 kill would address every process this user may
    // signal. The wait status is returned undecoded, so the caller can see whether SIGKILL ended
    // the child or it had exited by itself.
    int kill_and_reap() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int ready_fd_ = -1;
};

// Each round a writer saves in a loop while a second one, started on the same folder, must find
// it taken and write nothing; both are killed at a random moment. The store that is left must
// always be one complete save of the first.
TEST_F(PrefStoreTest, KilledWritersAlwaysLeaveAWholeStore) {
    constexpr int kRounds = 300;
    constexpr int kGarageSlots = 64;  // written once by the crash writer
    // A fixed seed repeats the same delays in every run; where the save loop stands at that moment
    // still differs.
    std::mt19937 rng(0x5afe5a7e);
    std::uniform_int_distribution<int> delay_us(0, 30000);

    float last_counter = 0.0f;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            // Both live in this scope, so they are gone before the store below is opened, and a
            // failed assertion still kills them.
            CrashWriter writer;
            CrashWriter intruder;
            ASSERT_EQ(writer.start(folder_), "");
            ASSERT_EQ(writer.wait_ready(), '1') << "crash writer never completed a save";
            // Started only after the writer has reported a save, which settles who holds the
            // folder.
            ASSERT_EQ(intruder.start(folder_), "");
            ASSERT_EQ(intruder.wait_ready(), '0') << "second writer did not yield the folder";
            std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
            // Even rounds kill the writer first, which leaves the other briefly alone with the
            // freed folder; odd rounds kill the intruder first.
            CrashWriter& first_killed = round % 2 == 0 ? writer : intruder;
            CrashWriter& second_killed = round % 2 == 0 ? intruder : writer;
            for (CrashWriter* killed : {&first_killed, &second_killed}) {
                const int status = killed->kill_and_reap();
                // An exit on its own would mean the writer failed; only death by SIGKILL counts as
                // the interruption being tested.
                ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                    << "crash writer ended by itself, status " << status;
            }
        }

        LogCapture log;
        PrefStore store(folder_);
        ASSERT_TRUE(log.lines().empty()) << log.joined();
        // The killed writer's temporary file, if any, is gone with the next lock holder's start.
        EXPECT_EQ(names_in(folder_), (std::set<std::string>{"prefs.json"}));

        // With exceptions off, bad text comes back as a discarded value, which the next line can
        // report.
        const auto doc = nlohmann::json::parse(read_bytes(store.file()), nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << "store file does not parse";
        EXPECT_EQ(doc.value("version", 0), 1);

        // Each run finished at least one save of counter + 1 before it was killed, and the lap
        // time belongs to this counter (its save came last) or to the one before.
        const float counter = store.get_float("counter");
        // Rounds share the folder, so the counter carries on: the first round starts from the
        // default 0 and each later one from what the previous round left.
        ASSERT_GT(counter, last_counter);
        last_counter = counter;
        const float lap_time = store.get_float("lap_time", -1.0f);
        // With counter 8 the lap time is 2.0, or 1.75 if the kill came between the two saves.
        EXPECT_TRUE(lap_time == counter * 0.25f || lap_time == (counter - 1.0f) * 0.25f)
            << "counter " << counter << ", lap_time " << lap_time;
        for (int slot = 0; slot < kGarageSlots; ++slot) {
            const std::string key = "garage_slot_" + std::to_string(slot);
            // The default of -1 tells a missing slot from slot 0, whose value is 0; slot 7 holds
            // 10.5.
            ASSERT_EQ(store.get_float(key, -1.0f), static_cast<float>(slot) * 1.5f) << key;
        }
    }
}

}  // namespace
