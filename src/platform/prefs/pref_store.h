#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/prefs/pref_io.h"
#include "platform/prefs/pref_writer.h"

namespace engine {

// The saved-progress store: float values by key, kept in `<folder>/prefs.json`.
//
// Every change hands a copy of the values to a PrefWriter, which rewrites the whole file off the
// frame through a temporary file of its own and a rename, so a crash at any instant leaves either
// the previous file or the new one on disk. I/O problems never escape as exceptions: they are
// logged through engine::log, the values stay in memory, and the next write tries again.
//
// One store writes a folder at a time: it holds an advisory lock (flock) on the folder while it
// lives. A second store opened on a locked folder reads the values, says so and never writes.
class PrefStore {
public:
    static constexpr std::string_view kFileName = "prefs.json";
    static constexpr int kFormatVersion = 1;
    // The largest file the reader accepts; a save that would be larger is refused, so the store
    // never writes what its next start would set aside.
    static constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;
    // Keys are short names. The set calls refuse longer keys and keys past the count, which keeps
    // any store they can build far inside kMaxFileBytes even when every byte of every key grows
    // six times in the file (\u00XX).
    static constexpr std::size_t kMaxKeyBytes = 256;
    static constexpr std::size_t kMaxKeys = 1024;
    // Names "prefs.json.unreadable-1" up to this are tried for an unreadable file.
    static constexpr int kAsideSlots = 10000;

    // Opens the store kept in `folder`; creates the folder when needed. A missing file is an
    // empty store. A file whose bytes are not a store (or that is not a file at all) is moved
    // aside as "prefs.json.unreadable-N" (the first N not yet taken) and the store starts empty.
    // A file that is there but cannot be read (permissions, an I/O error), or an unreadable one
    // that cannot be moved aside, may still hold the player's progress: it is left alone and this
    // store runs without saving, as it does when another store holds the folder's lock.
    explicit PrefStore(std::filesystem::path folder);

    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;
    PrefStore(PrefStore&&) = default;
    PrefStore& operator=(PrefStore&&) = default;
    // Waits for the last change to be written (see PrefWriter for how long at most).
    ~PrefStore() = default;

    bool has_key(std::string_view key) const;
    float get_float(std::string_view key, float default_value = 0.0f) const;

    // Returns before the write; flush() waits for it. Non-finite values, keys that are not valid
    // UTF-8 or longer than kMaxKeyBytes, and a new key once the store holds kMaxKeys are refused
    // with a log line and leave the store unchanged.
    void set_float(std::string_view key, float value);

    // Removes every key with a single write.
    void delete_all();
    // Removes every key but those `keep` accepts, with a single write.
    void delete_all_but(const std::function<bool(std::string_view key)>& keep);

    // Returns once every change so far is on disk or has failed (and been logged).
    void flush();

    const std::map<std::string, float, std::less<>>& values() const;
    const std::filesystem::path& file() const;
    // False when this store keeps its values in memory only (see the constructor).
    bool saving() const { return saving_; }
    // Called after every write that reached the store file, for a platform whose files live in
    // memory until flushed to persistent storage (a browser's IndexedDB). It runs on the writer's
    // thread; the browser's build has none and calls it from the change itself.
    void on_saved(std::function<void()> callback) { writer_->on_saved(std::move(callback)); }
    // Called on the writer's thread as each write begins, so a test can hold one in flight.
    void on_writing(std::function<void()> callback) { writer_->on_writing(std::move(callback)); }

private:
    // The folder's descriptor, locked; empty when there is no folder or another store holds it.
    pref_io::FileDescriptor lock_folder();
    void remove_stale_temporaries(const pref_io::FileDescriptor& lock);
    void load();
    void set_aside(std::string_view reason);
    void stop_saving(const std::string& why);
    void save();

    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::map<std::string, float, std::less<>> values_;
    bool saving_ = true;
    std::unique_ptr<PrefWriter> writer_;
};

}  // namespace engine
