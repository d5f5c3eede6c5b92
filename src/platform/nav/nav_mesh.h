#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/frame_phases.h"

class dtCrowd;
class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

class NavAgent;
class NavSurface;
class World;

// Recast tuning for the walkable mesh. Heights and lengths in metres.
struct NavBuildSettings {
    float cell_size = 0.3f;        // [Limit: > 0] [Units: m] voxel size across
    float cell_height = 0.05f;     // [Limit: > 0] [Units: m] voxel size up
    float agent_height = 1.8f;     // [Limit: >= cell_height] [Units: m]
    float agent_radius = 0.3f;     // [Limit: >= 0] [Units: m] kept clear of edges
    float agent_max_climb = 0.2f;  // [Limit: >= 0] [Units: m] step up onto a kerb
    float max_slope = 45.0f;       // [Limit: 0..90] [Units: degrees]
};

// The mesh's triangles: three indices per triangle into `vertices`, and the
// area of each triangle.
struct NavTriangulation {
    std::vector<glm::vec3> vertices;
    std::vector<int> indices;
    std::vector<int> areas;
    // The box round the vertices; without any, +infinity and -infinity.
    glm::vec3 lower{std::numeric_limits<float>::infinity()};
    glm::vec3 upper{-std::numeric_limits<float>::infinity()};
};

// A sample's answer. When nothing lies within the radius, `hit` is false and
// `position` holds +infinity on every axis, so a caller that passes it on
// without looking asks for a place no path reaches.
struct NavMeshHit {
    glm::vec3 position{std::numeric_limits<float>::infinity()};
    float distance = std::numeric_limits<float>::infinity();  // [Units: m]
    int area = -1;
    bool hit = false;
};

// A crowd agent as the crowd last stepped it.
struct CrowdMember {
    glm::vec3 position{0.0f};  // [Units: m]
    glm::vec3 velocity{0.0f};  // [Units: m/s]
};

// A level box round a walkable surface, in world space.
struct NavSurfaceBox {
    glm::vec3 lower{0.0f};
    glm::vec3 upper{0.0f};
};

// Where the mesh came from when it was last built.
enum class NavMeshSource { none, built, cache };

// One world's navigation: the walkable mesh built with Recast from the
// objects that carry a NavSurface, Detour queries on it, and the DetourCrowd
// that moves the NavAgents. A World service: get it with navigation(world).
//
// The mesh is built on first use (a query or the first agent) and again after
// surfaces joined or left. With a cache file set, the built mesh is stored
// there keyed by a hash of its input geometry and settings; a later build
// with the same input reads it back instead. A cache whose key, size or
// checksum does not match, whose mesh data does not hold together, or that is
// not a regular file of sensible size is ignored, rebuilt and written again.
//
// Areas are 0..30; bit i of an area mask selects area i.
class NavMesh {
public:
    static constexpr int kMaxAgents = 1024;
    static constexpr int kMaxAgentsFound = 64;  // by one agents_in()

    explicit NavMesh(World& world);
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;
    ~NavMesh();

    NavBuildSettings settings;
    void set_cache_file(std::filesystem::path file) { cache_file_ = std::move(file); }

    // Builds now if the surfaces changed; true when a mesh with polygons exists.
    bool ensure_built();
    NavMeshSource source() const { return source_; }
    // Hash of the last build's input.
    std::uint64_t input_hash() const { return input_hash_; }

    // Every triangle of the mesh (empty without one).
    const NavTriangulation& triangulation();
    // How many times triangulation() has run.
    long triangulation_count() const { return triangulations_; }
    // The nearest mesh point to `source` within `max_distance` on an area in `area_mask`.
    NavMeshHit sample_position(const glm::vec3& source, float max_distance, int area_mask);

    // The world boxes of the surfaces marked with an area in `area_mask`.
    std::vector<NavSurfaceBox> surface_boxes(int area_mask) const;
    // The crowd's agents whose discs reach into the ground rectangle from
    // `lower` to `upper` (x, z), into `out` (cleared first), as of the crowd's
    // last step, at most kMaxAgentsFound. Read from the crowd's own proximity
    // grid: only the agents near the rectangle are looked at.
    void agents_in(const glm::vec2& lower, const glm::vec2& upper,
                   std::vector<CrowdMember>& out) const;

    // For the agents.
    dtCrowd* crowd() { return crowd_.get(); }
    const dtNavMeshQuery* query() const { return query_.get(); }
    const dtQueryFilter& walk_filter() const { return *walk_filter_; }
    // Started agents register, so the crowd steps only in frames where one
    // of them runs its late_update().
    void add(NavAgent& agent);
    void remove(NavAgent& agent);
    // Changes whenever a new mesh (and crowd) replaces the old one.
    std::uint32_t generation() const { return generation_; }

    // Surfaces register themselves.
    void add(NavSurface& surface);
    void remove(NavSurface& surface);

private:
    struct Input {
        std::vector<float> vertices;  // x, y, z
        std::vector<int> triangles;
        std::vector<unsigned char> areas;
    };
    Input gather() const;
    // Mesh data in Detour's own allocation, which the mesh takes over.
    struct DetourFree {
        void operator()(unsigned char* data) const;
    };
    using DetourData = std::unique_ptr<unsigned char, DetourFree>;
    bool build(const Input& input, std::vector<unsigned char>& data) const;
    // Null when the file is missing, refused or damaged (logged).
    DetourData read_cache(std::uint64_t hash, std::size_t& size) const;
    void write_cache(std::uint64_t hash, const std::vector<unsigned char>& data) const;
    bool install(DetourData data, std::size_t size);
    void clear();

    World& world_;
    std::vector<NavSurface*> surfaces_;
    bool dirty_ = true;
    NavMeshSource source_ = NavMeshSource::none;
    std::uint64_t input_hash_ = 0;
    std::filesystem::path cache_file_;
    struct NavMeshDeleter {
        void operator()(dtNavMesh* mesh) const;
    };
    struct QueryDeleter {
        void operator()(dtNavMeshQuery* query) const;
    };
    struct CrowdDeleter {
        void operator()(dtCrowd* crowd) const;
    };
    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh_;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query_;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd_;
    std::unique_ptr<dtQueryFilter> walk_filter_;
    // In the frame's before_late_update phase: the agents' late_update()
    // then reads where the crowd put them.
    void step_crowd();
    FramePhases::TaskId crowd_task_;
    std::vector<NavAgent*> agents_;
    std::uint32_t generation_ = 0;
    long triangulations_ = 0;
    NavTriangulation triangulation_;  // of the mesh as built, made on first ask
    bool triangulated_ = false;
};

NavMesh& navigation(World& world);

// Hash of a mesh build's input, as the cache keys it.
std::uint64_t nav_input_hash(const std::vector<float>& vertices, const std::vector<int>& triangles,
                             const std::vector<unsigned char>& areas,
                             const NavBuildSettings& settings);
// Checksum of the mesh data, as the cache stores it after the data.
std::uint64_t nav_data_checksum(const unsigned char* data, std::size_t size);

}  // namespace engine
