#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/log.h"

// Shared by the fuzzing harnesses: a quiet log and a scratch folder per process.
namespace fuzzing {

// Log lines are the expected answer to bad input; printing them would only slow the fuzzer.
inline void silence_log() {
    engine::log::set_sink([](std::string_view) {});
}

// A fresh folder under the system's temporary folder, removed when the process exits normally.
// The path is never destroyed, so the exit handler that removes the folder can still read it.
inline const std::filesystem::path& scratch_dir() {
    static const std::filesystem::path* const dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        auto* made = new std::filesystem::path(pattern);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratch_dir(), ec);
        });
        return made;
    }();
    return *dir;
}

// A crash is the only failure libFuzzer sees; a broken promise of the code under test is one.
inline void require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace fuzzing
