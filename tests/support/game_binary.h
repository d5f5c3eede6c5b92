#pragma once

// Runs the built game binary as a player or CI would and collects what it
// prints.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace testing_support {

struct GameRun {
    int exit_code = -1;  // -1: did not exit normally
    std::string output;  // standard output and standard error, interleaved
    std::vector<std::string> lines;

    int count(const std::string& line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    int count_containing(const std::string& fragment) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
            return l.find(fragment) != std::string::npos;
        }));
    }
    // Index of the first line equal to `line`, or -1.
    int index_of(const std::string& line) const {
        const auto found = std::find(lines.begin(), lines.end(), line);
        return found == lines.end() ? -1 : static_cast<int>(found - lines.begin());
    }
};

// The shipped settings with ads that never finish loading, for runs about
// something else: a start-up interstitial would cover the screen and take
// the script's touches.
const std::filesystem::path& quiet_ads_settings();

// Runs the game with `args`; with quiet ads unless `args` name a settings file.
GameRun run_game(std::vector<std::string> args);

nlohmann::json read_json(const std::filesystem::path& file);
void write_file(const std::filesystem::path& file, const std::string& text);
std::string read_file(const std::filesystem::path& file);

}  // namespace testing_support
