/*
 * Turns the registered walkable surfaces into one Detour navigation mesh and runs the crowd that
 * walks on it. Joining or leaving surfaces only mark the mesh stale; the next ensure_built()
 * gathers their world-space triangles, hashes them, and either reads a matching cache file or runs
 * the Recast pipeline and writes a new one. Both routes end in install(), which swaps in mesh,
 * query and crowd together and raises the generation. Position samples and triangulations call
 * ensure_built() first, while surface boxes and crowd lookups read what is there without building.
 * The crowd advances once a frame from a phase task, which has to be left before this object dies.
 */
#include "platform/nav/nav_mesh.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourProximityGrid.h>
#include <Recast.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <glm/glm.hpp>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/mesh/mesh.h"
#include "platform/mesh/mesh_filter.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_cache_check.h"
#include "platform/nav/nav_surface.h"
#include "platform/os/read_file.h"

namespace engine {
namespace {

constexpr char kCacheMagic[4] = {'N', 'A', 'V', 'C'};
// Written to the file header and also mixed into the input hash. Raise it when the file layout or
// the build steps change, or old files will still be accepted.
constexpr std::uint32_t kCacheVersion = 2;
// build() stores area + 1 in Recast, so 30 becomes 31 there. As a mask bit, 30 is the highest
// below the sign of a 32-bit int.
constexpr int kMaxArea = 30;
constexpr float kMaxAgentRadius = 1.0f;  // [Units: m] the widest agent the crowd takes
// The city's mesh is under a megabyte; a cache many times that is not one this game wrote.
constexpr std::size_t kMaxCacheBytes = std::size_t{64} << 20;

// A 64-bit word at a time (bytes for the tail), each step a bijection of the
// running hash, so any one changed word changes the result; a megabyte of
// navigation mesh hashes in an eighth of the steps a byte-wise hash takes.
std::uint64_t hash_bytes(const void* data, std::size_t size, std::uint64_t hash) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The multiplier is odd, so multiplying modulo 2^64 can be undone. A product carries changes
    // only upwards, and the shift folds the high half back into the low one.
    const auto mix = [&hash](std::uint64_t word) {
        hash = (hash ^ word) * 0x9e3779b97f4a7c15ull;
        hash ^= hash >> 32;
    };
    std::size_t i = 0;
    // Whole words first: 20 bytes give two 8-byte words and then four single bytes. The memcpy
    // allows data that is not aligned to 8 bytes, such as a block in the middle of a file buffer.
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        mix(word);
    }
    for (; i < size; ++i) mix(bytes[i]);
    return hash;
}

// Starting value of both the input hash and the data checksum. Changing it makes every existing
// cache file mismatch.
constexpr std::uint64_t kHashSeed = 0xcbf29ce484222325ull;

// Owns Recast's intermediate results for the length of one build.
struct RecastScratch {
    // The pointers start null and Recast's free functions accept null, so build() can return at
    // any step and the destructor frees just what was allocated.
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* polys = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    ~RecastScratch() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
};

}  // namespace

std::uint64_t nav_input_hash(const std::vector<float>& vertices, const std::vector<int>& triangles,
                             const std::vector<unsigned char>& areas,
                             const NavBuildSettings& settings) {
    // Each call continues from the previous hash, so the order of the inputs is part of the key.
    // The settings are hashed as raw bytes, which works because the struct is six floats with no
    // padding; a new member that leaves padding would make equal settings hash differently.
    std::uint64_t hash = kHashSeed;
    hash = hash_bytes(&kCacheVersion, sizeof kCacheVersion, hash);
    hash = hash_bytes(&settings, sizeof settings, hash);
    hash = hash_bytes(vertices.data(), vertices.size() * sizeof(float), hash);
    hash = hash_bytes(triangles.data(), triangles.size() * sizeof(int), hash);
    return hash_bytes(areas.data(), areas.size(), hash);
}

std::uint64_t nav_data_checksum(const unsigned char* data, std::size_t size) {
    return hash_bytes(data, size, kHashSeed);
}

void NavMesh::NavMeshDeleter::operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
void NavMesh::QueryDeleter::operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
void NavMesh::CrowdDeleter::operator()(dtCrowd* crowd) const { dtFreeCrowd(crowd); }

