/*
 * Runs the engine inside an SDL window: it opens the window, GL context, sound and rumble, feeds
 * SDL events to the engine as input, and draws the scene through GlRenderer. All state sits in one
 * Impl, whose Window pointer doubles as the open flag and whose drawable size is read afresh
 * before events are converted and before a frame is drawn. Open should come before Attach, because
 * Attach hands the engine the rumble device that Open found. Once attached, the engine's render
 * step calls Render, which collects a draw list from the RenderWorld, draws it and swaps the
 * window. Detach takes the hooks out of the engine again, and Close then frees things in the
 * reverse order of their dependence.
 */
#include "engine/sdl/Backend.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Haptics.h"
#include "engine/Input.h"
#include "engine/RenderWorld.h"
#include "engine/Scene.h"
#include "engine/sdl/GlRenderer.h"
#include "engine/sdl/Mixer_internal.h"
#include "engine/sdl/ShaderWarmUp_internal.h"

// Leak checking (AddressSanitizer builds): the GL driver and SDL keep a few allocations of their
// own past a clean shutdown. Only their memory is excused, by library name.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer compares each pattern with the module, function and source names in a leak's
    // stack, so a leak is excused as soon as one frame of its stack matches.
    return "leak:swrast_dri.so\nleak:libgallium\nleak:libEGL_mesa.so\nleak:libGLX_mesa.so\nleak:libLLVM\nleak:libSDL2-2.0.so\n";
}

namespace engine::sdl {

struct Backend::Impl {
    SDL_Window* Window = nullptr;
    SDL_GLContext Context = nullptr;
    SDL_Haptic* Rumble = nullptr;
    GlRenderer Renderer;
    ShaderWarmUp WarmUp;
    // Cleared by Open and set by Render, so that just one frame per opening waits for the warm-up.
    bool FirstFrameDrawn = false;
    Mixer Sound;
    // True while the global Audio() holds a pointer to Sound; Close must unplug it before Sound
    // closes.
    bool AudioPlugged = false;
    // Not owned. Detach writes to this engine, so it has to be alive then.
    Engine* Attached = nullptr;
    std::unique_ptr<RenderWorld> World;
    // GL pixels first, then the window's size in SDL's own units; the ratio of the two scales
    // mouse positions.
    int DrawableW = 0, DrawableH = 0;
    int WindowW = 0, WindowH = 0;
    // SDL finger ids are 64-bit and arbitrary; the engine gets small ones from 0 up.
    std::unordered_map<SDL_FingerID, int> Fingers;
    // Performance counter readings. A LastFrame of 0 means PaceFrame has not run yet.
    Uint64 LastFrame = 0;
    Uint64 NextDue = 0;
    std::string OpenTimes;

    void RefreshSizes() {
        if (!Window) return;
        SDL_GL_GetDrawableSize(Window, &DrawableW, &DrawableH);
        SDL_GetWindowSize(Window, &WindowW, &WindowH);
    }
    // SDL reports the mouse in window units while the engine works in drawable pixels. With a
    // window 720 wide and a drawable 1440 wide, x = 100 becomes 200. A window size of 0 falls back
    // to a scale of 1 instead of dividing by it.
    Vector2 MousePoint(int x, int y) const {
        const float sx = WindowW > 0 ? static_cast<float>(DrawableW) / static_cast<float>(WindowW) : 1.f;
        const float sy = WindowH > 0 ? static_cast<float>(DrawableH) / static_cast<float>(WindowH) : 1.f;
        return FromTopLeft(static_cast<float>(x) * sx, static_cast<float>(y) * sy, static_cast<float>(DrawableH));
    }
    // SDL gives finger positions as fractions of the window, so they multiply the drawable size
    // directly: 0.5 of 1440 is 720.
    Vector2 FingerPoint(float x, float y) const {
        return FromTopLeft(x * static_cast<float>(DrawableW), y * static_cast<float>(DrawableH),
                           static_cast<float>(DrawableH));
    }
    // Gives a new finger the smallest number not in use: with 0 and 2 held down, the next finger
    // gets 1. Numbers are freed when PumpEvents sees the finger lift.
    int FingerId(SDL_FingerID id, bool create) {
        auto it = Fingers.find(id);
        if (it != Fingers.end()) return it->second;
        // Negative, so PumpEvents can tell an unknown finger from a real number and drop its
        // event.
        if (!create) return -100;
        int next = 0;
        while (std::any_of(Fingers.begin(), Fingers.end(), [next](const auto& f) { return f.second == next; })) ++next;
        Fingers.emplace(id, next);
        return next;
    }
};

namespace {

// Keycodes follow the keyboard layout, so W is the key that types w, wherever it sits. PumpEvents
// drops whatever comes back as Unknown.
Key KeyOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_w: return Key::W;
        case SDLK_a: return Key::A;
        case SDLK_s: return Key::S;
        case SDLK_d: return Key::D;
        case SDLK_AC_BACK: return Key::Back;
        default: return Key::Unknown;
    }
}

