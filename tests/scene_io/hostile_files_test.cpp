// Scene, template and scene-list files written to hurt: each is refused whole with a short
// message saying where and what, and nothing crashes, hangs or half-loads.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/runner/game_session.h"
#include "platform/scene_io/scene_loader.h"
#include "support/test_world.h"

namespace {

namespace fs = std::filesystem;
using engine::SceneLoader;

// Replaces the file's old content, so one path can serve many cases. The stream is a temporary
// that closes at the end of the statement, so the text is written out before a loader opens the
// file. Binary mode keeps the bytes as given.
void write_file(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// `levels` objects, each the only child of the one before.
std::string nested_children(int levels) {
    // For two levels the result is {"objects": [{"name": "n", "children": [{"name": "n",
    // "children": []}]}]}.
    std::string text = R"({"objects": [)";
    for (int i = 0; i < levels; ++i) text += R"({"name": "n", "children": [)";
    for (int i = 0; i < levels; ++i) text += "]}";
    return text + "]}";
}

struct HostileCase {
    const char* name;
    std::string text;
    // Each must appear somewhere in the error; the wording around them is free.
    std::vector<std::string> fragments;
};

TEST(HostileFilesTest, RefusedWholeWithAShortMessage) {
    testing_support::TestWorld t;
    // In the first case 65 characters come before 1e999, so the error points at the number's first
    // character, column 66. The second breaks the line to show that lines are counted too. 1e400
    // under an unknown key shows that the number is refused even where its key means nothing. The
    // byte \xff can never occur in UTF-8. The deep nests and the long key also test that the
    // message does not grow with the input.
    const std::vector<HostileCase> cases{
        {"number beyond a double in a field",
         R"({"objects": [{"name": "a", "components": {"money": {"save_time": 1e999}}}]})",
         {"number overflow", "line 1, column 66"}},
        {"number beyond a double in a position",
         "{\"objects\": [\n{\"name\": \"a\", \"position\": [0, -1e999, 0]}]}",
         {"number overflow", "line 2"}},
        {"number beyond a double under an unknown key",
         R"({"objects": [], "x": 1e400})",
         {"number overflow"}},
        {"children nested 10,000 deep",
         nested_children(10000),
         {"nested deeper than 128 levels", "line 1"}},
        {"a field value nested 100,000 deep",
         R"({"objects": [{"name": "a", "components": {"money": {"save_time": )" +
             std::string(100000, '[') + "}}}]}",
         {"nested deeper than 128 levels"}},
        {"layer above the range",
         R"({"objects": [{"name": "a", "layer": 40}]})",
         {"\"a\"", "\"layer\" 40 is out of range 0..31"}},
        {"negative layer",
         R"({"objects": [{"name": "a", "layer": -1}]})",
         {"\"layer\" -1 is out of range 0..31"}},
        {"layer of the wrong type",
         R"({"objects": [{"name": "a", "layer": "UI"}]})",
         {"\"layer\" has the wrong type"}},
        {"an unknown key 100,000 bytes long",
         R"({"objects": [{"name": "a", ")" + std::string(100000, 'k') + R"(": 1}]})",
         {"unknown key \"kkkk"}},
        {"invalid UTF-8 in a name", "{\"objects\": [{\"name\": \"\xff\"}]}", {"syntax error"}},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // "bad.json" is only the name to report, as the text comes from memory. The error has to
        // start with it.
        const auto checked =
            SceneLoader::check_text(t.registry(), c.text, "bad.json", &t.world().assets());
        EXPECT_FALSE(checked.document);
        EXPECT_TRUE(checked.error.starts_with("bad.json: ")) << checked.error.substr(0, 500);
        // A 100,000-byte key must be cut short in the message. The substr calls keep the test's
        // own output short if it is not.
        EXPECT_LT(checked.error.size(), 500u) << checked.error.substr(0, 500);
        for (const std::string& fragment : c.fragments) {
            EXPECT_NE(checked.error.find(fragment), std::string::npos)
                << "'" << fragment << "' missing from: " << checked.error.substr(0, 500);
        }
    }
}

// The file nests 60 * 2 + 2 = 122 levels, just inside the limit of 128, so the limit leaves room
// for long chains of children.
TEST(HostileFilesTest, DeepButReasonableChildrenStillLoad) {
    testing_support::TestWorld t;
    // Two nesting levels per object ("children" and the object), under the file's two.
    const auto roots = t.build(nested_children(60));
    ASSERT_EQ(roots.size(), 1u);
    // Counts the whole chain, so an object dropped on the way down would show.
    EXPECT_EQ(t.world().object_count(), 60u);
}

TEST(HostileFilesTest, APathThatIsNotAFileIsRefusedAtOnce) {
    testing_support::TestWorld t;
    testing_support::TempDir dir;
    const fs::path fifo = dir.path() / "fifo.json";
    // Must succeed, or the FIFO case below would meet an absent file instead.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::pair<fs::path, const char*> cases[] = {
        {dir.path(), "is a directory"},
        {fifo, "is a FIFO"},  // a plain open would wait for a writer for ever
        {dir.path() / "absent.json", "no such file"},
    };
    for (const auto& [path, fragment] : cases) {
        SCOPED_TRACE(path.string());
        const auto checked = SceneLoader::check_file(t.registry(), path, &t.world().assets());
        EXPECT_FALSE(checked.document);
        EXPECT_NE(checked.error.find(fragment), std::string::npos) << checked.error;
    }
}

TEST(HostileFilesTest, ATemplateNameWithAPathInItIsRefusedWithoutReadingTheFile) {
    testing_support::TestWorld t;
    testing_support::TempDir dir;
    // Good templates, each one a step outside the templates folder.
    const std::string good = R"({"objects": [{"name": "stray"}]})";
    write_file(dir.path() / "scenes" / "stray.json", good);
    write_file(dir.path() / "stray.json", good);
    write_file(dir.path() / "templates" / "sub" / "stray.json", good);
    SceneLoader loader({}, dir.path() / "templates");
    t.world().set_content(&loader);
    // With .json added, the first four lead from the templates folder to the files written above:
    // "../scenes/stray" ends at scenes/stray.json. Their null result therefore comes from the
    // check of the name, not from an absent file. The last two name none of those files.
    const std::string names[] = {
        "../scenes/stray", "../stray", "sub/stray", (dir.path() / "stray").string(), "..", ""};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // A new capture for each name, so that one line is expected each time.
        testing_support::LogCapture log;
        EXPECT_EQ(t.world().instantiate(name, glm::vec3(0), glm::quat(1, 0, 0, 0)), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("is not a template name"), std::string::npos)
            << log.lines()[0];
    }
    EXPECT_EQ(t.world().object_count(), 0u);
}