NavMesh& navigation(World& world) { return world.service<NavMesh>(); }

NavMesh::NavMesh(World& world) : world_(world), walk_filter_(std::make_unique<dtQueryFilter>()) {
    // Agents walk every area.
    walk_filter_->setIncludeFlags(0xffff);
    // The task captures `this`, and its id is kept so that the destructor can leave the phase
    // before the captured pointer dangles.
    crowd_task_ = world_.phases().join(FramePhase::before_late_update, "crowd",
                                       [this](float) { step_crowd(); });
}

NavMesh::~NavMesh() { world_.phases().leave(crowd_task_); }

// Held as a plain pointer that step_crowd() follows in every frame, so an agent has to be removed
// before it is destroyed.
void NavMesh::add(NavAgent& agent) { agents_.push_back(&agent); }

void NavMesh::remove(NavAgent& agent) { std::erase(agents_, &agent); }

// Nothing is built here, so a hundred surfaces joining in a row cost one build at the next
// ensure_built().
void NavMesh::add(NavSurface& surface) {
    surfaces_.push_back(&surface);
    dirty_ = true;
}

// The old mesh and crowd stay in use until the next ensure_built() replaces them.
void NavMesh::remove(NavSurface& surface) {
    std::erase(surfaces_, &surface);
    dirty_ = true;
}

// Merges the surfaces into one triangle soup in world space. The order of `surfaces_` sets the
// order of the vertices and so the input hash: the same surfaces registered in another order give
// another key.
NavMesh::Input NavMesh::gather() const {
    Input input;
    std::size_t vertex_total = 0;
    std::size_t triangle_total = 0;
    // A first pass only counts, so that the arrays are reserved once. Its skip test has to match
    // the one in the second pass.
    for (NavSurface* surface : surfaces_) {
        auto* filter = surface->get_component<MeshFilter>();
        if (!filter || !filter->mesh || filter->mesh->empty()) continue;
        vertex_total += filter->mesh->positions.size();
        triangle_total += filter->mesh->triangle_count();
    }
    input.vertices.reserve(vertex_total * 3);
    input.triangles.reserve(triangle_total * 3);
    input.areas.reserve(triangle_total);
    for (NavSurface* surface : surfaces_) {
        auto* filter = surface->get_component<MeshFilter>();
        if (!filter || !filter->mesh || filter->mesh->empty()) continue;
        const Mesh& mesh = *filter->mesh;
        const glm::mat4 matrix = surface->transform().local_to_world();
        // `first` counts floats and `base` counts vertices. After a surface of 4 vertices, `first`
        // is 12 and `base` is 4, so index 2 of the next mesh becomes 6.
        const std::size_t first = input.vertices.size();
        const int base = static_cast<int>(first / 3);
        input.vertices.resize(first + mesh.positions.size() * 3);
        // Taken after the resize, which may move the array.
        float* out = input.vertices.data() + first;
        for (const glm::vec3& p : mesh.positions) {
            const glm::vec3 w = transform_point(matrix, p);
            *out++ = w.x;
            *out++ = w.y;
            *out++ = w.z;
        }
        for (std::uint32_t index : mesh.indices)
            input.triangles.push_back(base + static_cast<int>(index));
        // An area outside the range is pulled to its nearest end: -1 becomes 0 and 40 becomes 30.
        const auto area = static_cast<unsigned char>(std::clamp(surface->area, 0, kMaxArea));
        // One area per triangle, in triangle order, because build() looks up triangle i's area at
        // areas[i].
        input.areas.insert(input.areas.end(), mesh.triangle_count(), area);
    }
    return input;
}