// On false, `out` is left unset and must not be read.
bool ButtonOf(Uint8 button, MouseButton& out) {
    switch (button) {
        case SDL_BUTTON_LEFT: out = MouseButton::Left; return true;
        case SDL_BUTTON_RIGHT: out = MouseButton::Right; return true;
        case SDL_BUTTON_MIDDLE: out = MouseButton::Middle; return true;
        default: return false;
    }
}

// SDL_OpenURL returns 0 on success, which becomes true here.
bool OpenUrl(void*, const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

// The context is the haptic device that Attach passes along. Strength runs from 0 to 1, the length
// is in milliseconds.
void RumblePulse(void* context) { SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(context), 0.35f, 25); }

// A variable that is set but empty counts as not set.
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace

Backend::Backend() : _impl(std::make_unique<Impl>()) {}

// The hooks go first: the render hook captures this object and the haptics hook holds the rumble
// device that Close frees.
Backend::~Backend() {
    Detach();
    Close();
}

bool Backend::DisplayAvailable() {
    return EnvSet("SDL_VIDEODRIVER") || EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
}

bool Backend::Open(int width, int height, bool hidden, std::string* error) {
    BackendOptions options;
    options.Width = width;
    options.Height = height;
    options.Hidden = hidden;
    return Open(options, error);
}

