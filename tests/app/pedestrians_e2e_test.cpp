// The pedestrians in the real game scene, through the built game binary:
// walking the sidewalks for a minute, and the player's car hitting one hard
// and one gently.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/game_process.h"
#include "support/test_world.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::TempDir;

struct GameRun {
    int exit_code = -1;
    std::string output;
    json dump;
};

GameRun run_game(const TempDir& scratch, const std::string& name, const std::string& script,
                 const std::string& args) {
    const fs::path script_file = scratch.path() / (name + ".txt");
    const fs::path dump_file = scratch.path() / (name + ".json");
    std::ofstream(script_file) << script;
    const std::string command =
        std::string(GAME_BINARY_PATH) + " --headless --scene 2 --data-dir " +
        (scratch.path() / "data").string() + " --input " + script_file.string() + " --dump-state " +
        dump_file.string() + " " + args + " 2>&1";
    GameRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    while (std::fgets(buffer.data(), buffer.size(), pipe)) run.output += buffer.data();
    const int status = ::pclose(pipe);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(dump_file);
    if (in) run.dump = json::parse(in, nullptr, false);
    return run;
}

glm::vec3 position(const json& o) { return {o["position"][0], o["position"][1], o["position"][2]}; }

// Footprint (x, z half sizes) of an object drawn as a box.
struct Rect {
    glm::vec2 centre, half;
    bool contains(glm::vec2 p, float margin = 0.0f) const {
        return std::abs(p.x - centre.x) < half.x - margin &&
               std::abs(p.y - centre.y) < half.y - margin;
    }
};

// Objects under `group` whose names begin with `name`.
std::vector<Rect> rects(const json& dump, const std::string& group, const std::string& name) {
    std::vector<Rect> out;
    for (const json& o : dump["objects"]) {
        const std::string path = o["path"];
        const std::string leaf = path.substr(path.rfind('/') + 1);
        if (path.rfind(group, 0) != 0 || leaf.rfind(name, 0) != 0 ||
            !o["components"].contains("MeshFilter"))
            continue;
        const json& size = o["components"]["MeshFilter"]["size"];
        out.push_back({{o["position"][0], o["position"][2]},
                       {size[0].get<float>() / 2, size[2].get<float>() / 2}});
    }
    return out;
}

std::vector<const json*> pedestrians(const json& dump) {
    std::vector<const json*> out;
    for (const json& o : dump["objects"]) {
        if (o["tag"] == "Human") out.push_back(&o);
    }
    return out;
}

// The population controller's count of the pedestrians it holds beyond the
// spawners' 32: each one it places adds one, each far one removed takes one.
int controller_humans(const json& dump) {
    for (const json& o : dump["objects"]) {
        if (o["components"].contains("AIContoller")) {
            return o["components"]["AIContoller"]["currentHumans"].get<int>();
        }
    }
    ADD_FAILURE() << "no population controller in the dump";
    return 0;
}

TEST(PedestriansEndToEnd, AMinuteOnTheSidewalksAndCrossingsWithTheCarParked) {
    TempDir scratch;
    const GameRun start = run_game(scratch, "start", "", "--seconds 1");
    const GameRun later = run_game(scratch, "later", "", "--seconds 60");
    ASSERT_EQ(start.exit_code, 0) << start.output;
    ASSERT_EQ(later.exit_code, 0) << later.output;
    const auto before = pedestrians(start.dump);
    const auto after = pedestrians(later.dump);
    // 30 walkers and the talking pair, and those the population controller keeps.
    ASSERT_EQ(before.size(), 32u + controller_humans(start.dump));
    ASSERT_EQ(after.size(), 32u + controller_humans(later.dump));

    const auto buildings = rects(later.dump, "City/buildings_", "building_");
    const auto roads = rects(later.dump, "City/Roads/", "road_");
    const auto crossings = rects(later.dump, "Walkways/", "crossing_");
    ASSERT_GT(buildings.size(), 300u);
    ASSERT_EQ(roads.size(), 18u);
    // Four at each of the 81 junctions but where an outer street has no arm.
    ASSERT_EQ(crossings.size(), 288u);
    int moved = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        const json& ped = *after[i];
        const glm::vec3 p = position(ped);
        const glm::vec2 ground(p.x, p.z);
        const std::string name = ped["path"];
        // Those the controller placed since come after the first ones.
        if (i < before.size() && glm::distance(position(*before[i]), p) > 3.0f) ++moved;
        EXPECT_GT(p.y, 0.05f) << name << " fell through";
        EXPECT_LT(p.y, 0.45f) << name << " is off the ground";
        for (const Rect& b : buildings)
            EXPECT_FALSE(b.contains(ground)) << name << " in a building";
        bool on_crossing = false;
        for (const Rect& c : crossings) on_crossing = on_crossing || c.contains(ground, -0.1f);
        if (!on_crossing) {
            for (const Rect& r : roads)
                EXPECT_FALSE(r.contains(ground, 0.05f)) << name << " on a lane";
        }
        // The dump lists the behaviour's timers and the animator's parameters.
        const json& control = ped["components"]["AICharacterControl"];
        for (const char* field : {"action_timer", "reaction_pause_timer", "talk_timer", "fear",
                                  "near_car", "boundsSize"}) {
            EXPECT_TRUE(control.contains(field)) << field;
        }
        EXPECT_TRUE(ped["components"]["Animator"]["parameters"].is_object());
        EXPECT_TRUE(ped["components"]["Animator"].contains("state"));
    }
    EXPECT_GE(moved, 24) << "the walkers walk (the talkers stand)";
}

