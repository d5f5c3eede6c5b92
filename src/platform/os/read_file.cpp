/*
 * Reads a whole regular file into memory; a failed system call comes back as a status with a
 * reason. The path is opened first and then examined through the descriptor, so the kind and size
 * checked belong to the very file that is read. The limit is applied to the reported size and
 * again to each chunk.
 */
#include "platform/os/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace engine {
namespace {

std::string os_error(int err) { return std::error_code(err, std::generic_category()).message(); }

const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "is a directory, not a file";
    if (S_ISFIFO(mode)) return "is a FIFO, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    return "is not a regular file";
}

}  // namespace

FileRead read_file(const std::filesystem::path& file, std::size_t max_bytes) {
    using Status = FileRead::Status;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
    int fd;
    do {
        fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Copied at once, before another call can change errno.
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) return {Status::kMissing, {}, "no such file"};
        return {Status::kFailed, {}, os_error(err)};
    }
    // Closes the descriptor on each return below; declared after the check, so it never holds a
    // negative one.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat info;
    if (::fstat(fd, &info) != 0) return {Status::kFailed, {}, os_error(errno)};
    if (!S_ISREG(info.st_mode)) return {Status::kNotRegular, {}, kind_of(info.st_mode)};
    const auto too_large = [&] {
        return FileRead{
            Status::kTooLarge, {}, "larger than " + std::to_string(max_bytes) + " bytes"};
    };
    // A file of exactly max_bytes is accepted: with a limit of 100, 100 bytes pass and 101 do not.
    if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) return too_large();

    std::string text;
    // The size is only a hint for the reservation; the loop runs until read() returns 0.
    text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return {Status::kFailed, {}, os_error(errno)};
        }
        if (got == 0) break;
        // The file may grow while it is read.
        if (text.size() + static_cast<std::size_t>(got) > max_bytes) return too_large();
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return {Status::kOk, std::move(text), {}};
}

}  // namespace engine
