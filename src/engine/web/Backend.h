#pragma once
// The browser back end: a WebGL 2 canvas that fills the page, the page's touch, mouse and key
// events fed to the engine's input devices, the same GL renderer as the desktop (its shaders in
// their GLSL ES 3.00 form), sound through OpenAL once the player first touches the page, and the
// browser's animation frames driving the engine. The only part of the browser build that touches
// html5.h, WebGL or OpenAL; this header includes none of them.
//
// The desktop's Backend has the same duties; what differs is who owns the loop. Here the browser
// calls back once per animation frame, so the frame loop is handed over:
//   Backend backend;  backend.Open(options, &error);
//   backend.Attach(engine);                       // before or after the scene is built
//   backend.Run(engine);                          // returns at once; frames follow
// On a quit request (the exit prompt), on the page being closed or reloaded, the engine quits as
// the player quits (quit hooks, pending writes, stores flushed) and the loop stops.

#include <memory>
#include <string>

namespace engine {
class Engine;
class RenderWorld;
}  // namespace engine

namespace engine::sdl {
class GlRenderer;
}

namespace engine::web {

struct BackendOptions {
    // The canvas element, as a CSS selector.
    std::string Canvas = "#canvas";
    // Anti-aliasing samples wished for (clamped to what WebGL offers; 1 turns it off).
    int Samples = 4;
    // Where the page's packed content put the fonts (DejaVuSans.ttf, DejaVuSans-Bold.ttf).
    std::string FontFolder = "/fonts";
};

class Backend {
public:
    Backend();
    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    // Creates the WebGL 2 context on the canvas and sizes the canvas to the page at the device
    // pixel ratio. On failure returns false with a one-line reason and leaves nothing open.
    bool Open(const BackendOptions& options, std::string* error);
    void Close();
    bool IsOpen() const;

    // Hooks an engine to the page: its render step draws on the canvas, its screen size follows
    // the canvas, input events reach its devices, addresses open in a new tab, haptic pulses
    // vibrate where the browser can. Keep the engine alive until Detach.
    void Attach(Engine& engine);
    void Detach();

    // Refreshes the canvas size (page size times the device pixel ratio). The page's events
    // themselves arrive between frames and go straight to the engine's input queue.
    void PumpEvents(Engine& engine);
    // Draws the scene's main camera view and the interface. The engine's render step calls it.
    void Render(Engine& engine);
    // Starts the browser's frame loop for the attached engine and returns at once.
    void Run(Engine& engine);

    // Of the last frame drawn.
    int GetDrawCalls() const;
    long long GetTriangles() const;
    int GetDrawableWidth() const;
    int GetDrawableHeight() const;

    sdl::GlRenderer& GetRenderer();
    RenderWorld* GetRenderWorld();

    // Opaque; public only so the page's event callbacks can reach it.
    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine::web
