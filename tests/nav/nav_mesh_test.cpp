/*
 * Builds small worlds from JSON boxes and checks navigation on two levels: the mesh itself
 * (surfaces covered, sampling by radius and area, the cache file) and NavAgent components that
 * walk it through Detour's crowd. The mesh tests call ensure_built() before they query; the agent
 * tests add their components, run a frame so that the agents are placed, and only then set
 * destinations. Many expected coordinates are derived from the boxes in walkways_json(), so a
 * change there moves them too. Every test has its own world; state passes between worlds only in
 * the cache test, through its file.
 */
#include "platform/nav/nav_mesh.h"

#include <DetourCrowd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/nav/nav_agent.h"
#include "support/test_world.h"

namespace {

using engine::NavAgent;
using engine::navigation;
using engine::NavMesh;
using engine::NavMeshSource;
using testing_support::LogCapture;
using testing_support::TempDir;
using testing_support::TestWorld;

// An L of two sidewalks (area 0) joined by a crossing (area 1), and a road
// beside them that carries no NavSurface.
std::string walkways_json(float crossing_length = 8.0f) {
    // Boxes are centred on their position. walk_a spans x -20 to 20 and z -1.5 to 1.5, the
    // crossing z 1.5 to 9.5 at the default length, walk_b z 9.5 to 32.5, so the three just touch.
    // A length of 9 gives z 1 to 10, which overlaps both sidewalks and keeps them joined.
    return R"({"objects": [
        {"name": "walk_a", "position": [0, 0.125, 0], "components": {
            "MeshFilter": {"shape": "box", "size": [40, 0.25, 3]}, "NavSurface": {"area": 0}}},
        {"name": "crossing", "position": [18.5, 0.1, 5.5], "components": {
            "MeshFilter": {"shape": "box", "size": [3, 0.05, )" +
           std::to_string(crossing_length) + R"(]}, "NavSurface": {"area": 1}}},
        {"name": "walk_b", "position": [18.5, 0.125, 21], "components": {
            "MeshFilter": {"shape": "box", "size": [3, 0.25, 23]}, "NavSurface": {"area": 0}}},
        {"name": "road", "position": [0, 0.05, -8], "components": {
            "MeshFilter": {"shape": "box", "size": [40, 0.1, 12]}}}
    ]})";
}

TEST(NavMeshTest, MeshCoversTheMarkedSurfacesOnlyAndSamplesByArea) {
    TestWorld t;
    t.build(walkways_json());
    NavMesh& nav = navigation(t.world());
    ASSERT_TRUE(nav.ensure_built());
    EXPECT_EQ(nav.source(), NavMeshSource::built);

    const auto tri = nav.triangulation();
    ASSERT_FALSE(tri.indices.empty());
    // Inverted bounds, so that the first vertex replaces both.
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    for (const glm::vec3& v : tri.vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    // Inside the surfaces' outline (eroded by the agent radius), on their tops.
    EXPECT_GT(lo.x, -20.0f);
    EXPECT_LT(hi.x, 20.0f);
    EXPECT_GT(lo.z, -1.5f);  // nothing on the road at z < -2
    // 32.5 is the far end of walk_b: 21 + 23 / 2.
    EXPECT_LT(hi.z, 32.5f);
    // The sidewalk tops are at 0.125 + 0.25 / 2 = 0.25; the crossing's top is lower, at 0.125, and
    // so does not show in the maximum.
    EXPECT_NEAR(hi.y, 0.25f, 0.1f);

    // The mask has one bit per area, 1 << area: 1 selects the sidewalks, 2 the crossing. From z =
    // -8 the sidewalk's edge at -1.5 is 6.5 away, so a radius of 2 misses it and 9 reaches it. The
    // crossing's centre is 4 from either sidewalk, beyond a radius of 1.
    struct Case {
        glm::vec3 at;
        float radius;
        int mask;
        bool hit;
    };
    const Case cases[] = {
        {{0, 1, 0}, 2.0f, 1, true},        // above a sidewalk
        {{0, 0, -8}, 2.0f, 1, false},      // on the road, nothing within 2
        {{0, 0, -8}, 9.0f, 1, true},       // the sidewalk is within 9
        {{18.5, 0, 5.5}, 1.0f, 2, true},   // the crossing with its own area's bit
        {{18.5, 0, 5.5}, 1.0f, 1, false},  // ... not with the sidewalks' bit
        {{0, 1, 0}, -1.0f, 1, false},      // a negative radius finds nothing
    };
    for (const Case& c : cases) {
        const auto hit = nav.sample_position(c.at, c.radius, c.mask);
        EXPECT_EQ(hit.hit, c.hit) << c.at.x << "," << c.at.z << " r " << c.radius;
        if (c.hit) {
            EXPECT_LE(hit.distance, c.radius);
        } else {
            // A miss gives an infinite position, which cannot be mistaken for a point such as the
            // origin.
            EXPECT_TRUE(std::isinf(hit.position.x) && std::isinf(hit.position.y) &&
                        std::isinf(hit.position.z));
        }
    }
}

TEST(NavMeshTest, NoSurfacesGiveNoMeshAndSaySo) {
    TestWorld t;
    LogCapture log;
    t.build(R"({"objects": [{"name": "road", "components": {
        "MeshFilter": {"shape": "box", "size": [40, 0.1, 12]}}}]})");
    NavMesh& nav = navigation(t.world());
    EXPECT_FALSE(nav.ensure_built());
    EXPECT_TRUE(nav.triangulation().vertices.empty());
    // Mask -1 has every bit set and the radius is wide, so neither can be the cause of the miss.
    EXPECT_FALSE(nav.sample_position({0, 0, 0}, 100.0f, -1).hit);
    EXPECT_TRUE(log.contains("NavMesh: no walkable surfaces"));
}

