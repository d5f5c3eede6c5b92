/*
 * Checks the folders the engine picks for saved progress and for its own program. The data folder
 * tests first set or clear the environment through ScopedEnv and start a LogCapture, then call
 * user_data_dir and compare both the path and the logged lines.
 */
#include "platform/os/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/scoped_env.h"
#include "support/test_world.h"

namespace {

using testing_support::LogCapture;
using testing_support::ScopedEnv;
using testing_support::TempDir;

TEST(OsPaths, UserDataFolderIsCreatedUnderTheUsersDataHome) {
    TempDir home;
    const ScopedEnv data_home("XDG_DATA_HOME", home.path().c_str());
    LogCapture log;
    const std::filesystem::path folder = engine::user_data_dir("maker", "game");
    // The empty last part gives the expected path a closing separator, and lexically_normal()
    // keeps it, so the returned folder must end in one too.
    EXPECT_EQ(std::filesystem::path(folder).lexically_normal(),
              (home.path() / "maker" / "game" / "").lexically_normal());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(log.lines().empty());
}

TEST(OsPaths, WithoutADataHomeProgressGoesToAnAbsoluteSaveFolderAndTheLogSaysWhere) {
    const ScopedEnv data_home("XDG_DATA_HOME", nullptr);
    // The XDG default lies under HOME, so both variables are cleared to reach the fallback.
    const ScopedEnv home("HOME", nullptr);
    LogCapture log;
    const std::filesystem::path folder = engine::user_data_dir("maker", "game");
    EXPECT_EQ(folder, std::filesystem::current_path() / "save");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("No user data folder ("));
    EXPECT_TRUE(log.contains("); saving progress in " + folder.string()));
}

TEST(OsPaths, ExecutableFolderHoldsTheRunningProgramWithoutATrailingSeparator) {
    const auto folder = engine::executable_dir();
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(*folder, std::filesystem::canonical("/proc/self/exe").parent_path());
    // filename() is empty for a path that ends in a separator.
    EXPECT_FALSE(folder->filename().empty());
}

}  // namespace
