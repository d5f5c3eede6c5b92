#pragma once

#include <algorithm>
#include <array>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <queue>
#include <utility>
#include <vector>

#include "platform/core/time.h"

namespace engine {

class Component;
class RoutineScheduler;

// Names one launched routine; stays safe to use after the routine has ended.
struct RoutineId {
    std::uint32_t slot = UINT32_MAX;
    std::uint32_t generation = 0;
    bool operator==(const RoutineId&) const = default;
};

// Threads a waiting routine into one of the scheduler's lists (circular,
// through a head link of the list's own); unlinked while next is null. The
// routine's launch order rides along, so a list keeps that order by looking
// at its last entry (a list's own head has -1, before every routine).
struct WaitLink {
    WaitLink* next = nullptr;
    WaitLink* prev = nullptr;
    std::int64_t launch_order = -1;
};

// A timed routine: a coroutine that waits game seconds, the next frame or an
// asynchronous operation. Returned by a coroutine function and handed to
// Component::start_routine, which runs it to its first wait at once.
class Routine {
public:
    // The scheduler's bookkeeping lives here, in the coroutine's frame, where
    // a wait and a resume find it without a lookup; the link threads the
    // routine into the wheel slot of its timed wait.
    struct promise_type : WaitLink {
        RoutineScheduler* scheduler = nullptr;
        RoutineId id;
        double due = 0.0;        // [Units: s] of the timed wait it is linked for
        std::uint8_t flags = 0;  // kEnded, RoutineScheduler::kRunning, ...
        static constexpr std::uint8_t kEnded = 8;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Marks the routine ended, so a resume learns it from the flags alone.
        struct FinalAwaiter {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> self) const noexcept {
                self.promise().flags |= kEnded;
            }
            void await_resume() const noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle handle_;
};

// Completes once; routines waiting on it (co_await *operation) resume in the
// next routine pass.
class AsyncOperation {
public:
    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    bool done() const { return done_; }
    void complete();

    // Holds the operation by pointer: compilers may copy an awaiter.
    struct Awaiter {
        AsyncOperation* operation;
        bool await_ready() const noexcept { return operation->done_; }
        void await_suspend(Routine::Handle waiter) const;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() { return {this}; }

private:
    bool done_ = false;
    std::vector<std::pair<RoutineScheduler*, RoutineId>> waiters_;
};

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    inline void await_suspend(Routine::Handle waiter) const;
    void await_resume() const noexcept {}
};

struct WaitNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiter) const;
    void await_resume() const noexcept {}
};

inline WaitSeconds wait_seconds(float seconds) { return {seconds}; }
inline WaitNextFrame next_frame() { return {}; }

// Keeps every suspended routine of a world. Timed waits sit in a wheel of
// short slots covering the next few seconds (far ones in a heap until they
// come near), so a wait costs a link into its slot's list and nothing per
// frame until its slot comes up.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time);
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Takes ownership and runs the routine up to its first wait.
    RoutineId launch(Routine routine, Component* owner);
    // Destroys the routine if it is still alive; safe from inside it.
    void stop(RoutineId id);
    bool alive(RoutineId id) const {
        return id.slot < slots_.size() && slots_[id.slot].generation == id.generation &&
               slots_[id.slot].handle;
    }
    // Its owner is being destroyed: the routine resumes no more and goes
    // with the owner at the end of the frame. Out of the wheel at once, so
    // whatever a wheel slot holds may resume.
    void hold(RoutineId id) {
        if (!alive(id)) return;
        Routine::promise_type& p = slots_[id.slot].handle.promise();
        p.flags |= kHeld;
        if (p.next) unlink(p);
    }
    std::size_t live_count() const { return live_count_; }

    // Resumes every routine whose wait is over, in launch order. A routine
    // that waits for the next frame resumes in the next frame's pass, never
    // in the frame it asked in; waits started during the pass land in the
    // next pass. Finding what is due sorts nothing unless the due routines
    // came in out of launch order.
    void run_due();

    inline void wait_for(Routine::promise_type& waiter, double seconds);
    void wait_next_frame(RoutineId id);
    void make_ready(RoutineId id);

