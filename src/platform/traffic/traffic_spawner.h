#pragma once

#include <array>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace engine {

class Population;

// Keeps the population controller's caps filled: every `interval` it
// creates up to `per_check` traffic cars on free lane points and as many
// pedestrians on the kerbside strip beside the lanes, each at a distance
// from the player between `min_distance` and `max_distance` and out of every
// camera's view. A template is drawn by an integer index in [0, count), a
// creation happens only while the count is below its cap, and each one made
// adds 1 to the count. Without a population controller or a player it waits.
class TrafficSpawner : public Component {
public:
    float interval = 0.25f;        // [Units: s] [Limit: > 0]
    int per_check = 2;             // [Limit: >= 0] of each kind per check
    float min_distance = 60.0f;    // [Units: m] from the player
    float max_distance = 130.0f;   // [Units: m] keep under the despawn distance
    float car_room = 10.0f;        // [Units: m] free radius around a new car
    float person_room = 2.0f;      // [Units: m] free radius around a new pedestrian
    float sidewalk_offset = 4.5f;  // [Units: m] right of a lane's line to the kerbside strip
    int attempts = 6;              // [Limit: >= 1] points tried per creation

    static void describe(ClassBuilder<TrafficSpawner>& c);

    void start();
    void update();

    // One check now; returns how many objects were created.
    int spawn_now();

private:
    struct Spot {
        glm::vec3 position;
        glm::vec3 heading;
        class TrafficLane* lane;
        float along;
    };
    struct View {
        std::array<glm::vec4, 6> frustum;
    };
    std::optional<Spot> find_spot(const glm::vec3& player, bool sidewalk);
    void collect_cameras();  // into cameras_, whose storage is kept
    bool seen_by_a_camera(const glm::vec3& point, float radius) const;
    bool person_near(const glm::vec3& point, float radius) const;

    float timer_ = 0.0f;
    std::vector<View> cameras_;               // the enabled cameras at this check
    std::vector<Handle<GameObject>> people_;  // pedestrians made here, for room checks
    std::vector<TrafficLane*> lanes_;         // find_spot's candidates; storage kept
};

}  // namespace engine
