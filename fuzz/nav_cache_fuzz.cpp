// The navigation cache: whatever bytes are in the cache file, the mesh loads from them or is
// rebuilt, and queries on whatever loaded neither crash nor leak. The input is the file as
// stored, except that its geometry key, data size and checksum are made to match before it is
// written, as in a crafted file: otherwise nearly every input would stop at the checksum.

#include <DetourNavMeshQuery.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/catalog/game_classes.h"
#include "fuzz_support.h"
#include "platform/core/class_registry.h"
#include "platform/core/world.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_surface.h"
#include "platform/platform_classes.h"
#include "platform/scene_io/scene_loader.h"

namespace {

// An L of two walkways: a few polygons with neighbours, a bounding-volume tree with inner nodes.
constexpr const char* kWalkways = R"({"objects": [
    {"name": "walk_a", "position": [0, 0.125, 0], "components": {
        "MeshFilter": {"shape": "box", "size": [12, 0.25, 4]}, "NavSurface": {"area": 0}}},
    {"name": "walk_b", "position": [4, 0.125, 6], "components": {
        "MeshFilter": {"shape": "box", "size": [4, 0.25, 8]}, "NavSurface": {"area": 1}}}]})";

// The cache file: magic (4 bytes), version (4), geometry key (8), data size (8), the data, and
// the data's checksum (8).
constexpr std::size_t kKeyAt = 8, kSizeAt = 16, kDataAt = 24, kChecksumSize = 8;

struct Fixture {
    engine::ClassRegistry registry;
    engine::World* world = nullptr;
    std::vector<engine::NavSurface*> surfaces;
    std::filesystem::path cache = fuzzing::scratch_dir() / "navmesh.bin";

    Fixture() {
        game::register_game_classes(registry);
        // Never destroyed: at exit the engine's class-wide lists may already be gone.
        world = new engine::World(registry, 1);
        engine::install_platform_assets(world->assets(), GAME_CONTENT_DIR);
        auto checked =
            engine::SceneLoader::check_text(registry, kWalkways, "walkways", &world->assets());
        fuzzing::require(checked.document.has_value());
        for (engine::GameObject* root : engine::SceneLoader::build(*world, *checked.document))
            surfaces.push_back(root->get_component<engine::NavSurface>());
        // Built once without a cache, for the key every input is given.
        fuzzing::require(engine::navigation(*world).ensure_built());
        engine::navigation(*world).set_cache_file(cache);
    }
};

void query(engine::NavMesh& nav) {
    for (const glm::vec3 at : {glm::vec3(0, 1, 0), glm::vec3(4, 1, 8), glm::vec3(30, 0, 30)})
        nav.sample_position(at, 3.0f, -1);
    nav.triangulation();
    const dtNavMeshQuery* query = nav.query();
    if (!query) return;
    const float extents[3] = {2, 2, 2};
    const float from[3] = {-5, 0.25f, 0}, to[3] = {4, 0.25f, 9};
    dtPolyRef start = 0, end = 0, path[64];
    float point[3], straight[64 * 3];
    int count = 0, straight_count = 0;
    query->findNearestPoly(from, extents, &nav.walk_filter(), &start, point);
    query->findNearestPoly(to, extents, &nav.walk_filter(), &end, point);
    if (!start || !end) return;
    if (dtStatusFailed(query->findPath(start, end, from, to, &nav.walk_filter(), path, &count, 64)))
        return;
    query->findStraightPath(from, to, path, count, straight, nullptr, nullptr, &straight_count, 64);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzzing::silence_log(), true);
    (void)quiet;
    static Fixture& fixture = *new Fixture;
    engine::NavMesh& nav = engine::navigation(*fixture.world);

    std::string file(reinterpret_cast<const char*>(data), size);
    if (file.size() >= kDataAt + kChecksumSize) {
        const std::uint64_t key = nav.input_hash();
        const std::uint64_t data_size = file.size() - kDataAt - kChecksumSize;
        const std::uint64_t checksum = engine::nav_data_checksum(
            reinterpret_cast<const unsigned char*>(file.data() + kDataAt), data_size);
        std::memcpy(file.data() + kKeyAt, &key, sizeof key);
        std::memcpy(file.data() + kSizeAt, &data_size, sizeof data_size);
        std::memcpy(file.data() + kDataAt + data_size, &checksum, sizeof checksum);
    }
    std::ofstream(fixture.cache, std::ios::binary | std::ios::trunc)
        .write(file.data(), static_cast<std::streamsize>(file.size()));

    // Leaving and joining again, in the same order, builds the same geometry anew.
    for (engine::NavSurface* surface : fixture.surfaces) nav.remove(*surface);
    for (engine::NavSurface* surface : fixture.surfaces) nav.add(*surface);
    fuzzing::require(nav.ensure_built());
    query(nav);
    return 0;
}
