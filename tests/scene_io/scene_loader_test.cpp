/*
 * Drives the scene loader from JSON text through to live objects in a world, and checks what it
 * builds, what it refuses and when components wake. Text takes one of two routes: check_text turns
 * it into a document or an error and build places the document, or a file goes through load_file,
 * load_scene or instantiate. Probe records what it could see at the moment it woke, so order of
 * construction can be judged afterwards. The fixture's registry, world, captured log and temporary
 * directory are shared by the steps of a test, so counts of objects and log lines are compared
 * with values taken just before a step.
 */
#include "platform/scene_io/scene_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <glm/gtc/epsilon.hpp>
#include <string>
#include <vector>

#include "app/catalog/game_classes.h"
#include "platform/core/world.h"
#include "support/test_world.h"

namespace {

using engine::GameObject;
using engine::Handle;
using engine::SceneLoader;

// Takes every field type a scene file can set and notes what it saw when it woke.
class Probe : public engine::Component {
public:
    // The loader writes these through the names registered in describe(); the JSON value must fit
    // the member's type, or the file is refused.
    float speed = 0.0f;
    int count = 0;
    bool flag = false;
    std::string label;
    glm::vec3 offset{0.0f};
    Handle<GameObject> other;
    Handle<GameObject> spare;
    // Written in the file as an object's path, like the object handles above, but it resolves to
    // the Probe on that object. A path to an object without one is refused, as the "peer" refusal
    // case shows.
    Handle<Probe> peer;
    std::vector<Handle<GameObject>> targets;
    std::vector<Handle<Probe>> peers;

    // Snapshots taken by awake(). The starting values are ones that awake() would not leave behind
    // in these tests, such as -1 for a speed or a quaternion of zeros for a rotation, so a Probe
    // that has not woken can't pass for one that has.
    int awakes = 0;
    float speed_seen = -1.0f;
    std::string peer_label_seen;
    glm::vec3 position_seen{-999.0f};
    glm::quat rotation_seen{0, 0, 0, 0};

    // The strings are the keys a scene file uses, so renaming one here breaks the JSON in the
    // tests. A key outside this list, such as "sped", is an unknown field.
    static void describe(engine::ClassBuilder<Probe>& c) {
        c.field("speed", &Probe::speed)
            .field("count", &Probe::count)
            .field("flag", &Probe::flag)
            .field("label", &Probe::label)
            .field("offset", &Probe::offset)
            .field("other", &Probe::other)
            .field("spare", &Probe::spare)
            .field("peer", &Probe::peer)
            .field("targets", &Probe::targets)
            .field("peers", &Probe::peers);
    }

    // Copies values instead of leaving the tests to read the members later, when they would be
    // filled in whatever the order had been.
    void awake() {
        ++awakes;
        speed_seen = speed;
        // Three outcomes stay apart: "(unset)" means the reference was not resolved yet, an empty
        // string that the peer existed but its label was not filled in, and the label itself that
        // both were done.
        peer_label_seen = peer ? peer->label : "(unset)";
        position_seen = transform().position();
        rotation_seen = transform().rotation();
    }
};

// Has no fields or operations. It stands for a component of the wrong class when a reference or a
// control needs a Probe or a Doorbell, and for one more name when attachment order is checked.
class Marker : public engine::Component {};

// What a control may call.
class Doorbell : public engine::Component {
public:
    // Operations are looked up by this exact string, so a control that asks for "Ring" is refused
    // while "ring" is known.
    static void describe(engine::ClassBuilder<Doorbell>& c) {
        c.operation("ring", &Doorbell::ring);
    }
    void ring() {}
};

// Each axis may differ by less than 0.0001, which absorbs rounding from composed transforms. The
// tolerance is absolute, so it suits the small coordinates used here.
bool near(const glm::vec3& a, const glm::vec3& b) {
    return glm::all(glm::epsilonEqual(a, b, 1e-4f));
}

// A unit quaternion and its negative are the same rotation, hence the absolute value. The dot
// product is the cosine of half the angle between the two: a limit of 1 - 0.00001 gives a half
// angle of about 0.0045 radians, so rotations up to roughly half a degree apart count as equal. A
// zero quaternion gives 0 and fails.
bool same_rotation(const glm::quat& a, const glm::quat& b) {
    return std::abs(glm::dot(a, b)) > 1.0f - 1e-5f;
}

class SceneLoaderTest : public ::testing::Test {
protected:
    // The game's own classes are needed too, because the refusal cases bind a "Button" that is not
    // defined here. The classes are added after world has been constructed from the registry, yet
    // loads that receive only the world still find them.
    SceneLoaderTest() {
        game::register_game_classes(registry);
        registry.add<Probe>("Probe");
        registry.add<Marker>("Marker");
        registry.add<Doorbell>("Doorbell");
    }

