/*
 * Checks the mesh builders, the description of undrawable meshes and the merging of pieces by
 * measuring geometry instead of comparing with stored vertex lists. The helpers work only from
 * positions, normals and indices: winding gives the front of a triangle, shared edges show whether
 * a surface is closed, and a signed volume shows whether it faces outwards. Merging is tested
 * twice, first by its visible effects and then byte for byte against a plain version written here.
 * That second test makes the order of floating-point operations part of what is checked.
 */
#include "platform/mesh/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <initializer_list>
#include <map>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

namespace {

using engine::Mesh;
using engine::MeshPiece;

constexpr float kPi = std::numbers::pi_v<float>;

// The cross product of two edges points to the side from which the corners run counter-clockwise.
// It is not normalised: its length is twice the triangle's area, so a zero length marks a triangle
// with no area.
glm::vec3 face_normal(const Mesh& m, std::size_t triangle) {
    const glm::vec3& a = m.positions[m.indices[triangle * 3]];
    const glm::vec3& b = m.positions[m.indices[triangle * 3 + 1]];
    const glm::vec3& c = m.positions[m.indices[triangle * 3 + 2]];
    return glm::cross(b - a, c - a);
}

// Every triangle has area and its vertex normals lean the way its winding
// says is the front.
void expect_fronts_match_normals(const Mesh& m, const std::string& label) {
    for (std::size_t t = 0; t < m.triangle_count(); ++t) {
        const glm::vec3 n = face_normal(m, t);
        // Must come before the normalize below, which would divide by zero for a triangle with no
        // area.
        ASSERT_GT(glm::length(n), 1e-7f) << label << ": triangle " << t << " has no area";
        for (int k = 0; k < 3; ++k) {
            const glm::vec3& vn = m.normals[m.indices[t * 3 + k]];
            // Round shapes have smooth normals that differ from the flat face normal, so the two
            // need only lie on the same side.
            ASSERT_GT(glm::dot(glm::normalize(n), vn), 0.0f)
                << label << ": triangle " << t << " faces away from its normals";
        }
    }
}

// Closed and consistently wound: every edge, matched by position, is walked
// once in each direction.
void expect_closed(const Mesh& m, const std::string& label) {
    using Key = std::tuple<long, long, long>;
    // Vertices that share a place but carry different normals have different indices, so edges are
    // matched by position on a grid of 1e-4: 0.5 becomes 5000. Rounding absorbs small float
    // differences, but detail finer than the grid would run together.
    const auto key = [](const glm::vec3& p) {
        return Key{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
    };
    std::map<std::pair<Key, Key>, int> edges;
    for (std::size_t t = 0; t < m.triangle_count(); ++t) {
        for (int k = 0; k < 3; ++k) {
            const Key from = key(m.positions[m.indices[t * 3 + k]]);
            // The modulo closes the triangle: after corners 0 to 1 and 1 to 2, the last edge runs
            // from 2 back to 0.
            const Key to = key(m.positions[m.indices[t * 3 + (k + 1) % 3]]);
            ++edges[{from, to}];
        }
    }
    for (const auto& [edge, count] : edges) {
        // Neighbours wound alike walk their common edge in opposite directions. A count of 2
        // therefore means that one of them is flipped or doubled, and a missing reverse means a
        // hole.
        ASSERT_EQ(count, 1) << label << ": an edge is walked " << count << " times one way";
        ASSERT_TRUE(edges.contains({edge.second, edge.first})) << label << ": an open edge";
    }
}

// Positive when the fronts face outwards.
float signed_volume(const Mesh& m) {
    double volume = 0.0;
    for (std::size_t t = 0; t < m.triangle_count(); ++t) {
        const glm::vec3& a = m.positions[m.indices[t * 3]];
        const glm::vec3& b = m.positions[m.indices[t * 3 + 1]];
        const glm::vec3& c = m.positions[m.indices[t * 3 + 2]];
        // Each term is six times the signed volume of the tetrahedron between the origin and the
        // triangle. Parts outside the shape cancel out only if the surface is closed, so the sum
        // means nothing for an open mesh such as the plane.
        volume += glm::dot(a, glm::cross(b, c));
    }
    return static_cast<float>(volume / 6.0);
}

void expect_vec3_near(const glm::vec3& got, const glm::vec3& want, float tolerance,
                      const std::string& label) {
    EXPECT_NEAR(got.x, want.x, tolerance) << label;
    EXPECT_NEAR(got.y, want.y, tolerance) << label;
    EXPECT_NEAR(got.z, want.z, tolerance) << label;
}

struct ShapeCase {
    std::string label;
    Mesh mesh;
    glm::vec3 half_size;
    float volume;
    // A fraction of the volume, not an absolute amount: for the box, 1e-4 of 24 allows an error of
    // 0.0024.
    float volume_tolerance;  // faceted round shapes fall a little short
};

TEST(MeshBuilders, ClosedOutwardShapesOfTheAskedSize) {
    // A capsule's height includes its caps: 3 less two radii of 0.5 leaves a cylinder of 2, plus
    // one full sphere. Asked for a height of 0.5, less than its width of 1, it becomes that sphere
    // alone. The sphere with 0 rings must still come out closed and full size. Its tolerance is
    // wide because coarse shapes lose much volume: an octahedron of radius 1 holds 4/3 against
    // 4.19, about 68 percent less.
    const std::vector<ShapeCase> cases = {
        {"box", engine::make_box({2, 3, 4}), {1, 1.5f, 2}, 24.0f, 1e-4f},
        {"box of negative size", engine::make_box({-2, 3, 4}), {1, 1.5f, 2}, 24.0f, 1e-4f},
        {"cylinder", engine::make_cylinder(0.5f, 2.0f), {0.5f, 1, 0.5f}, kPi * 0.25f * 2, 0.03f},
        {"sphere", engine::make_sphere(1.0f), {1, 1, 1}, 4.0f / 3 * kPi, 0.06f},
        {"sphere with too few rings",
         engine::make_sphere(1.0f, 0, 4),
         {1, 1, 1},
         4.0f / 3 * kPi,
         0.8f},
        {"capsule",
         engine::make_capsule(0.5f, 3.0f),
         {0.5f, 1.5f, 0.5f},
         kPi * 0.25f * 2 + 4.0f / 3 * kPi * 0.125f,
         0.05f},
        {"capsule shorter than its width",
         engine::make_capsule(0.5f, 0.5f),
         {0.5f, 0.5f, 0.5f},
         4.0f / 3 * kPi * 0.125f,
         0.06f},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_FALSE(c.mesh.empty());
        EXPECT_EQ(c.mesh.problem(), "");
        EXPECT_EQ(c.mesh.indices.size() % 3, 0u);
        for (const glm::vec3& n : c.mesh.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-5f);
        expect_fronts_match_normals(c.mesh, c.label);
        expect_closed(c.mesh, c.label);
        const float volume = signed_volume(c.mesh);
        EXPECT_GT(volume, 0.0f) << "the fronts face inwards";
        EXPECT_NEAR(volume, c.volume, c.volume * c.volume_tolerance);
        expect_vec3_near(c.mesh.bounds.min, -c.half_size, 1e-5f, c.label + " min");
        expect_vec3_near(c.mesh.bounds.max, c.half_size, 1e-5f, c.label + " max");
    }
}

TEST(MeshBuilders, PlaneFacesUp) {
    // An open sheet has no volume and no closed edges, so its direction is checked on each face
    // instead.
    const Mesh plane = engine::make_plane(4.0f, 6.0f);
    // An assert, because the helpers index positions and normals without checking the range.
    ASSERT_EQ(plane.problem(), "");
    expect_fronts_match_normals(plane, "plane");
    for (std::size_t t = 0; t < plane.triangle_count(); ++t) {
        EXPECT_GT(face_normal(plane, t).y, 0.0f);
    }
    expect_vec3_near(plane.bounds.min, {-2, 0, -3}, 1e-6f, "plane min");
    expect_vec3_near(plane.bounds.max, {2, 0, 3}, 1e-6f, "plane max");
}

TEST(MeshProblems, NamesWhatCannotBeDrawn) {
    const Mesh good = engine::make_box(glm::vec3(1.0f));
    struct Case {
        std::string label;
        Mesh mesh;
        std::string fragment;  // empty: drawable
    };
    std::vector<Case> cases = {{"good", good, ""}};
    cases.push_back({"no vertices", Mesh{}, "no vertices"});
    {
        Mesh m = good;
        // The vertex count is the smallest index that is out of range, so this catches a check
        // that is off by one.
        m.indices.back() = static_cast<std::uint32_t>(m.positions.size());
        cases.push_back({"index past the end", m, "past the last"});
    }
    {
        Mesh m = good;
        m.normals.pop_back();
        cases.push_back({"a normal short", m, "normals"});
    }
    {
        Mesh m = good;
        m.indices.pop_back();
        cases.push_back({"a partial triangle", m, "whole number of triangles"});
    }
    {
        Mesh m = good;
        // One bad coordinate in one vertex has to be enough.
        m.positions[3].y = std::nanf("");
        cases.push_back({"not a number", m, "finite"});
    }
    for (const Case& c : cases) {
        const std::string problem = c.mesh.problem();
        // Needs its own branch, since searching for an empty string succeeds in any text and would
        // accept any problem.
        if (c.fragment.empty()) {
            EXPECT_EQ(problem, "") << c.label;
        } else {
            EXPECT_NE(problem.find(c.fragment), std::string::npos) << c.label << ": " << problem;
        }
    }
}

// Pieces and matrices for the merge tests. GoogleTest builds a new fixture for each test, so none
// sees changes made by another.
class CombineMeshes : public ::testing::Test {
protected:
    std::shared_ptr<const Mesh> unit_box = std::make_shared<Mesh>(engine::make_box(glm::vec3(1)));
    std::shared_ptr<const Mesh> long_box =
        std::make_shared<Mesh>(engine::make_box(glm::vec3(2, 1, 1)));
    // Turned 45 degrees about Z, then stretched along Y: normals need the inverse transpose.
    glm::mat4 second =
        glm::scale(glm::translate(glm::mat4(1), glm::vec3(0, 10, 0)), glm::vec3(1, 3, 1)) *
        glm::rotate(glm::mat4(1), kPi / 4, glm::vec3(0, 0, 1));
    // A pure move, which leaves normals and winding as they were.
    glm::mat4 first = glm::translate(glm::mat4(1), glm::vec3(5, 0, 0));
};

TEST_F(CombineMeshes, MovesEachPieceAndOffsetsItsIndices) {
    const auto empty = std::make_shared<const Mesh>();
    // The empty and null pieces stand between the two boxes on purpose: they must add nothing and
    // must not disturb the index offset of the piece after them.
    const Mesh out = engine::combine_meshes(
        {{unit_box, first}, {empty, glm::mat4(1)}, {nullptr, glm::mat4(1)}, {long_box, second}});

    const std::size_t n1 = unit_box->positions.size();
    const std::size_t i1 = unit_box->indices.size();
    ASSERT_EQ(out.positions.size(), n1 + long_box->positions.size());
    ASSERT_EQ(out.normals.size(), out.positions.size());
    ASSERT_EQ(out.indices.size(), i1 + long_box->indices.size());
    EXPECT_EQ(out.problem(), "");

    for (std::size_t v = 0; v < n1; ++v) {
        expect_vec3_near(out.positions[v], unit_box->positions[v] + glm::vec3(5, 0, 0), 1e-5f,
                         "first piece vertex " + std::to_string(v));
    }
    for (std::size_t v = 0; v < long_box->positions.size(); ++v) {
        // The fourth component of 1 lets the matrix's translation act on the point.
        const glm::vec3 want(second * glm::vec4(long_box->positions[v], 1.0f));
        expect_vec3_near(out.positions[n1 + v], want, 1e-4f,
                         "second piece vertex " + std::to_string(v));
    }
    for (std::size_t i = 0; i < i1; ++i) ASSERT_EQ(out.indices[i], unit_box->indices[i]);
    for (std::size_t i = 0; i < long_box->indices.size(); ++i) {
        // Indices count from the start of the merged vertex list, so the second piece's are raised
        // by the vertex count of the first.
        ASSERT_EQ(out.indices[i1 + i], long_box->indices[i] + n1) << "index " << i;
    }
    // Box faces are flat: each normal must be the face's true normal after the stretch.
    for (std::size_t t = 0; t < out.triangle_count(); ++t) {
        const glm::vec3 want = glm::normalize(face_normal(out, t));
        for (int k = 0; k < 3; ++k) {
            const glm::vec3& n = out.normals[out.indices[t * 3 + k]];
            ASSERT_NEAR(glm::length(n), 1.0f, 1e-5f);
            expect_vec3_near(n, want, 1e-4f, "normal of triangle " + std::to_string(t));
        }
    }
    // The unit box reaches 0.5 and is moved by 5. The turned box reaches only about 1.06 in x, so
    // it does not affect this maximum; in y it reaches about 10 + 3 * 1.06 = 13.18.
    EXPECT_NEAR(out.bounds.max.x, 5.5f, 1e-5f);
    EXPECT_GT(out.bounds.max.y, 10.0f);
}

TEST_F(CombineMeshes, MirroredPieceStillFacesOutwards) {
    // Scaling x by -1 reverses the winding of every triangle. Unless the merge swaps two corners
    // back, the volume comes out as -1 instead of 1.
    const glm::mat4 mirror = glm::scale(glm::mat4(1), glm::vec3(-1, 1, 1));
    const Mesh out = engine::combine_meshes({{unit_box, mirror}});
    expect_fronts_match_normals(out, "mirrored box");
    expect_closed(out, "mirrored box");
    EXPECT_GT(signed_volume(out), 0.0f);
}

TEST_F(CombineMeshes, OnlyEmptyPiecesGiveAnEmptyMesh) {
    // The piece has a real matrix but no vertices, so there is nothing to transform.
    const Mesh out = engine::combine_meshes({{std::make_shared<const Mesh>(), first}});
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(out.indices.empty());
}

// The merge as plain glm formulas: the fast loop must give the same bits.
Mesh plain_combine(const std::vector<MeshPiece>& pieces) {
    Mesh out;
    for (const MeshPiece& piece : pieces) {
        if (!piece.mesh || piece.mesh->empty()) continue;
        const Mesh& mesh = *piece.mesh;
        // Taken before this piece's vertices are appended; afterwards it would point past them.
        const auto offset = static_cast<std::uint32_t>(out.positions.size());
        const glm::mat3 linear(piece.matrix);
        const float det = glm::determinant(linear);
        // The inverse transpose keeps normals at right angles to their faces under uneven scaling.
        // A flattening matrix has no inverse, so below the threshold normals pass through
        // unturned.
        const glm::mat3 normal_matrix =
            std::abs(det) > 1e-12f ? glm::transpose(glm::inverse(linear)) : glm::mat3(1.0f);
        for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
            out.positions.emplace_back(piece.matrix * glm::vec4(mesh.positions[i], 1.0f));
            // A mesh may have fewer normals than positions; the missing ones count as straight up.
            const glm::vec3 n = i < mesh.normals.size() ? mesh.normals[i] : glm::vec3(0, 1, 0);
            const glm::vec3 turned = normal_matrix * n;
            const float length = glm::length(turned);
            // A normal that shrinks to almost nothing is kept as it was given, which avoids
            // dividing by zero. A zero normal therefore stays zero.
            out.normals.push_back(length > 1e-12f ? turned / length : n);
        }
        // Stops before an incomplete last triangle: eight indices give two triangles and the last
        // two are dropped.
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            const std::uint32_t a = mesh.indices[i] + offset;
            const std::uint32_t b = mesh.indices[i + 1] + offset;
            const std::uint32_t c = mesh.indices[i + 2] + offset;
            // A negative determinant means that the matrix mirrors, so two corners are swapped to
            // keep the front outside.
            out.indices.insert(out.indices.end(), det < 0.0f ? std::initializer_list{a, c, b}
                                                             : std::initializer_list{a, b, c});
        }
    }
    if (!out.positions.empty()) {
        // Starting from a real vertex matters: starting from zero would pull the origin into the
        // bounds of a mesh that lies far from it.
        out.bounds.min = out.bounds.max = out.positions.front();
        for (const glm::vec3& p : out.positions) {
            out.bounds.min = glm::min(out.bounds.min, p);
            out.bounds.max = glm::max(out.bounds.max, p);
        }
    }
    return out;
}

