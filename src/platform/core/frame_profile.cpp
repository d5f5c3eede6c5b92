/*
 * Adds up time per named line while a frame runs, then appends each line's total to a history that
 * yields percentiles and the report. A slot number from slot() is what add() and ProfileScope
 * charge time to, between begin_frame() and end_frame(). Every line's history holds exactly
 * frames_ entries, so the same position means the same frame in all of them.
 */
#include "platform/core/frame_profile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

int FrameProfile::slot(std::string_view name, Group group) {
    // Lines are never removed or reordered, so a returned index stays good for the life of the
    // profile and callers can keep it.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].group == group && lines_[i].name == name) return static_cast<int>(i);
    }
    Line line;
    line.name = std::string(name);
    line.group = group;
    // A line that appears mid-run cost nothing in the frames before it.
    line.frames.assign(frames_, 0);
    lines_.push_back(std::move(line));
    return static_cast<int>(lines_.size() - 1);
}

void FrameProfile::begin_frame() {
    // Drops time charged since the last end_frame(), so work done between frames is not billed to
    // the new one.
    for (Line& line : lines_) line.now = {};
    in_frame_ = true;
}

void FrameProfile::end_frame() {
    // Without a matching begin_frame() there is no frame to close, and a row of zeros would skew
    // the percentiles.
    if (!in_frame_) return;
    in_frame_ = false;
    for (Line& line : lines_) {
        line.frames.push_back(
            std::chrono::duration_cast<std::chrono::nanoseconds>(line.now).count());
        line.now = {};
    }
    ++frames_;
}

double FrameProfile::percentile(std::string_view name, double p) const {
    for (const Line& line : lines_) {
        if (line.name != name || line.frames.empty()) continue;
        // Sorts a copy, because last_frame() and the report's first column need the history in
        // frame order.
        std::vector<std::int64_t> sorted = line.frames;
        std::sort(sorted.begin(), sorted.end());
        // For p = 50 over 5 frames the rank is ceil(2.5) = 3, which is index 2; p = 0 gives rank 0
        // and falls back to index 0.
        const double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * sorted.size());
        const std::size_t at = rank < 1.0 ? 0 : static_cast<std::size_t>(rank) - 1;
        return static_cast<double>(sorted[std::min(at, sorted.size() - 1)]) / 1000.0;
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
    for (const Group group : {Group::part, Group::service}) {
        std::snprintf(row, sizeof row, "%-24s %10s %10s %10s\n",
                      group == Group::part ? "frame part" : "service", "p50", "p99", "first");
        text += row;
        for (const Line& line : lines_) {
            if (line.group != group) continue;
            const double first = line.frames.empty() ? 0.0 : line.frames.front() / 1000.0;
            std::snprintf(row, sizeof row, "  %-22s %10.1f %10.1f %10.1f\n", line.name.c_str(),
                          percentile(line.name, 50), percentile(line.name, 99), first);
            text += row;
        }
    }
    return text;
}

}  // namespace engine
