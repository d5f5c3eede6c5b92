/*
 * Stores a recorded drive as a compact binary file and reads it back. write() encodes the poses
 * and replaces the file in one step; load() reads it, and decode() checks the header and size
 * before it trusts any pose. A file with bad content is renamed out of the way, and the caller
 * gets no ghost. encode() and decode() must agree on the byte layout, so a change to one needs the
 * same change in the other.
 */
#include "missions/ghost_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>

#include "platform/core/log.h"
#include "platform/os/read_file.h"

namespace game::ghost_file {
namespace {

constexpr char kMagic[4] = {'G', 'H', 'S', 'T'};
constexpr int kAsideSlots = 100;

// Low byte first, whatever the machine's own order: 300 in two bytes is 0x2c, 0x01. Higher bytes
// that do not fit are dropped.
void put(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xffu));
}

// The reverse of put(). It does not check the range, so the caller has to know that the bytes
// exist.
std::uint32_t get(const std::string& in, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        // Through unsigned char first: a plain char may be signed, and a byte such as 0xff would
        // then fill the higher bits with ones.
        v |= static_cast<std::uint32_t>(
                 static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]))
             << (8 * i);
    }
    return v;
}

std::int32_t centimetres(float metres) {
    // Clamped well inside int32: the city is a few kilometres across.
    return static_cast<std::int32_t>(std::lround(std::clamp(metres, -1.0e6f, 1.0e6f) * 100.0f));
}

// Maps -1..1 to -32767..32767, so 0.5 is stored as 16384 and decode() divides by the same 32767.
std::int16_t unit(float v) {
    return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write() may take fewer bytes than offered, so the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Renames the file to the first free numbered name, which keeps its content and leaves the normal
// path free for the next recording.
void set_aside(const std::filesystem::path& file, const std::string& why) {
    for (int n = 1; n <= kAsideSlots; ++n) {
        std::filesystem::path aside = file;
        aside += ".unreadable-" + std::to_string(n);
        std::error_code ec;
        // A name in use, or one that cannot be checked, is passed over so that an earlier file set
        // aside is not replaced.
        if (std::filesystem::exists(aside, ec) || ec) continue;
        std::filesystem::rename(file, aside, ec);
        if (!ec) {
            engine::log::write("ghost " + file.string() + " is damaged (" + why +
                               "): set aside as " + aside.filename().string() +
                               ", the race runs without a ghost");
            return;
        }
        // A failed rename ends the search and falls through to the second message.
        break;
    }
    engine::log::write("ghost " + file.string() + " is damaged (" + why +
                       ") and could not be set aside; the race runs without a ghost");
}

}  // namespace

std::filesystem::path path_for(const std::filesystem::path& folder, const std::string& id) {
    return folder / ("ghost_" + id + ".bin");
}

// Layout: a 12-byte header (mark 4, version 2, interval in ms 2, count 4), then 20 bytes a pose
// (three 4-byte centimetre values, four 2-byte rotation parts). Poses beyond kMaxPoses are cut
// from the end.
std::string encode(const std::vector<GhostPose>& poses) {
    const std::size_t count = std::min(poses.size(), kMaxPoses);
    std::string out;
    out.reserve(kHeaderBytes + count * kPoseBytes);
    out.append(kMagic, sizeof kMagic);
    put(out, kVersion, 2);
    put(out, static_cast<std::uint32_t>(std::lround(kInterval * 1000.0f)), 2);
    put(out, static_cast<std::uint32_t>(count), 4);
    for (std::size_t i = 0; i < count; ++i) {
        const GhostPose& p = poses[i];
        for (int k = 0; k < 3; ++k)
            put(out, static_cast<std::uint32_t>(centimetres(p.position[k])), 4);
        // Unit length keeps each part within -1..1, so unit() has nothing to clamp.
        const glm::quat q = glm::normalize(p.rotation);
        for (float v : {q.x, q.y, q.z, q.w}) {
            // The cast to 16 unsigned bits keeps the sign pattern; decode() casts back to int16 to
            // recover negative values.
            put(out, static_cast<std::uint16_t>(unit(v)), 2);
        }
    }
    return out;
}

