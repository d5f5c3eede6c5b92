// The navigation cache as a file anyone can replace: whatever is there, the game rebuilds the
// mesh instead of hanging, crashing or leaking.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/nav/nav_mesh.h"
#include "support/test_world.h"

namespace {

namespace fs = std::filesystem;
using engine::navigation;
using engine::NavMesh;
using engine::NavMeshSource;
using testing_support::LogCapture;
using testing_support::TempDir;
using testing_support::TestWorld;

// An L of two walkways: a mesh of a few polygons, built in milliseconds.
constexpr const char* kWalkway = R"({"objects": [
    {"name": "walk_a", "position": [0, 0.125, 0], "components": {
        "MeshFilter": {"shape": "box", "size": [12, 0.25, 4]}, "NavSurface": {"area": 0}}},
    {"name": "walk_b", "position": [4, 0.125, 6], "components": {
        "MeshFilter": {"shape": "box", "size": [4, 0.25, 8]}, "NavSurface": {"area": 0}}}]})";

// The defaults stand for failure, so a load that gives up early reports no source and no path.
struct Loaded {
    NavMeshSource source = NavMeshSource::none;
    bool sampled = false;  // a point on the walkway was found
    bool walked = false;   // and a path from one end to the other
};

// Builds the walkway with `file` as its cache and queries what came of it.
Loaded load(const fs::path& file) {
    // Each call has a world of its own, so no mesh is carried over in memory and the file is the
    // only link between two loads.
    TestWorld t;
    t.build(kWalkway);
    NavMesh& nav = navigation(t.world());
    // The path has to be set before `ensure_built`, which is where the cache is read or written.
    nav.set_cache_file(file);
    Loaded loaded;
    if (!nav.ensure_built()) return loaded;
    loaded.source = nav.source();
    // The walkway's top is at 0.25 (centre 0.125 plus half of 0.25), so a point at height 1 lies
    // well within the search distance of 2.
    loaded.sampled = nav.sample_position({0, 1, 0}, 2.0f, -1).hit;
    EXPECT_FALSE(nav.triangulation().indices.empty());
    const float extents[3] = {1, 1, 1};
    // Both ends lie on `walk_a`, which reaches from -6 to 6 along x.
    const float from[3] = {-4, 0.25f, 0}, to[3] = {4, 0.25f, 0};
    dtPolyRef start = 0, end = 0, path[64];
    float point[3];
    int count = 0;
    const dtNavMeshQuery& query = *nav.query();
    query.findNearestPoly(from, extents, &nav.walk_filter(), &start, point);
    query.findNearestPoly(to, extents, &nav.walk_filter(), &end, point);
    // A reference of 0 means no polygon was found. Detour also reports success for a path that
    // only gets part of the way, so the last polygon must be compared with the goal.
    loaded.walked = start && end &&
                    dtStatusSucceed(query.findPath(start, end, from, to, &nav.walk_filter(), path,
                                                   &count, 64)) &&
                    count > 0 && path[count - 1] == end;
    return loaded;
}

// The cache file: magic (4 bytes), version (4), input hash (8), data size (8), the data, and
// the data's checksum (8).
constexpr std::size_t kDataAt = 24;

