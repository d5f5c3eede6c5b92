#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

// Reads a whole file the user may have put anything at: a directory, a FIFO or a device is
// refused without blocking, and so is a file larger than the caller expects.
struct FileRead {
    enum class Status {
        kOk,
        kMissing,     // nothing at the path (or a component of it is not a folder)
        kNotRegular,  // a directory, FIFO, socket or device
        kTooLarge,    // more than the caller's limit
        kFailed,      // there but unreadable: permissions, an I/O error
    };
    Status status = Status::kFailed;
    std::string text;
    std::string error;  // why, when not kOk: "is a directory", "Permission denied", ...
};

FileRead read_file(const std::filesystem::path& file, std::size_t max_bytes);

}  // namespace engine
