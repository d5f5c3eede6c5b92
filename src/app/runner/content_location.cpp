/*
 * Finds the content folder by testing each candidate place, worked out from the executable's own
 * folder, for scenes/list.json.
 */
#include "app/runner/content_location.h"

#include <string>
#include <system_error>

#include "platform/core/log.h"
#include "platform/os/paths.h"

namespace game {

std::vector<std::filesystem::path> content_candidates(const std::filesystem::path& executable_dir) {
    // For an executable in /opt/game/bin these are /opt/game/bin/content and
    // /opt/game/share/garage-drive/content.
    return {executable_dir / "content",
            executable_dir.parent_path() / "share" / "garage-drive" / "content"};
}

std::optional<std::filesystem::path> locate_content() {
    const std::optional<std::filesystem::path> executable_dir = engine::executable_dir();
    if (!executable_dir) return std::nullopt;
    std::string looked;
    for (const std::filesystem::path& candidate : content_candidates(*executable_dir)) {
        std::error_code error;
        // With an error_code a path that cannot be examined counts as false instead of throwing,
        // so the next candidate still gets its turn.
        if (std::filesystem::is_regular_file(candidate / "scenes" / "list.json", error)) {
            return candidate;
        }
        looked += (looked.empty() ? "" : ", ") + candidate.string();
    }
    engine::log::write("Game content not found (looked in " + looked + ")");
    return std::nullopt;
}

}  // namespace game