    // Writing a name again replaces the earlier text, which the rereading test depends on. The
    // stream is a temporary, closed at the end of its statement, so the text is on disk before the
    // path is returned.
    std::filesystem::path write(const std::string& name, const std::string& text) {
        const std::filesystem::path file = dir.path() / name;
        std::ofstream(file) << text;
        return file;
    }

    // Takes the in-memory route and returns the root objects in file order. A refused text fails
    // the test and gives an empty list; EXPECT is used because gtest's ASSERT macros can't be used
    // in a function that returns a value.
    std::vector<GameObject*> build(const std::string& text) {
        const auto checked = SceneLoader::check_text(registry, text, "test.json");
        EXPECT_TRUE(checked.document) << checked.error;
        if (!checked.document) return {};
        return SceneLoader::build(world, *checked.document);
    }

    // Inactive objects included, unlike World::find.
    GameObject* at(const std::string& path) const {
        // If two objects share a path, the first in hierarchy order is returned.
        for (GameObject* object : world.objects_in_hierarchy_order()) {
            if (object->path() == path) return object;
        }
        return nullptr;
    }

    // For paths the test knows to hold a Probe; inactive objects are found as well, since the
    // lookup goes through at().
    Probe& probe(const std::string& path) const {
        GameObject* object = at(path);
        EXPECT_NE(object, nullptr) << path;
        Probe* found = object ? object->get_component<Probe>() : nullptr;
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }

    // Declared before world, which is constructed from it, so it is also destroyed after it.
    engine::ClassRegistry registry;
    engine::World world{registry};
    // Collects lines for the whole test and is not cleared between steps, so tests that repeat a
    // load compare against an earlier line count.
    testing_support::LogCapture log;
    testing_support::TempDir dir;
};

TEST_F(SceneLoaderTest, BuildsObjectsComponentsAndReferences) {
    const auto roots = build(R"({"objects": [
      {"name": "Canvas", "tag": "UI", "layer": 5,
       "position": [1, 2, 3], "euler": [10, 20, 30], "scale": [2, 2, 2],
       "children": [
         {"name": "garage", "children": [
           {"name": "panel_left", "components": {"Marker": {}}},
           {"name": "panel_up", "active": false, "components": {"Probe": {"label": "up"}}}
         ]},
         {"name": "game"}
       ]},
      {"name": "Driver", "components": {"Probe": {
         "speed": 2.5, "count": -3, "flag": true, "label": "driver", "offset": [0.5, -1, 4],
         "other": "Canvas/garage/panel_left", "spare": null, "peer": "Canvas/garage/panel_up",
         "targets": ["Canvas/game", "Canvas", "Canvas/game"],
         "peers": ["Driver", "Canvas/garage/panel_up"]}}}
    ]})");
    ASSERT_EQ(roots.size(), 2u);
    // Roots and descendants together: Canvas, garage, panel_left, panel_up, game and Driver.
    EXPECT_EQ(world.object_count(), 6u);

    GameObject& canvas = *roots[0];
    EXPECT_EQ(canvas.name(), "Canvas");
    EXPECT_EQ(canvas.tag(), "UI");
    EXPECT_EQ(canvas.layer(), 5);
    EXPECT_TRUE(canvas.active_self());
    EXPECT_TRUE(near(canvas.transform().local_position(), {1, 2, 3}));
    EXPECT_TRUE(
        same_rotation(canvas.transform().local_rotation(), engine::quat_from_euler({10, 20, 30})));
    EXPECT_TRUE(near(canvas.transform().local_scale(), {2, 2, 2}));

    std::vector<std::string> child_names;
    for (const auto* child : canvas.transform().children()) {
        child_names.push_back(child->game_object().name());
    }
    // Siblings keep the order of the file. Sorted by name, "game" would come before "garage".
    EXPECT_EQ(child_names, (std::vector<std::string>{"garage", "game"}));
    GameObject* garage = at("Canvas/garage");
    ASSERT_NE(garage, nullptr);
    ASSERT_EQ(garage->transform().children().size(), 2u);
    EXPECT_EQ(garage->transform().children()[0]->game_object().name(), "panel_left");
    EXPECT_EQ(garage->transform().children()[1]->game_object().name(), "panel_up");
    // The file gives garage neither tag nor layer, so these are the defaults.
    EXPECT_EQ(garage->tag(), "Untagged");
    EXPECT_EQ(garage->layer(), 0);
    EXPECT_FALSE(at("Canvas/garage/panel_up")->active_self());

    const Probe& driver = probe("Driver");
    // Exact comparison is sound here because 2.5 has an exact float representation.
    EXPECT_EQ(driver.speed, 2.5f);
    EXPECT_EQ(driver.count, -3);
    EXPECT_TRUE(driver.flag);
    EXPECT_EQ(driver.label, "driver");
    EXPECT_TRUE(near(driver.offset, {0.5f, -1, 4}));
    EXPECT_EQ(driver.other.get(), at("Canvas/garage/panel_left"));
    // An explicit null is accepted for a reference and leaves the handle empty, unlike a path that
    // matches nothing, which is refused.
    EXPECT_FALSE(driver.spare);
    // panel_up is inactive, yet references to it resolve.
    EXPECT_EQ(driver.peer.get(), &probe("Canvas/garage/panel_up"));
    // List references keep file order and duplicates: "Canvas/game" is named first and last and
    // appears twice.
    ASSERT_EQ(driver.targets.size(), 3u);
    EXPECT_EQ(driver.targets[0].get(), at("Canvas/game"));
    EXPECT_EQ(driver.targets[1].get(), &canvas);
    EXPECT_EQ(driver.targets[2].get(), at("Canvas/game"));
    ASSERT_EQ(driver.peers.size(), 2u);
    // A component may refer to itself, so references have to be resolved once the components
    // exist, not while they are being created.
    EXPECT_EQ(driver.peers[0].get(), &driver);
    EXPECT_EQ(driver.peers[1].get(), &probe("Canvas/garage/panel_up"));
}

