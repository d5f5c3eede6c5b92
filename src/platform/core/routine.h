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

// A timed routine: a coroutine that waits game seconds, the next frame or an
// asynchronous operation. Returned by a coroutine function and handed to
// Component::start_routine, which runs it to its first wait at once.
class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        RoutineId id;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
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
// come near), so a wait costs a slot entry and nothing per frame until its
// slot comes up.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : time_(time) {}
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
    std::size_t live_count() const { return live_count_; }

    // Resumes every routine whose wait is over, in launch order. A routine
    // that waits for the next frame resumes in the next frame's pass, never
    // in the frame it asked in; waits started during the pass land in the
    // next pass. Finding what is due sorts nothing unless the due routines
    // came in out of launch order.
    void run_due();

    inline void wait_for(RoutineId id, double seconds);
    void wait_next_frame(RoutineId id);
    void make_ready(RoutineId id);

private:
    struct Slot {
        Routine::Handle handle;
        Component* owner = nullptr;
        std::uint64_t launch_order = 0;
        std::uint32_t generation = 0;
        bool running = false;
        bool stop_requested = false;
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
    // the kWheelSlots slots from next_slot_ on.
    static constexpr double kWheelSlot = 1.0 / 64.0;  // [Units: s] a power of two: exact
    static constexpr std::size_t kWheelSlots = 256;   // 4 s ahead

    // Wheel slots are lists threaded through one pool of nodes, so a slot
    // used for the first time allocates nothing.
    static constexpr std::uint32_t kNoNode = UINT32_MAX;
    struct TimerNode {
        Timer timer;
        std::uint32_t next = kNoNode;
    };
    struct WheelSlot {
        std::uint32_t head = kNoNode;
        std::uint32_t tail = kNoNode;
        bool in_launch_order = true;  // every entry launched after the one before it
    };

    void resume(RoutineId id);
    void release(std::uint32_t slot);
    void add_timer(const Timer& timer);
    // Appends a filled node to wheel slot `slot` (absolute).
    void link(std::uint32_t node, std::int64_t slot) {
        WheelSlot& list = wheel_[static_cast<std::size_t>(slot) % kWheelSlots];
        timer_nodes_[node].next = kNoNode;
        if (list.tail == kNoNode) {
            list.head = node;
            list.in_launch_order = true;
        } else {
            TimerNode& last = timer_nodes_[list.tail];
            list.in_launch_order = list.in_launch_order &&
                                   last.timer.launch_order < timer_nodes_[node].timer.launch_order;
            last.next = node;
        }
        list.tail = node;
    }
    bool resume_straight_from_slot(double now, std::int64_t now_slot, std::int64_t last);
    void add_far_or_first(const Timer& timer);
    void collect(RoutineId id);

    const Time& time_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_slots_;
    std::array<WheelSlot, kWheelSlots> wheel_{};
    std::vector<TimerNode> timer_nodes_;
    std::uint32_t free_node_ = kNoNode;              // the first of the unused nodes
    std::int64_t next_slot_ = 0;                     // the first slot not yet run out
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
inline void RoutineScheduler::wait_for(RoutineId id, double seconds) {
    const Timer timer{time_.time + seconds, slots_[id.slot].launch_order, id};
    // Within the wheel with a spare node: straight into its slot. A NaN
    // fails the test and is handled with the far waits.
    if (!(timer.due < wheel_reach_) || free_node_ == kNoNode) {
        add_far_or_first(timer);
        return;
    }
    // Truncating is flooring here: a due time below zero lands in next_slot_ anyway.
    const std::int64_t slot =
        std::max(static_cast<std::int64_t>(timer.due / kWheelSlot), next_slot_);
    const std::uint32_t node = free_node_;
    free_node_ = timer_nodes_[node].next;
    timer_nodes_[node].timer = timer;
    link(node, slot);
}

inline void WaitSeconds::await_suspend(Routine::Handle waiter) const {
    auto& promise = waiter.promise();
    promise.scheduler->wait_for(promise.id, seconds);
}

}  // namespace engine
