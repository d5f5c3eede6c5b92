#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace engine {

// The per-user folder where `app` of `organization` keeps its data, created if missing. When
// the system gives none, the log says why and "save" under the working folder stands in.
std::filesystem::path user_data_dir(std::string_view organization, std::string_view app);

// The folder holding the running executable, without a trailing separator; none (with a log
// line) when the system cannot tell.
std::optional<std::filesystem::path> executable_dir();

// Whether a name from outside (a file, the command line) names an entry of one folder and
// nothing else: not empty, not "." or "..", no separator, drive or NUL. Names used to build a
// path are checked with this, so none reads outside the folder it is meant for.
bool is_plain_file_name(std::string_view name);

}  // namespace engine
