/*
 * Runs repeating actions counted in frames, and queues jobs for one worker thread whose
 * completions wait for a later EndOfFrame call. Timers live in reusable slots named by index and
 * generation, so a handle stops matching once its timer is cancelled. Jobs pass from _queue to the
 * worker and their completions to _finished, under one mutex that is released while either runs.
 * Without a worker, EndOfFrame runs both parts itself.
 */
#include "engine/Scheduler.h"

#include <cassert>

namespace engine {

TimerHandle FrameTimers::Every(int everyFrames, std::function<void()> action) {
    assert(everyFrames >= 1 && "a frame timer fires every one or more frames");
    uint32_t index;
    if (!_free.empty()) {
        index = _free.back();
        _free.pop_back();
    } else {
        index = static_cast<uint32_t>(_timers.size());
        _timers.emplace_back();
    }
    Timer& t = _timers[index];
    t.Alive = true;
    // With asserts compiled out, a count below 1 becomes 1 and fires every frame.
    t.Every = everyFrames < 1 ? 1 : everyFrames;
    t.Counter = 0;
    t.Action = std::move(action);
    return TimerHandle{index, t.Generation};
}

bool FrameTimers::IsActive(TimerHandle h) const {
    return h.Generation != 0 && h.Index < _timers.size() && _timers[h.Index].Alive &&
           _timers[h.Index].Generation == h.Generation;
}

void FrameTimers::Cancel(TimerHandle h) {
    if (!IsActive(h)) return;
    Timer& t = _timers[h.Index];
    t.Alive = false;
    // Old handles to the slot go stale here. A wrap skips 0, which IsActive takes as no timer.
    if (++t.Generation == 0) t.Generation = 1;
    if (_firing) {
        _cancelledWhileFiring.push_back(h.Index);  // its action may be the one running
    } else {
        t.Action = nullptr;
        _free.push_back(h.Index);
    }
}

void FrameTimers::CancelAll() {
    for (uint32_t i = 0; i < _timers.size(); ++i)
        if (_timers[i].Alive) Cancel(TimerHandle{i, _timers[i].Generation});
}

void FrameTimers::EndOfFrame() {
    // Timers added by an action start counting next frame.
    _firing = true;
    const size_t n = _timers.size();
    for (size_t i = 0; i < n; ++i) {
        // This reference survives an action that calls Every, since growing a deque at its end
        // moves no element.
        Timer& t = _timers[i];
        if (!t.Alive) continue;
        // With Every at 3, the counter reaches 1, then 2, then fires at 3 and restarts from 0.
        if (++t.Counter >= t.Every) {
            t.Counter = 0;
            if (t.Action) t.Action();
        }
    }
    _firing = false;
    // No action is running any more, so cancelled ones can be destroyed and their slots reused.
    for (uint32_t index : _cancelledWhileFiring) {
        _timers[index].Action = nullptr;
        _free.push_back(index);
    }
    _cancelledWhileFiring.clear();
}

BackgroundJobs::BackgroundJobs(bool threaded) : _threaded(threaded) {
    if (_threaded) _worker = std::thread([this] { WorkerLoop(); });
}

BackgroundJobs::~BackgroundJobs() {
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    // The worker empties the queue before it exits, but completions not yet delivered are dropped.
    if (_worker.joinable()) _worker.join();
}

void BackgroundJobs::Run(std::function<void()> work, std::function<void()> done) {
    {
        std::lock_guard lock(_mutex);
        _queue.push_back(Job{std::move(work), std::move(done)});
    }
    _wake.notify_one();
}

void BackgroundJobs::WorkerLoop() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stop || !_queue.empty(); });
        if (_queue.empty()) return;  // stopping with nothing left to do
        Job job = std::move(_queue.front());
        _queue.pop_front();
        // Counted before unlocking, or WaitAll could see an empty queue while this job still runs.
        ++_running;
        lock.unlock();
        if (job.Work) job.Work();
        lock.lock();
        --_running;
        if (job.Done) _finished.push_back(std::move(job.Done));
        _idle.notify_all();
    }
}

void BackgroundJobs::EndOfFrame() {
    if (!_threaded) {
        // In order, including jobs queued by a completion; a new deque would allocate each frame.
        for (;;) {
            Job job;
            {
                std::lock_guard lock(_mutex);
                if (_queue.empty()) return;
                job = std::move(_queue.front());
                _queue.pop_front();
            }
            if (job.Work) job.Work();
            if (job.Done) job.Done();
        }
    }
    std::vector<std::function<void()>> done;
    {
        std::lock_guard lock(_mutex);
        // Completions run unlocked, so they may call Run.
        done.swap(_finished);
    }
    for (auto& d : done) d();
}

void BackgroundJobs::WaitAll() {
    if (_threaded) {
        std::unique_lock lock(_mutex);
        _idle.wait(lock, [this] { return _queue.empty() && _running == 0; });
    }
    EndOfFrame();
}

int BackgroundJobs::GetPendingCount() const {
    std::lock_guard lock(_mutex);
    // A job without a completion leaves this count as soon as its work returns.
    return static_cast<int>(_queue.size()) + _running + static_cast<int>(_finished.size());
}

}  // namespace engine
