#include "platform/core/routine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "platform/core/component.h"

namespace engine {

void AsyncOperation::complete() {
    if (done_) return;
    done_ = true;
    for (auto& [scheduler, id] : waiters_) scheduler->make_ready(id);
    waiters_.clear();
}

void AsyncOperation::Awaiter::await_suspend(Routine::Handle waiter) const {
    operation->waiters_.emplace_back(waiter.promise().scheduler, waiter.promise().id);
}

void WaitNextFrame::await_suspend(Routine::Handle waiter) const {
    auto& promise = waiter.promise();
    promise.scheduler->wait_next_frame(promise.id);
}

RoutineScheduler::RoutineScheduler(const Time& time) : time_(time) {
    for (WheelSlot& list : wheel_) list.clear();
    walking_.clear();
}

RoutineScheduler::~RoutineScheduler() {
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].handle) release(i);
    }
}

RoutineId RoutineScheduler::launch(Routine routine, Component* owner) {
    std::uint32_t slot;
    if (free_slots_.empty()) {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    } else {
        slot = free_slots_.back();
        free_slots_.pop_back();
    }
    Slot& s = slots_[slot];
    s.handle = routine.release();
    s.owner = owner;
    const RoutineId id{slot, s.generation};
    Promise& promise = s.handle.promise();
    promise.scheduler = this;
    promise.id = id;
    promise.launch_order = next_launch_order_++;
    promise.flags = owner && owner->destroyed_ ? kHeld : 0;
    ++live_count_;
    if (owner) owner->routines_.push_back(id);
    resume(id);
    return id;
}

void RoutineScheduler::stop(RoutineId id) {
    if (!alive(id)) return;
    Promise& promise = slots_[id.slot].handle.promise();
    if (promise.flags & kRunning) {
        // Destroying a coroutine from inside itself is undefined; finish it
        // once it suspends.
        promise.flags |= kStopRequested;
        return;
    }
    release(id.slot);
}

void RoutineScheduler::release(std::uint32_t slot) {
    Slot& s = slots_[slot];
    const RoutineId id{slot, s.generation};
    Promise& promise = s.handle.promise();
    if (promise.next) unlink(promise);  // out of its wheel slot
    s.handle.destroy();
    s.handle = {};
    if (s.owner) {
        auto& owned = s.owner->routines_;
        owned.erase(std::find(owned.begin(), owned.end(), id));
    }
    s.owner = nullptr;
    ++s.generation;  // stale far timers and ready entries now miss
    free_slots_.push_back(slot);
    --live_count_;
}

void RoutineScheduler::resume(RoutineId id) {
    if (!alive(id)) return;
    Promise& promise = slots_[id.slot].handle.promise();
    // A component destroyed during the frame is gone for its routines already;
    // they are freed with it at the end of the frame.
    if (promise.flags & kHeld) return;
    promise.flags |= kRunning;
    Routine::Handle::from_promise(promise).resume();
    promise.flags &= static_cast<std::uint8_t>(~kRunning);
    finish(id);
}

void RoutineScheduler::finish(RoutineId id) {
    const Routine::Handle handle = slots_[id.slot].handle;
    Promise& promise = handle.promise();
    if (handle.done() || (promise.flags & kStopRequested)) {
        release(id.slot);
    } else if ((promise.flags & kHeld) && promise.next) {
        unlink(promise);  // held while it ran, then it waited: it stays out of the wheel
    }
}

void RoutineScheduler::add_far_or_first(const Timer& timer) {
    // A wait of no number never ends (until its routine is stopped).
    if (std::isnan(timer.due)) {
        add_timer(Timer{std::numeric_limits<double>::infinity(), timer.launch_order, timer.id});
        return;
    }
    add_timer(timer);
}

void RoutineScheduler::add_timer(const Timer& timer) {
    if (!alive(timer.id)) return;  // stopped while it waited far off
    if (!(timer.due < wheel_reach_)) {
        far_timers_.push(timer);
        return;
    }
    // A wait already over goes in the current slot, which the next pass runs.
    const auto slot =
        std::max(static_cast<std::int64_t>(std::floor(timer.due / kWheelSlot)), next_slot_);
    Promise& promise = slots_[timer.id.slot].handle.promise();
    if (promise.flags & kHeld) return;  // goes with its owner at the end of the frame
    promise.due = timer.due;
    wheel_slot(slot).append(promise);
}