// Does the work only when a surface joined or left since the last call. A moved surface or a
// changed setting does not set `dirty_`, so it is picked up by the next build that a joining or
// leaving surface causes.
bool NavMesh::ensure_built() {
    if (!dirty_) return mesh_ != nullptr;
    // Cleared before the work, so a failed build is not tried again on every query, only after the
    // surfaces change.
    dirty_ = false;
    // The old mesh goes first: if this build fails, queries find no mesh rather than one for
    // surfaces that have changed.
    clear();
    const Input input = gather();
    if (input.triangles.empty()) {
        log::write("NavMesh: no walkable surfaces; pedestrians have nowhere to walk");
        return false;
    }
    input_hash_ = nav_input_hash(input.vertices, input.triangles, input.areas, settings);
    std::size_t cached_size = 0;
    // A cached mesh that Detour refuses to install falls through to a full build, just like a
    // missing file.
    if (DetourData cached = read_cache(input_hash_, cached_size);
        cached && install(std::move(cached), cached_size)) {
        source_ = NavMeshSource::cache;
        return true;
    }
    // The mesh takes over its copy; `data` stays as built for the cache.
    std::vector<unsigned char> data;
    // Detour writes its polygon links into the buffer it is given, so the installed bytes no
    // longer equal the built ones. A failed allocation yields null, which install() refuses.
    const auto copy = [&data] {
        DetourData bytes(static_cast<unsigned char*>(dtAlloc(data.size(), DT_ALLOC_PERM)));
        if (bytes) std::memcpy(bytes.get(), data.data(), data.size());
        return bytes;
    };
    if (!build(input, data) || data.empty() || !install(copy(), data.size())) {
        log::write("NavMesh: the walkable surfaces gave no navigation mesh");
        clear();
        return false;
    }
    source_ = NavMeshSource::built;
    // Written only after install() succeeded, so data that Detour rejects never reaches the cache.
    write_cache(input_hash_, data);
    return true;
}

