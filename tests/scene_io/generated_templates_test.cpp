// The pedestrian templates in the repository are what their generator writes
// now (the game scene has a check of its own).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/test_world.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a generated file without a committed
// counterpart fails the comparison instead of stopping the test.
std::string read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(GeneratedContentTest, RegeneratingGivesTheCommittedPedestrianTemplates) {
    testing_support::TempDir out;
    const fs::path content = GAME_CONTENT_DIR;
    const fs::path tools = content.parent_path() / "tools";
    // The scripts run with the temporary directory as working directory and their output is looked
    // for under its content folder, so both folders must exist before the first script starts.
    fs::create_directories(out.path() / "content/scenes");
    fs::create_directories(out.path() / "content/templates");
    for (const char* script : {"gen_game_scene.py", "gen_pedestrians.py"}) {
        const std::string command =
            "cd '" + out.path().string() + "' && python3 '" + (tools / script).string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out.path() / "content")) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), out.path() / "content");
        EXPECT_EQ(read(entry.path()), read(content / relative))
            << relative << " differs: run the generator and commit its output";
        ++compared;
    }
    // Without this floor, generators that wrote nothing would leave the loop with nothing to
    // compare and the test would pass.
    EXPECT_GE(compared, 10);
}

}  // namespace
