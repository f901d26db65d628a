/*
 * Draws the renderer's passes on worker threads that share one counter, `_nextPass`, and one mutex
 * for all progress fields. Start creates the windows and contexts, then launches the threads. Each
 * Run loop takes the next pass number, draws it without holding the lock and records the result,
 * waking whoever waits on `_changed`. The last thread to leave writes the note if nothing failed.
 * Stop does the clean-up for the destructor, for FinishIfDone and for a repeated Start.
 */
#include "engine/sdl/ShaderWarmUp_internal.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "engine/AtomicFile.h"
#include "engine/sdl/GlRenderer.h"

namespace engine::sdl {

ShaderWarmUp::~ShaderWarmUp() { Stop(); }

void ShaderWarmUp::Start(int samples, int threads, const std::string& notePath) {
    // Joining earlier threads first lets the fields below be reset without the mutex.
    Stop();
    _state = "off";
    _waitMs = 0;
    SDL_Window* frameWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext frameContext = SDL_GL_GetCurrentContext();
    const int passes = GlRenderer::WarmUpPassCount();
    if (notePath.empty() || !frameWindow || !frameContext || passes == 0) return;
    _key = GlRenderer::WarmUpKey(samples);
    // A note that cannot be read is an empty optional, which compares unequal to the key, so the
    // warm-up runs.
    if (ReadWholeFile(notePath, 4096) == _key) {
        _state = "warmed before";
        return;
    }
    _notePath = notePath;
    _samples = samples;
    _nextPass = 0;
    _firstFrameDone = 0;
    _drawn.assign(static_cast<size_t>(passes), 0);
    _failed = false;
    threads = std::clamp(threads, 1, passes);
    // Made here, where the frame's context is current: SDL makes windows on the main thread.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    _workers.reserve(static_cast<size_t>(threads));
    for (int i = 0; i < threads; ++i) {
        Worker w;
        w.Window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!w.Window) break;
        w.Context = SDL_GL_CreateContext(w.Window);
        if (!w.Context) {
            SDL_DestroyWindow(w.Window);
            break;
        }
        _workers.push_back(std::move(w));
    }
    // SDL_GL_CreateContext leaves the new context current here; this gives back the frame's and
    // frees the last one for its thread.
    SDL_GL_MakeCurrent(frameWindow, frameContext);
    // Set to the full number before any launch, so a thread that finishes early cannot see zero
    // while others are still to start.
    _running = static_cast<int>(_workers.size());
    _state = std::to_string(_workers.size()) + (_workers.size() == 1 ? " thread" : " threads");
    // A context is current on one thread at a time: each new one goes to its thread. A thread
    // the system refuses leaves its passes to the others (and its window to Stop).
    for (Worker& w : _workers) {
        try {
            // The thread keeps a reference into `_workers`, so the vector must not grow or shrink
            // until Stop has joined it.
            w.Thread = std::thread([this, &w] { Run(w); });
        } catch (const std::system_error&) {
            std::lock_guard<std::mutex> lock(_mutex);
            --_running;
            _failed = true;
            _changed.notify_all();
        }
    }
}

void ShaderWarmUp::Run(Worker& worker) {
    const int passes = GlRenderer::WarmUpPassCount(), first = GlRenderer::FirstFrameWarmUpPasses();
    const bool current = SDL_GL_MakeCurrent(worker.Window, worker.Context) == 0;
    while (current) {
        int pass = 0;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            pass = _nextPass++;
        }
        if (pass >= passes) break;
        const bool drawn = GlRenderer::WarmUp(pass, _samples);
        std::lock_guard<std::mutex> lock(_mutex);
        _drawn[static_cast<size_t>(pass)] = drawn;
        if (!drawn) _failed = true;
        // A pass that failed counts too, otherwise WaitForFirstFrame could wait for a number that
        // is not reached.
        if (pass < first) ++_firstFrameDone;
        _changed.notify_all();
    }
    // Released here so that Stop can delete the context from its own thread.
    if (current) SDL_GL_MakeCurrent(worker.Window, nullptr);
    bool note = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!current) _failed = true;
        // With two threads the first takes `_running` from 2 to 1 and the second from 1 to 0, so
        // just one can write the note.
        note = --_running == 0 && !_failed;
        _changed.notify_all();
    }
    // Only a speed-up for later starts: a note that cannot be written warms them again.
    if (note) WriteFileAtomic(_notePath, _key);
}

bool ShaderWarmUp::IsDrawn(int pass) {
    std::lock_guard<std::mutex> lock(_mutex);
    return pass >= 0 && static_cast<size_t>(pass) < _drawn.size() && _drawn[static_cast<size_t>(pass)];
}

void ShaderWarmUp::WaitForFirstFrame() {
    if (_workers.empty()) return;
    const auto from = std::chrono::steady_clock::now();
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait(lock,
                      [this] { return _firstFrameDone >= GlRenderer::FirstFrameWarmUpPasses() || _running == 0; });
    }
    _waitMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

void ShaderWarmUp::FinishIfDone() {
    if (_workers.empty()) return;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // The lock ends with this block because Stop takes the same mutex, which is not recursive.
        if (_running > 0) return;
    }
    Stop();
}

void ShaderWarmUp::Stop() {
    if (_workers.empty()) return;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Moving the counter to the end makes each thread leave after its present pass. Passes
        // were skipped, so `_failed` keeps a note from claiming them.
        if (_nextPass < GlRenderer::WarmUpPassCount()) {
            _nextPass = GlRenderer::WarmUpPassCount();
            _failed = true;
        }
    }
    SDL_Window* frameWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext frameContext = SDL_GL_GetCurrentContext();
    for (Worker& w : _workers) {
        if (w.Thread.joinable()) w.Thread.join();
        SDL_GL_DeleteContext(w.Context);
        SDL_DestroyWindow(w.Window);
    }
    _workers.clear();
    if (frameWindow && frameContext) SDL_GL_MakeCurrent(frameWindow, frameContext);
}

}  // namespace engine::sdl
