#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

// Deployment and device settings, read from one JSON file. Every key has a
// built-in default; a missing file gives the defaults, and a bad value is
// reported with its key while its default stays.
struct Settings {
    int window_width = 1280;              // [Limit: 160..16384] [Units: px]
    int window_height = 720;              // [Limit: 120..16384] [Units: px]
    float max_frame_delta = 1.0f / 3.0f;  // [Limit: 0.001..1] [Units: s] windowed frames only
    // The population's status overlay (counts and frame rate), a developer's
    // readout: shown from the start of the game scene; F3 toggles it anyway.
    bool status_overlay = false;

    // The first ad network: game identifier, interstitial placement, test mode.
    std::string ads_first_game_id = "4412807";         // [Limit: not empty]
    std::string ads_first_placement = "Interstitial";  // [Limit: not empty]
    bool ads_first_test_mode = false;
    // The second ad network's ad unit identifiers.
    std::string ads_second_interstitial_unit = "R-M-1520342-1";  // [Limit: not empty]
    std::string ads_second_rewarded_unit = "R-M-1520342-2";      // [Limit: not empty]

    // How the simulated ad networks behave, so a run can make them fail.
    float ads_fill_rate = 1.0f;     // [Limit: 0..1] share of loads that get an ad
    float ads_load_seconds = 1.5f;  // [Limit: 0..600] [Units: s] from a load to its answer
    float ads_init_seconds = 0.5f;  // [Limit: 0..600] [Units: s] the first network's set-up
    bool ads_init_fails = false;    // the first network reports a failed initialisation
    float ads_show_seconds = 5.0f;  // [Limit: 0.1..600] [Units: s] an ad's countdown

    // Networking. The probe address is fetched by the interstitial loader's
    // connectivity checker: the root page of an always-reachable site.
    std::string probe_url = "https://www.wikipedia.org/";  // [Limit: HTTPS]
    float net_connect_timeout = 5.0f;                      // [Limit: 0.1..120] [Units: s]
    float net_total_timeout = 10.0f;                       // [Limit: 0.1..600] [Units: s]
    std::string net_ca_file;  // certificates to trust instead of the system's; empty: system
    // A simulated outage: ad loads and GETs fail for this long from the start
    // of the run; -1 for the whole run.
    float network_offline_seconds = 0.0f;  // [Limit: -1 or 0..86400] [Units: s]

    // The rate prompt's store page: HTTPS, path "/store/apps/details", the
    // game's package identifier under the query key "id".
    std::string store_page_url =
        "https://store.example.com/store/apps/details?id=com.garagedrive.game";
    // Hosts an external address may be opened on.
    std::vector<std::string> open_url_hosts = {"store.example.com"};

    static Settings load(const std::filesystem::path& file);
    // The same from the file's text; `file_label` names it in messages.
    static Settings parse(std::string_view file_text, const std::string& file_label);
};

// The run's settings as a per-world service (world.service<RunSettings>());
// a world nobody configured has the defaults.
struct RunSettings {
    explicit RunSettings(World&) {}
    Settings values;
};

// The package identifier of a store page address ("id" of its query) when
// the address is an HTTPS app-details page, else empty.
std::string store_page_package(const std::string& url);

}  // namespace engine
