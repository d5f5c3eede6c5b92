#include "platform/prefs/pref_writer.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/log.h"

namespace engine {
namespace {

using pref_io::FileDescriptor;
using pref_io::open_at;
using pref_io::os_error;
using pref_io::sync_fd;

#ifdef __EMSCRIPTEN__
constexpr bool kThreads = false;
#else
constexpr bool kThreads = true;
#endif

// Returns 0 or the errno of the failed write.
int write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A regular file never takes zero bytes of a non-empty write unless something is wrong.
        if (written == 0) return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

}  // namespace

struct PrefWriter::Shared {
    Shared(std::filesystem::path folder, std::filesystem::path file, FileDescriptor lock)
        : folder(std::move(folder)), file(std::move(file)), lock(std::move(lock)) {}

    // Writes one snapshot; returns the line to log, or an empty string.
    std::string write(const pref_file::Values& values);
    bool holds_lock_on(int dir_fd);
    // The writing thread: writes until nothing is pending, then ends.
    void run();
    // Takes the snapshot handed over last and writes it; the mutex is held on entry and exit.
    void write_pending(std::unique_lock<std::mutex>& held);

    // Only the writing side touches these.
    const std::filesystem::path folder;
    const std::filesystem::path file;
    // The folder this store has locked, kept open for as long as the lock must hold.
    FileDescriptor lock;
    // Set while writes keep failing, so a run of failures is reported once.
    bool failing = false;
    // Numbers this process's temporary files; with the pid it makes every name unique.
    unsigned temp_serial = 0;