// Voxelises the triangles, filters and erodes the walkable space, splits it into regions, traces
// those into polygons and packs the result as a single Detour tile. Any failing step returns
// false, with `data` untouched and the scratch freed.
bool NavMesh::build(const Input& input, std::vector<unsigned char>& data) const {
    const NavBuildSettings& s = settings;
    rcContext context(false);
    rcConfig cfg{};
    cfg.cs = s.cell_size;
    cfg.ch = s.cell_height;
    cfg.walkableSlopeAngle = s.max_slope;
    // Metres become whole voxels, rounded to the cautious side: headroom and radius up, climb
    // down. With the defaults, 1.8 / 0.05 gives 36 voxels of height; a radius of 0.4 on 0.3 cells
    // would become 2 cells, or 0.6 m.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agent_height / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agent_max_climb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Region sizes are in cells. At 0.3 m a cell covers 0.09 square metres, so islands under 64
    // cells (5.76 square metres) are dropped and regions under 400 cells (36 square metres) are
    // merged into neighbours where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Detour's polygons hold at most 6 vertices, so a larger value could not be packed into a
    // tile.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = 6.0f * cfg.cs;
    cfg.detailSampleMaxError = cfg.ch;

    const int vertex_count = static_cast<int>(input.vertices.size() / 3);
    const int triangle_count = static_cast<int>(input.triangles.size() / 3);
    // Needs at least one vertex; ensure_built() has already turned away an input without
    // triangles.
    rcCalcBounds(input.vertices.data(), vertex_count, cfg.bmin, cfg.bmax);
    // Room above the highest surface for an agent's height.
    cfg.bmax[1] += s.agent_height;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    RecastScratch r;
    r.solid = rcAllocHeightfield();
    if (!r.solid || !rcCreateHeightfield(&context, *r.solid, cfg.width, cfg.height, cfg.bmin,
                                         cfg.bmax, cfg.cs, cfg.ch)) {
        return false;
    }
    // Walkable faces take their surface's area (+1: Recast's 0 is "not walkable").
    std::vector<unsigned char> areas(static_cast<std::size_t>(triangle_count), 0);
    // Marks only the triangles within the slope limit and leaves the others at 0, so the loop
    // below can tell them apart.
    rcMarkWalkableTriangles(&context, cfg.walkableSlopeAngle, input.vertices.data(), vertex_count,
                            input.triangles.data(), triangle_count, areas.data());
    // Replaces Recast's generic walkable mark with the surface's own area: 0 becomes 1 and 30
    // becomes 31.
    for (std::size_t i = 0; i < areas.size(); ++i) {
        if (areas[i] != RC_NULL_AREA) areas[i] = static_cast<unsigned char>(input.areas[i] + 1);
    }
    if (!rcRasterizeTriangles(&context, input.vertices.data(), vertex_count, input.triangles.data(),
                              areas.data(), triangle_count, *r.solid, cfg.walkableClimb)) {
        return false;
    }
    // The order matters: the first filter makes low steps such as kerbs walkable again, and the
    // later two then take away ledges and spots without headroom. Run after them, it could restore
    // spans they had ruled out.
    rcFilterLowHangingWalkableObstacles(&context, cfg.walkableClimb, *r.solid);
    rcFilterLedgeSpans(&context, cfg.walkableHeight, cfg.walkableClimb, *r.solid);
    rcFilterWalkableLowHeightSpans(&context, cfg.walkableHeight, *r.solid);

    r.compact = rcAllocCompactHeightfield();
    // Erosion comes before the regions, so the polygons already keep the agent's radius from walls
    // and edges and a path can treat the agent as a point. The border size is 0 because the whole
    // mesh is one tile with no neighbours.
    if (!r.compact ||
        !rcBuildCompactHeightfield(&context, cfg.walkableHeight, cfg.walkableClimb, *r.solid,
                                   *r.compact) ||
        !rcErodeWalkableArea(&context, cfg.walkableRadius, *r.compact) ||
        // Sweep-line regions: a city's walkways are strips, which need no
        // watershed, and a kilometre of them builds in half the time.
        !rcBuildRegionsMonotone(&context, *r.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        return false;
    }
    r.contours = rcAllocContourSet();
    r.polys = rcAllocPolyMesh();
    r.detail = rcAllocPolyMeshDetail();
    if (!r.contours || !r.polys || !r.detail ||
        !rcBuildContours(&context, *r.compact, cfg.maxSimplificationError, cfg.maxEdgeLen,
                         *r.contours) ||
        !rcBuildPolyMesh(&context, *r.contours, cfg.maxVertsPerPoly, *r.polys) ||
        !rcBuildPolyMeshDetail(&context, *r.polys, *r.compact, cfg.detailSampleDist,
                               cfg.detailSampleMaxError, *r.detail)) {
        return false;
    }
    // No polygon may survive the filters, for instance when each surface is too small. Detour's
    // vertex indices are 16 bits with 0xffff reserved, so a mesh of that many vertices cannot be
    // stored.
    if (r.polys->npolys == 0 || r.polys->nverts >= 0xffff) return false;
    // Back to the game's areas; a polygon's flag is the bit of its area.
    for (int i = 0; i < r.polys->npolys; ++i) {
        // Undoes the +1 from above: a stored 4 is area 3 again, with flag 1 << 3 = 8. The flags
        // are 16 bits wide, so the shift stops at 15.
        const int area = r.polys->areas[i] == RC_NULL_AREA ? 0 : r.polys->areas[i] - 1;
        r.polys->areas[i] = static_cast<unsigned char>(area);
        r.polys->flags[i] = static_cast<unsigned short>(1u << std::min(area, 15));
    }

    dtNavMeshCreateParams params{};
    // These pointers borrow the arrays owned by `r`, which has to outlive the
    // dtCreateNavMeshData() call.
    params.verts = r.polys->verts;
    params.vertCount = r.polys->nverts;
    params.polys = r.polys->polys;
    params.polyAreas = r.polys->areas;
    params.polyFlags = r.polys->flags;
    params.polyCount = r.polys->npolys;
    params.nvp = r.polys->nvp;
    params.detailMeshes = r.detail->meshes;
    params.detailVerts = r.detail->verts;
    params.detailVertsCount = r.detail->nverts;
    params.detailTris = r.detail->tris;
    params.detailTriCount = r.detail->ntris;
    // In metres here, unlike the voxel counts in `cfg`.
    params.walkableHeight = s.agent_height;
    params.walkableRadius = s.agent_radius;
    params.walkableClimb = s.agent_max_climb;
    rcVcopy(params.bmin, r.polys->bmin);
    rcVcopy(params.bmax, r.polys->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    // The bounding volume tree lets a query find the polygons near a box without testing each one.
    params.buildBvTree = true;
    unsigned char* nav_data = nullptr;
    int nav_size = 0;
    if (!dtCreateNavMeshData(&params, &nav_data, &nav_size)) return false;
    // Copied into the vector so that Detour's allocation can be released here, with no ownership
    // passing to the caller.
    data.assign(nav_data, nav_data + nav_size);
    dtFree(nav_data);
    return true;
}

void NavMesh::DetourFree::operator()(unsigned char* data) const { dtFree(data); }

// Builds mesh, query and crowd in locals and moves them into the members only when all three are
// ready, so a failure leaves the members as they were.
bool NavMesh::install(DetourData data, std::size_t size) {
    if (!data || size == 0) return false;
    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh(dtAllocNavMesh());
    // The mesh owns the data once init succeeds; every failure returns before it takes it.
    if (dtStatusFailed(mesh->init(data.get(), static_cast<int>(size), DT_TILE_FREE_DATA))) {
        return false;
    }
    // DT_TILE_FREE_DATA makes the mesh free the buffer itself, so keeping it here as well would
    // free it twice. If the query or crowd fails below, the local mesh still frees it.
    data.release();
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery());
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd(dtAllocCrowd());
    // 4096 is the size of the query's search node pool, which bounds how far a single path search
    // can spread.
    if (dtStatusFailed(query->init(mesh.get(), 4096)) ||
        !crowd->init(kMaxAgents, kMaxAgentRadius, mesh.get())) {
        return false;
    }
    mesh_ = std::move(mesh);
    query_ = std::move(query);
    crowd_ = std::move(crowd);
    // Polygon references and crowd indices from an earlier mesh mean nothing in this one; a
    // changed number tells their holders to fetch new ones.
    ++generation_;
    return true;
}

// The crowd and the query point into the mesh, so they are destroyed before it. The input hash and
// the generation are kept.
void NavMesh::clear() {
    triangulated_ = false;
    crowd_.reset();
    query_.reset();
    mesh_.reset();
    source_ = NavMeshSource::none;
}

// File: magic, version, input hash, data size, data, hash_bytes of the data.
NavMesh::DetourData NavMesh::read_cache(std::uint64_t hash, std::size_t& size) const {
    // An empty path turns caching off, and a missing file is an ordinary first run; neither is
    // logged as a refusal.
    if (cache_file_.empty()) return nullptr;
    const std::string where = "NavMesh: cache " + cache_file_.string();
    const FileRead read = read_file(cache_file_, kMaxCacheBytes);
    if (read.status == FileRead::Status::kMissing) return nullptr;
    if (read.status != FileRead::Status::kOk) {
        log::write(where + " " + read.error + "; rebuilding");
        return nullptr;
    }
    const std::string& file = read.text;
    char magic[4];
    std::uint32_t version = 0;
    std::uint64_t stored_hash = 0, stored_size = 0, checksum = 0;
    // 4 + 4 + 8 + 8 = 24 bytes, matching the offsets 4, 8 and 16 read below and the order in which
    // write_cache() writes.
    constexpr std::size_t header =
        sizeof magic + sizeof version + sizeof stored_hash + sizeof stored_size;
    if (file.size() < header || std::memcmp(file.data(), kCacheMagic, 4) != 0) {
        log::write(where + " is not a navigation cache; rebuilding");
        return nullptr;
    }
    std::memcpy(&version, file.data() + 4, sizeof version);
    std::memcpy(&stored_hash, file.data() + 8, sizeof stored_hash);
    std::memcpy(&stored_size, file.data() + 16, sizeof stored_size);
    // Tested before the input hash, which also contains the version, so that the log gives the
    // real reason for the refusal.
    if (version != kCacheVersion) {
        log::write(where + " is from another version of the game; rebuilding");
        return nullptr;
    }
    if (stored_hash != hash) {
        log::write(where + " is for other geometry; rebuilding");
        return nullptr;
    }
    // The data and its checksum must fit in what is left of the file.
    if (stored_size == 0 || file.size() < header + sizeof checksum ||
        stored_size > file.size() - header - sizeof checksum) {
        log::write(where + " is damaged; rebuilding");
        return nullptr;
    }
    // The data and checksum are now known to fit: in a file of 1032 bytes the data can be at most
    // 1032 - 24 - 8 = 1000. The test subtracts from the file size because adding to a huge stored
    // size could wrap round.
    size = static_cast<std::size_t>(stored_size);
    std::memcpy(&checksum, file.data() + header + size, sizeof checksum);
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data() + header);
    if (nav_data_checksum(bytes, size) != checksum) {
        log::write(where + " is damaged; rebuilding");
        return nullptr;
    }
    // Copied out of the file's string because the mesh will own the buffer and release it with
    // dtFree(). This also gives the alignment that detour_tile_fault() asks for.
    DetourData data(static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM)));
    if (!data) return nullptr;
    std::memcpy(data.get(), bytes, size);
    // The checksum is no seal: anyone can write a matching one, so Detour's own counts and
    // indices are checked before Detour trusts them.
    if (const char* fault = detour_tile_fault(data.get(), size)) {
        log::write(where + " is damaged (" + fault + "); rebuilding");
        return nullptr;
    }
    return data;
}

