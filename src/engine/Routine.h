#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   Routine Burst() {
//       for (int i = 0; i < n; ++i) { Release(); co_await WaitSeconds{0.75f}; }
//   }
//   routines.Start(*this, Burst());
//
// A routine runs at once up to its first wait. `WaitSeconds` counts game time and resumes in the
// first frame whose time has reached the end of the wait. Stopping a component's routines (or
// deactivating its object) destroys their frames at once. Coroutine frames come from a recycled
// block pool, so starting, waiting and resuming make no heap allocation once warmed up.

#include <coroutine>
#include <cstddef>
#include <vector>

namespace engine {

class Component;
class RoutineScheduler;

namespace detail {
void* RoutineFrameAlloc(std::size_t size);
void RoutineFrameFree(void* p, std::size_t size);
}  // namespace detail

class Routine {
public:
    struct promise_type {
        RoutineScheduler* Scheduler = nullptr;
        Component* Owner = nullptr;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
        static void* operator new(std::size_t size) { return detail::RoutineFrameAlloc(size); }
        static void operator delete(void* p, std::size_t size) { detail::RoutineFrameFree(p, size); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : _handle(other._handle) { other._handle = nullptr; }
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (_handle) _handle.destroy();
    }
    Handle Release() {
        Handle h = _handle;
        _handle = nullptr;
        return h;
    }

private:
    explicit Routine(Handle h) : _handle(h) {}
    Handle _handle;
};

// Waits this many seconds of game time.
struct WaitSeconds {
    float Seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits for the next routine step: this frame's when it is still to come (a routine started in
// Start or Update), otherwise the next frame's.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine up to its first wait; it then belongs to `owner`.
    void Start(Component& owner, Routine routine);
    // Destroys every routine of `owner` (a running one is destroyed when it next suspends).
    void StopAll(Component& owner);
    void StopEverything();
    // Resumes the routines whose waits have ended at game time `now`.
    void Resume(double now);
    double Now() const { return _now; }
    int GetCount() const { return static_cast<int>(_waiting.size()) + (_current ? 1 : 0); }

private:
    friend struct WaitSeconds;
    friend struct NextFrame;
    struct Waiting {
        Routine::Handle Handle;
        double WakeTime;
        bool NextFrameOnly;
    };
    void Suspend(Routine::Handle h, double wakeTime, bool nextFrame);
    void Finish(Routine::Handle h);

    std::vector<Waiting> _waiting;
    std::vector<Waiting> _resuming;
    double _now = 0;
    Routine::Handle _current = nullptr;
    bool _stopCurrent = false;
    bool _currentSuspended = false;
};

}  // namespace engine
