#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/render/material.h"

namespace engine {

class GameObject;

// A handful of small boxes flung out from the object: sparks, smoke, debris.
// The particles are child objects made once at wake, so a running burst
// allocates nothing. Each flies from the object's origin along `direction`
// spread by `spread`, falls with `gravity` (negative rises, like smoke),
// grows from `start_size` to `end_size` over its life and then, with `loop`,
// starts again from the origin; without it, it stays hidden.
class ParticleBurst : public Component {
public:
    std::shared_ptr<Material> material;
    int count = 12;                         // [Limit: 1..256]
    float lifetime = 0.5f;                  // [Units: s] [Limit: > 0]
    float speed = 6.0f;                     // [Units: m/s] at launch
    glm::vec3 direction{0.0f, 1.0f, 0.0f};  // local axes; the middle of the spray
    float spread = 0.8f;                    // [Limit: 0..1] 0 a line, 1 a half sphere
    float gravity = 9.81f;                  // [Units: m/s²] downwards
    float start_size = 0.08f;               // [Units: m]
    float end_size = 0.02f;                 // [Units: m]
    bool loop = false;
    int layer = 10;  // the particles' layer

    static void describe(ClassBuilder<ParticleBurst>& c);

    void awake();
    void update();

    // Particles still flying.
    int alive() const;

private:
    struct Particle {
        Handle<GameObject> object;
        glm::vec3 position{0.0f};  // world
        glm::vec3 velocity{0.0f};
        float age = 0.0f;
        float life = 1.0f;
        bool flying = false;
    };

    void launch(Particle& p);
    float next_unit();  // 0..1

    std::vector<Particle> particles_;
    std::uint32_t noise_ = 0x2545f491u;
};

}  // namespace engine
