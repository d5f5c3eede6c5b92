/*
 * Checks that component fields registered by name can be written out as JSON. A small component
 * with one field of each kind is registered under "probe", and its field descriptions are then
 * used to read a live instance into JSON values. The tests compare those values with parsed text,
 * first for a fresh component and then for a filled one, and check that old content in the target
 * leaves no trace. The last test drives the JSON writer directly, without a component or a world.
 */
#include "platform/core/field_codec.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/class_registry.h"
#include "platform/core/json_out.h"
#include "support/test_world.h"

namespace {

using nlohmann::json;

// Reads out as its underlying number, not its name; the negative value shows that the sign is
// kept.
enum class Gear { kReverse = -1, kNeutral = 0, kFirst = 1 };

// One field of every kind a scene file may set.
class Probe : public engine::Component {
public:
    // These initial values are part of the test: the first expectation reads a Probe that nobody
    // has set, so changing a default here changes the expected JSON.
    float speed = 0.0f;
    int laps = 0;
    bool lit = false;
    std::string label;
    glm::vec2 size{};
    glm::vec3 at{};
    glm::vec4 tint{};
    engine::Handle<engine::GameObject> target;
    engine::Handle<Probe> buddy;
    std::vector<int> marks;
    std::vector<std::vector<float>> grid;
    Gear gear = Gear::kNeutral;
    std::map<std::string, float, std::less<>> weights;
    engine::CallArgument argument;

