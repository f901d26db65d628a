#include "engine/Routine.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "engine/Application.h"
#include "engine/Scene.h"

namespace engine {

namespace detail {

// Frames are recycled by size class (64-byte steps up to 2 KiB); larger ones use the heap.
namespace {
constexpr std::size_t kStep = 64;
constexpr std::size_t kClasses = 32;
struct FreeBlock {
    FreeBlock* Next;
};
FreeBlock* g_free[kClasses] = {};
std::mutex g_freeMutex;  // routines live on the main thread; the lock only guards tests' threads
}  // namespace

void* RoutineFrameAlloc(std::size_t size) {
    const std::size_t cls = (size + kStep - 1) / kStep;
    if (cls < kClasses) {
        std::lock_guard lock(g_freeMutex);
        if (FreeBlock* b = g_free[cls]) {
            g_free[cls] = b->Next;
            return b;
        }
        return ::operator new(cls * kStep);
    }
    return ::operator new(size);
}

void RoutineFrameFree(void* p, std::size_t size) {
    const std::size_t cls = (size + kStep - 1) / kStep;
    if (cls < kClasses) {
        std::lock_guard lock(g_freeMutex);
        auto* b = static_cast<FreeBlock*>(p);
        b->Next = g_free[cls];
        g_free[cls] = b;
        return;
    }
    ::operator delete(p);
}

}  // namespace detail

void Routine::promise_type::unhandled_exception() noexcept {
    std::fprintf(stderr, "%s: a timed routine threw; the game's routines must not throw\n", ProgramName());
    std::abort();
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    RoutineScheduler* s = h.promise().Scheduler;
    s->Suspend(h, s->_now + static_cast<double>(Seconds), false);
}

void NextFrame::await_suspend(Routine::Handle h) const {
    RoutineScheduler* s = h.promise().Scheduler;
    s->Suspend(h, s->_now, true);
}

RoutineScheduler::~RoutineScheduler() { StopEverything(); }

void RoutineScheduler::Suspend(Routine::Handle h, double wakeTime, bool nextFrame) {
    if (h == _current) _currentSuspended = true;
    _waiting.push_back(Waiting{h, wakeTime, nextFrame});
}

void RoutineScheduler::Finish(Routine::Handle h) {
    Component* owner = h.promise().Owner;
    if (owner) --owner->_routineCount;
    h.destroy();
}

void RoutineScheduler::Start(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    assert(h && "a routine can be started once");
    h.promise().Scheduler = this;
    h.promise().Owner = &owner;
    ++owner._routineCount;
    // An inactive object would lose the routine at once, so it never starts.
    if (!owner.GetGameObject().IsActiveInHierarchy()) {
        Finish(h);
        return;
    }
    Routine::Handle outer = _current;
    const bool outerStop = _stopCurrent, outerSuspended = _currentSuspended;
    _current = h;
    _stopCurrent = false;
    _currentSuspended = false;
    h.resume();
    const bool stop = _stopCurrent;
    const bool suspended = _currentSuspended;
    _current = outer;
    _stopCurrent = outerStop;
    _currentSuspended = outerSuspended;
    if (h.done()) {
        Finish(h);
    } else if (stop && suspended) {
        // It asked to be stopped while it ran: drop the wait it just registered.
        for (size_t i = _waiting.size(); i-- > 0;)
            if (_waiting[i].Handle == h) {
                _waiting.erase(_waiting.begin() + static_cast<long>(i));
                break;
            }
        Finish(h);
    }
}

void RoutineScheduler::StopAll(Component& owner) {
    if (owner._routineCount == 0) return;
    for (size_t i = 0; i < _waiting.size();) {
        if (_waiting[i].Handle.promise().Owner == &owner) {
            Routine::Handle h = _waiting[i].Handle;
            _waiting[i] = _waiting.back();
            _waiting.pop_back();
            Finish(h);
        } else {
            ++i;
        }
    }
    for (auto& w : _resuming)
        if (w.Handle && w.Handle.promise().Owner == &owner) {
            Routine::Handle h = w.Handle;
            w.Handle = nullptr;
            Finish(h);
        }
    if (_current && _current.promise().Owner == &owner) _stopCurrent = true;
}

void RoutineScheduler::StopEverything() {
    for (auto& w : _waiting) Finish(w.Handle);
    _waiting.clear();
    for (auto& w : _resuming)
        if (w.Handle) Finish(w.Handle);
    _resuming.clear();
}

void RoutineScheduler::Resume(double now) {
    _now = now;
    // Take out every routine that is due, in the order they began waiting, then resume them;
    // a routine that waits again goes back on the waiting list for a later frame.
    _resuming.clear();
    size_t keep = 0;
    for (size_t i = 0; i < _waiting.size(); ++i) {
        const Waiting& w = _waiting[i];
        // A wait that ends within rounding of this frame's time ends in this frame.
        if (w.NextFrameOnly || w.WakeTime <= now + 1e-7)
            _resuming.push_back(w);
        else
            _waiting[keep++] = w;
    }
    _waiting.resize(keep);
    for (size_t i = 0; i < _resuming.size(); ++i) {
        Routine::Handle h = _resuming[i].Handle;
        if (!h) continue;  // stopped by an earlier routine in this pass
        _resuming[i].Handle = nullptr;
        _current = h;
        _stopCurrent = false;
        _currentSuspended = false;
        h.resume();
        const bool stop = _stopCurrent, suspended = _currentSuspended;
        _current = nullptr;
        _stopCurrent = false;
        if (h.done()) {
            Finish(h);
        } else if (stop && suspended) {
            for (size_t j = _waiting.size(); j-- > 0;)
                if (_waiting[j].Handle == h) {
                    _waiting.erase(_waiting.begin() + static_cast<long>(j));
                    break;
                }
            Finish(h);
        }
    }
    _resuming.clear();
}

}  // namespace engine