private:
    using Promise = Routine::promise_type;
    // Promise::flags; a routine with none set resumes on the short path.
    static constexpr std::uint8_t kRunning = 1;
    static constexpr std::uint8_t kStopRequested = 2;
    static constexpr std::uint8_t kHeld = 4;
    struct Slot {
        Routine::Handle handle;
        Component* owner = nullptr;
        std::uint32_t generation = 0;
    };
    struct Timer {
        double due;
        std::uint64_t launch_order;
        RoutineId id;
        bool operator>(const Timer& other) const {
            return due != other.due ? due > other.due : launch_order > other.launch_order;
        }
    };
    // The wheel: slot n holds the waits due in [n, n + 1) * kWheelSlot, for
    // the kWheelSlots slots from next_slot_ on, in the order they were made.
    static constexpr double kWheelSlot = 1.0 / 64.0;  // [Units: s] a power of two: exact
    static constexpr std::size_t kWheelSlots = 256;   // 4 s ahead
    struct WheelSlot {
        WaitLink head;  // of a circular list; empty: points at itself
        bool empty() const { return head.next == &head; }
        void clear() { head.next = head.prev = &head; }
        // Keeps the list in launch order: a routine launched after the last
        // one waiting here (the usual case) goes at the end.
        void append(Promise& p) {
            WaitLink* after = head.prev;
            while (after->launch_order > p.launch_order) after = after->prev;
            p.prev = after;
            p.next = after->next;
            after->next->prev = &p;
            after->next = &p;
        }
        // Unlinks and returns the first entry; the list is not empty.
        Promise& pop() {
            auto& first = static_cast<Promise&>(*head.next);
            head.next = first.next;
            first.next->prev = &head;
            first.next = nullptr;
            return first;
        }
    };
    static void unlink(WaitLink& link) {
        link.prev->next = link.next;
        link.next->prev = link.prev;
        link.next = nullptr;
    }
    WheelSlot& wheel_slot(std::int64_t slot) {
        return wheel_[static_cast<std::size_t>(slot) % kWheelSlots];
    }

    // The short path of resume(), for a routine taken from the wheel: one
    // there is never held, running, stopping or ended.
    void resume_now(Promise& p) {
        p.flags = kRunning;
        Routine::Handle::from_promise(p).resume();
        if (p.flags != kRunning) {
            p.flags &= static_cast<std::uint8_t>(~kRunning);
            finish(p.id);
        } else {
            p.flags = 0;
        }
    }
    void resume(RoutineId id);
    void finish(RoutineId id);
    void release(std::uint32_t slot);
    void add_timer(const Timer& timer);
    void move_wheel(std::int64_t first_slot) {
        next_slot_ = first_slot;
        wheel_start_ = static_cast<double>(next_slot_) * kWheelSlot;
        wheel_reach_ = static_cast<double>(next_slot_ + std::int64_t{kWheelSlots}) * kWheelSlot;
    }
    bool resume_straight_from_slot(double now, std::int64_t now_slot, std::int64_t last);
    void add_far_or_first(const Timer& timer);
    void collect(RoutineId id);

    const Time& time_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_slots_;
    std::array<WheelSlot, kWheelSlots> wheel_;
    WheelSlot walking_;                              // the slot being run, moved out of the wheel
    std::int64_t next_slot_ = 0;                     // the first slot not yet run out
    double wheel_start_ = 0.0;                       // [Units: s] where next_slot_ begins
    double wheel_reach_ = kWheelSlots * kWheelSlot;  // [Units: s] where the wheel ends
    // Waits due past the wheel's reach, soonest first.
    std::priority_queue<Timer, std::vector<Timer>, std::greater<>> far_timers_;
    // Waiting for a frame later than the one they asked in.
    std::vector<std::pair<std::uint64_t, RoutineId>> next_frame_;
    std::vector<RoutineId> ready_;
    std::vector<std::pair<std::uint64_t, RoutineId>> due_scratch_;
    std::uint64_t next_launch_order_ = 0;
    std::size_t live_count_ = 0;
};

// Inline: every timed wait of every routine comes through here.
inline void RoutineScheduler::wait_for(Routine::promise_type& waiter, double seconds) {
    const double due = time_.time + seconds;
    // Within the wheel: straight into its slot. A NaN fails the test, and a
    // wait already over (a negative one) goes in the current slot; both are
    // handled with the far waits.
    if (!(due < wheel_reach_) || due < wheel_start_) {
        add_far_or_first(Timer{due, static_cast<std::uint64_t>(waiter.launch_order), waiter.id});
        return;
    }
    // Truncating is flooring here: due is not below zero.
    const auto slot = static_cast<std::int64_t>(due / kWheelSlot);
    waiter.due = due;
    wheel_slot(slot).append(waiter);
}

inline void WaitSeconds::await_suspend(Routine::Handle waiter) const {
    auto& promise = waiter.promise();
    promise.scheduler->wait_for(promise, seconds);
}

}  // namespace engine
