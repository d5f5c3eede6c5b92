/*
 * Collects time per frame for named lines and turns it into percentiles and a text table. slot()
 * finds or makes a line, add() puts time into its running sum, and end_frame() moves the sums into
 * each line's history as nanoseconds. A line's history is as long as frames_, with zeros for the
 * frames before the line existed, so the figures of different lines cover the same frames. Without
 * a begin_frame() before it, end_frame() does nothing.
 */
#include "platform/core/frame_profile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

// The part is compared too, so a service that runs in two phases gets two lines. Lines are only
// ever appended, so an index stays valid as long as the profile lives.
int FrameProfile::slot(std::string_view name, Group group, std::string_view part) {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.group == group && line.name == name && line.part == part) {
            return static_cast<int>(i);
        }
    }
    Line line;
    line.name = std::string(name);
    line.group = group;
    line.part = std::string(part);
    // A line that appears mid-run cost nothing in the frames before it.
    line.frames.assign(frames_, 0);
    lines_.push_back(std::move(line));
    return static_cast<int>(lines_.size() - 1);
}

void FrameProfile::add(int slot, Clock::duration spent) {
    Line& line = lines_[static_cast<std::size_t>(slot)];
    // Outside a frame the time goes to the last closed one, and back() needs at least one frame to
    // have ended.
    if (in_frame_ || line.frames.empty()) {
        line.now += spent;
        return;
    }
    line.frames.back() += std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count();
}

void FrameProfile::begin_frame() {
    for (Line& line : lines_) line.now = {};
    in_frame_ = true;
}

void FrameProfile::end_frame() {
    if (!in_frame_) return;
    in_frame_ = false;
    for (Line& line : lines_) {
        line.frames.push_back(
            std::chrono::duration_cast<std::chrono::nanoseconds>(line.now).count());
        line.now = {};
    }
    ++frames_;
}

namespace {

// [Units: µs] nearest rank, of per-frame costs in ns
double percentile_of(const std::vector<std::int64_t>& frames, double p) {
    if (frames.empty()) return 0.0;
    std::vector<std::int64_t> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    // With 4 frames and p = 50 the rank is ceil(0.5 * 4) = 2, so index 1, the second smallest.
    // With p = 0 the rank is 0 and the smallest is taken.
    const double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * sorted.size());
    const std::size_t at = rank < 1.0 ? 0 : static_cast<std::size_t>(rank) - 1;
    return static_cast<double>(sorted[std::min(at, sorted.size() - 1)]) / 1000.0;
}

}  // namespace

// Only the name is matched, so where several lines share it, the one made first answers.
double FrameProfile::percentile(std::string_view name, double p) const {
    for (const Line& line : lines_) {
        if (line.name == name && !line.frames.empty()) return percentile_of(line.frames, p);
    }
    return 0.0;
}

double FrameProfile::last_frame(std::string_view name) const {
    for (const Line& line : lines_) {
        if (line.name == name && !line.frames.empty()) {
            return static_cast<double>(line.frames.back()) / 1000.0;
        }
    }
    return 0.0;
}

std::string FrameProfile::report() const {
    std::string text = "profile: " + std::to_string(frames_) + " frames, per frame in us\n";
    char row[160];
    std::snprintf(row, sizeof row, "%-24s %10s %10s %10s\n", "frame part / service", "p50", "p99",
                  "first");
    text += row;
    const auto print = [&](const Line& line, const char* indent) {
        const double first = line.frames.empty() ? 0.0 : line.frames.front() / 1000.0;
        const std::string name = indent + line.name;
        std::snprintf(row, sizeof row, "%-24s %10.1f %10.1f %10.1f\n", name.c_str(),
                      percentile_of(line.frames, 50), percentile_of(line.frames, 99), first);
        text += row;
    };
    for (const Line& part : lines_) {
        if (part.group != Group::part) continue;
        print(part, "  ");
        for (const Line& service : lines_) {
            if (service.group == Group::service && service.part == part.name)
                print(service, "    ");
        }
    }
    // Services timed outside every part the profile knows.
    for (const Line& service : lines_) {
        if (service.group != Group::service) continue;
        // A service whose part has a line was printed under it above and must not appear twice.
        const bool placed = std::any_of(lines_.begin(), lines_.end(), [&](const Line& part) {
            return part.group == Group::part && part.name == service.part;
        });
        if (!placed) print(service, "  ");
    }
    return text;
}

}  // namespace engine