TEST(NavMeshTest, CacheIsReadBackAndRebuiltWhenStaleOrDamaged) {
    TempDir dir;
    const auto file = dir.path() / "navmesh.bin";
    // Each call makes a new world, so only the file carries over from one to the next. The file is
    // named before ensure_built(), which is where the choice between loading and building is made.
    // The index count lets a loaded mesh be compared with a built one.
    auto build = [&](float crossing_length) {
        TestWorld t;
        t.build(walkways_json(crossing_length));
        NavMesh& nav = navigation(t.world());
        nav.set_cache_file(file);
        EXPECT_TRUE(nav.ensure_built());
        return std::pair{nav.source(), nav.triangulation().indices.size()};
    };
    const auto cold = build(8.0f);
    EXPECT_EQ(cold.first, NavMeshSource::built);
    ASSERT_TRUE(std::filesystem::exists(file));
    const auto warm = build(8.0f);
    EXPECT_EQ(warm.first, NavMeshSource::cache);
    EXPECT_EQ(warm.second, cold.second);

    {
        LogCapture log;  // other geometry: the cache is not trusted
        EXPECT_EQ(build(9.0f).first, NavMeshSource::built);
        EXPECT_TRUE(log.contains("is for other geometry"));
    }
    EXPECT_EQ(build(9.0f).first, NavMeshSource::cache);  // rewritten for the new input

    // Each round starts from a good cache for the 9 m crossing, because the builds at the end of
    // the round before have replaced the damaged file.
    for (const std::string damage : {"flip", "cut", "junk", "old version", "huge size"}) {
        const auto size = std::filesystem::file_size(file);
        // The streams below are local to their branches, so they are flushed and closed before
        // build() reads the file.
        if (damage == "old version" || damage == "huge size") {
            // Magic (4 bytes), version (4), input hash (8), data size (8).
            std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
            const std::uint32_t first = 1;
            const std::uint64_t huge = std::uint64_t{1} << 29;
            if (damage == "old version") {
                // Offset 4 is just past the magic, so only the version changes.
                f.seekp(4);
                f.write(reinterpret_cast<const char*>(&first), sizeof first);
            } else {
                // Offset 16 = 4 + 4 + 8 is the data size. Magic, version and hash stay valid, and
                // the header now claims 2^29 bytes, or 512 MiB.
                f.seekp(16);
                f.write(reinterpret_cast<const char*>(&huge), sizeof huge);
            }
        } else if (damage == "flip") {
            // Opening with in and out together does not truncate: one byte in the middle is
            // overwritten and the length stays the same.
            std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(static_cast<std::streamoff>(size / 2));
            f.put('\x5a');
        } else if (damage == "cut") {
            std::filesystem::resize_file(file, size - 10);
        } else {
            // The temporary stream closes at the end of the statement, so the text is on file
            // before the rebuild.
            std::ofstream(file, std::ios::trunc) << "not a mesh";
        }
        LogCapture log;
        EXPECT_EQ(build(9.0f).first, NavMeshSource::built) << damage;
        EXPECT_TRUE(log.contains("rebuilding")) << damage;
        EXPECT_EQ(log.contains("from another version"), damage == "old version") << damage;
        EXPECT_EQ(build(9.0f).first, NavMeshSource::cache) << damage;
    }
}