void RoutineScheduler::collect(RoutineId id) {
    if (alive(id)) {
        due_scratch_.emplace_back(
            static_cast<std::uint64_t>(slots_[id.slot].handle.promise().launch_order), id);
    }
}

void RoutineScheduler::wait_next_frame(RoutineId id) {
    next_frame_.emplace_back(time_.frame_count, id);
}

void RoutineScheduler::make_ready(RoutineId id) { ready_.push_back(id); }

// The usual frame: everything due sits in one slot (each is in launch
// order), and no other kind of wait is over. Then the slot's routines resume as it is walked,
// with nothing collected or sorted. False (nothing done) otherwise.
bool RoutineScheduler::resume_straight_from_slot(double now, std::int64_t now_slot,
                                                 std::int64_t last) {
    if (!next_frame_.empty() || !ready_.empty()) return false;
    if (!far_timers_.empty() && far_timers_.top().due <= now) return false;
    std::int64_t busy = -1;
    for (std::int64_t n = next_slot_; n <= last; ++n) {
        if (wheel_slot(n).empty()) continue;
        if (busy >= 0) return false;
        busy = n;
    }
    if (busy >= 0) {
        WheelSlot& list = wheel_slot(busy);
        // Waits started from here on land in the live lists, for the next pass.
        walking_.head.next = list.head.next;
        walking_.head.prev = list.head.prev;
        walking_.head.next->prev = &walking_.head;
        walking_.head.prev->next = &walking_.head;
        list.clear();
    }
    move_wheel(now_slot);
    while (!far_timers_.empty() && far_timers_.top().due < wheel_reach_) {
        add_timer(far_timers_.top());
        far_timers_.pop();
    }
    if (busy < 0) return true;
    // Routines stopped meanwhile unlink themselves from walking_. A slot
    // wholly past has nothing still to come.
    if (static_cast<double>(busy + 1) * kWheelSlot <= now) {
        while (!walking_.empty()) resume_now(walking_.pop());
    }
    while (!walking_.empty()) {
        Promise& p = walking_.pop();
        if (p.due <= now) {
            resume_now(p);
        } else {
            wheel_slot(busy).append(p);
        }
    }
    walking_.clear();
    return true;
}

void RoutineScheduler::run_due() {
    const double now = time_.time;
    due_scratch_.clear();
    // Far waits that are over already (a long frame), then the wheel's slots
    // up to the one holding now, keeping what in them is still to come.
    const auto now_slot =
        std::max(static_cast<std::int64_t>(std::floor(now / kWheelSlot)), next_slot_);
    const std::int64_t last = std::min(now_slot, next_slot_ + std::int64_t{kWheelSlots} - 1);
    if (resume_straight_from_slot(now, now_slot, last)) return;
    while (!far_timers_.empty() && far_timers_.top().due <= now) {
        collect(far_timers_.top().id);
        far_timers_.pop();
    }
    for (std::int64_t n = next_slot_; n <= last; ++n) {
        WheelSlot& list = wheel_slot(n);
        for (WaitLink* link = list.head.next; link != &list.head;) {
            WaitLink* next = link->next;
            Promise& p = static_cast<Promise&>(*link);
            if (p.due <= now) {
                unlink(p);
                collect(p.id);
            }
            link = next;
        }
        if (list.empty()) list.clear();
    }
    move_wheel(now_slot);
    // Far waits now within the wheel's reach move in.
    while (!far_timers_.empty() && far_timers_.top().due < wheel_reach_) {
        add_timer(far_timers_.top());
        far_timers_.pop();
    }

    std::erase_if(next_frame_, [&](const std::pair<std::uint64_t, RoutineId>& waiting) {
        if (waiting.first >= time_.frame_count) return false;
        collect(waiting.second);
        return true;
    });
    for (RoutineId id : ready_) collect(id);
    ready_.clear();
    // Routines that wait again each frame come back in the order they ran,
    // which is launch order; only a mix needs sorting.
    const auto by_launch = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(due_scratch_.begin(), due_scratch_.end(), by_launch)) {
        std::sort(due_scratch_.begin(), due_scratch_.end(), by_launch);
    }
    // Waits that routines start during this pass land in the next pass.
    std::vector<std::pair<std::uint64_t, RoutineId>> due;
    due.swap(due_scratch_);
    for (const auto& entry : due) resume(entry.second);
    due.clear();
    due_scratch_.swap(due);  // keep the capacity for the next frame
}

}  // namespace engine