    // The names given here become the keys of the JSON and the names that info.field() looks up.
    // The expectations compare whole objects, so a field added here must be added to both expected
    // texts as well.
    static void describe(engine::ClassBuilder<Probe>& c) {
        c.field("speed", &Probe::speed)
            .field("laps", &Probe::laps)
            .field("lit", &Probe::lit)
            .field("label", &Probe::label)
            .field("size", &Probe::size)
            .field("at", &Probe::at)
            .field("tint", &Probe::tint)
            .field("target", &Probe::target)
            .field("buddy", &Probe::buddy)
            .field("marks", &Probe::marks)
            .field("grid", &Probe::grid)
            .field("gear", &Probe::gear)
            .field("weights", &Probe::weights)
            .field("argument", &Probe::argument);
    }
};

// What each field of `probe` reads out as, by name.
json read_fields(const engine::ClassInfo& info, const Probe& probe) {
    // Starts as an object, so a class without fields would give {} and not null.
    json out = json::object();
    for (const engine::FieldInfo& field : info.fields) {
        // Indexing by a new name creates a null slot in the object, and the field writes its value
        // straight into that slot.
        field.read(probe, engine::JsonOut(out[field.name]));
    }
    return out;
}

class FieldCodecTest : public ::testing::Test {
protected:
    // The registry is already constructed when this body runs, so the class can be added here for
    // all tests of the fixture.
    FieldCodecTest() { registry.add<Probe>("probe"); }
    engine::ClassRegistry registry;
    testing_support::TestWorld fixture;
};

TEST_F(FieldCodecTest, EveryKindReadsOutAsTheJsonASceneFileWouldHoldForIt) {
    engine::World& world = fixture.world();
    engine::GameObject& root = world.create_object("city");
    // The parent makes this object's path "city/car", which the last part of the test relies on;
    // the root's path is just "city".
    engine::GameObject& car = world.create_object("car", &root.transform());
    Probe& probe = car.add_component<Probe>();
    Probe& other = root.add_component<Probe>();
    const engine::ClassInfo& info = *registry.find("probe");

    EXPECT_EQ(read_fields(info, probe), json::parse(R"({
        "speed": 0.0, "laps": 0, "lit": false, "label": "", "size": [0.0, 0.0],
        "at": [0.0, 0.0, 0.0], "tint": [0.0, 0.0, 0.0, 0.0], "target": null, "buddy": null,
        "marks": [], "grid": [], "gear": 0, "weights": {}, "argument": null})"))
        << "empty lists and maps read as [] and {}, missing references as null";

    // The fractions in this block are exact in binary, so the floats widen to the same doubles
    // that the parser makes from the text. A value such as 0.1 would not match and is checked on
    // its own below.
    probe.speed = 2.5f;
    probe.laps = -3;
    probe.lit = true;
    probe.label = "über \"quoted\"";
    probe.size = {1.0f, 2.0f};
    probe.at = {0.5f, -1.0f, 8.0f};
    probe.tint = {0.25f, 0.5f, 0.75f, 1.0f};
    probe.target = root.handle();
    // A reference to a component reads as the path of the object that carries it, so it gives the
    // same "city" as the object reference above.
    probe.buddy = other.handle_as<Probe>();
    probe.marks = {3, 1, 2};
    probe.grid = {{1.0f}, {}, {2.0f, 3.0f}};
    probe.gear = Gear::kReverse;
    probe.weights = {{"b", 2.0f}, {"a", 1.0f}};
    probe.argument = true;
    EXPECT_EQ(read_fields(info, probe), json::parse(R"({
        "speed": 2.5, "laps": -3, "lit": true, "label": "über \"quoted\"", "size": [1.0, 2.0],
        "at": [0.5, -1.0, 8.0], "tint": [0.25, 0.5, 0.75, 1.0], "target": "city",
        "buddy": "city", "marks": [3, 1, 2], "grid": [[1.0], [], [2.0, 3.0]], "gear": -1,
        "weights": {"a": 1.0, "b": 2.0}, "argument": true})"));

    probe.target = car.handle();
    probe.argument = 0.1f;
    const json read = read_fields(info, probe);
    EXPECT_EQ(read["target"], "city/car") << "a reference reads as the object's path";
    // A float is widened, not rounded through text: 0.1f stays 0.1f's exact double.
    EXPECT_EQ(read["argument"].get<double>(), static_cast<double>(0.1f));
    // JSON comparison treats 1 and 1.0 as equal, so the expectations above cannot tell an integer
    // from a float. These two checks do.
    EXPECT_TRUE(read["laps"].is_number_integer());
    EXPECT_TRUE(read["speed"].is_number_float());
}

TEST_F(FieldCodecTest, AReadReplacesWhateverTheTargetHeld) {
    engine::GameObject& object = fixture.world().create_object("probe");
    Probe& probe = object.add_component<Probe>();
    // The containers are filled so that each read has elements to write; one that appended to the
    // old list or merged into the old object would then differ from the fresh result.
    probe.marks = {7};
    probe.weights = {{"k", 1.0f}};
    const engine::ClassInfo& info = *registry.find("probe");
    // One target of each shape: null, number, string, list and object. Every field named below is
    // read over all five.
    const json stale[] = {json(nullptr), json(5), json("text"), json::array({1, 2, 3}),
                          json::object({{"old", 1}})};
    for (const char* name : {"speed", "label", "marks", "weights", "argument"}) {
        for (const json& before : stale) {
            SCOPED_TRACE(std::string(name) + " over " + before.dump());
            json fresh;
            info.field(name)->read(probe, engine::JsonOut(fresh));
            json reused = before;
            info.field(name)->read(probe, engine::JsonOut(reused));
            EXPECT_EQ(reused, fresh);
        }
    }
}

TEST(JsonOutTest, AppendAndMemberShapeTheValueTheyWriteInto) {
    json value = 3;
    // The writer works on the value itself, so each call shows in it at once.
    engine::JsonOut out(value);
    out.append().set_int(1);
    out.append().set_string("two");
    EXPECT_EQ(value, json::parse(R"([1, "two"])")) << "append turns a non-array into a list";

    // Refers to the third element of the list. It is used up before the outer writer changes the
    // list again, because growing or replacing a list can move or destroy its elements.
    engine::JsonOut inner = out.append();
    inner.member("x").set_bool(false);
    inner.member("x").set_float(1.5f);
    inner.member("y").set_empty_array();
    EXPECT_EQ(value, json::parse(R"([1, "two", {"x": 1.5, "y": []}])"))
        << "member names one slot: writing it twice keeps the last";

    // The list's three elements are dropped, not carried over into the object.
    out.member("k").set_null();
    EXPECT_EQ(value, json::parse(R"({"k": null})")) << "member turns a list into an object";
    out.set_empty_object();
    EXPECT_EQ(value, json::object());
}

}  // namespace
