#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/prefs/pref_file.h"
#include "platform/prefs/pref_io.h"

namespace engine {

// Writes snapshots of the saved-progress store to its file on a thread of its own, so a save
// never holds up the frame that made it, however slow the disk.
//
// One write is in flight at a time. Snapshots handed over while it runs replace each other: the
// newest is the one written next, and the last one handed over is always written. Each write goes
// through a temporary file of its own that is fsynced and renamed over the store file, then the
// folder is fsynced, so a crash at any instant leaves the previous file or the new one.
//
// The log belongs to the frame's thread: what goes wrong in a write is logged by the next call to
// hand_over or flush, or by the destructor. A build without threads (the browser), or a process
// that cannot start one, writes in hand_over itself.
class PrefWriter {
public:
    // Temporary files are "prefs.json.tmp-PID-N": unique per write, so two processes never share
    // one, and recognisable, so the folder's lock holder can clear what a killed writer left.
    static constexpr std::string_view kTempMarker = ".tmp";
    // How long the destructor waits for the last write. A disk that takes longer is stuck; the
    // write is left to finish on its own rather than keep the game from exiting.
    static constexpr std::chrono::seconds kExitWait{5};

    // Writes `file`, which lives in `folder`. `lock` is the folder's descriptor, locked by the
    // store (or empty: the first write takes the lock of the folder it finds).
    PrefWriter(std::filesystem::path folder, std::filesystem::path file,
               pref_io::FileDescriptor lock);
    PrefWriter(const PrefWriter&) = delete;
    PrefWriter& operator=(const PrefWriter&) = delete;
    // Writes what is still pending, waiting at most kExitWait.
    ~PrefWriter();

    void hand_over(pref_file::Values snapshot);
    // Returns once everything handed over is written or has failed.
    void flush();

    // Runs on the writing thread after each write that reached the store file.
    void on_saved(std::function<void()> callback);
    // Runs on the writing thread as each write begins; lets a test hold a write in flight.
    void on_writing(std::function<void()> callback);

private:
    struct Shared;
    void start_thread(std::unique_lock<std::mutex>& held);
    void log_reports();

    // Shared with the thread, which keeps it alive if it is left to finish on its own.
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace engine
