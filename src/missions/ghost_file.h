#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <vector>

namespace game {

// One pose of the car in a race's best run.
struct GhostPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// The best run of a race, stored beside the saved progress as
// `ghost_<id>.bin`: a 12-byte header ("GHST", version, the sample interval in
// ms, the pose count) and 20 bytes a pose (the position in whole centimetres
// as three int32, the rotation as four int16 over 32767), little-endian.
namespace ghost_file {

inline constexpr std::uint16_t kVersion = 1;
inline constexpr float kInterval = 0.1f;  // [Units: s] between poses
inline constexpr std::size_t kHeaderBytes = 12;
inline constexpr std::size_t kPoseBytes = 20;
inline constexpr std::size_t kMaxPoses = 36000;  // an hour of driving

std::filesystem::path path_for(const std::filesystem::path& folder, const std::string& id);

std::string encode(const std::vector<GhostPose>& poses);
// The poses, or why the bytes are not a ghost.
struct Decoded {
    std::vector<GhostPose> poses;
    std::string error;  // empty when the bytes are a ghost
};
Decoded decode(const std::string& bytes);

// Writes through a temporary file of its own, flushed and renamed over the
// old one, so a crash leaves the old ghost or the new one. False (logged)
// when it could not.
bool write(const std::filesystem::path& file, const std::vector<GhostPose>& poses);

// The ghost at `file`; none when there is none. A file that is not a ghost
// is moved aside as `<name>.unreadable-N` and logged.
std::optional<std::vector<GhostPose>> load(const std::filesystem::path& file);

}  // namespace ghost_file
}  // namespace game
