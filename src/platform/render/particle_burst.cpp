/*
 * Runs a fixed pool of box objects as particles. awake() builds the pool and launches each
 * particle, and update() ages, moves and scales them, sending a finished one back through launch()
 * when looping or hiding its object when not. Positions and velocities are kept here in world
 * space and written to the transforms every update, so particles in flight do not follow the
 * emitter when it moves.
 */
#include "platform/render/particle_burst.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/mesh/mesh_filter.h"
#include "platform/render/mesh_renderer.h"

namespace engine {
namespace {

constexpr int kMaxParticles = 256;

}  // namespace

void ParticleBurst::describe(ClassBuilder<ParticleBurst>& c) {
    using P = ParticleBurst;
    c.field("material", &P::material)
        .field("count", &P::count)
        .field("lifetime", &P::lifetime)
        .field("speed", &P::speed)
        .field("direction", &P::direction)
        .field("spread", &P::spread)
        .field("gravity", &P::gravity)
        .field("start_size", &P::start_size)
        .field("end_size", &P::end_size)
        .field("loop", &P::loop)
        .field("layer", &P::layer);
}

// Xorshift: the seed is not zero, and from a nonzero state these steps never reach zero, where
// they would stick. The top 24 bits fit a float exactly, so the result runs from 0 up to but not
// including 1. Every burst starts from the same seed.
float ParticleBurst::next_unit() {
    noise_ ^= noise_ << 13;
    noise_ ^= noise_ >> 17;
    noise_ ^= noise_ << 5;
    return static_cast<float>(noise_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleBurst::awake() {
    // The pool's size is settled here; changing count later has no effect.
    const int n = std::clamp(count, 1, kMaxParticles);
    // Written as a negated test so that NaN is replaced too; launch() makes each life from this
    // and update() divides by it.
    if (!(lifetime > 0.0f)) lifetime = 0.5f;
    particles_.resize(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        GameObject& object = world().create_object("particle");
        object.set_layer(layer);
        object.transform().set_parent(&transform(), false);
        auto& filter = object.add_component<MeshFilter>();
        filter.shape = "box";
        filter.size = glm::vec3(1.0f);
        filter.rebuild();
        auto& renderer = object.add_component<MeshRenderer>();
        if (material) renderer.materials = {material};
        particles_[i].object = object.handle();
        launch(particles_[i]);
        // Loops start staggered, so smoke rises as a column, not in puffs.
        if (loop)
            particles_[i].age =
                particles_[i].life * static_cast<float>(i) / static_cast<float>(particles_.size());
    }
}

void ParticleBurst::launch(Particle& p) {
    // A direction too short to normalise falls back to straight up.
    glm::vec3 along =
        glm::length(direction) > 1e-4f ? glm::normalize(direction) : glm::vec3(0, 1, 0);
    along = transform().rotation() * along;
    const glm::vec3 random_dir(next_unit() * 2.0f - 1.0f, next_unit() * 2.0f - 1.0f,
                               next_unit() * 2.0f - 1.0f);
    glm::vec3 dir = along + std::clamp(spread, 0.0f, 1.0f) * random_dir;
    // The random part can cancel the aim almost exactly; then the plain aim is used.
    dir = glm::length(dir) > 1e-4f ? glm::normalize(dir) : along;
    p.position = transform().position();
    // Between 60% and 100% of speed: 6 m/s gives 3.6 to 6. Life varies likewise from 70% to 100%
    // of lifetime.
    p.velocity = dir * speed * (0.6f + 0.4f * next_unit());
    p.age = 0.0f;
    p.life = lifetime * (0.7f + 0.3f * next_unit());
    p.flying = true;
}

void ParticleBurst::update() {
    const float dt = world().time().delta_time;
    for (Particle& p : particles_) {
        GameObject* object = p.object.get();
        if (!object) continue;
        if (p.flying) {
            p.age += dt;
            // A looping particle is relaunched and still moves in this same update; one that does
            // not loop is hidden just below.
            if (p.age >= p.life) {
                if (loop) {
                    launch(p);
                } else {
                    p.flying = false;
                }
            }
        }
        if (!p.flying) {
            if (object->active_self()) object->set_active(false);
            continue;
        }
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
        const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
        // Halfway through its life a particle going from 0.08 to 0.02 is 0.05 across. The box mesh
        // is one unit wide, so its scale is its size.
        const float size = std::max(start_size + (end_size - start_size) * t, 0.0f);
        object->transform().set_position(p.position);
        object->transform().set_local_scale(glm::vec3(size));
    }
}

int ParticleBurst::alive() const {
    return static_cast<int>(std::count_if(particles_.begin(), particles_.end(),
                                          [](const Particle& p) { return p.flying; }));
}

}  // namespace engine