bool Backend::Open(const BackendOptions& options, std::string* error) {
    Impl& b = *_impl;
    // A second call while the window is open succeeds without applying its options.
    if (b.Window) return true;
    // The atlas is made on its own thread meanwhile: opening the GL driver takes as long.
    b.Renderer.PrepareAtlas(options.FontFolder, options.AtlasCache, options.AtlasPrebuilt);
    b.OpenTimes.clear();
    Uint64 last = SDL_GetPerformanceCounter();
    // Each mark measures from the one before it, so a new step belongs ahead of the mark that
    // should count it.
    const auto mark = [&](const char* phase) {
        const Uint64 now = SDL_GetPerformanceCounter();
        char part[64];
        const double ms = static_cast<double>(now - last) * 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
        std::snprintf(part, sizeof part, "%s%s %.1f ms", b.OpenTimes.empty() ? "" : ", ", phase, ms);
        b.OpenTimes += part;
        last = now;
    };
    // The engine makes touches from the mouse itself; SDL's copies in either direction are dropped.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SDL still makes mouse events from touches, but stamps them SDL_TOUCH_MOUSEID, and PumpEvents
    // skips them by that stamp.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error) *error = std::string("cannot start the video system: ") + SDL_GetError();
        return false;
    }
    mark("video");
    // Loaded once and kept for the whole run: unloading the GL driver at every close costs time
    // and makes its own unfreed memory unattributable in leak reports.
    static const bool glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    // The static is initialised once per process, so the result of the first load holds for later
    // calls too.
    if (!glLoaded) {
        if (error) *error = std::string("cannot load OpenGL: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    mark("GL library");
    // SDL reads these attributes while it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The renderer draws into its own multisampled target; the window needs neither samples nor depth.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.Hidden) flags |= SDL_WINDOW_HIDDEN;
    b.Window = SDL_CreateWindow(options.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(1, options.Width), std::max(1, options.Height), flags);
    if (!b.Window) {
        if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    b.Context = SDL_GL_CreateContext(b.Window);
    // Undone by hand in reverse order. Window goes back to null so that IsOpen tells the truth and
    // a later Open starts afresh.
    if (!b.Context) {
        if (error) *error = std::string("cannot create an OpenGL 3.3 context: ") + SDL_GetError();
        SDL_DestroyWindow(b.Window);
        b.Window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_GL_MakeCurrent(b.Window, b.Context);
    // The frame loop paces itself; waiting for the display on top of that would halve the rate.
    SDL_GL_SetSwapInterval(0);
    mark("window and context");
    // Two threads: the first frame's longest pass on one, the other two on the other.
    b.WarmUp.Start(options.Samples, 2, options.ShaderWarmUpNote);
    b.FirstFrameDrawn = false;
    mark("shader warm-up");
    b.OpenTimes += " (" + b.WarmUp.GetState() + ")";
    std::string glError, warning;
    // Picks up the atlas begun by PrepareAtlas above, waiting for its thread if it is still
    // working. The context must be current by now.
    if (!b.Renderer.Init(options.FontFolder, options.Samples, &glError, &warning, options.AtlasCache)) {
        if (error) *error = "cannot set up OpenGL: " + glError;
        Close();
        return false;
    }
    mark("renderer");
    b.OpenTimes += " (" + b.Renderer.GetAtlasTimes() + ")";
    if (!warning.empty()) std::fprintf(stderr, "%s: %s; text is not drawn\n", ProgramName(), warning.c_str());
    b.RefreshSizes();
    b.Renderer.PrepareTarget(b.DrawableW, b.DrawableH);
    mark("frame target");
    // Rumble is optional: with no usable device Open still succeeds and Rumble stays null.
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0 && SDL_NumHaptics() > 0) {
        b.Rumble = SDL_HapticOpen(0);
        // A device that cannot rumble is closed at once, so a non-null Rumble is one ready to
        // play.
        if (b.Rumble && (!SDL_HapticRumbleSupported(b.Rumble) || SDL_HapticRumbleInit(b.Rumble) != 0)) {
            SDL_HapticClose(b.Rumble);
            b.Rumble = nullptr;
        }
    }
    return true;
}

void Backend::Close() {
    Impl& b = *_impl;
    if (b.AudioPlugged) {
        Audio().SetBackend(nullptr, nullptr);
        b.AudioPlugged = false;
    }
    b.Sound.Close();
    if (b.Rumble) {
        SDL_HapticClose(b.Rumble);
        b.Rumble = nullptr;
    }
    b.WarmUp.Stop();
    if (b.Context) {
        // Shutdown deletes GL objects, which needs their context current, so it comes before the
        // context is deleted.
        SDL_GL_MakeCurrent(b.Window, b.Context);
        b.Renderer.Shutdown();
        SDL_GL_DeleteContext(b.Context);
        b.Context = nullptr;
    }
    if (b.Window) {
        SDL_DestroyWindow(b.Window);
        b.Window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_HAPTIC);
    }
    // The lifts of fingers still down will not be seen here, so their numbers are released now.
    b.Fingers.clear();
}

bool Backend::IsOpen() const { return _impl->Window != nullptr; }
double Backend::GetWarmUpWaitMs() const { return _impl->WarmUp.GetWaitMs(); }
const std::string& Backend::GetOpenTimes() const { return _impl->OpenTimes; }

void Backend::Attach(Engine& engine) {
    Impl& b = *_impl;
    if (b.Attached == &engine) return;
    Detach();
    b.Attached = &engine;
    b.World = std::make_unique<RenderWorld>(engine.GetScene());
    // The hook captures the engine by reference and this object by pointer; Detach clears it
    // before either goes.
    engine.SetRenderer([this, &engine] { Render(engine); });
    engine.App().SetUrlOpener(&OpenUrl, nullptr);
    if (b.Rumble) engine.GetHaptics().SetBackend(&RumblePulse, b.Rumble);
    b.RefreshSizes();
    if (b.DrawableW > 0) engine.App().SetScreenSize(b.DrawableW, b.DrawableH);
}

void Backend::Detach() {
    Impl& b = *_impl;
    if (!b.Attached) return;
    b.Attached->SetRenderer(nullptr);
    b.Attached->App().SetUrlOpener(nullptr, nullptr);
    b.Attached->GetHaptics().SetBackend(nullptr, nullptr);
    // The render world was built on the engine's scene, so it is dropped while the engine is still
    // there.
    b.World.reset();
    b.Attached = nullptr;
}

void Backend::PumpEvents(Engine& engine) {
    Impl& b = *_impl;
    // Positions below are scaled by these sizes, so they are refreshed before the first event.
    b.RefreshSizes();
    Input& input = engine.GetInput();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: engine.App().Quit(); break;
            case SDL_WINDOWEVENT:
                // The shader warm-up's hidden windows are not the player's.
                if (e.window.windowID != SDL_GetWindowID(b.Window)) break;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine.SetFocus(true);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine.SetFocus(false);
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) b.RefreshSizes();
                break;
            case SDL_MOUSEMOTION:
                // Made by SDL from a touch; the same touch also arrives as a finger event and is
                // handled there.
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                input.PushEvent(InputEvent::MouseMove(b.MousePoint(e.motion.x, e.motion.y)));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                MouseButton button;
                if (e.button.which == SDL_TOUCH_MOUSEID || !ButtonOf(e.button.button, button)) break;
                const Vector2 p = b.MousePoint(e.button.x, e.button.y);
                input.PushEvent(e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::MouseDown(button, p)
                                                              : InputEvent::MouseUp(button, p));
                break;
            }
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                // preciseY carries fractions of a step. A flipped device reports the opposite
                // sign, so -1 is turned back into 1.
                float steps = e.wheel.preciseY;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
                if (steps != 0.f) input.PushEvent(InputEvent::MouseWheel(steps));
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
                const Vector2 p = b.FingerPoint(e.tfinger.x, e.tfinger.y);
                // Only a finger going down may claim a number. A move or lift without a known
                // start gets -100 and is ignored.
                const int id = b.FingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                if (id < 0) break;
                if (e.type == SDL_FINGERDOWN) {
                    input.PushEvent(InputEvent::FingerDown(id, p));
                } else if (e.type == SDL_FINGERMOTION) {
                    input.PushEvent(InputEvent::FingerMove(id, p));
                } else {
                    input.PushEvent(InputEvent::FingerUp(id, p));
                    // Erased after the lift is pushed, so the event still carries the number and
                    // the next finger can reuse it.
                    b.Fingers.erase(e.tfinger.fingerId);
                }
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Holding a key makes SDL repeat its key-down; just the first one reaches the
                // engine.
                if (e.key.repeat) break;
                const Key key = KeyOf(e.key.keysym.sym);
                if (key == Key::Unknown) break;
                input.PushEvent(e.type == SDL_KEYDOWN ? InputEvent::KeyDown(key) : InputEvent::KeyUp(key));
                break;
            }
            default: break;
        }
    }
    if (b.DrawableW > 0) engine.App().SetScreenSize(b.DrawableW, b.DrawableH);
}