// Wraps the keys of one object, Canvas/panel, that follows sound objects in
// the file, so a partly built file would show.
std::string panel(const std::string& keys) {
    // The keys are pasted after a comma, so they must be one or more complete JSON members without
    // a trailing comma. "Canvas/target" holds a Marker and nothing else, which lets cases refer to
    // an object that exists but lacks the wanted component.
    return R"({"objects": [
      {"name": "Home"},
      {"name": "Canvas", "children": [
        {"name": "target", "components": {"Marker": {}}},
        {"name": "panel", )" +
           keys + R"(}
      ]}
    ]})";
}

// One text that must be refused, with the parts of the message that let somebody find the mistake.
struct RefusalCase {
    const char* name;
    std::string text;
    std::vector<std::string> fragments;  // besides the file, each must be in the message
};

// Built on the first call and shared by later ones. Values such as 4294967296, which is 2^32,
// would wrap to 0 in 32 bits and pass as a valid count or layer if the range were not checked
// before narrowing. Lines and columns in messages count from 1: in the duplicate key case column
// 31 is the opening quote of the second "Probe", and in the mid-line case column 18 is the brace
// after the stray comma.
const std::vector<RefusalCase>& refusal_cases() {
    static const std::vector<RefusalCase> cases{
        {"unknown class",
         panel(R"("components": {"Sprocket": {}})"),
         {"\"Canvas/panel\"", "Sprocket"}},
        {"unknown field",
         panel(R"("components": {"Probe": {"sped": 1}})"),
         {"\"Canvas/panel\"", "Probe", "sped"}},
        {"string for a float",
         panel(R"("components": {"Probe": {"speed": "fast"}})"),
         {"\"Canvas/panel\"", "speed"}},
        {"float for an int",
         panel(R"("components": {"Probe": {"count": 1.5}})"),
         {"\"Canvas/panel\"", "count"}},
        {"int beyond the int range",
         panel(R"("components": {"Probe": {"count": 4294967296}})"),
         {"\"Canvas/panel\"", "count"}},
        // Read as a float, any of these would become infinity.
        {"float beyond the float range",
         panel(R"("components": {"Probe": {"speed": 1e39}})"),
         {"\"Canvas/panel\"", "speed", "fits a float"}},
        {"negative float beyond the float range",
         panel(R"("components": {"Probe": {"speed": -3.5e38}})"),
         {"\"Canvas/panel\"", "speed", "fits a float"}},
        {"vector element beyond the float range",
         panel(R"("components": {"Probe": {"offset": [1, 2, 1e300]}})"),
         {"\"Canvas/panel\"", "offset", "fit a float"}},
        {"position beyond the float range",
         panel(R"("position": [0, 1e39, 0])"),
         {"\"Canvas/panel\"", "\"position\""}},
        {"two-element vector",
         panel(R"("components": {"Probe": {"offset": [1, 2]}})"),
         {"\"Canvas/panel\"", "offset"}},
        {"reference to nothing",
         panel(R"("components": {"Probe": {"other": "Canvas/ghost"}})"),
         {"\"Canvas/panel\"", "other", "Canvas/ghost"}},
        {"reference to an object without the component",
         panel(R"("components": {"Probe": {"peer": "Canvas/target"}})"),
         {"\"Canvas/panel\"", "peer", "Canvas/target"}},
        {"list item refers to nothing",
         panel(R"("components": {"Probe": {"targets": ["Canvas/target", "nowhere"]}})"),
         {"\"Canvas/panel\"", "targets", "nowhere"}},
        {"ambiguous reference",
         panel(R"("children": [{"name": "twin"}, {"name": "twin"}],
                  "components": {"Probe": {"other": "Canvas/panel/twin"}})"),
         {"\"Canvas/panel\"", "other", "Canvas/panel/twin"}},
        {"control bound to an unknown class",
         panel(R"("components": {"Button": {"target": "Canvas/target", "component": "Sprocket",
                                              "operation": "ring"}})"),
         {"\"Canvas/panel\"", "Button", "Sprocket"}},
        {"control bound to an operation its class lacks",
         panel(R"("components": {"Button": {"target": "Canvas/target", "component": "Doorbell",
                                              "operation": "Ring"}})"),
         {"\"Canvas/panel\"", "Doorbell", "no operation \"Ring\""}},
        {"control whose target lacks the component",
         panel(R"("components": {"Button": {"target": "Canvas/target", "component": "Doorbell",
                                              "operation": "ring"}})"),
         {"\"Canvas/panel\"", "\"Canvas/target\" has no Doorbell"}},
        {"control that names no operation",
         panel(R"("components": {"Button": {"target": "Canvas/target", "component": "Doorbell"}})"),
         {"\"Canvas/panel\"", "\"operation\""}},
        {"unknown object key", panel(R"("colour": "red")"), {"\"Canvas/panel\"", "colour"}},
        {"layer 32", panel(R"("layer": 32)"), {"\"Canvas/panel\"", "layer"}},
        {"negative layer", panel(R"("layer": -1)"), {"\"Canvas/panel\"", "layer"}},
        {"layer beyond the int range",
         panel(R"("layer": 4294967296)"),
         {"\"Canvas/panel\"", "layer"}},
        {"nameless child", panel(R"("children": [{"tag": "x"}])"), {"\"Canvas/panel\"", "name"}},
        {"a component listed twice",  // once, a later one silently replaced the first
         "{\"objects\": [{\"name\": \"a\",\n  \"components\": {\"Probe\": {}, \"Probe\": {}}}]}",
         {"duplicate key \"Probe\"", "line 2, column 31"}},
        {"syntax error mid-line",
         "{\n  \"objects\": [\n    {\"name\": \"a\",}\n  ]\n}\n",
         {"syntax error", "line 3, column 18"}},
        {"syntax error at a line start",
         "{\"objects\": [\n  {\"name\": \"a\"}\n  ,\n]}\n",
         {"syntax error", "line 4, column 1"}},
    };
    return cases;
}