// Failures are only logged: the mesh is already installed, and the cost is another build next
// time.
void NavMesh::write_cache(std::uint64_t hash, const std::vector<unsigned char>& data) const {
    if (cache_file_.empty()) return;
    // The error-code overload does not throw. Its result is not read, since a missing directory
    // shows up as a failed write below.
    std::error_code error;
    std::filesystem::create_directories(cache_file_.parent_path(), error);
    // A temporary file renamed over the old one: a crash leaves either.
    // Unique per writer: two games may build the same mesh at once.
    std::filesystem::path temporary = cache_file_;
    temporary += ".tmp-" + std::to_string(::getpid()) + "-" +
                 std::to_string(reinterpret_cast<std::uintptr_t>(this));
    {
        // The inner block closes the stream before the rename, so the complete file is what gets
        // its final name.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // Fixed at 64 bits, as read_cache() expects, whatever the width of size_t.
        const std::uint64_t size = data.size();
        const std::uint64_t checksum = nav_data_checksum(data.data(), data.size());
        out.write(kCacheMagic, 4);
        out.write(reinterpret_cast<const char*>(&kCacheVersion), sizeof kCacheVersion);
        out.write(reinterpret_cast<const char*>(&hash), sizeof hash);
        out.write(reinterpret_cast<const char*>(&size), sizeof size);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(size));
        out.write(reinterpret_cast<const char*>(&checksum), sizeof checksum);
        // Flushed before the test, so that an error in the buffered bytes, such as a full disk, is
        // seen before the old cache is replaced.
        out.flush();
        if (!out) {
            log::write("NavMesh: cannot write the cache " + temporary.string());
            return;
        }
    }
    std::filesystem::rename(temporary, cache_file_, error);
    if (error) log::write("NavMesh: cannot write the cache " + cache_file_.string());
}

