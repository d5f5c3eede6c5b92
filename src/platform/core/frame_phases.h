#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class FrameProfile;

// Points of the frame that services (input, deliveries, physics, traffic,
// navigation, drawing, audio) join, each in the order it joined. In frame
// order; see World for the frame.
enum class FramePhase : std::uint8_t {
    // Once a frame, first: the ad on the screen as last drawn takes the touches
    // it covers, then what the platform finished between frames comes in.
    between_frames,
    input,                // once a frame: the touches left reach the UI
    before_fixed_update,  // every fixed step, before fixed_update(): the traffic's drivers
    before_physics,       // every fixed step, after fixed_update()
    physics_step,         // every fixed step: the simulation and its contact reports
    after_physics,        // every fixed step, after the contacts
    before_late_update,   // once a frame, after the routines: the crowd steps
    before_render,        // once a frame, after late_update()
    render,               // once a frame: culling and drawing, before on_gui()
    // Once a frame, after the window showed it (World::after_present): the
    // mixer, which headless runs do not have.
    after_present,
};
inline constexpr std::size_t kFramePhaseCount = 10;
const char* phase_name(FramePhase phase);

// The services joined to each phase. A service keeps the id it got to leave
// again; ids stay valid (and leaving twice is harmless).
class FramePhases {
public:
    // [Units: s] the fixed step in the physics phases, the frame's delta otherwise
    using Task = std::function<void(float dt)>;
    struct TaskId {
        std::uint32_t value = 0;  // 0: none
        bool operator==(const TaskId&) const = default;
    };

    // Runs `task` at `phase` after the services that joined before; `service`
    // names it in the profile (services that share a name share a line).
    TaskId join(FramePhase phase, std::string service, Task task);
    void leave(TaskId id);
    bool empty(FramePhase phase) const { return lists_[index(phase)].empty(); }

    // Runs the phase's tasks, each timed into `profile` when there is one.
    void run(FramePhase phase, float dt, FrameProfile* profile);

private:
    struct Entry {
        TaskId id;
        std::string service;
        Task task;
        int slot = -1;  // its profile line, once profiled
        const FrameProfile* slot_owner = nullptr;
    };
    static std::size_t index(FramePhase phase) { return static_cast<std::size_t>(phase); }

    std::array<std::vector<Entry>, kFramePhaseCount> lists_;
    std::uint32_t next_id_ = 1;
};

}  // namespace engine
