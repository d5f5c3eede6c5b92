#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <utility>

// The POSIX calls the store and its writer share: descriptors that close themselves, and opens
// and syncs that ride out EINTR.
namespace engine::pref_io {

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

    // Closes now so the caller sees the error. On Linux the descriptor is gone even when close
    // reports EINTR, so that one is not an error and must not be retried.
    int close();

private:
    int fd_ = -1;
};

// openat with O_CLOEXEC; -1 and errno on failure.
int open_at(int dir_fd, const char* path, int flags, mode_t mode = 0);

// Returns 0 or the errno of the failed fsync.
int sync_fd(int fd);

std::string os_error(int err);

}  // namespace engine::pref_io
