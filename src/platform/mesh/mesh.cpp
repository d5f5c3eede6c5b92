#include "platform/mesh/mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace engine {
namespace {

constexpr int kMaxSegments = 1024;

// A point of a surface of revolution's outline: distance from the Y axis,
// height, and the outline's outward normal in that (radius, height) plane.
struct ProfilePoint {
    float radius;
    float y;
    glm::vec2 normal;
};

// Sweeps `profile` once around the Y axis. The profile runs so that the
// surface lies on its left when seen from outside (bottom centre to rim, up
// the side, top rim to centre), which gives clockwise triangles. Quads that
// touch the axis collapse to one triangle.
void append_lathe(Mesh& mesh, const std::vector<ProfilePoint>& profile, int segments) {
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    const auto ring = static_cast<std::uint32_t>(segments);
    // One turn of sines and cosines serves every ring.
    std::vector<glm::vec2> turn(ring);
    for (int j = 0; j < segments; ++j) {
        const float angle =
            2.0f * std::numbers::pi_v<float> * static_cast<float>(j) / static_cast<float>(segments);
        turn[static_cast<std::size_t>(j)] = {std::sin(angle), std::cos(angle)};
    }
    mesh.positions.reserve(mesh.positions.size() + profile.size() * ring);
    mesh.normals.reserve(mesh.normals.size() + profile.size() * ring);
    mesh.indices.reserve(mesh.indices.size() + profile.size() * ring * 6);
    for (const ProfilePoint& p : profile) {
        for (const glm::vec2& sc : turn) {
            const float s = sc.x;
            const float c = sc.y;
            mesh.positions.emplace_back(p.radius * s, p.y, p.radius * c);
            mesh.normals.push_back(
                glm::normalize(glm::vec3(p.normal.x * s, p.normal.y, p.normal.x * c)));
        }
    }
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
        const bool low_on_axis = profile[i].radius <= 0.0f;
        const bool high_on_axis = profile[i + 1].radius <= 0.0f;
        const auto row = base + static_cast<std::uint32_t>(i) * ring;
        for (std::uint32_t j = 0; j < ring; ++j) {
            const std::uint32_t next = (j + 1) % ring;
            const std::uint32_t a = row + j;
            const std::uint32_t b = row + next;
            const std::uint32_t c = row + ring + next;
            const std::uint32_t d = row + ring + j;
            if (!low_on_axis) mesh.indices.insert(mesh.indices.end(), {a, b, d});
            if (!high_on_axis) mesh.indices.insert(mesh.indices.end(), {b, c, d});
        }
    }
}

// A quad p0..p3 around its edge, wound so its front faces `normal`.
void append_quad(Mesh& mesh, const glm::vec3 (&corners)[4], const glm::vec3& normal) {
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    for (const glm::vec3& p : corners) {
        mesh.positions.push_back(p);
        mesh.normals.push_back(normal);
    }
    const glm::vec3 facing = glm::cross(corners[1] - corners[0], corners[2] - corners[0]);
    if (glm::dot(facing, normal) >= 0.0f) {
        mesh.indices.insert(mesh.indices.end(),
                            {base, base + 1, base + 2, base, base + 2, base + 3});
    } else {
        mesh.indices.insert(mesh.indices.end(),
                            {base, base + 2, base + 1, base, base + 3, base + 2});
    }
}

// Floats without padding: the bytes are the values' bits.
bool same_bits(const glm::vec3& a, const glm::vec3& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool same_bits(const glm::mat3& a, const glm::mat3& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

int clamp_count(int count, int least) { return std::clamp(count, least, kMaxSegments); }

// Points of a quarter circle of `radius` around height `centre_y`, from
// `from` to `to` radians of latitude (-pi/2 is the bottom pole).
void append_arc(std::vector<ProfilePoint>& profile, float radius, float centre_y, float from,
                float to, int steps) {
    for (int i = 0; i <= steps; ++i) {
        const float latitude =
            from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
        const float c = std::cos(latitude);
        const float s = std::sin(latitude);
        // The poles sit exactly on the axis so their quads collapse.
        const bool pole = std::abs(std::abs(latitude) - std::numbers::pi_v<float> / 2) < 1e-6f;
        profile.push_back({pole ? 0.0f : radius * c, centre_y + radius * s, {pole ? 0.0f : c, s}});
    }
}

}  // namespace

void Mesh::recalculate_bounds() {
    if (positions.empty()) {
        bounds = Bounds{};
        return;
    }
    // Per component, as glm::min and glm::max pick, without their calls
    // through a function pointer.
    glm::vec3 low = positions.front();
    glm::vec3 high = low;
    for (const glm::vec3& p : positions) {
        low.x = std::min(low.x, p.x);
        low.y = std::min(low.y, p.y);
        low.z = std::min(low.z, p.z);
        high.x = std::max(high.x, p.x);
        high.y = std::max(high.y, p.y);
        high.z = std::max(high.z, p.z);
    }
    bounds = {low, high};
}

std::string Mesh::problem() const {
    if (positions.empty()) return "it has no vertices";
    if (indices.size() < 3) return "it has no triangles";
    if (normals.size() != positions.size()) {
        return std::to_string(normals.size()) + " normals for " + std::to_string(positions.size()) +
               " vertices";
    }
    if (indices.size() % 3 != 0) {
        return std::to_string(indices.size()) + " indices is not a whole number of triangles";
    }
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] >= positions.size()) {
            return "index " + std::to_string(i) + " is " + std::to_string(indices[i]) +
                   ", past the last of " + std::to_string(positions.size()) + " vertices";
        }
    }
    for (const glm::vec3& p : positions) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            return "a vertex position is not a finite number";
        }
    }
    return "";
}