std::vector<unsigned char> read_bytes(const fs::path& file) {
    // A file that cannot be opened gives an empty vector, which the size check in `rewrite_tile`
    // then catches.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Where Detour itself finds each section of the tile.
struct Sections {
    // Byte offsets from the start of the tile, not counts.
    std::size_t polys, detail_meshes, detail_tris, bv_nodes;
};

// Taken by value because adding a tile to a mesh writes links into its bytes. The caller's copy
// stays as it was in the file.
Sections sections_of(std::vector<unsigned char> tile) {
    dtNavMesh mesh;  // without DT_TILE_FREE_DATA: the copy stays ours
    // Only the const overload of `getTile` is public, so the call has to go through a const
    // reference.
    const dtNavMesh& read = mesh;
    EXPECT_TRUE(dtStatusSucceed(mesh.init(tile.data(), static_cast<int>(tile.size()), 0)));
    const dtMeshTile& t = *read.getTile(0);
    const auto at = [&](const void* p) {
        return static_cast<std::size_t>(static_cast<const unsigned char*>(p) - tile.data());
    };
    return {at(t.polys), at(t.detailMeshes), at(t.detailTris), at(t.bvTree)};
}

// A tile to alter, as one who rewrites the cache's checksum afterwards would.
struct Tile {
    std::vector<unsigned char> bytes;
    // Found once, before any alteration, so the sections can still be reached after the header's
    // counts have been spoiled.
    Sections at;
    dtMeshHeader& header() { return *reinterpret_cast<dtMeshHeader*>(bytes.data()); }
    // The pointer is worked out anew on each call, so it stays right after `bytes` has been
    // resized. A reference kept across a resize would not.
    dtPoly& poly(int i) { return reinterpret_cast<dtPoly*>(bytes.data() + at.polys)[i]; }
    dtPolyDetail& detail(int i) {
        return reinterpret_cast<dtPolyDetail*>(bytes.data() + at.detail_meshes)[i];
    }
    unsigned char* detail_tris() { return bytes.data() + at.detail_tris; }
    dtBVNode& bv_node(int i) { return reinterpret_cast<dtBVNode*>(bytes.data() + at.bv_nodes)[i]; }
};

void rewrite_tile(const fs::path& file, const std::function<void(Tile&)>& alter) {
    const std::vector<unsigned char> old = read_bytes(file);
    ASSERT_GT(old.size(), kDataAt + 8);
    std::uint64_t size = 0;
    // The size follows magic, version and input hash: 4 + 4 + 8 = 16.
    std::memcpy(&size, old.data() + 16, sizeof size);
    ASSERT_EQ(old.size(), kDataAt + size + 8);
    Tile tile{{old.begin() + kDataAt, old.begin() + static_cast<std::ptrdiff_t>(kDataAt + size)},
              {}};
    // This has to come before `alter`, since Detour must be able to load the tile to find its
    // sections.
    tile.at = sections_of(tile.bytes);
    alter(tile);
    // An alteration may have changed the length, so the stored size is taken again.
    size = tile.bytes.size();
    // The checksum fits the altered bytes, so it cannot be the reason for a refusal: only the
    // checks on the tile itself can be.
    const std::uint64_t checksum = engine::nav_data_checksum(tile.bytes.data(), tile.bytes.size());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // Magic, version and input hash are kept, so the file still passes for the cache of this same
    // walkway.
    out.write(reinterpret_cast<const char*>(old.data()), 16);
    out.write(reinterpret_cast<const char*>(&size), sizeof size);
    out.write(reinterpret_cast<const char*>(tile.bytes.data()), static_cast<std::streamsize>(size));
    out.write(reinterpret_cast<const char*>(&checksum), sizeof checksum);
}

TEST(NavCacheTest, ATileThatDoesNotHoldTogetherIsRebuiltNotTrusted) {
    struct Case {
        const char* name;
        std::function<void(Tile&)> alter;
    };
    // In Detour's bounding volume tree, a node with `i` of 0 or more is a leaf and names a
    // polygon. A negative `i` is the number of nodes to skip when its subtree is missed.
    const auto first_node_where = [](Tile& t, bool leaf) {
        for (int n = 0; n < t.header().bvNodeCount; ++n) {
            if ((t.bv_node(n).i >= 0) == leaf) return n;
        }
        // A tree without such a node fails the test, and index 0 lets the alteration go on within
        // the array.
        ADD_FAILURE() << "no such node";
        return 0;
    };
    // Each case breaks one thing in a tile that is otherwise good, so a failure points to the
    // check concerned. The names appear in the trace of a failing case.
    const Case cases[] = {
        {"a hundred million vertices", [](Tile& t) { t.header().vertCount = 100'000'000; }},
        {"a negative detail vertex count", [](Tile& t) { t.header().detailVertCount = -1; }},
        {"no links", [](Tile& t) { t.header().maxLinkCount = 0; }},
        {"four bytes short", [](Tile& t) { t.bytes.resize(t.bytes.size() - 4); }},
        {"sixteen bytes over", [](Tile& t) { t.bytes.resize(t.bytes.size() + 16); }},
        {"a vertex index past the last vertex",
         [](Tile& t) {
             t.poly(0).verts[1] = static_cast<unsigned short>(t.header().vertCount + 100);
         }},
        {"seven vertices in a polygon", [](Tile& t) { t.poly(0).vertCount = 7; }},
        {"a ground polygon of two vertices", [](Tile& t) { t.poly(0).vertCount = 2; }},
        {"a neighbour past the last polygon",
         [](Tile& t) {
             // Neighbours are stored as index plus one, with 0 for none. The last valid value is
             // therefore `polyCount`, and this is the first one past it.
             t.poly(0).neis[0] = static_cast<unsigned short>(t.header().polyCount + 1);
         }},
        {"a polygon of an unknown type", [](Tile& t) { t.poly(0).areaAndtype |= 0xc0; }},
        {"a detail mesh past the detail vertices",
         [](Tile& t) {
             t.detail(0).vertBase = static_cast<unsigned>(t.header().detailVertCount);
             // Starting at the very end is harmless while the mesh has no vertices of its own;
             // with one, its range ends one past the last.
             t.detail(0).vertCount = 1;
         }},
        {"a detail mesh past the detail triangles",
         [](Tile& t) { t.detail(0).triBase = static_cast<unsigned>(t.header().detailTriCount); }},
        {"a detail triangle's corner past its mesh", [](Tile& t) { t.detail_tris()[0] = 200; }},
        {"a ground polygon without detail triangles", [](Tile& t) { t.detail(0).triCount = 0; }},
        {"a vertex that is not a number",
         [](Tile& t) {
             // The vertices follow the header directly, so this is the x of the first one.
             // Not-a-number makes every ordered comparison false, so a plain range check can miss
             // it.
             float* verts = reinterpret_cast<float*>(t.bytes.data() + sizeof(dtMeshHeader));
             verts[0] = std::numeric_limits<float>::quiet_NaN();
         }},
        {"fewer detail meshes than ground polygons",
         [](Tile& t) {
             // The size still adds up: the bytes of one detail mesh move to the detail vertices.
             static_assert(sizeof(dtPolyDetail) == 12 && sizeof(float) * 3 == 12);
             t.header().detailMeshCount -= 1;
             t.header().detailVertCount += 1;
         }},
        {"a leaf naming a polygon past the last",
         [&](Tile& t) { t.bv_node(first_node_where(t, true)).i = t.header().polyCount; }},
        {"a subtree skipping past the last node",
         [&](Tile& t) { t.bv_node(first_node_where(t, false)).i = -(t.header().bvNodeCount + 1); }},
        {"its bounds inside out",
         [](Tile& t) { std::swap(t.header().bmin[0], t.header().bmax[0]); }},
    };
    TempDir dir;
    const fs::path file = dir.path() / "navmesh.bin";
    // With no file there yet, the mesh is built and saved; that saved file is what the cases
    // alter.
    ASSERT_EQ(load(file).source, NavMeshSource::built);
    {
        // The rewrite alone keeps a cache good: what follows is each alteration's doing.
        rewrite_tile(file, [](Tile&) {});
        const Loaded loaded = load(file);
        EXPECT_EQ(loaded.source, NavMeshSource::cache);
        EXPECT_TRUE(loaded.sampled && loaded.walked);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a good file each time, because the load at the end of the previous case has
        // saved a new one.
        rewrite_tile(file, c.alter);
        // Capturing starts after the rewrite, so the log holds only what the next load says.
        LogCapture log;
        const Loaded loaded = load(file);
        // Being rebuilt is not enough: the mesh must also answer queries, as the next line checks.
        EXPECT_EQ(loaded.source, NavMeshSource::built);
        EXPECT_TRUE(loaded.sampled && loaded.walked);
        // One line for one damaged file; a second would mean the load stumbled over it again or
        // over something else.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("is damaged ("), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find("; rebuilding"), std::string::npos) << log.lines()[0];
        EXPECT_EQ(load(file).source, NavMeshSource::cache);  // written again as built
    }
}

// Detour's init gives up on these before it takes the data over; the sanitized build's leak
// check fails this test if the data is then left behind.
TEST(NavCacheTest, ATileOfAnotherKindIsRefusedAndFreed) {
    TempDir dir;
    const fs::path file = dir.path() / "navmesh.bin";
    ASSERT_EQ(load(file).source, NavMeshSource::built);
    // Both fields are in the tile's header. The version is set relative to Detour's own constant,
    // so it stays wrong when the library moves on.
    const std::function<void(Tile&)> alterations[] = {
        [](Tile& t) { t.header().magic = 0x4b43414a; },
        [](Tile& t) { t.header().version = DT_NAVMESH_VERSION + 1; },
    };
    for (const auto& alter : alterations) {
        // The second round relies on the first load having replaced the refused file, since
        // `rewrite_tile` needs a tile that Detour accepts.
        rewrite_tile(file, alter);
        LogCapture log;
        const Loaded loaded = load(file);
        EXPECT_EQ(loaded.source, NavMeshSource::built);
        EXPECT_TRUE(loaded.sampled && loaded.walked);
        EXPECT_TRUE(log.contains("rebuilding"));
    }
}

// Fails the test instead of hanging it: if the game still waits on the FIFO after a while, a
// writer opens and closes it, which ends the wait.
class FifoWatch {
public:
    // The wait starts with construction. `finish` must be called once before the object goes,
    // because destroying a thread that was not joined ends the program.
    explicit FifoWatch(fs::path fifo)
        : fifo_(std::move(fifo)), thread_([this] {
              std::unique_lock lock(mutex_);
              // The condition is tested before sleeping and after each wake-up, so a `finish` that
              // comes before the wait, or a wake-up without cause, does no harm.
              if (done_changed_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; }))
                  return;
              stuck_ = true;
              // Opening without blocking fails at once when nobody reads the FIFO, so the watcher
              // cannot get stuck itself. If the game is waiting, the open lets it go on and the
              // close gives it an end of file.
              const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
              if (fd >= 0) ::close(fd);
          }) {}
    // True when the game was still waiting on the FIFO.
    bool finish() {
        {
            // Setting the flag under the lock keeps the change from slipping between the watcher's
            // test and its sleep, where the notification would be lost.
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_changed_.notify_one();
        thread_.join();
        // The thread has ended by now, so the flag can be read without the lock.
        return stuck_;
    }

private:
    fs::path fifo_;
    std::mutex mutex_;
    std::condition_variable done_changed_;
    bool done_ = false;
    bool stuck_ = false;
    // Declared last because members are initialised in the order of declaration: the thread uses
    // the path, the mutex and the flags as soon as it starts.
    std::thread thread_;
};

TEST(NavCacheTest, AFifoOrAFolderInPlaceOfTheCacheIsRefusedAtOnce) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* logged;
    };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "is a FIFO, not a file; rebuilding"},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); },
         "is a directory, not a file; rebuilding"},
        {"a file larger than any mesh",
         [](const fs::path& p) {
             std::ofstream(p, std::ios::binary) << "NAVC";
             fs::resize_file(p, std::uintmax_t{1} << 30);  // sparse: nothing is written
         },
         "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case makes its own thing under the same file name, so each needs an empty folder.
        TempDir dir;
        const fs::path file = dir.path() / "navmesh.bin";
        c.make(file);
        LogCapture log;
        // Has to start before the load, which could block this thread for good on a FIFO without a
        // writer.
        FifoWatch watch(file);
        const Loaded loaded = load(file);
        // Called straight after the load, and by an EXPECT, so the thread is joined whatever the
        // checks below find.
        EXPECT_FALSE(watch.finish()) << "waited on the cache";
        EXPECT_EQ(loaded.source, NavMeshSource::built);
        EXPECT_TRUE(loaded.sampled && loaded.walked);
        EXPECT_TRUE(log.contains(c.logged));
    }
}

}  // namespace