// Each text is refused twice over: by check_text alone, where the whole message can be inspected,
// and through load_file, where the world must come out untouched.
TEST_F(SceneLoaderTest, RefusesABadFileWholeNamingFileObjectAndField) {
    const std::filesystem::path home = write("home.json", R"({"objects": [{"name": "Home"}]})");
    for (const RefusalCase& c : refusal_cases()) {
        SCOPED_TRACE(c.name);
        const auto checked = SceneLoader::check_text(registry, c.text, "bad.json");
        EXPECT_FALSE(checked.document);
        EXPECT_TRUE(checked.error.starts_with("bad.json")) << checked.error;
        for (const std::string& fragment : c.fragments) {
            EXPECT_NE(checked.error.find(fragment), std::string::npos)
                << "'" << fragment << "' missing from: " << checked.error;
        }

        // Through load_file the previous scene stays and nothing of the file joins it.
        ASSERT_TRUE(SceneLoader::load_file(world, home));
        // The pointer is kept because many of the bad texts contain a "Home" object of their own.
        // Finding the name again would not prove that the old scene survived; finding the same
        // object does.
        GameObject* previous = world.find("Home");
        ASSERT_NE(previous, nullptr);
        const std::size_t before = world.object_count();
        const std::filesystem::path bad = write("bad.json", c.text);
        EXPECT_FALSE(SceneLoader::load_file(world, bad));
        EXPECT_EQ(world.object_count(), before);
        EXPECT_EQ(world.find("Home"), previous);
        EXPECT_TRUE(log.contains(bad.string())) << "the refusal is logged with the file";
    }
}