// Returns either poses or an error text, which load() tests. The checks run from the header
// inwards, each relying on the ones before it.
Decoded decode(const std::string& bytes) {
    Decoded d;
    if (bytes.size() < kHeaderBytes) {
        d.error = "shorter than its header";
        return d;
    }
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        d.error = "not a ghost file";
        return d;
    }
    if (get(bytes, 4, 2) != kVersion) {
        d.error = "version " + std::to_string(get(bytes, 4, 2));
        return d;
    }
    // The file must use the interval of this build, because the poses carry no times of their own.
    if (get(bytes, 6, 2) != static_cast<std::uint32_t>(std::lround(kInterval * 1000.0f))) {
        d.error = "sample interval " + std::to_string(get(bytes, 6, 2)) + " ms";
        return d;
    }
    const std::size_t count = get(bytes, 8, 4);
    // Bounded before the size is computed and memory reserved, so a damaged count cannot ask for a
    // huge array.
    if (count == 0 || count > kMaxPoses) {
        d.error = "pose count " + std::to_string(count);
        return d;
    }
    // An exact match rejects cut and overlong files alike, and lets the loop below read without
    // further range checks.
    if (bytes.size() != kHeaderBytes + count * kPoseBytes) {
        d.error = std::to_string(bytes.size()) + " bytes for " + std::to_string(count) + " poses";
        return d;
    }
    d.poses.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kHeaderBytes + i * kPoseBytes;
        GhostPose& p = d.poses[i];
        for (int k = 0; k < 3; ++k) {
            const auto cm =
                static_cast<std::int32_t>(get(bytes, at + 4 * static_cast<std::size_t>(k), 4));
            p.position[k] = static_cast<float>(cm) / 100.0f;
        }
        float q[4];
        for (int k = 0; k < 4; ++k) {
            const auto v =
                static_cast<std::int16_t>(get(bytes, at + 12 + 2 * static_cast<std::size_t>(k), 2));
            q[k] = static_cast<float>(v) / 32767.0f;
        }
        // The constructor takes w first, while the file holds x, y, z, w.
        const glm::quat rotation(q[3], q[0], q[1], q[2]);
        // A written rotation reads back with a length near 1. One this short, such as four zeros,
        // has no usable direction, so the whole ghost is refused.
        if (glm::length(rotation) < 0.5f) {
            d.poses.clear();
            d.error = "pose " + std::to_string(i) + " has no rotation";
            return d;
        }
        // Removes the small length error left by rounding to 16 bits.
        p.rotation = glm::normalize(rotation);
    }
    return d;
}

// Writes a temporary file beside the target and renames it over the old one, so a failure on the
// way leaves the previous ghost in place.
bool write(const std::filesystem::path& file, const std::vector<GhostPose>& poses) {
    const std::string bytes = encode(poses);
    std::filesystem::path temporary = file;
    // The process id keeps two running games from writing the same temporary file.
    temporary += ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // fsync comes before the rename, so the new name does not point at data that has yet to reach
    // the disk.
    bool ok = fd >= 0 && write_all(fd, bytes) && ::fsync(fd) == 0;
    // Closed even after a failed write, to free the descriptor; close itself can report a late
    // write error.
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (ok && std::rename(temporary.c_str(), file.c_str()) != 0) ok = false;
    if (!ok) {
        engine::log::write("ghost " + file.string() + " not written: " + std::strerror(errno));
        ::unlink(temporary.c_str());
    }
    return ok;
}

std::optional<std::vector<GhostPose>> load(const std::filesystem::path& file) {
    // The limit is the size of a file with kMaxPoses poses, the largest that encode() produces.
    const engine::FileRead read = engine::read_file(file, kHeaderBytes + kMaxPoses * kPoseBytes);
    switch (read.status) {
        case engine::FileRead::Status::kMissing:
            // No ghost recorded yet is normal, so nothing is logged.
            return std::nullopt;
        case engine::FileRead::Status::kOk:
            break;
        case engine::FileRead::Status::kTooLarge:
            set_aside(file, "too large");
            return std::nullopt;
        case engine::FileRead::Status::kNotRegular:
        case engine::FileRead::Status::kFailed:
            // A failed read says nothing about the content, so the file stays where it is.
            engine::log::write("ghost " + file.string() + " not read (" + read.error +
                               "); the race runs without a ghost");
            return std::nullopt;
    }
    Decoded d = decode(read.text);
    if (!d.error.empty()) {
        set_aside(file, d.error);
        return std::nullopt;
    }
    // The move is needed: returning a member of a local would otherwise copy the poses.
    return std::move(d.poses);
}

}  // namespace game::ghost_file
