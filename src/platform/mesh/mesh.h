#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// An axis-aligned box.
struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};

    glm::vec3 center() const { return (min + max) * 0.5f; }
    // Half the size along each axis.
    glm::vec3 extents() const { return (max - min) * 0.5f; }
};

// Triangle geometry in its own (local) space, one sub-mesh. Triangles are
// clockwise seen from their front, the side their normals point to: for a
// triangle (a, b, c), cross(b - a, c - a) points out of the surface.
//
// A mesh is uploaded to the GPU the first time it is drawn. Code that edits
// the geometry of a mesh that may already have been drawn calls
// recalculate_bounds() and bumps `revision` so the copy on the GPU is redone.
struct Mesh {
    std::string name;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;      // one per position
    std::vector<std::uint32_t> indices;  // three per triangle
    Bounds bounds;
    std::uint32_t revision = 0;

    bool empty() const { return positions.empty() || indices.size() < 3; }
    std::size_t triangle_count() const { return indices.size() / 3; }
    void recalculate_bounds();
    // Empty when the mesh can be drawn as it is, else what is wrong with it
    // (normals missing, an index past the last vertex, ...).
    std::string problem() const;
};

// Procedural shapes, centred on the origin with outward normals. Round shapes
// stand on the Y axis. Sizes are taken as magnitudes; segment and ring counts
// are clamped to what makes a closed shape (at least 3 segments, 2 rings).
Mesh make_box(const glm::vec3& size);
Mesh make_cylinder(float radius, float height, int segments = 24);
Mesh make_sphere(float radius, int rings = 12, int segments = 24);
// `height` is the whole length, caps included; below 2 * radius it is a sphere.
Mesh make_capsule(float radius, float height, int segments = 24);
// Facing +Y.
Mesh make_plane(float size_x, float size_z);

// `m` * vec4(p, 1) as glm computes it, bit for bit, but in plain floats:
// glm's vector arithmetic on a vec3 shuffles lanes through the stack.
inline glm::vec3 transform_point(const glm::mat4& m, const glm::vec3& p) {
    return {(m[0][0] * p.x + m[1][0] * p.y) + (m[2][0] * p.z + m[3][0]),
            (m[0][1] * p.x + m[1][1] * p.y) + (m[2][1] * p.z + m[3][1]),
            (m[0][2] * p.x + m[1][2] * p.y) + (m[2][2] * p.z + m[3][2])};
}

// One mesh placed by a matrix, for merging.
struct MeshPiece {
    std::shared_ptr<const Mesh> mesh;
    glm::mat4 matrix{1.0f};
};

// Merges the pieces into one mesh: positions go through each piece's matrix,
// normals through its inverse transpose; each piece's indices are offset by
// the vertices before it. A mirroring matrix keeps the triangles front-facing
// outwards. Null or empty pieces add nothing.
Mesh combine_meshes(const std::vector<MeshPiece>& pieces);

}  // namespace engine
