// A control that calls more than one operation.

#include <gtest/gtest.h>

#include "platform/scene_io/scene_loader.h"
#include "platform/ui/button.h"
#include "support/test_world.h"

namespace {

// Counts how often each of its two operations is called, so a test can tell which object and which
// operation a press reached.
class Counter : public engine::Component {
public:
    int first = 0;
    int second = 0;
    static void describe(engine::ClassBuilder<Counter>& c) {
        // These strings are the names that a Button's "operation" field refers to in the scenes
        // below.
        c.operation("first", &Counter::bump_first).operation("second", &Counter::bump_second);
    }
    void bump_first() { ++first; }
    void bump_second() { ++second; }
};

class ButtonCallsTest : public ::testing::Test {
protected:
    // Must come before any scene is built or checked, since the scenes name this component type.
    ButtonCallsTest() { w.registry().add<Counter>("Counter"); }
    testing_support::TestWorld w;
};

TEST_F(ButtonCallsTest, APressMakesItsCallThenEachOfTheOthersInOrder) {
    w.build(R"({"objects": [
      {"name": "a", "components": {"Counter": {}}},
      {"name": "b", "components": {"Counter": {}}},
      {"name": "press_me", "components": {"Button": {
        "target": "a", "component": "Counter", "operation": "first",
        "also": [{"target": "b", "component": "Counter", "operation": "second"},
                 {"target": "a", "component": "Counter", "operation": "second"}]}}}]})");
    ASSERT_EQ(engine::press_control(w.world(), "press_me"), "");
    const Counter& a = *w.world().find("a")->get_component<Counter>();
    const Counter& b = *w.world().find("b")->get_component<Counter>();
    // The button's own call and the second extra one go to a, the first extra one to b. That
    // b.first stays 0 shows an extra call uses its own operation and does not repeat the button's.
    EXPECT_EQ(a.first, 1);
    EXPECT_EQ(a.second, 1);
    EXPECT_EQ(b.second, 1);
    EXPECT_EQ(b.first, 0);
}

TEST_F(ButtonCallsTest, ACallWhoseTargetHasGoneIsReportedAndTheOthersAreStillMade) {
    w.build(R"({"objects": [
      {"name": "a", "components": {"Counter": {}}},
      {"name": "b", "components": {"Counter": {}}},
      {"name": "press_me", "components": {"Button": {
        "target": "a", "component": "Counter", "operation": "first",
        "also": [{"target": "b", "component": "Counter", "operation": "first"},
                 {"target": "a", "component": "Counter", "operation": "second"}]}}}]})");
    w.world().destroy(*w.world().find("b"));
    // The scene is built with b present, so the button loads; the frame then lets the removal take
    // effect before the press.
    w.frames(1);
    const std::string problem = engine::press_control(w.world(), "press_me");
    EXPECT_NE(problem.find("has no target"), std::string::npos) << problem;
    const Counter& a = *w.world().find("a")->get_component<Counter>();
    EXPECT_EQ(a.first, 1);
    // This call is listed after the one whose target is gone, so a 1 here proves that the failure
    // did not end the series.
    EXPECT_EQ(a.second, 1);
}

TEST_F(ButtonCallsTest, TheLoaderRefusesAMalformedCall) {
    // In order: no target or operation, an unknown target, an unknown key, an unknown operation, a
    // component that a lacks, one that b lacks, and a value that is not a list.
    for (const char* also :
         {R"([{"component": "Counter"}])",
          R"([{"target": "nowhere", "component": "Counter", "operation": "first"}])",
          R"([{"target": "a", "component": "Counter", "operation": "first", "extra": 1}])",
          R"([{"target": "a", "component": "Counter", "operation": "missing"}])",
          R"([{"target": "a", "component": "Button", "operation": "first"}])",
          R"([{"target": "b", "component": "Counter", "operation": "first"}])", R"("first")"}) {
        SCOPED_TRACE(also);
        const std::string scene = std::string(R"({"objects": [
          {"name": "a", "components": {"Counter": {}}},
          {"name": "b", "components": {"Button": {"target": "a", "component": "Counter",
            "operation": "first", "also": )") +
                                  also + "}}}]}";
        const auto checked =
            engine::SceneLoader::check_text(w.registry(), scene, "test", &w.world().assets());
        EXPECT_FALSE(checked.document);
        // The error has to name the Button, so a scene refused for some other reason, such as a
        // slip in the text joined above, does not pass.
        EXPECT_NE(checked.error.find("component \"Button\""), std::string::npos) << checked.error;
    }
}

}  // namespace