TEST_F(SceneLoaderTest, ComponentsAttachInTheOrderTheFileListsThem) {
    // Not alphabetical: start() and same-order updates follow this order.
    build(
        R"({"objects": [{"name": "a", "components": {"Probe": {}, "Marker": {}, "Doorbell": {}}}]})");
    std::vector<std::string> names;
    for (const auto& c : at("a")->components()) names.push_back(c->class_info()->name);
    // Alphabetical order would give Doorbell, Marker, Probe, so a parser that sorts its keys would
    // show up here.
    EXPECT_EQ(names, (std::vector<std::string>{"Probe", "Marker", "Doorbell"}));
}

TEST_F(SceneLoaderTest, SceneListLoadsByIndexAndKeepsTheSceneOnARefusal) {
    SceneLoader loader({write("first.json", R"({"objects": [{"name": "First"}, {"name": "B"}]})"),
                        write("second.json", panel(R"("layer": 99)"))},
                       dir.path());
    // The count covers the listed files, including one whose content will be refused.
    EXPECT_EQ(loader.scene_count(), 2);
    ASSERT_TRUE(loader.load_scene(world, 0));
    ASSERT_TRUE(loader.load_scene(world, 0)) << "reloading replaces, not adds";
    EXPECT_EQ(world.object_count(), 2u);
    EXPECT_EQ(world.scene_index(), 0);

    // Index 1 is refused for its content, since layer 99 is out of range; 2 and -1 lie outside the
    // list. In each case the world keeps both the objects and the index of scene 0.
    EXPECT_FALSE(loader.load_scene(world, 1));
    EXPECT_FALSE(loader.load_scene(world, 2));
    EXPECT_FALSE(loader.load_scene(world, -1));
    EXPECT_EQ(world.scene_index(), 0);
    EXPECT_EQ(world.object_count(), 2u);
    EXPECT_NE(world.find("First"), nullptr);
    EXPECT_TRUE(log.contains("second.json"));
}

// A file that loaded is kept and built again without touching the disk, so edits to it go
// unnoticed by the same loader. A refusal is not kept, so a corrected file can be loaded without
// making a new loader.
TEST_F(SceneLoaderTest, ASceneFileIsReadOnceAndRefusalsAreReadAgain) {
    const auto first = write("first.json", R"({"objects": [{"name": "First"}]})");
    const auto second = write("second.json", R"({"objects": [{"name": "Broken",)");
    SceneLoader loader({first, second}, dir.path());
    ASSERT_TRUE(loader.load_scene(world, 0));
    // Same path as before, so only a second read could bring "Changed" into the world.
    write("first.json", R"({"objects": [{"name": "Changed"}]})");
    ASSERT_TRUE(loader.load_scene(world, 0));
    EXPECT_NE(world.find("First"), nullptr) << "built again from the first read";
    EXPECT_EQ(world.find("Changed"), nullptr);

    EXPECT_FALSE(loader.load_scene(world, 1));
    write("second.json", R"({"objects": [{"name": "Mended"}]})");
    ASSERT_TRUE(loader.load_scene(world, 1)) << "a refused file is read again";
    EXPECT_NE(world.find("Mended"), nullptr);
}