Mesh make_box(const glm::vec3& size) {
    Mesh mesh;
    mesh.name = "box";
    mesh.positions.reserve(24);
    mesh.normals.reserve(24);
    mesh.indices.reserve(36);
    const glm::vec3 h = glm::abs(size) * 0.5f;
    // Each face: its normal and the two axes spanning it.
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        const glm::vec3 u = axes[(axis + 1) % 3] * h[(axis + 1) % 3];
        const glm::vec3 v = axes[(axis + 2) % 3] * h[(axis + 2) % 3];
        for (const float side : {1.0f, -1.0f}) {
            const glm::vec3 normal = axes[axis] * side;
            const glm::vec3 centre = normal * h[axis];
            const glm::vec3 corners[4] = {centre - u - v, centre - u + v, centre + u + v,
                                          centre + u - v};
            append_quad(mesh, corners, normal);
        }
    }
    mesh.recalculate_bounds();
    return mesh;
}

Mesh make_cylinder(float radius, float height, int segments) {
    Mesh mesh;
    mesh.name = "cylinder";
    const float r = std::abs(radius);
    const float y = std::abs(height) * 0.5f;
    segments = clamp_count(segments, 3);
    // Bottom cap, side and top cap apart, so the rims keep hard edges.
    append_lathe(mesh, {{0.0f, -y, {0, -1}}, {r, -y, {0, -1}}}, segments);
    append_lathe(mesh, {{r, -y, {1, 0}}, {r, y, {1, 0}}}, segments);
    append_lathe(mesh, {{r, y, {0, 1}}, {0.0f, y, {0, 1}}}, segments);
    mesh.recalculate_bounds();
    return mesh;
}

Mesh make_sphere(float radius, int rings, int segments) {
    Mesh mesh;
    mesh.name = "sphere";
    std::vector<ProfilePoint> profile;
    const float half_pi = std::numbers::pi_v<float> / 2;
    append_arc(profile, std::abs(radius), 0.0f, -half_pi, half_pi, clamp_count(rings, 2));
    append_lathe(mesh, profile, clamp_count(segments, 3));
    mesh.recalculate_bounds();
    return mesh;
}

Mesh make_capsule(float radius, float height, int segments) {
    Mesh mesh;
    mesh.name = "capsule";
    const float r = std::abs(radius);
    const float straight = std::max(std::abs(height) - 2.0f * r, 0.0f) * 0.5f;
    segments = clamp_count(segments, 3);
    const int cap_rings = std::max(2, segments / 4);
    const float half_pi = std::numbers::pi_v<float> / 2;
    std::vector<ProfilePoint> profile;
    append_arc(profile, r, -straight, -half_pi, 0.0f, cap_rings);
    append_arc(profile, r, straight, 0.0f, half_pi, cap_rings);
    // Without a straight part both halves share the equator ring.
    if (straight <= 0.0f) profile.erase(profile.begin() + cap_rings + 1);
    append_lathe(mesh, profile, segments);
    mesh.recalculate_bounds();
    return mesh;
}

Mesh make_plane(float size_x, float size_z) {
    Mesh mesh;
    mesh.name = "plane";
    const float x = std::abs(size_x) * 0.5f;
    const float z = std::abs(size_z) * 0.5f;
    const glm::vec3 corners[4] = {{-x, 0, -z}, {-x, 0, z}, {x, 0, z}, {x, 0, -z}};
    append_quad(mesh, corners, {0, 1, 0});
    mesh.recalculate_bounds();
    return mesh;
}

