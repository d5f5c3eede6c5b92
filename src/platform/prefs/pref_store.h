#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

// The saved-progress store: float values by key, kept in `<folder>/prefs.json`.
//
// Every change rewrites the whole file through a temporary file of its own and a rename, so a
// crash at any instant leaves either the previous file or the new one on disk. I/O problems never
// escape as exceptions: they are logged through engine::log, the values stay in memory, and the
// next write tries again.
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

    bool has_key(std::string_view key) const;
    float get_float(std::string_view key, float default_value = 0.0f) const;

    // Reaches the disk before returning. Non-finite values, keys that are not valid UTF-8 or
    // longer than kMaxKeyBytes, and a new key once the store holds kMaxKeys are refused with a
    // log line and leave the store unchanged.
    void set_float(std::string_view key, float value);

    // Removes every key with a single write.
    void delete_all();
    // Removes every key but those `keep` accepts, with a single write.
    void delete_all_but(const std::function<bool(std::string_view key)>& keep);

    const std::map<std::string, float, std::less<>>& values() const;
    const std::filesystem::path& file() const;
    // False when this store keeps its values in memory only (see the constructor).
    bool saving() const { return saving_; }
    // Called after every write that reached the store file, for a platform whose files live in
    // memory until flushed to persistent storage (a browser's IndexedDB).
    void on_saved(std::function<void()> callback) { on_saved_ = std::move(callback); }

private:
    // An owned descriptor; -1 when empty.
    class Descriptor {
    public:
        Descriptor() = default;
        explicit Descriptor(int fd) : fd_(fd) {}
        Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
        Descriptor& operator=(Descriptor&& other) noexcept;
        ~Descriptor();
        int get() const { return fd_; }

    private:
        int fd_ = -1;
    };

    void lock_folder();
    void remove_stale_temporaries();
    void load();
    void set_aside(std::string_view reason);
    void stop_saving(const std::string& why);
    bool holds_lock_on(int dir_fd);
    void save();

    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::function<void()> on_saved_;
    std::map<std::string, float, std::less<>> values_;
    // The folder this store has locked, kept open for as long as the lock must hold.
    Descriptor lock_;
    bool saving_ = true;
    // Set while writes keep failing, so a run of failures is reported once.
    bool save_failing_ = false;
    // Numbers this process's temporary files; with the pid it makes every name unique.
    unsigned temp_serial_ = 0;
};

}  // namespace engine
