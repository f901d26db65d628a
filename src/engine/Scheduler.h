#pragma once
// Frame timers and background jobs. Both deliver on the main thread at the end of a frame.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

struct TimerHandle {
    uint32_t Index = 0;
    uint32_t Generation = 0;
    explicit operator bool() const { return Generation != 0; }
};

class FrameTimers {
public:
    // Fires `action` at the end of every `everyFrames`-th frame from now (the first time after
    // that many frames), until cancelled.
    TimerHandle Every(int everyFrames, std::function<void()> action);
    void Cancel(TimerHandle handle);
    void CancelAll();
    bool IsActive(TimerHandle handle) const;
    // End of frame: advances every timer by one frame.
    void EndOfFrame();

private:
    struct Timer {
        uint32_t Generation = 1;
        bool Alive = false;
        int Every = 1;
        int Counter = 0;
        std::function<void()> Action;
    };
    std::deque<Timer> _timers;  // a deque: an action may add timers while it runs
    std::vector<uint32_t> _free;
    std::vector<uint32_t> _cancelledWhileFiring;
    bool _firing = false;
};

// Runs work off the main thread and hands its completion back to the main thread at the end of
// a frame. With `threaded` false (tests) the work runs in place at the end of the frame, in order.
class BackgroundJobs {
public:
    explicit BackgroundJobs(bool threaded = true);
    ~BackgroundJobs();
    BackgroundJobs(const BackgroundJobs&) = delete;
    BackgroundJobs& operator=(const BackgroundJobs&) = delete;

    // `work` runs on the worker thread; `done` runs on the main thread at a later end of frame.
    void Run(std::function<void()> work, std::function<void()> done = {});
    // End of frame: delivers every finished job's completion (main thread).
    void EndOfFrame();
    // Blocks until every queued job has run and delivers their completions (quit).
    void WaitAll();
    int GetPendingCount() const;
    bool IsThreaded() const { return _threaded; }

private:
    struct Job {
        std::function<void()> Work;
        std::function<void()> Done;
    };
    void WorkerLoop();

    bool _threaded;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<Job> _queue;
    std::vector<std::function<void()>> _finished;
    int _running = 0;
    bool _stop = false;
    std::thread _worker;
};

}  // namespace engine
