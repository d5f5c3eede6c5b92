#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

// The saved-progress store: float values by key, kept in `<folder>/prefs.json`.
//
// Every change rewrites the whole file through a temporary file and a rename, so a crash at any
// instant leaves either the previous file or the new one on disk. I/O problems never escape as
// exceptions: they are logged through engine::log, the values stay in memory, and the next write
// tries again.
class PrefStore {
public:
    static constexpr std::string_view kFileName = "prefs.json";
    static constexpr int kFormatVersion = 1;

    // Opens the store kept in `folder`; creates the folder when needed. A missing file is an
    // empty store. A file that cannot be read is moved aside as "prefs.json.unreadable-N" (the
    // first N not yet taken) and the store starts empty.
    explicit PrefStore(std::filesystem::path folder);

    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;
    PrefStore(PrefStore&&) = default;
    PrefStore& operator=(PrefStore&&) = default;

    bool has_key(std::string_view key) const;
    float get_float(std::string_view key, float default_value = 0.0f) const;

    // Reaches the disk before returning. Non-finite values and keys that are not valid UTF-8 are
    // refused with a log line and leave the store unchanged.
    void set_float(std::string_view key, float value);

    // Removes every key with a single write.
    void delete_all();

    const std::map<std::string, float, std::less<>>& values() const;
    const std::filesystem::path& file() const;

private:
    void load();
    void set_aside(std::string_view reason);
    void save();

    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::filesystem::path temp_file_;
    std::map<std::string, float, std::less<>> values_;
    // Set while writes keep failing, so a run of failures is reported once.
    bool save_failing_ = false;
};

}  // namespace engine