void Backend::Render(Engine& engine) {
    Impl& b = *_impl;
    if (!b.Window || !b.Renderer.IsReady()) return;
    // When called directly with an engine that is not attached, it attaches it first, since World
    // must belong to the scene being drawn.
    if (!b.World || b.Attached != &engine) Attach(engine);
    b.RefreshSizes();
    SDL_GL_MakeCurrent(b.Window, b.Context);
    if (b.DrawableW > 0) engine.App().SetScreenSize(b.DrawableW, b.DrawableH);
    Camera* camera = engine.GetMainCamera();
    if (camera) camera->SetPixelSize(b.DrawableW, b.DrawableH);
    const DrawList& list = b.World->Collect(camera, b.DrawableW, b.DrawableH);
    if (!b.FirstFrameDrawn) b.WarmUp.WaitForFirstFrame();
    // While the warm-up has yet to draw its mipmapped atlas pass, Draw stays with the plain
    // filter, so the frame need not build that sampling itself.
    b.Renderer.HoldAtlasMips(b.WarmUp.IsRunning() && !b.WarmUp.IsDrawn(GlRenderer::AtlasMipsWarmUpPass()));
    b.FirstFrameDrawn = true;
    b.Renderer.Draw(list, b.DrawableW, b.DrawableH);
    SDL_GL_SwapWindow(b.Window);
    b.WarmUp.FinishIfDone();
}

