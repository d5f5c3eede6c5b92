#include "platform/prefs/pref_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <string>
#include <system_error>
#include <utility>

#include "platform/core/json_text.h"
#include "platform/core/log.h"
#include "platform/os/read_file.h"
#include "platform/prefs/pref_file.h"

namespace engine {
namespace {

using pref_io::FileDescriptor;
using pref_io::open_at;
using pref_io::os_error;
using pref_io::sync_fd;

constexpr std::string_view kAsideSuffix = ".unreadable-";

// RENAME_NOREPLACE makes "the name is free" and the move one step. The
// browser's libc has no renameat2: ENOSYS sends the caller to its fallback.
int rename_no_replace(const char* from, const char* to) {
#ifdef __EMSCRIPTEN__
    (void)from;
    (void)to;
    errno = ENOSYS;
    return -1;
#else
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#endif
}

// Reasons quote the file's bytes; a log line must stay one printable line whatever they were.
std::string printable(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f) c = '?';
    }
    return out;
}

void sync_folder(const std::filesystem::path& folder) {
    FileDescriptor fd(open_at(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY));
    if (fd.valid()) sync_fd(fd.get());
}

}  // namespace

PrefStore::PrefStore(std::filesystem::path folder)
    : folder_(folder.empty() ? std::filesystem::path(".") : std::move(folder)),
      file_(folder_ / kFileName) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) {
        log::write("prefs: cannot create folder " + folder_.string() + ": " + ec.message());
    }
    FileDescriptor lock = lock_folder();
    remove_stale_temporaries(lock);
    load();
    writer_ = std::make_unique<PrefWriter>(folder_, file_, std::move(lock));
}

FileDescriptor PrefStore::lock_folder() {
    // Without a folder there is nothing to lock yet; saves fail and say so, and the first save
    // that finds the folder takes the lock.
    FileDescriptor dir(open_at(AT_FDCWD, folder_.c_str(), O_RDONLY | O_DIRECTORY));
    if (!dir.valid()) return dir;
    if (::flock(dir.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            stop_saving("another instance of the game is using " + folder_.string());
            return {};
        }
        // A file system without locks: carry on as the only writer rather than not save at all.
        log::write("prefs: cannot lock " + folder_.string() + " (" + os_error(errno) +
                   "); saving without the lock");
    }
    return dir;
}

void PrefStore::remove_stale_temporaries(const FileDescriptor& lock) {
    // Only the lock holder may: anyone else's temporary file could be a save in flight.
    if (!lock.valid() || !saving_) return;
    const std::string stale_prefix = std::string(kFileName) + std::string(PrefWriter::kTempMarker);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        const std::string name = entry.path().filename().string();
        // A save that never reached its rename; the store file itself is still whole. unlinkat
        // without AT_REMOVEDIR leaves a directory of that name alone.
        if (name.starts_with(stale_prefix)) ::unlinkat(lock.get(), name.c_str(), 0);
    }
}

void PrefStore::stop_saving(const std::string& why) {
    saving_ = false;
    log::write("prefs: " + why + "; this run keeps progress in memory and does not save it");
}

bool PrefStore::has_key(std::string_view key) const { return values_.find(key) != values_.end(); }

float PrefStore::get_float(std::string_view key, float default_value) const {
    const auto it = values_.find(key);
    return it == values_.end() ? default_value : it->second;
}

void PrefStore::set_float(std::string_view key, float value) {
    // The key is checked first: a log line must not carry a key of any size.
    if (key.size() > kMaxKeyBytes) {
        log::write("prefs: refused to set \"" + clip_text(key) + "\": the key is " +
                   std::to_string(key.size()) + " bytes, longer than " +
                   std::to_string(kMaxKeyBytes));
        return;
    }
    if (!pref_file::is_valid_utf8(key)) {
        log::write("prefs: refused to set a key that is not valid UTF-8");
        return;
    }
    if (!std::isfinite(value)) {
        log::write("prefs: refused to set \"" + clip_text(key) + "\" to " + std::to_string(value) +
                   ": not a finite number");
        return;
    }
    if (values_.size() >= kMaxKeys && !has_key(key)) {
        log::write("prefs: refused to set \"" + clip_text(key) + "\": the store holds " +
                   std::to_string(kMaxKeys) + " keys already");
        return;
    }
    values_.insert_or_assign(std::string(key), value);
    save();
}

void PrefStore::delete_all() {
    values_.clear();
    save();
}

void PrefStore::delete_all_but(const std::function<bool(std::string_view key)>& keep) {
    std::erase_if(values_, [&keep](const auto& entry) { return !keep(entry.first); });
    save();
}

const std::map<std::string, float, std::less<>>& PrefStore::values() const { return values_; }

const std::filesystem::path& PrefStore::file() const { return file_; }

void PrefStore::load() {
    FileRead read = read_file(file_, kMaxFileBytes);
    switch (read.status) {
        case FileRead::Status::kMissing:
            return;
        case FileRead::Status::kFailed:
            // The bytes may be the player's whole progress; replacing them would lose it.
            return stop_saving(file_.string() + " cannot be read (" + read.error +
                               "); leaving it in place");
        case FileRead::Status::kNotRegular:
        case FileRead::Status::kTooLarge:
            return set_aside(read.error);
        case FileRead::Status::kOk:
            break;
    }
    const std::string reason = pref_file::parse(read.text, values_);
    if (!reason.empty()) set_aside(reason);
}

void PrefStore::set_aside(std::string_view reason) {
    const std::string unreadable = file_.string() + " is unreadable (" + printable(reason) + ")";
    if (!saving_) {
        // The folder belongs to another instance; what to do with the file is its call.
        log::write("prefs: " + unreadable + "; starting empty");
        return;
    }
    // The unreadable file may still be worth recovering by hand, so it is kept under the first
    // free name; RENAME_NOREPLACE makes "free" atomic, never clobbering an earlier set-aside file.
    std::filesystem::path aside;
    int err = 0;
    bool moved = false;
    for (int slot = 1; slot <= kAsideSlots && !moved && err == 0; ++slot) {
        aside = file_;
        aside += std::string(kAsideSuffix) + std::to_string(slot);
        if (rename_no_replace(file_.c_str(), aside.c_str()) == 0) {
            moved = true;
        } else if (errno == EEXIST) {
            continue;
        } else if (errno == EINVAL || errno == ENOSYS) {
            // The file system cannot do it atomically; a check first is the best left.
            struct stat info;
            if (::lstat(aside.c_str(), &info) == 0) continue;
            if (::rename(file_.c_str(), aside.c_str()) == 0) {
                moved = true;
            } else {
                err = errno;
            }
        } else {
            err = errno;
        }
    }

    if (moved) {
        sync_folder(folder_);
        log::write("prefs: " + unreadable + "; moved it to " + aside.string() + ", starting empty");
    } else {
        // A save now would replace the file, and the progress that may still be in it.
        const std::string why = err != 0 ? os_error(err) : "no free name";
        stop_saving(unreadable + " and could not be moved aside (" + why +
                    "); leaving it in place");
    }
}

void PrefStore::save() {
    if (saving_) writer_->hand_over(values_);
}

void PrefStore::flush() { writer_->flush(); }

}  // namespace engine