    std::mutex mutex;
    std::condition_variable changed;
    // Everything below is guarded by the mutex.
    std::optional<pref_file::Values> pending;
    // A thread is writing, or about to; it ends once nothing is pending.
    bool running = false;
    std::function<void()> on_saved;
    std::function<void()> on_writing;
    std::vector<std::string> reports;
};

bool PrefWriter::Shared::holds_lock_on(int dir_fd) {
    struct stat now;
    struct stat held;
    if (lock.valid() && ::fstat(lock.get(), &held) == 0 && ::fstat(dir_fd, &now) == 0 &&
        held.st_dev == now.st_dev && held.st_ino == now.st_ino) {
        return true;
    }
    // The folder appeared or was replaced since the lock was taken: lock the one there now.
    FileDescriptor candidate(::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0));
    if (!candidate.valid()) return false;
    if (::flock(candidate.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
    lock = std::move(candidate);
    return true;
}

std::string PrefWriter::Shared::write(const pref_file::Values& values) {
    const auto fail = [this](std::string_view step, const std::string& error) {
        std::string report;
        if (!failing) {
            report = "prefs: cannot save " + file.string() + " (" + std::string(step) + ": " +
                     error + "); keeping values in memory, retrying on the next write";
        }
        failing = true;
        return report;
    };

    std::string text;
    if (const std::string error = pref_file::encode(values, text); !error.empty()) {
        return fail("encoding", error);
    }

    // Everything goes through the folder's descriptor so the rename and the folder sync act on the
    // same folder the temporary file was written in.
    FileDescriptor dir(open_at(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY));
    if (!dir.valid()) {
        const int err = errno;
        return fail("opening folder " + folder.string(), os_error(err));
    }

    if (!holds_lock_on(dir.get())) {
        return fail("locking folder " + folder.string(), "another instance of the game holds it");
    }

    const std::string file_name = file.filename().string();
    const std::string temp_prefix =
        file_name + std::string(kTempMarker) + "-" + std::to_string(::getpid()) + "-";
    std::string temp_name;
    int temp_fd = -1;
    // O_EXCL: a name that is somehow taken (by anything, even a directory) is never reused.
    for (int attempt = 0; attempt < 100 && temp_fd < 0; ++attempt) {
        temp_name = temp_prefix + std::to_string(++temp_serial);
        temp_fd =
            open_at(dir.get(), temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
        if (temp_fd < 0 && errno != EEXIST) break;
    }
    FileDescriptor temp(temp_fd);
    if (!temp.valid()) {
        const int err = errno;
        return fail("creating " + temp_name, os_error(err));
    }

    const auto abandon = [&](std::string_view step, int err) {
        ::unlinkat(dir.get(), temp_name.c_str(), 0);
        return fail(step, os_error(err));
    };
    if (const int err = write_all(temp.get(), text); err != 0) return abandon("writing", err);
    if (const int err = sync_fd(temp.get()); err != 0) return abandon("flushing", err);
    if (const int err = temp.close(); err != 0) return abandon("closing", err);
    if (::renameat(dir.get(), temp_name.c_str(), dir.get(), file_name.c_str()) != 0) {
        const int err = errno;
        return abandon("replacing " + file_name, err);
    }
    // Without this the rename itself may not survive a power cut.
    if (const int err = sync_fd(dir.get()); err != 0) return fail("flushing folder", os_error(err));

    failing = false;
    return {};
}

void PrefWriter::Shared::write_pending(std::unique_lock<std::mutex>& held) {
    const pref_file::Values snapshot = std::move(*pending);
    pending.reset();
    const std::function<void()> began = on_writing;
    const std::function<void()> saved = on_saved;
    held.unlock();
    if (began) began();
    std::string report = write(snapshot);
    const bool reached_file = !failing;
    if (reached_file && saved) saved();
    held.lock();
    if (!report.empty()) reports.push_back(std::move(report));
}

void PrefWriter::Shared::run() {
#ifndef __EMSCRIPTEN__
    // Ctrl-C and SIGTERM are the frame loop's to see; a signal landing here would not stop it.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
#endif
    std::unique_lock held(mutex);
    while (pending) write_pending(held);
    running = false;
    changed.notify_all();
}

PrefWriter::PrefWriter(std::filesystem::path folder, std::filesystem::path file,
                       FileDescriptor lock)
    : shared_(std::make_shared<Shared>(std::move(folder), std::move(file), std::move(lock))) {}

PrefWriter::~PrefWriter() {
    if (thread_.joinable()) {
        std::unique_lock held(shared_->mutex);
        const bool done =
            shared_->changed.wait_for(held, kExitWait, [this] { return !shared_->running; });
        held.unlock();
        if (done) {
            thread_.join();
        } else {
            thread_.detach();
            log::write("prefs: the last save of " + shared_->file.string() +
                       " did not end within " + std::to_string(kExitWait.count()) +
                       " s; leaving it to end on its own");
        }
    }
    log_reports();
}

void PrefWriter::hand_over(pref_file::Values snapshot) {
    {
        std::unique_lock held(shared_->mutex);
        shared_->pending = std::move(snapshot);
        if (!shared_->running) start_thread(held);
    }
    log_reports();
}

// A thread lives while there is something to write: saves are rare, and each thread starts with
// the process's state (its credentials) as it is at that save.
void PrefWriter::start_thread(std::unique_lock<std::mutex>& held) {
    if constexpr (kThreads) {
        // The last thread has left the loop and is only returning.
        if (thread_.joinable()) thread_.join();
        try {
            thread_ = std::thread([shared = shared_] { shared->run(); });
            shared_->running = true;
            return;
        } catch (const std::system_error&) {
            // No thread to be had: the write happens here, as on a platform without threads.
        }
    }
    shared_->write_pending(held);
}

void PrefWriter::flush() {
    {
        std::unique_lock held(shared_->mutex);
        shared_->changed.wait(held, [this] { return !shared_->running; });
    }
    log_reports();
}

void PrefWriter::on_saved(std::function<void()> callback) {
    const std::lock_guard held(shared_->mutex);
    shared_->on_saved = std::move(callback);
}

void PrefWriter::on_writing(std::function<void()> callback) {
    const std::lock_guard held(shared_->mutex);
    shared_->on_writing = std::move(callback);
}

void PrefWriter::log_reports() {
    std::vector<std::string> reports;
    {
        const std::lock_guard held(shared_->mutex);
        reports.swap(shared_->reports);
    }
    for (const std::string& line : reports) log::write(line);
}

}  // namespace engine