double Backend::PaceFrame(Engine& engine) {
    Impl& b = *_impl;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const int fps = engine.App().GetTargetFrameRate();
    Uint64 now = SDL_GetPerformanceCounter();
    if (b.LastFrame == 0) {
        b.LastFrame = now;
        // A target rate of 0 or less means unpaced; 60 stands in here to avoid dividing by it.
        b.NextDue = now + static_cast<Uint64>(frequency / (fps > 0 ? fps : 60));
        return 1.0 / 60.0;
    }
    if (fps > 0) {
        const Uint64 period = static_cast<Uint64>(frequency / fps);
        if (now < b.NextDue) {
            const double wait = static_cast<double>(b.NextDue - now) / frequency;
            // Sleep most of the wait, then spin the last millisecond for an even beat.
            if (wait > 0.002) SDL_Delay(static_cast<Uint32>((wait - 0.001) * 1000.0));
            while ((now = SDL_GetPerformanceCounter()) < b.NextDue) {
            }
        }
        // Keep the beat, unless the frame fell more than a whole period behind.
        b.NextDue = now > b.NextDue + period ? now + period : b.NextDue + period;
    }
    const double delta = static_cast<double>(now - b.LastFrame) / frequency;
    b.LastFrame = now;
    // A stalled frame (a dragged window, a debugger) must not turn into one enormous step.
    return std::min(delta, 0.25);
}

bool Backend::Screenshot(const std::string& path, std::string* error) {
    Impl& b = *_impl;
    if (!b.Window) {
        if (error) *error = "no window";
        return false;
    }
    // Works after the swap as well, since SavePng resolves the renderer's kept target and not the
    // window.
    SDL_GL_MakeCurrent(b.Window, b.Context);
    return b.Renderer.SavePng(path, error);
}

int Backend::GetDrawCalls() const { return _impl->Renderer.GetStats().DrawCalls; }
long long Backend::GetTriangles() const { return _impl->Renderer.GetStats().Triangles; }
int Backend::GetDrawableWidth() const { return _impl->DrawableW; }
int Backend::GetDrawableHeight() const { return _impl->DrawableH; }

bool Backend::OpenAudio() {
    Impl& b = *_impl;
    // Already open: nothing is reopened, the answer just tells again whether a real device plays.
    if (b.Sound.IsOpen()) return !b.Sound.IsSilent();
    std::string message;
    const bool real = b.Sound.Open(&message);
    if (!message.empty()) std::fprintf(stderr, "%s: %s\n", ProgramName(), message.c_str());
    // Plugged in for the silent fallback too, so callers of Audio() need no special case. Audio()
    // keeps a raw pointer to Sound until Close.
    Audio().SetBackend(&Mixer::PlayHook, &b.Sound);
    b.AudioPlugged = true;
    return real;
}

bool Backend::IsAudioOpen() const { return _impl->Sound.IsOpen(); }
bool Backend::IsAudioSilent() const { return _impl->Sound.IsSilent(); }

GlRenderer& Backend::GetRenderer() { return _impl->Renderer; }
RenderWorld* Backend::GetRenderWorld() { return _impl->World.get(); }

}  // namespace engine::sdl