// Half a kilometre down the street the 32 pedestrians the spawners placed at
// the start are far behind and gone; they were never counted, so their going
// gives the controller no room: what is left is what it made, within its cap.
TEST(PedestriansEndToEnd, DrivingAwayFromTheStartersLeavesOnlyWhatTheCapHolds) {
    TempDir scratch;
    const GameRun away =
        run_game(scratch, "away", "at 0.2 press button_back\nat 0.5 axis Vertical 1 for 40\n",
                 "--seconds 50");
    ASSERT_EQ(away.exit_code, 0) << away.output;
    EXPECT_GT(position(testing_support::dumped_object(away.dump, "car01")).x, 400.0f);
    const int counted = controller_humans(away.dump);
    EXPECT_GE(counted, 0);
    EXPECT_LE(counted, 8);
    EXPECT_EQ(static_cast<int>(pedestrians(away.dump).size()), counted)
        << "every pedestrian alive is one the controller counted";
}

// The car starts on the east-west street facing +x; a talker stands in its lane.
constexpr const char* kStander = "--spawn pedestrian_talk_0@5,0.1,-1327.8,-90";

// Pedestrians that have died (their behaviour gone), each with its hips: the
// dump lists every object followed by its subtree.
std::vector<std::pair<const json*, const json*>> dead_bodies(const json& dump) {
    std::vector<std::pair<const json*, const json*>> out;
    const json& objects = dump["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const json& o = objects[i];
        if (o["tag"] != "Human" || o["components"].contains("AICharacterControl")) continue;
        const std::string hips = o["path"].get<std::string>() + "/model/Hips";
        const json* found = nullptr;
        for (std::size_t k = i + 1; k < objects.size() && !found; ++k) {
            if (objects[k]["path"] == hips) found = &objects[k];
        }
        out.emplace_back(&o, found);
    }
    return out;
}

TEST(PedestriansEndToEnd, AHardHitKillsRagdollsAndRemovesTheBody) {
    TempDir scratch;
    // Full throttle through the stander, then braking: the car stays near
    // enough that the body goes by its own timer, not as a far object.
    const std::string script =
        "at 0.2 press button_back\nat 0.5 axis Vertical 1 for 3.5\nat 4 axis Vertical -1 for 2\n";
    const GameRun hit = run_game(scratch, "hit", script, std::string("--seconds 8 ") + kStander);
    ASSERT_EQ(hit.exit_code, 0) << hit.output;
    const auto dead = dead_bodies(hit.dump);
    ASSERT_EQ(dead.size(), 1u) << "the one in the lane";
    const json& components = (*dead[0].first)["components"];
    EXPECT_FALSE(components.contains("NavAgent"));
    EXPECT_TRUE(components["Rigidbody"]["is_kinematic"]);
    EXPECT_TRUE(components["CapsuleCollider"]["is_trigger"]);
    const std::string cry = components["AudioSource"]["clip"];
    EXPECT_TRUE(cry == "death_cry_1" || cry == "death_cry_2") << cry;
    ASSERT_NE(dead[0].second, nullptr);
    const json& hips = *dead[0].second;
    EXPECT_FALSE(hips["components"]["Rigidbody"]["is_kinematic"]);
    const glm::vec3 lying = position(hips);
    EXPECT_GT(lying.y, 0.0f) << "not under the road";
    EXPECT_LT(lying.y, 0.5f) << "lying down";
    EXPECT_GT(lying.x, 6.0f) << "thrown ahead of the car";

    const GameRun later =
        run_game(scratch, "later", script, std::string("--seconds 15 ") + kStander);
    ASSERT_EQ(later.exit_code, 0) << later.output;
    EXPECT_TRUE(dead_bodies(later.dump).empty()) << "gone 10 s after the hit";
    // The stander placed for the hit is gone; of the rest, no one went but
    // those the population controller counted.
    EXPECT_EQ(pedestrians(later.dump).size(), 32u + controller_humans(later.dump));
}

TEST(PedestriansEndToEnd, ASlowBumpKnocksDownAndTheWalkerRunsOffAfraid) {
    TempDir scratch;
    const GameRun bump =
        run_game(scratch, "bump", "at 0.2 press button_back\nat 0.5 axis Vertical 1 for 1.2\n",
                 "--seconds 9 --spawn pedestrian_talk_1@-7.25,0.13,-1327.8,-90");
    ASSERT_EQ(bump.exit_code, 0) << bump.output;
    EXPECT_TRUE(dead_bodies(bump.dump).empty());
    int afraid = 0;
    for (const json* ped : pedestrians(bump.dump)) {
        const json& components = (*ped)["components"];
        if (!components["AICharacterControl"]["fear"]) continue;
        ++afraid;
        EXPECT_EQ(components["NavAgent"]["speed"], 5.0);
        EXPECT_GT(glm::distance(position(*ped), glm::vec3(-7.25f, 0.13f, -1327.8f)), 3.0f)
            << "it got up and walked on";
    }
    EXPECT_EQ(afraid, 1) << "the one the car bumped";
}

}  // namespace