TEST(NavAgentTest, WalksAcrossTheCrossingToItsDestinationWithARealPendingPath) {
    TestWorld t;
    t.build(walkways_json());
    auto& walker = t.world().create_object("walker");
    walker.transform().set_position({-15, 0.25f, 0});
    auto& agent = walker.add_component<NavAgent>();
    t.frames(1);
    ASSERT_TRUE(agent.on_mesh());
    EXPECT_FALSE(agent.path_pending());

    const glm::vec3 goal(18.5f, 0.25f, 30.0f);
    ASSERT_TRUE(agent.set_destination(goal));
    // Planned by the crowd's next step, not inside the request.
    EXPECT_TRUE(agent.path_pending());
    // Exact comparison is right here: no step has run since the request, so there is no velocity
    // yet.
    EXPECT_EQ(agent.desired_velocity(), glm::vec3(0.0f));
    t.frames(1);
    EXPECT_FALSE(agent.path_pending());
    // The way is an L: 18.5 + 15 = 33.5 along x, then 30 along z, 63.5 in all, less what cutting
    // the corner saves. The straight line would be about 45 and fall outside the tolerance.
    EXPECT_NEAR(agent.remaining_distance(), 33.5f + 30.0f, 6.0f);

    t.run_for(30.0);
    EXPECT_LT(glm::distance(walker.transform().position(), goal), 0.6f);
    EXPECT_LT(glm::length(agent.desired_velocity()), 0.1f);

    // Stopped: no wish to move, and a destination set meanwhile waits.
    agent.set_is_stopped(true);
    // The request is accepted while stopped, but no path becomes pending until
    // set_is_stopped(false) below releases it.
    EXPECT_TRUE(agent.set_destination({-15, 0.25f, 0}));
    EXPECT_FALSE(agent.path_pending());
    const glm::vec3 held = walker.transform().position();
    t.run_for(2.0);
    EXPECT_LT(glm::distance(walker.transform().position(), held), 0.05f);
    agent.set_is_stopped(false);
    EXPECT_TRUE(agent.path_pending());
    t.run_for(3.0);
    EXPECT_GT(glm::length(agent.desired_velocity()), 1.0f);
}

TEST(NavAgentTest, TheCrowdStepsOnlyInFramesWhereSomeAgentRuns) {
    TestWorld t;
    t.build(walkways_json());
    auto& walker = t.world().create_object("walker");
    walker.transform().set_position({-15, 0.25f, 0});
    auto& walking = walker.add_component<NavAgent>();
    auto& bystander = t.world().create_object("bystander");
    bystander.transform().set_position({-19, 0.25f, 0});
    auto& standing = bystander.add_component<NavAgent>();
    t.frames(1);
    ASSERT_TRUE(walking.set_destination({18.5f, 0.25f, 30.0f}));
    t.frames(30);
    // Where the crowd has its agents, west to east: the bystander, the walker.
    auto crowd_xs = [&t] {
        std::vector<engine::CrowdMember> members;
        // Reads the crowd's own positions, not the objects' transforms; the checks below depend on
        // the two being able to differ.
        navigation(t.world()).agents_in({-100, -100}, {100, 100}, members);
        std::vector<float> xs;
        for (const auto& m : members) xs.push_back(m.position.x);
        std::sort(xs.begin(), xs.end());
        return xs;
    };
    ASSERT_EQ(crowd_xs().size(), 2u);

    walking.set_enabled(false);
    standing.set_enabled(false);
    // Compared exactly below, since positions that are not stepped do not change even by rounding.
    const std::vector<float> held = crowd_xs();
    t.frames(10);
    EXPECT_EQ(crowd_xs(), held) << "no agent runs: the crowd holds still";

    // Any agent that runs steps the whole crowd, the disabled walker with it,
    // before the agents' late_update() reads it.
    standing.set_enabled(true);
    t.frames(10);
    // Index 1 is the walker: it started 4 m east of the bystander and heads further east.
    EXPECT_GT(crowd_xs()[1], held[1] + 0.5f);
    EXPECT_FLOAT_EQ(walker.transform().position().x, held[1])
        << "a disabled agent's object stays where its last update put it";
}

