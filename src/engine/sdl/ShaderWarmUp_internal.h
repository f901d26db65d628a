#pragma once
// Warms the GL driver's shader cache on threads of its own while the start goes on: each thread
// gets a hidden window and a GL context made like the frame's (and sharing nothing with it) and
// draws the renderer's passes once (GlRenderer::WarmUp), the first frame's first. The frame's own
// draws then find them compiled in the driver's cache instead of compiling them one after another.
// Once every pass is drawn, a note of what was warmed (GlRenderer::WarmUpKey) is written, and a
// later start that finds the same note skips the warm-up: the driver keeps its cache on disk.
//
//   warmUp.Start(samples, threads, note);  // the frame's context current; it is current again after
//   warmUp.WaitForFirstFrame();            // before the first frame is drawn
//   warmUp.FinishIfDone();                 // after a frame: frees the threads' windows once done
//   warmUp.Stop();                         // passes not begun are dropped; waits for the threads

#include <SDL2/SDL.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine::sdl {

class ShaderWarmUp {
public:
    ShaderWarmUp() = default;
    ~ShaderWarmUp();
    ShaderWarmUp(const ShaderWarmUp&) = delete;
    ShaderWarmUp& operator=(const ShaderWarmUp&) = delete;

    // On the main thread, with the frame's window and context current: unless `notePath` is
    // empty or already holds this driver's and these shaders' key, `threads` threads (at least
    // one, at most one a pass) start drawing the passes. A thread whose window or context cannot
    // be made is left out; with none, nothing is warmed and nothing is waited for.
    void Start(int samples, int threads, const std::string& notePath);
    // Waits until the first frame's passes are drawn or no thread is left to draw them.
    void WaitForFirstFrame();
    // Joins the threads and frees their windows and contexts if every thread is done.
    void FinishIfDone();
    void Stop();
    bool IsRunning() const { return !_workers.empty(); }
    // Whether pass `pass` is drawn (false for one out of range).
    bool IsDrawn(int pass);
    // What the last Start did, for the start-up times: "2 threads", "warmed before", "off".
    const std::string& GetState() const { return _state; }
    // How long WaitForFirstFrame waited, in milliseconds.
    double GetWaitMs() const { return _waitMs; }

private:
    struct Worker {
        SDL_Window* Window = nullptr;
        SDL_GLContext Context = nullptr;
        std::thread Thread;
    };
    void Run(Worker& worker);

    std::vector<Worker> _workers;
    int _samples = 1;
    std::string _notePath, _key, _state = "off";
    std::mutex _mutex;
    std::condition_variable _changed;
    int _nextPass = 0;            // the next pass a thread takes
    int _firstFrameDone = 0;      // of the first frame's passes
    std::vector<uint8_t> _drawn;  // a flag a pass
    int _running = 0;             // threads not yet done
    bool _failed = false;         // a pass failed or was dropped: no note
    double _waitMs = 0;
};

}  // namespace engine::sdl
