#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <string>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/mesh/mesh.h"

namespace engine {

// The mesh of its object: what its MeshRenderer draws, a mesh collider's
// shape, navigation's input. One of the procedural shapes, built in awake(),
// or a mesh code sets.
//
// `shape` and what `size` means for it:
//   "box"       size = the box's width, height and depth
//   "cylinder"  radius = size.x / 2, height = size.y
//   "sphere"    radius = size.x / 2
//   "capsule"   radius = size.x / 2, whole height = size.y
//   "plane"     size.x by size.z, facing up
//   ""          no shape: `mesh` is left as it is, for code to set
// An unknown shape or a size that is not positive logs and leaves no mesh.
// `segments` sets how round the round shapes are (0: the shape's default); a
// sphere gets half as many rings. `count` copies of the shape stand in a row,
// each `step` on from the last, as one mesh: a row of posts or road dashes
// is one object.
// Filters of one world with the same shape, size, segments and row share one
// mesh; code that changes a mesh in place gives its filter a copy of its own
// first.
class MeshFilter final : public Component {
public:
    static constexpr int kMaxCount = 4096;

    std::string shape;
    glm::vec3 size{1.0f};
    int segments = 0;      // [Limit: 0, or 3..1024] around a round shape
    int count = 1;         // [Limit: 1..kMaxCount] copies in the row
    glm::vec3 step{0.0f};  // [Units: m] from one copy to the next, in the object's space
    std::shared_ptr<Mesh> mesh;

    static void describe(ClassBuilder<MeshFilter>& c);

    void awake();
    // Builds `mesh` from `shape` and `size` again (after code changes them).
    void rebuild();
};

}  // namespace engine
