#include "platform/os/paths.h"

#include <SDL.h>

#include <string>
#include <system_error>

#include "platform/core/log.h"

namespace engine {

std::filesystem::path user_data_dir(std::string_view organization, std::string_view app) {
    // SDL picks the platform's per-user data folder and creates it.
    char* path = SDL_GetPrefPath(std::string(organization).c_str(), std::string(app).c_str());
    if (!path) {
        // Say where that is: a relative name means nothing to someone reading the log later.
        std::error_code ec;
        std::filesystem::path fallback = std::filesystem::absolute("save", ec);
        if (ec) fallback = "save";
        log::write(std::string("No user data folder (") + SDL_GetError() +
                   "); saving progress in " + fallback.string());
        return fallback;
    }
    std::filesystem::path folder(path);
    SDL_free(path);
    return folder;
}

bool is_plain_file_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

std::optional<std::filesystem::path> executable_dir() {
    char* base = SDL_GetBasePath();
    if (!base) {
        log::write(std::string("Cannot tell where the game is installed: ") + SDL_GetError());
        return std::nullopt;
    }
    // SDL's base path ends in a separator; drop it so parent_path() climbs.
    std::filesystem::path folder = std::filesystem::path(base).parent_path();
    SDL_free(base);
    return folder;
}

}  // namespace engine