Mesh combine_meshes(const std::vector<MeshPiece>& pieces) {
    Mesh out;
    out.name = "combined";
    std::size_t vertex_total = 0;
    std::size_t index_total = 0;
    for (const MeshPiece& piece : pieces) {
        if (!piece.mesh || piece.mesh->empty()) continue;
        vertex_total += piece.mesh->positions.size();
        index_total += piece.mesh->indices.size() / 3 * 3;
    }
    // Normals and indices are copied in and then turned where they lie,
    // which is cheaper than zeroing their room first.
    out.positions.reserve(vertex_total);
    out.normals.reserve(vertex_total);
    out.indices.reserve(index_total);

    // The last few pieces' meshes, turns and where their normals start: a row
    // of one shape, or of a few shapes in turn (trunk and crown, post and
    // lamp), turned alike takes the same normals again.
    struct Turned {
        const Mesh* mesh = nullptr;
        glm::mat3 linear{0.0f};
        std::size_t normals = 0;
    };
    std::array<Turned, 4> recent{};
    std::size_t next_recent = 0;

    for (const MeshPiece& piece : pieces) {
        if (!piece.mesh || piece.mesh->empty()) continue;
        const Mesh& mesh = *piece.mesh;
        const std::size_t first = out.positions.size();
        const std::size_t count = mesh.positions.size();
        const glm::mat3 linear(piece.matrix);
        const float det = glm::determinant(linear);

        // Positions and normals in plain floats, summed in the order of glm's
        // matrix * vec4(p, 1) and mat3 * n, so they come out bit for bit as
        // from those; the matrices are copies, so the stores cannot alias them.
        const glm::mat4 m = piece.matrix;
        const glm::vec3* const points = mesh.positions.data();
        out.positions.resize(first + count);
        glm::vec3* const position = out.positions.data() + first;
        for (std::size_t i = 0; i < count; ++i) position[i] = transform_point(m, points[i]);

        const auto seen = std::find_if(recent.begin(), recent.end(), [&](const Turned& r) {
            return r.mesh == &mesh && same_bits(r.linear, linear);
        });
        if (seen != recent.end()) {
            out.normals.resize(first + count);
            std::copy_n(out.normals.begin() + static_cast<std::ptrdiff_t>(seen->normals), count,
                        out.normals.begin() + static_cast<std::ptrdiff_t>(first));
        } else {
            const std::size_t with_normal = std::min(count, mesh.normals.size());
            out.normals.insert(out.normals.end(), mesh.normals.begin(),
                               mesh.normals.begin() + static_cast<std::ptrdiff_t>(with_normal));
            out.normals.resize(first + count, glm::vec3(0, 1, 0));
            // A flattening matrix has no inverse; its normals keep their direction.
            const glm::mat3 t =
                std::abs(det) > 1e-12f ? glm::transpose(glm::inverse(linear)) : glm::mat3(1.0f);
            glm::vec3* const normal = out.normals.data() + first;
            glm::vec3 last_in(0.0f);
            glm::vec3 last_out(0.0f);
            for (std::size_t i = 0; i < count; ++i) {
                const glm::vec3 n = normal[i];
                // Flat faces repeat a normal over their corners: the same bits
                // turn out the same, so the last answer stands.
                if (i == 0 || !same_bits(n, last_in)) {
                    const float x = t[0][0] * n.x + t[1][0] * n.y + t[2][0] * n.z;
                    const float y = t[0][1] * n.x + t[1][1] * n.y + t[2][1] * n.z;
                    const float z = t[0][2] * n.x + t[1][2] * n.y + t[2][2] * n.z;
                    const float length = std::sqrt(x * x + y * y + z * z);
                    last_in = n;
                    last_out = length > 1e-12f ? glm::vec3(x / length, y / length, z / length) : n;
                }
                normal[i] = last_out;
            }
            recent[next_recent] = {&mesh, linear, first};
            next_recent = (next_recent + 1) % recent.size();
        }

        // A mirror turns clockwise triangles anticlockwise; swap two corners back.
        const auto offset = static_cast<std::uint32_t>(first);
        const std::size_t index_first = out.indices.size();
        const std::size_t whole = mesh.indices.size() / 3 * 3;
        out.indices.insert(out.indices.end(), mesh.indices.begin(),
                           mesh.indices.begin() + static_cast<std::ptrdiff_t>(whole));
        std::uint32_t* const index = out.indices.data() + index_first;
        for (std::size_t i = 0; i < whole; i += 3) {
            const std::uint32_t a = index[i] + offset;
            const std::uint32_t b = index[i + 1] + offset;
            const std::uint32_t c = index[i + 2] + offset;
            index[i] = a;
            index[i + 1] = det < 0.0f ? c : b;
            index[i + 2] = det < 0.0f ? b : c;
        }
    }
    out.recalculate_bounds();
    return out;
}

}  // namespace engine
