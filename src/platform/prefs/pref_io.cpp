/*
 * Gives each descriptor a single owner and returns failures as values: closing and syncing yield
 * an errno, which os_error turns into text.
 */
#include "platform/prefs/pref_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace engine::pref_io {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

int FileDescriptor::close() {
    // fd_ is emptied before the close, so the destructor cannot close a number since reused by
    // another open; an already empty object yields EBADF.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) return errno;
    return 0;
}

int open_at(int dir_fd, const char* path, int flags, mode_t mode) {
    int fd;
    do {
        fd = ::openat(dir_fd, path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int sync_fd(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

std::string os_error(int err) { return std::error_code(err, std::generic_category()).message(); }

}  // namespace engine::pref_io
