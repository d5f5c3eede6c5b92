#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Transform;

// What the traffic system needs of the game's population controller: caps,
// counts, templates and the player's reference point. The game implements it
// and tells the traffic system where to find it (set_population_lookup); the
// traffic system reads and raises the counts, the game lowers them.
class Population {
public:
    // Null while the player reference is unset or gone.
    virtual const Transform* player_transform() const = 0;
    virtual const std::vector<std::string>& vehicle_templates() const = 0;
    virtual const std::vector<std::string>& human_templates() const = 0;
    virtual int max_vehicles() const = 0;
    virtual int max_humans() const = 0;
    virtual int current_vehicles() const = 0;
    virtual int current_humans() const = 0;
    // One more created: `made`, the new object's root.
    virtual void count_vehicle(GameObject& made) = 0;
    virtual void count_human(GameObject& made) = 0;

protected:
    ~Population() = default;
};

// The driving controls relayed from the game's control hub to the vehicle
// in player status.
struct DriverRelay {
    enum class Mode { simple = 1, touch = 2 };
    Mode mode = Mode::simple;  // simple: the input axes; touch: the values below
    float accel_fwd = 0.0f;
    float accel_back = 0.0f;
    float steer_amount = 0.0f;
    bool brake = false;  // handbrake held
    bool shift = false;
};

// Set once by the game at start-up. Each returns what the game has now: no
// population controller (null) or no hub (empty).
using PopulationLookup = Population* (*)();
using RelayLookup = std::optional<DriverRelay> (*)();
void set_population_lookup(PopulationLookup lookup);
void set_relay_lookup(RelayLookup lookup);
Population* current_population();
std::optional<DriverRelay> current_relay();

}  // namespace engine