// A and B refer to each other, so no order of building them one by one could satisfy both. It
// takes three passes: create the components, fill fields and references, then wake.
TEST_F(SceneLoaderTest, AwakeRunsAfterEveryFieldAndReferenceIsSet) {
    build(R"({"objects": [
      {"name": "A", "components": {"Probe": {"label": "a", "peer": "B"}}},
      {"name": "B", "position": [4, 5, 6],
       "components": {"Probe": {"label": "b", "speed": 7, "peer": "A"}}},
      {"name": "Sleeper", "active": false,
       "components": {"Probe": {"label": "s", "peer": "A"}},
       "children": [{"name": "Kid", "components": {"Probe": {"label": "k", "speed": 3}}}]}
    ]})");
    // A wakes first in file order, yet already sees the later B filled in.
    EXPECT_EQ(probe("A").awakes, 1);
    EXPECT_EQ(probe("A").peer_label_seen, "b");
    EXPECT_EQ(probe("B").awakes, 1);
    EXPECT_EQ(probe("B").peer_label_seen, "a");
    EXPECT_EQ(probe("B").speed_seen, 7.0f);
    // The transform is in place before awake() too, not just the component's fields.
    EXPECT_TRUE(near(probe("B").position_seen, {4, 5, 6}));

    // References of inactive objects are resolved at load, but waking waits for activation. Kid is
    // active itself and is held back by its parent, so activating Sleeper wakes both, once each.
    EXPECT_EQ(probe("Sleeper").awakes, 0);
    EXPECT_EQ(probe("Sleeper/Kid").awakes, 0) << "inside an inactive parent";
    at("Sleeper")->set_active(true);
    EXPECT_EQ(probe("Sleeper").awakes, 1);
    EXPECT_EQ(probe("Sleeper").peer_label_seen, "a");
    EXPECT_EQ(probe("Sleeper/Kid").awakes, 1);
    EXPECT_EQ(probe("Sleeper/Kid").speed_seen, 3.0f);
}

// The template's own root position of 100, 100, 100 must give way to the requested spot before
// anything wakes; a Probe that woke too early would have recorded it.
TEST_F(SceneLoaderTest, TemplatesArePlacedBeforeTheyWakeAndReferToTheirOwnCopy) {
    write("crate.json", R"({"objects": [
      {"name": "crate", "position": [100, 100, 100],
       "components": {"Probe": {"label": "crate", "peer": "crate/lid"}},
       "children": [{"name": "lid", "position": [0, 0, 1],
                     "components": {"Probe": {"label": "lid"}}}]}
    ]})");
    SceneLoader loader({}, dir.path());

    const glm::vec3 spot{3, 0, -2};
    const glm::quat turned = engine::quat_from_euler({0, 90, 0});
    GameObject* first = loader.instantiate(world, "crate", spot, turned);
    ASSERT_NE(first, nullptr);
    const Probe& root = *first->get_component<Probe>();
    EXPECT_EQ(root.awakes, 1);
    EXPECT_TRUE(near(root.position_seen, spot));
    EXPECT_TRUE(same_rotation(root.rotation_seen, turned));
    const Probe& lid = *first->transform().children().at(0)->game_object().get_component<Probe>();
    // The lid's offset is local, so it is turned with the root before the spot is added.
    EXPECT_TRUE(near(lid.position_seen, spot + turned * glm::vec3(0, 0, 1)));

    GameObject* second = loader.instantiate(world, "crate", {0, 0, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    // Two copies of a root and its lid.
    EXPECT_EQ(world.object_count(), 4u);
    const Probe* second_lid =
        second->transform().children().at(0)->game_object().get_component<Probe>();
    // "crate/lid" names the same path in both copies, so it has to be resolved within the copy
    // being made. The first copy's reference is checked again afterwards, to show that the second
    // did not disturb it.
    EXPECT_EQ(second->get_component<Probe>()->peer.get(), second_lid);
    EXPECT_EQ(root.peer.get(), &lid);
    EXPECT_TRUE(log.lines().empty());
}

// Covers three ways to fail: "pair" is valid JSON but has two roots where instantiate returns a
// single object, "ghost" has no file, and "broken" gives a string for a float.
TEST_F(SceneLoaderTest, RefusedOrMissingTemplatesLogOnceAndGiveNull) {
    write("pair.json", R"({"objects": [{"name": "one"}, {"name": "two"}]})");
    write("broken.json",
          R"({"objects": [{"name": "x", "components": {"Probe": {"speed": "no"}}}]})");
    SceneLoader loader({}, dir.path());
    for (const std::string name : {"pair", "ghost", "broken"}) {
        SCOPED_TRACE(name);
        const std::size_t before = world.object_count();
        const std::size_t lines_before = log.lines().size();
        EXPECT_EQ(loader.instantiate(world, name, {}, glm::quat(1, 0, 0, 0)), nullptr);
        // The second call must fail as quietly as it can: null again, but no further log line,
        // since a template may be asked for over and over during play.
        EXPECT_EQ(loader.instantiate(world, name, {}, glm::quat(1, 0, 0, 0)), nullptr);
        EXPECT_EQ(world.object_count(), before);
        ASSERT_EQ(log.lines().size(), lines_before + 1);
        EXPECT_NE(log.lines().back().find(name + ".json"), std::string::npos) << log.lines().back();
    }
}

}  // namespace
