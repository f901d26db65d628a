#pragma once
// The window back end: an SDL2 window with a GL 3.3 core context, the event pump that feeds the
// engine's input devices, the GL renderer of the engine's scene, frame pacing, screenshots, the
// sound device (SDL2_mixer) and a rumble device for haptics. The only part of the program that
// touches SDL or GL; this header includes neither.
//
// A frame loop with a window:
//   Backend backend;  backend.Open(options, &error);  backend.OpenAudio();
//   backend.Attach(engine);                       // before or after the scene is built
//   while (!engine.App().IsQuitRequested()) {
//       backend.PumpEvents(engine);               // input for the coming frame
//       engine.StepFrame(backend.PaceFrame(engine));  // draws through the render hook
//   }
//   backend.Screenshot("shot.png", &error);       // the last frame drawn
//   backend.Detach();  backend.Close();           // before the engine goes

#include <memory>
#include <string>

namespace engine {
class Engine;
class RenderWorld;
}  // namespace engine

namespace engine::sdl {

class GlRenderer;

struct BackendOptions {
    // Logical pixels (the window system's units); the drawable may be larger on high-DPI screens.
    int Width = 720;
    int Height = 1280;
    bool Hidden = false;
    // Anti-aliasing samples wished for (clamped to what the driver offers; 1 turns it off).
    int Samples = 4;
    std::string Title;
    std::string FontFolder = "/usr/share/fonts/truetype/dejavu";
    // The interface atlas's glyphs are kept here between starts (the data folder's
    // "uiatlas.cache"); empty renders them at every start.
    std::string AtlasCache;
    // Glyphs rendered at build time, used when made from the same fonts and size (empty: none).
    std::string AtlasPrebuilt;
    // Where the shader warm-up notes the GL driver and shaders it warmed (the data folder's
    // "shaders.warmed"); a start that finds its own there skips the warm-up. Empty: no warm-up.
    std::string ShaderWarmUpNote;
};

class Backend {
public:
    Backend();
    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    // Whether a window can be tried at all: a display server is named in the environment or
    // SDL_VIDEODRIVER picks a driver (offscreen needs no display).
    static bool DisplayAvailable();

    // Opens the window and its GL context. On failure returns false with a one-line reason and
    // leaves nothing open.
    bool Open(const BackendOptions& options, std::string* error);
    bool Open(int width, int height, bool hidden, std::string* error);
    // How long the last Open took, by phase ("video 0.3 ms, GL library 45.1 ms, ..."), for the
    // start-up times.
    const std::string& GetOpenTimes() const;
    // How long the first frame waited for the shader warm-up's threads, in milliseconds.
    double GetWarmUpWaitMs() const;
    // Closes the sound device, the GL context and the window. Detach first.
    void Close();
    bool IsOpen() const;

    // Hooks an engine to the window: its render step draws here, its screen size follows the
    // drawable, addresses open in the desktop's browser, haptic pulses rumble where a rumble
    // device exists. Keep the engine alive until Detach.
    void Attach(Engine& engine);
    void Detach();

    // Turns the window's events into engine input (mouse, fingers, keys; SDL's top-left origin
    // becomes the engine's bottom-left), window focus into Engine::SetFocus, and a close request
    // into Application::Quit.
    void PumpEvents(Engine& engine);
    // Draws the scene's main camera view and the interface, then shows the frame. The engine's
    // render step calls it once attached.
    void Render(Engine& engine);
    // Waits until the next frame is due at the application's target frame rate and returns the
    // real seconds since the previous call (the frame's length); the first call returns 1/60.
    double PaceFrame(Engine& engine);

    // The last frame drawn as a PNG file.
    bool Screenshot(const std::string& path, std::string* error);
    // Of the last frame drawn.
    int GetDrawCalls() const;
    long long GetTriangles() const;
    int GetDrawableWidth() const;
    int GetDrawableHeight() const;

    // Opens the sound device and plugs it into engine::Audio(). With no device it falls back to
    // SDL's dummy driver, prints one line on stderr and the game plays silently. Returns whether
    // a real device is in use.
    bool OpenAudio();
    bool IsAudioOpen() const;
    bool IsAudioSilent() const;

    GlRenderer& GetRenderer();
    // The attached engine's render world, or none.
    RenderWorld* GetRenderWorld();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine::sdl