TEST(HostileFilesTest, ATemplateBeyondTheNumberRangeIsRefusedWhenFirstUsed) {
    testing_support::TestWorld t;
    testing_support::TempDir dir;
    write_file(dir.path() / "templates" / "wreck.json",
               R"({"objects": [{"name": "wreck", "scale": [1, 1e999, 1]}]})");
    SceneLoader loader({}, dir.path() / "templates");
    t.world().set_content(&loader);
    // Spans both uses: each returns null, but only one line is logged, so the loader must remember
    // the refusal.
    testing_support::LogCapture log;

    for (int use = 0; use < 2; ++use) {
        EXPECT_EQ(t.world().instantiate("wreck", glm::vec3(0), glm::quat(1, 0, 0, 0)), nullptr);
    }
    EXPECT_EQ(t.world().object_count(), 0u);
    ASSERT_EQ(log.lines().size(), 1u) << "refused once, remembered after";
    EXPECT_NE(log.lines()[0].find("Template refused"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("number overflow"), std::string::npos) << log.lines()[0];
}

TEST(HostileFilesTest, ASceneListWithAnEntryThatIsNotAFileNameIsRefused) {
    testing_support::TempDir content;
    const fs::path list = content.path() / "scenes" / "list.json";
    // Entries count from 0, so "entry 1" is the second. One bad entry refuses the whole list, even
    // after a good one.
    const std::pair<std::string, std::string> cases[] = {
        // Skipping the 7 would make "game.json" scene 1.
        {R"(["opening.json", 7, "game.json"])", "entry 1 is not a scene file name but number 7"},
        {R"(["opening.json", ""])", "entry 1 is not a scene file name but string \"\""},
        {R"(["opening.json", {"file": "game.json"}])", "entry 1"},
        {R"({"scenes": []})", "expected a list of scene file names"},
        {"[" + std::string(1000, '['), "nested deeper than"},
        {R"(["opening.json", 1e999])", "number overflow"},
        // No scene to start: refused like any other list that cannot be played.
        {"[]", "it names no scenes"},
        // A scene is a file of the scenes folder, nowhere else.
        {R"(["opening.json", "../settings.json"])", "entry 1 is not a scene file name"},
        {R"(["/etc/passwd"])", "entry 0 is not a scene file name"},
        {R"(["levels/one.json"])", "entry 0 is not a scene file name"},
        {R"([".."])", "entry 0 is not a scene file name"},
    };
    for (const auto& [text, fragment] : cases) {
        // Cut because one text is 1,001 brackets long.
        SCOPED_TRACE(text.substr(0, 60));
        write_file(list, text);
        testing_support::LogCapture log;
        // An empty result is how a refusal is returned; the reason goes to the log, in one line
        // that names the file, the fault and the outcome.
        EXPECT_TRUE(game::GameSession::scene_list(content.path()).empty());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(list.string()), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(fragment), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find("the scene list is refused"), std::string::npos);
    }

    // A good list keeps its order and gets full paths. Neither scene file exists in this folder,
    // so the names are enough here and the files are not needed.
    write_file(list, R"(["opening.json", "loading.json"])");
    testing_support::LogCapture log;
    EXPECT_EQ(game::GameSession::scene_list(content.path()),
              (std::vector<fs::path>{content.path() / "scenes" / "opening.json",
                                     content.path() / "scenes" / "loading.json"}));
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