TEST(NavAgentTest, OffMeshAgentAndUnreachableTargetsAreRefused) {
    TestWorld t;
    LogCapture log;
    t.build(walkways_json());
    auto& lost = t.world().create_object("lost");
    // Some 80 m beyond the nearest surface, whose edges end at x = 20 and z = 32.5.
    lost.transform().set_position({100, 0, 100});
    auto& stray = lost.add_component<NavAgent>();
    auto& walker = t.world().create_object("walker");
    walker.transform().set_position({0, 0.25f, 0});
    auto& agent = walker.add_component<NavAgent>();
    t.frames(1);
    EXPECT_FALSE(stray.on_mesh());
    EXPECT_FALSE(stray.set_destination({0, 0, 0}));
    // Still one line after both the failed placement and the refused destination.
    EXPECT_EQ(log.count("NavAgent: lost is not on the navigation mesh"), 1);

    EXPECT_FALSE(agent.set_destination(glm::vec3(INFINITY)));
    EXPECT_TRUE(agent.set_destination({100, 0, 100}));  // accepted, but leads nowhere
    t.frames(2);
    EXPECT_FALSE(agent.path_pending());
    EXPECT_LT(glm::length(agent.desired_velocity()), 0.1f);
}

// A walk of more polygons than the crowd's 256-polygon corridor holds: a
// straight sidewalk 3 km long, whose polygons are at most 12 m long.
TEST(NavAgentTest, AWalkLongerThanTheCrowdsCorridorGoesAllTheWayInLegs) {
    TestWorld t;
    t.build(R"({"objects": [{"name": "walk", "position": [0, 0.125, 1500], "components": {
        "MeshFilter": {"shape": "box", "size": [4, 0.25, 3000]}, "NavSurface": {"area": 0}}}]})");
    auto& walker = t.world().create_object("walker");
    walker.transform().set_position({0, 0.25f, 2});
    auto& agent = walker.add_component<NavAgent>();
    agent.speed = 30.0f;
    // Reaches 30 m/s in 0.3 s, about 18 frames, well before the speed check below starts at frame
    // 31.
    agent.acceleration = 100.0f;
    t.frames(1);
    ASSERT_TRUE(agent.on_mesh());
    const glm::vec3 goal(0, 0.25f, 2998);
    ASSERT_TRUE(agent.set_destination(goal));
    t.frames(1);
    EXPECT_NEAR(agent.remaining_distance(), 2996.0f, 10.0f)
        << "on to the destination, past the leg";

    dtCrowd& crowd = *navigation(t.world()).crowd();
    int longest = 0;
    int slow = 0;  // frames under half speed on the way, once up to speed
    // 110 s of frames at 60 a second; 2996 m at 30 m/s needs about 100 s.
    for (int frame = 0; frame < 60 * 110; ++frame) {
        const glm::vec3 before = walker.transform().position();
        t.frames(1);
        longest = std::max(longest, crowd.getAgent(agent.crowd_index())->corridor.getPathCount());
        const float step = glm::distance(walker.transform().position(), before);
        // A full step is 30 / 60 = 0.5 m, so under 0.25 m counts as slow. The start and the last
        // 10 m are left out, where speeding up and braking are expected.
        if (frame > 30 && glm::distance(before, goal) > 10.0f && step < 0.5f * 30.0f / 60.0f) {
            ++slow;
        }
    }
    EXPECT_LT(glm::distance(walker.transform().position(), goal), 0.6f);
    EXPECT_GT(longest, 20) << "the walk has real legs";
    EXPECT_LT(longest, 160) << "a leg stays well inside the corridor";
    EXPECT_EQ(slow, 0) << "the next leg is planned before the walker slows down for this one";
    // At least 250 polygons in legs of under 160 take two legs or more, yet these do not count as
    // new requests.
    EXPECT_EQ(agent.destination_requests(), 1);
}

}  // namespace
