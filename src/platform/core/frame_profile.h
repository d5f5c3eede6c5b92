#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Wall time per frame of the frame's parts and of each service, over a run:
// give a World one (World::set_profile) and read percentiles or the report
// at the end. Each line sums what it measured within a frame (a service of a
// fixed-step phase runs once per step), so the figures are per frame. A
// service's line sits under the part it runs in.
class FrameProfile {
public:
    using Clock = std::chrono::steady_clock;
    enum class Group { part, service };

    // The line named `name` in `group` (for a service: under the part named
    // `part`), made on first use.
    int slot(std::string_view name, Group group, std::string_view part = {});
    // Between end_frame() and the next begin_frame() (after the window showed
    // the frame), the time counts in the frame just ended.
    void add(int slot, Clock::duration spent);

    void begin_frame();
    void end_frame();

    std::size_t frames() const { return frames_; }
    // [Units: µs] the p-th percentile (0..100, nearest rank) of a line's
    // per-frame cost; 0 for an unknown line or a run of no frames.
    double percentile(std::string_view name, double p) const;
    // [Units: µs] a line's cost in the last whole frame; 0 for an unknown line.
    double last_frame(std::string_view name) const;
    // One line per part in the order the parts were made (the frame's
    // order), each followed by its services: name, p50, p99 and the first
    // frame, in µs.
    std::string report() const;

private:
    struct Line {
        std::string name;
        Group group = Group::part;
        std::string part;                  // a service's part
        Clock::duration now{};             // this frame so far
        std::vector<std::int64_t> frames;  // [Units: ns] one per frame
    };

    std::vector<Line> lines_;
    std::size_t frames_ = 0;
    bool in_frame_ = false;
};

// Adds the time from its construction to its end to a line; does nothing
// without a profile.
class ProfileScope {
public:
    ProfileScope(FrameProfile* profile, int slot)
        : profile_(profile),
          slot_(slot),
          start_(profile ? FrameProfile::Clock::now() : FrameProfile::Clock::time_point{}) {}
    ~ProfileScope() {
        if (profile_) profile_->add(slot_, FrameProfile::Clock::now() - start_);
    }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    FrameProfile* profile_;
    int slot_;
    FrameProfile::Clock::time_point start_;
};

}  // namespace engine