template <class T>
bool same_bytes(const std::vector<T>& a, const std::vector<T>& b) {
    // Comparing bytes tells -0.0 from 0.0, which == does not. The size check comes first so that
    // memcmp never reads past the shorter vector. T must have no padding, whose bytes could differ
    // between equal values.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// Any change to the order of arithmetic, in the merge or in plain_combine, can alter the last bit
// and fail here, even if the result looks the same.
TEST_F(CombineMeshes, EveryBitAsThePlainFormulasGiveIt) {
    // Signed zeros, a zero normal, a missing normal and a ragged last triangle.
    auto odd = std::make_shared<Mesh>();
    odd->positions = {
        {-0.0f, 0.0f, -0.0f}, {1e-3f, -2.5f, 7.0f}, {3.0f, 1e4f, -0.0f}, {0.1f, 0.2f, 0.3f}};
    // Three normals for four positions: the second is zero and the fourth vertex falls back to
    // straight up.
    odd->normals = {{-0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.6f, 0.0f, -0.8f}};
    odd->indices = {0, 1, 2, 1, 3, 2, 0, 3};
    const auto sphere = std::make_shared<const Mesh>(engine::make_sphere(0.7f, 5, 9));
    const auto cylinder = std::make_shared<const Mesh>(engine::make_cylinder(0.3f, 2.0f, 7));
    // Near 1e5 neighbouring floats are about 0.008 apart, so sums done in another order easily
    // round differently.
    const glm::mat4 turned =
        glm::rotate(glm::translate(glm::mat4(1), glm::vec3(-3.25f, 0.5f, 1e5f)), 0.731f,
                    glm::normalize(glm::vec3(0.2f, 1.0f, -0.4f)));
    // The last two rows reach the special branches: mirrored has a determinant of about -2 and
    // swaps corners, while flattened has 0 and leaves normals unturned.
    const struct {
        const char* label;
        glm::mat4 matrix;
    } cases[] = {
        {"moved", first},
        {"turned and stretched", second},
        {"turned far away", glm::scale(turned, glm::vec3(0.3f, 7.0f, 1.1f))},
        {"mirrored", glm::scale(turned, glm::vec3(1.0f, -2.0f, 1.0f))},
        {"flattened", glm::scale(glm::mat4(1), glm::vec3(1.0f, 0.0f, 2.0f))},
    };
    std::vector<MeshPiece> all;
    for (const auto& c : cases) {
        const std::vector<MeshPiece> pieces = {
            {unit_box, c.matrix}, {odd, c.matrix}, {sphere, c.matrix}, {cylinder, c.matrix}};
        // The same pieces are kept for the large merge at the end, so they are tested both in
        // small groups and behind many others.
        all.insert(all.end(), pieces.begin(), pieces.end());
        const Mesh got = engine::combine_meshes(pieces);
        const Mesh want = plain_combine(pieces);
        EXPECT_TRUE(same_bytes(got.positions, want.positions)) << c.label;
        EXPECT_TRUE(same_bytes(got.normals, want.normals)) << c.label;
        EXPECT_EQ(got.indices, want.indices) << c.label;
        EXPECT_EQ(std::memcmp(&got.bounds, &want.bounds, sizeof got.bounds), 0) << c.label;
    }
    // Rows: one mesh again, turned alike or not, moved or not.
    for (const auto& c : cases) {
        // The zero move repeats a matrix with its translation unchanged; the other changes only
        // the translation and brings in a negative zero.
        for (const glm::vec3 move : {glm::vec3(0.0f), glm::vec3(2.5f, -0.0f, 1e3f)}) {
            all.push_back({sphere, c.matrix});
            all.push_back({sphere, glm::translate(c.matrix, move)});
            // Changes the linear part while the mesh stays the same, so normals computed for the
            // previous sphere would be wrong for this one.
            all.push_back({sphere, glm::scale(c.matrix, glm::vec3(1.0f, 1.5f, 1.0f))});
            all.push_back({unit_box, glm::translate(c.matrix, move)});
            all.push_back({unit_box, glm::translate(c.matrix, move * 2.0f)});
        }
    }
    // Five cases of four pieces and ten rounds of five make 70 pieces in one merge, so index
    // offsets and bounds must hold up across the whole list.
    const Mesh got = engine::combine_meshes(all);
    const Mesh want = plain_combine(all);
    EXPECT_TRUE(same_bytes(got.positions, want.positions));
    EXPECT_TRUE(same_bytes(got.normals, want.normals));
    EXPECT_EQ(got.indices, want.indices);
    EXPECT_EQ(std::memcmp(&got.bounds, &want.bounds, sizeof got.bounds), 0);
}

}  // namespace
