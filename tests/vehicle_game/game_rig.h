#pragma once

#include <glm/glm.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "support/game_world.h"

namespace testing_support {

// The game's test world (see GameWorld) with a look-up that fails loudly.
class GameRig {
public:
    engine::World& world() { return t.world(); }

    engine::GameObject& find(const std::string& name) {
        engine::GameObject* object = t.world().find(name);
        if (!object) throw std::runtime_error("no active object named " + name);
        return *object;
    }

    GameWorld t;
};

// Records what physics reports to the object it sits on.
class ContactLog : public engine::Component {
public:
    std::vector<float> impact_speeds;          // length of each collision's relative velocity
    std::vector<std::string> entered, exited;  // the other collider's tag

    void on_collision_enter(const engine::Collision& hit) {
        impact_speeds.push_back(glm::length(hit.relative_velocity));
    }
    void on_trigger_enter(engine::Collider& other) { entered.push_back(other.game_object().tag()); }
    void on_trigger_exit(engine::Collider& other) { exited.push_back(other.game_object().tag()); }
};

// A car body floating free of gravity, so code sets its speed exactly: the
// body collider on the car's own object, tagged as the player's car.
inline std::string floating_car_json(const std::string& name, const std::string& tag,
                                     const glm::vec3& at, const std::string& components = "") {
    std::ostringstream out;
    out << R"({"name": ")" << name << R"(", "tag": ")" << tag << R"(", "position": [)" << at.x
        << ", " << at.y << ", " << at.z << R"(],
        "components": {
          "Rigidbody": {"mass": 1200, "use_gravity": false, "angular_drag": 0},
          "BoxCollider": {"size": [1.8, 1.2, 4.2]})"
        << (components.empty() ? "" : ", " + components) << "}}";
    return out.str();
}

}  // namespace testing_support
