#pragma once

#include <glm/glm.hpp>

#include "platform/cameras/camera_classes.h"
#include "platform/core/world.h"
#include "platform/input/input.h"

namespace camera_testing {

// A headless world with the camera classes and an input the tests feed the
// way the windowed program does: begin_frame, events, then the frame.
class CameraWorld {
public:
    CameraWorld() {
        engine::register_camera_classes(registry_);
        world_.set_input(&input_);
    }

    engine::World& world() { return world_; }
    engine::Input& input() { return input_; }

    void frame(float delta) { world_.run_frame(delta); }
    // The next frame's input starts empty of last frame's presses.
    void next_input() { input_.begin_frame(); }

private:
    engine::ClassRegistry registry_;
    engine::Input input_;
    engine::World world_{registry_};
};

inline float horizontal_distance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

}  // namespace camera_testing