// Returns a reference to a member, so its contents change when a later call finds the mesh
// rebuilt. The counter rises on each call, including those answered from the kept result.
const NavTriangulation& NavMesh::triangulation() {
    ++triangulations_;
    if (!ensure_built()) {
        triangulation_ = {};
        triangulated_ = false;
        return triangulation_;
    }
    // Kept until the mesh is built again.
    if (triangulated_) return triangulation_;
    triangulated_ = true;
    NavTriangulation& result = triangulation_;
    result = {};
    const dtNavMesh& mesh = *mesh_;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        // Tile slots that hold no data have a null header.
        if (!tile || !tile->header) continue;
        // Polygon indices count from their own tile's first vertex, so they are shifted by the
        // vertices already collected.
        const int base = static_cast<int>(result.vertices.size());
        for (int v = 0; v < tile->header->vertCount; ++v) {
            const float* p = &tile->verts[v * 3];
            result.vertices.emplace_back(p[0], p[1], p[2]);
            for (int i = 0; i < 3; ++i) {
                if (result.lower[i] > p[i]) result.lower[i] = p[i];
                if (result.upper[i] < p[i]) result.upper[i] = p[i];
            }
        }
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            if (poly.getType() != DT_POLYTYPE_GROUND) continue;
            // Fans each convex polygon from its first vertex: one with 4 corners gives (0, 1, 2)
            // and (0, 2, 3), and n corners give n - 2 triangles, each with its area.
            for (int k = 2; k < poly.vertCount; ++k) {
                result.indices.insert(
                    result.indices.end(),
                    {base + poly.verts[0], base + poly.verts[k - 1], base + poly.verts[k]});
                result.areas.push_back(poly.getArea());
            }
        }
    }
    return result;
}

