#pragma once

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>

namespace game {

class mission_marker;

// What a running mission sees of the game in one frame.
struct MissionFrame {
    float dt = 0.0f;        // [Units: s of game time]
    float elapsed = 0.0f;   // [Units: s] since the mission began, this frame included
    glm::vec3 car{0.0f};    // the player's car, world position
    float life = 0.0f;      // the car's life, 0..100
    int hits = 0;           // collisions of the car with anything but the road so far
    int coins = 0;          // pickups collected since the mission began
    float distance = 0.0f;  // [Units: m] driven since the mission began
};

enum class MissionStatus { kRunning, kCompleted, kFailed };

// One kind of mission: its rules, read frame by frame, and what the HUD
// shows of it. The runner owns the clock, the HUD and the payout.
class MissionKind {
public:
    virtual ~MissionKind() = default;

    virtual void begin(const MissionFrame& frame) = 0;
    virtual MissionStatus step(const MissionFrame& frame) = 0;

    // "RING 3/8", "COINS 12": how far the player has got.
    virtual std::string progress_text() const = 0;
    // What has to be done, in a few words.
    virtual std::string target_text() const = 0;
    // Why a failed run failed, for the result screen.
    virtual std::string failure_text() const = 0;
    // The score of the run, for kinds that record one (see mission_marker::records_time).
    virtual float score() const { return 0.0f; }
    // Rings the runner shows: the next to drive through and the one after; -1 for none.
    virtual int next_point() const { return -1; }
};

// Distance on the ground, height left out: a ring is reached however the car bounces.
inline float ground_distance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// The rules for the marker's `kind`; null for an unknown kind.
std::unique_ptr<MissionKind> make_mission_kind(const mission_marker& marker);

}  // namespace game
