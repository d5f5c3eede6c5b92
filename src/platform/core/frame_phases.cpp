/*
 * Keeps one list of services per frame phase and runs a phase's list in the order of joining.
 * join() hands out ids that leave() later looks for in all the lists. When run() gets a profile,
 * it also times each task and charges the time to a line named after the service and the phase.
 */
#include "platform/core/frame_phases.h"

#include <algorithm>

#include "platform/core/frame_profile.h"

namespace engine {

const char* phase_name(FramePhase phase) {
    switch (phase) {
        case FramePhase::between_frames:
            return "between_frames";
        case FramePhase::input:
            return "input";
        case FramePhase::before_fixed_update:
            return "before_fixed_update";
        case FramePhase::before_physics:
            return "before_physics";
        case FramePhase::physics_step:
            return "physics_step";
        case FramePhase::after_physics:
            return "after_physics";
        case FramePhase::before_late_update:
            return "before_late_update";
        case FramePhase::before_render:
            return "before_render";
        case FramePhase::render:
            return "render";
        case FramePhase::after_present:
            return "after_present";
    }
    return "?";
}

// Ids count up across all phases together, which is why leave() can find an entry without being
// told its phase.
FramePhases::TaskId FramePhases::join(FramePhase phase, std::string service, Task task) {
    const TaskId id{next_id_++};
    lists_[index(phase)].push_back({id, std::move(service), std::move(task)});
    return id;
}

void FramePhases::leave(TaskId id) {
    for (auto& list : lists_) {
        std::erase_if(list, [id](const Entry& e) { return e.id == id; });
    }
}

void FramePhases::run(FramePhase phase, float dt, FrameProfile* profile) {
    // Index by position: a task may join or leave services while it runs.
    auto& list = lists_[index(phase)];
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!profile) {
            list[i].task(dt);
            continue;
        }
        // A line number means something only in the profile that gave it, so another profile calls
        // for a new lookup.
        if (list[i].slot_owner != profile) {
            list[i].slot =
                profile->slot(list[i].service, FrameProfile::Group::service, phase_name(phase));
            list[i].slot_owner = profile;
        }
        // Copied before the call, since a task that joins or leaves may change what position i
        // holds.
        const int slot = list[i].slot;
        const FrameProfile::Clock::time_point start = FrameProfile::Clock::now();
        list[i].task(dt);
        profile->add(slot, FrameProfile::Clock::now() - start);
    }
}

}  // namespace engine
