/*
 * Tests how Settings::load treats the advertising, network and store-page keys of a settings file.
 * Each test loads a file, the shipped one or one written to a temporary directory, while a
 * LogCapture collects complaints. The log shows whether a key was refused, and the returned
 * Settings show whether its value was taken or the default kept.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/settings/settings.h"
#include "support/test_world.h"

namespace {

using engine::Settings;

std::filesystem::path write(const testing_support::TempDir& dir, const std::string& text) {
    const std::filesystem::path file = dir.path() / "settings.json";
    std::ofstream(file) << text;
    return file;
}

TEST(AdSettings, TheShippedFileHasNoBadKey) {
    testing_support::LogCapture log;
    // The returned settings are dropped, since only complaints matter here. In the check below,
    // front() is evaluated only if the expectation fails, when there is at least one line.
    Settings::load(std::filesystem::path(GAME_CONTENT_DIR) / "settings.json");
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST(AdSettings, GoodValuesApply) {
    testing_support::TempDir dir;
    testing_support::LogCapture log;
    // Several values sit on the edge of what is allowed: 0 is accepted for "ads_init_seconds" but
    // refused below for "ads_show_seconds", and "network_offline_seconds" takes -1 but not -2.
    const Settings s = Settings::load(write(dir, R"({
        "ads_first_game_id": "g1", "ads_first_placement": "p1", "ads_first_test_mode": true,
        "ads_second_interstitial_unit": "u1", "ads_second_rewarded_unit": "u2",
        "ads_fill_rate": 0.25, "ads_load_seconds": 3, "ads_init_seconds": 0,
        "ads_init_fails": true, "ads_show_seconds": 2,
        "probe_url": "https://127.0.0.1:9/", "net_connect_timeout": 1, "net_total_timeout": 2,
        "net_ca_file": "/tmp/ca.pem", "network_offline_seconds": -1,
        "store_page_url": "https://s.example.com/store/apps/details?hl=en&id=com.x.y",
        "open_url_hosts": ["s.example.com"]})"));
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    EXPECT_EQ(s.ads_first_game_id, "g1");
    EXPECT_EQ(s.ads_first_placement, "p1");
    EXPECT_TRUE(s.ads_first_test_mode);
    EXPECT_EQ(s.ads_second_interstitial_unit, "u1");
    EXPECT_EQ(s.ads_second_rewarded_unit, "u2");
    EXPECT_EQ(s.ads_fill_rate, 0.25f);
    EXPECT_EQ(s.ads_load_seconds, 3.0f);
    EXPECT_EQ(s.ads_init_seconds, 0.0f);
    EXPECT_TRUE(s.ads_init_fails);
    EXPECT_EQ(s.ads_show_seconds, 2.0f);
    EXPECT_EQ(s.probe_url, "https://127.0.0.1:9/");
    EXPECT_EQ(s.net_connect_timeout, 1.0f);
    EXPECT_EQ(s.net_total_timeout, 2.0f);
    EXPECT_EQ(s.net_ca_file, "/tmp/ca.pem");
    EXPECT_EQ(s.network_offline_seconds, -1.0f);
    // The package is the "id" parameter wherever it stands in the query; here "hl=en" comes before
    // it.
    EXPECT_EQ(engine::store_page_package(s.store_page_url), "com.x.y");
    EXPECT_EQ(s.open_url_hosts, std::vector<std::string>{"s.example.com"});
}

TEST(AdSettings, ABadValueIsReportedWithItsKeyAndTheDefaultStays) {
    // The second string is raw JSON put into the file as it stands, so 1 is a number where a
    // boolean is wanted. The store page cases each break one part of the address: the scheme, the
    // path, a missing id and an empty id.
    const std::pair<const char*, const char*> cases[] = {
        {"ads_first_game_id", R"("")"},
        {"ads_first_test_mode", "1"},
        {"ads_second_rewarded_unit", "7"},
        {"ads_fill_rate", "1.5"},
        {"ads_load_seconds", "-1"},
        {"ads_show_seconds", "0"},
        {"ads_init_fails", R"("yes")"},
        {"probe_url", R"("http://example.com/")"},
        {"net_total_timeout", "0"},
        {"network_offline_seconds", "-2"},
        {"store_page_url", R"("http://s.example.com/store/apps/details?id=a")"},
        {"store_page_url", R"("https://s.example.com/apps/details?id=a")"},
        {"store_page_url", R"("https://s.example.com/store/apps/details?hl=en")"},
        {"store_page_url", R"("https://s.example.com/store/apps/details?id=")"},
        {"open_url_hosts", R"("s.example.com")"},
        {"open_url_hosts", R"([""])"},
    };
    // Compared with a default-constructed Settings, the test holds even when a default changes.
    const Settings defaults;
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(std::string(key) + " = " + value);
        testing_support::TempDir dir;
        testing_support::LogCapture log;
        // The first case, for example, gives {"ads_first_game_id": "", "ads_fill_rate_x": 1}. The
        // unknown key comes after the bad value, so two log lines show that one bad value does not
        // end the reading of the file.
        const Settings s = Settings::load(
            write(dir, std::string("{\"") + key + "\": " + value + ", \"ads_fill_rate_x\": 1}"));
        ASSERT_EQ(log.lines().size(), 2u);  // the bad value and the unknown key
        EXPECT_TRUE(log.contains(std::string("bad value for \"") + key + "\""));
        // Fields other than the one in the case are compared too, so a bad value that disturbed
        // another setting would show.
        EXPECT_EQ(s.ads_first_game_id, defaults.ads_first_game_id);
        EXPECT_EQ(s.ads_first_test_mode, defaults.ads_first_test_mode);
        EXPECT_EQ(s.ads_second_rewarded_unit, defaults.ads_second_rewarded_unit);
        EXPECT_EQ(s.ads_fill_rate, defaults.ads_fill_rate);
        EXPECT_EQ(s.ads_load_seconds, defaults.ads_load_seconds);
        EXPECT_EQ(s.ads_show_seconds, defaults.ads_show_seconds);
        EXPECT_EQ(s.probe_url, defaults.probe_url);
        EXPECT_EQ(s.net_total_timeout, defaults.net_total_timeout);
        EXPECT_EQ(s.network_offline_seconds, defaults.network_offline_seconds);
        EXPECT_EQ(s.store_page_url, defaults.store_page_url);
        EXPECT_EQ(s.open_url_hosts, defaults.open_url_hosts);
    }
}

}  // namespace
