#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace game {

// Where the game looks for its content folder, in order: beside the
// executable (a build tree), then the installed share folder next to its bin.
std::vector<std::filesystem::path> content_candidates(const std::filesystem::path& executable_dir);

// The first candidate that holds the scene list, for the running executable;
// none (and a log line naming every place looked in) when it is missing.
std::optional<std::filesystem::path> locate_content();

}  // namespace game