NavMeshHit NavMesh::sample_position(const glm::vec3& source, float max_distance, int area_mask) {
    NavMeshHit result;
    // Written as a negated comparison so that a NaN distance is refused along with negative ones.
    if (!ensure_built() || !(max_distance >= 0.0f) || !std::isfinite(source.x) ||
        !std::isfinite(source.y) || !std::isfinite(source.z)) {
        return result;
    }
    dtQueryFilter filter;
    // Matches the flags set in build(), where the bit number is the area: a mask of 8 finds area
    // 3.
    filter.setIncludeFlags(static_cast<unsigned short>(area_mask & 0xffff));
    const float extents[3] = {max_distance, max_distance, max_distance};
    dtPolyRef ref = 0;
    float nearest[3];
    // Finding nothing still counts as success in Detour, with the reference left at 0, hence both
    // tests.
    if (dtStatusFailed(query_->findNearestPoly(&source.x, extents, &filter, &ref, nearest)) ||
        ref == 0) {
        return result;
    }
    const glm::vec3 point(nearest[0], nearest[1], nearest[2]);
    const float distance = glm::distance(point, source);
    // The search covers a box, whose corners lie beyond the radius. With a distance of 2, a point
    // 1.5 away on both x and z is inside the box but about 2.12 away, so it is refused here.
    if (distance > max_distance) return result;
    unsigned char area = 0;
    mesh_->getPolyArea(ref, &area);
    result.position = point;
    result.distance = distance;
    result.area = area;
    result.hit = true;
    return result;
}

// Works from the surfaces and their present transforms, not from the built mesh, so it needs no
// build and also covers ground that the build filtered out.
std::vector<NavSurfaceBox> NavMesh::surface_boxes(int area_mask) const {
    std::vector<NavSurfaceBox> boxes;
    for (const NavSurface* surface : surfaces_) {
        // The range is tested first because shifting by a negative or too large count is
        // undefined. A mask of 5 selects areas 0 and 2.
        if (surface->area < 0 || surface->area > kMaxArea ||
            (static_cast<unsigned>(area_mask) >> surface->area & 1u) == 0) {
            continue;
        }
        const auto* filter = surface->get_component<MeshFilter>();
        if (!filter || !filter->mesh || filter->mesh->empty()) continue;
        const glm::mat4 matrix = surface->transform().local_to_world();
        // Starts inside out, so the first vertex sets both corners. The mesh is known not to be
        // empty by then.
        NavSurfaceBox box{glm::vec3(std::numeric_limits<float>::max()),
                          glm::vec3(-std::numeric_limits<float>::max())};
        for (const glm::vec3& p : filter->mesh->positions) {
            const glm::vec3 w = transform_point(matrix, p);
            box.lower = glm::min(box.lower, w);
            box.upper = glm::max(box.upper, w);
        }
        boxes.push_back(box);
    }
    return boxes;
}

void NavMesh::agents_in(const glm::vec2& lower, const glm::vec2& upper,
                        std::vector<CrowdMember>& out) const {
    out.clear();
    // There is no crowd until a mesh has been installed, and this lookup does not build one; `out`
    // is then simply empty.
    if (!crowd_) return;
    const dtProximityGrid* grid = crowd_->getGrid();
    if (!grid) return;
    unsigned short ids[kMaxAgentsFound];
    // The grid is flat: its second axis is world z, which `lower.y` and `upper.y` carry.
    const int found = grid->queryItems(lower.x, lower.y, upper.x, upper.y, ids, kMaxAgentsFound);
    for (int i = 0; i < found; ++i) {
        const dtCrowdAgent* agent = crowd_->getAgent(ids[i]);
        if (!agent || !agent->active) continue;
        out.push_back({{agent->npos[0], agent->npos[1], agent->npos[2]},
                       {agent->vel[0], agent->vel[1], agent->vel[2]}});
    }
}

void NavMesh::step_crowd() {
    // As if the first agent to run stepped it: no running agent, no step.
    const bool agent_runs = std::any_of(agents_.begin(), agents_.end(),
                                        [](const NavAgent* a) { return a->active_and_enabled(); });
    // With no time passed, as in a paused game, the crowd stays where it is. It is not stepped
    // either while no mesh is installed, and nothing here triggers a build.
    const float dt = world_.time().delta_time;
    if (agent_runs && crowd_ && dt > 0.0f) crowd_->update(dt, nullptr);
}

}  // namespace engine
