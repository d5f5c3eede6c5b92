// The game binary fed bad input at each of its doors: the command line, the settings file, the
// content folder and the data folder. Each is refused or worked around with a clear line, and the
// exit code tells CI when content was refused.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/game_process.h"
#include "support/test_world.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::GameRun;
using testing_support::read_file;
using testing_support::read_json;
using testing_support::run_game;
using testing_support::TempDir;
using testing_support::write_file;

std::string listing(const GameRun& r) { return "output:\n" + r.output; }

// This process's environment without the variables that say where the user's data goes.
std::vector<std::string> environment_without_home() {
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (!text.starts_with("HOME=") && !text.starts_with("XDG_DATA_HOME=")) env.push_back(text);
    }
    return env;
}

TEST(BadInputTest, DataDirOptionLeavesTheDefaultDataFolderAlone) {
    TempDir home;
    TempDir data;
    std::vector<std::string> with_home = environment_without_home();
    with_home.push_back("HOME=" + home.path().string());
    const std::vector<std::string> args{"--headless", "--seconds", "0.1", "--data-dir",
                                        data.path().string()};

    const GameRun r = run_game(args, with_home);
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    EXPECT_TRUE(fs::is_empty(home.path())) << "the default data folder was created anyway";

    // A user without a home is told nothing about a folder that is not used.
    const GameRun homeless = run_game(args, environment_without_home());
    ASSERT_EQ(homeless.exit_code, 0) << listing(homeless);
    EXPECT_EQ(homeless.count_containing("data folder"), 0) << listing(homeless);
    EXPECT_EQ(homeless.count_containing("save"), 0) << listing(homeless);
}

TEST(BadInputTest, SettingsPathThatIsADirectoryRunsOnTheDefaults) {
    TempDir data;
    const GameRun r = run_game({"--headless", "--seconds", "0.1", "--data-dir",
                                data.path().string(), "--settings", data.path().string()});
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    EXPECT_EQ(r.count_containing("is a directory, not a file); using the defaults"), 1)
        << listing(r);
}

// A copy of the real content to spoil one file of.
class SpoiltContentTest : public ::testing::Test {
protected:
    SpoiltContentTest() { fs::copy(GAME_CONTENT_DIR, content.path(), fs::copy_options::recursive); }

    GameRun run(std::vector<std::string> args) {
        std::vector<std::string> all{"--headless", "--data-dir", data.path().string(), "--content",
                                     content.path().string()};
        all.insert(all.end(), args.begin(), args.end());
        return run_game(all);
    }

    TempDir content;
    TempDir data;
};

TEST_F(SpoiltContentTest, TheRealContentCopiedRunsClean) {
    write_file(data.path() / "play.txt", "at 0.5 press Play\n");
    const GameRun r = run({"--seconds", "2", "--input", (data.path() / "play.txt").string()});
    EXPECT_EQ(r.exit_code, 0) << listing(r);
    EXPECT_EQ(r.count("Scene 2 loaded"), 1) << listing(r);
}

TEST_F(SpoiltContentTest, ASceneRefusedMidRunFailsTheRun) {
    write_file(content.path() / "scenes" / "loading.json",
               R"({"objects": [{"name": "Loader", "layer": 40}]})");
    write_file(data.path() / "play.txt", "at 0.5 press Play\n");
    const GameRun r = run({"--seconds", "2", "--input", (data.path() / "play.txt").string()});
    EXPECT_EQ(r.exit_code, 1) << listing(r);
    EXPECT_EQ(r.count_containing("Scene refused"), 1) << listing(r);
    EXPECT_EQ(r.count_containing("\"layer\" 40 is out of range 0..31"), 1) << listing(r);
    EXPECT_EQ(r.count("Content was refused 1 time during the run"), 1) << listing(r);
    EXPECT_EQ(r.count("Scene 0 loaded"), 1) << "the opening scene stays" << listing(r);
}

TEST_F(SpoiltContentTest, ATemplateRefusedMidRunFailsTheRun) {
    // The garage draws its blackout from this template as the game scene starts.
    write_file(content.path() / "templates" / "blackout.json",
               R"({"objects": [{"name": "blackout", "scale": [1, 1e999, 1]}]})");
    const GameRun r = run({"--scene", "2", "--seconds", "0.5"});
    EXPECT_EQ(r.exit_code, 1) << listing(r);
    EXPECT_GE(r.count_containing("Template refused"), 1) << listing(r);
    EXPECT_GE(r.count_containing("number overflow"), 1) << listing(r);
    EXPECT_EQ(r.count_containing("Content was refused"), 1) << listing(r);
}

TEST_F(SpoiltContentTest, ASceneListWithAnEntryThatIsNotAFileNameStopsTheStart) {
    write_file(content.path() / "scenes" / "list.json",
               R"(["opening.json", 1, "loading.json", "game.json"])");
    const GameRun r = run({"--scene", "2", "--seconds", "0.5"});
    EXPECT_EQ(r.exit_code, 1) << listing(r);
    EXPECT_EQ(r.count_containing("entry 1 is not a scene file name but number 1; the scene list "
                                 "is refused"),
              1)
        << listing(r);
    EXPECT_EQ(r.count_containing("loaded"), 0) << listing(r);
}

TEST(BadInputTest, AStoreThatIsAFifoDoesNotHoldUpTheStart) {
    TempDir data;
    ASSERT_EQ(::mkfifo((data.path() / "prefs.json").c_str(), 0644), 0);
    const GameRun r = run_game({"--headless", "--seconds", "0.2", "--data-dir",
                                data.path().string(), "--pref", "money_save=5"});
    ASSERT_EQ(r.exit_code, 0) << listing(r);
    EXPECT_EQ(r.count_containing("is a FIFO, not a file"), 1) << listing(r);
    EXPECT_EQ(read_json(data.path() / "prefs.json")["values"]["money_save"], 5.0);
}

TEST(BadInputTest, ASecondGameOnTheSameDataFolderRunsWithoutSaving) {
    TempDir data;
    TempDir scratch;
    // The first game runs until it is stopped, paced to the clock like a played one.
    std::string program = GAME_BINARY_PATH;
    std::vector<std::string> first_args{program,  "--headless",  "--scene",
                                        "2",      "--data-dir",  data.path().string(),
                                        "--pref", "money_save=5"};
    std::vector<char*> argv;
    for (std::string& arg : first_args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
                                     (scratch.path() / "first.log").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t first = 0;
    ASSERT_EQ(::posix_spawn(&first, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            ::kill(pid, SIGKILL);
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    } reaper{first};

    const fs::path store = data.path() / "prefs.json";
    for (int wait = 0; wait < 600 && !fs::exists(store); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(fs::exists(store)) << read_file(scratch.path() / "first.log");
    const std::string saved = read_file(store);

    const GameRun second = run_game({"--headless", "--scene", "2", "--seconds", "11", "--data-dir",
                                     data.path().string(), "--pref", "money_save=7"});
    ASSERT_EQ(second.exit_code, 0) << listing(second);
    EXPECT_EQ(second.count_containing("another instance of the game is using"), 1)
        << listing(second);
    EXPECT_EQ(second.count("money, crystal - save"), 1) << "it plays on" << listing(second);
    // The first game's own save may come meanwhile (it runs paced to the
    // clock, and the second one can take longer than its ten seconds to play
    // eleven); the second game's value must never reach the store.
    EXPECT_EQ(read_json(store)["values"]["money_save"], 5.0)
        << "only the first game writes the store: " << read_file(store) << " was " << saved;
}

}  // namespace
