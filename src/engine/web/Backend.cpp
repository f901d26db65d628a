// The browser back end behind Backend.h. In this file, in order:
// - the page's functions: page hide, links, vibration, events and the frame figures it shows
// - helpers: the last frames' figures, small finger ids, key and button names
// - Backend::Impl: the WebGL context, renderer, sound, sizes, page points, sound opened on a gesture
// - browser events: touches, mouse, wheel, keys, a hidden page, a lost and restored context, the
//   animation frame; then one frame stepped (`Step`) and the game finished (`Finish`)
// - Backend: opened, attached to the engine, run, and its figures

#include "engine/web/Backend.h"

#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Haptics.h"
#include "engine/Input.h"
#include "engine/RenderWorld.h"
#include "engine/sdl/GlRenderer.h"
#include "engine/web/SoundPlayer_internal.h"
#include "engine/web/Storage.h"

// ---- the page's functions ----

extern "C" {
void hexhive_on_page_hide(void (*callback)(void*), void* context);
int hexhive_open_url(const char* url);
void hexhive_vibrate(int milliseconds);
void hexhive_page_event(const char* kind, const char* detail);
void hexhive_publish_stats(int frames, double workP50, double workP99, double logicP50, double logicMean, double intervalP50, int drawCalls);
}

namespace engine::web {

namespace {

// ---- helpers ----

// Milliseconds of the last frames, kept for the page's frame figures without allocating.
class FrameFigures {
public:
    static constexpr size_t Size = 240;
    enum Kind { Work, Logic, Interval };
    void Add(float workMs, float logicMs, float intervalMs) {
        _work[_next] = workMs;
        _logic[_next] = logicMs;
        _interval[_next] = intervalMs;
        _next = (_next + 1) % Size;
        _count = std::min(_count + 1, Size);
    }
    float Percentile(Kind kind, float p) {
        if (_count == 0) return 0.f;
        const std::array<float, Size>& from = kind == Work ? _work : kind == Logic ? _logic : _interval;
        std::copy(from.begin(), from.begin() + static_cast<long>(_count), _scratch.begin());
        const size_t i = std::min(_count - 1, static_cast<size_t>(p * static_cast<float>(_count - 1) + 0.5f));
        std::nth_element(_scratch.begin(), _scratch.begin() + static_cast<long>(i),
                         _scratch.begin() + static_cast<long>(_count));
        return _scratch[i];
    }

    // The browser's clock counts in steps of 0.1 ms; a mean sees below that.
    float Mean(Kind kind) const {
        if (_count == 0) return 0.f;
        const std::array<float, Size>& from = kind == Work ? _work : kind == Logic ? _logic : _interval;
        float sum = 0.f;
        for (size_t i = 0; i < _count; ++i) sum += from[i];
        return sum / static_cast<float>(_count);
    }

private:
    std::array<float, Size> _work{}, _logic{}, _interval{}, _scratch{};
    size_t _next = 0, _count = 0;
};

// Browser touch identifiers are arbitrary; the engine gets small ones from 0 up.
class FingerIds {
public:
    static constexpr int Most = 10;
    int Find(long identifier, bool create) {
        for (int i = 0; i < Most; ++i)
            if (_used[i] && _ids[i] == identifier) return i;
        if (!create) return -1;
        for (int i = 0; i < Most; ++i)
            if (!_used[i]) {
                _used[i] = true;
                _ids[i] = identifier;
                return i;
            }
        return -1;
    }
    void Release(int slot) {
        if (slot >= 0 && slot < Most) _used[slot] = false;
    }
    void Clear() { _used.fill(false); }

private:
    std::array<long, Most> _ids{};
    std::array<bool, Most> _used{};
};

Key KeyOf(const char* key) {
    if (std::strcmp(key, "Escape") == 0) return Key::Escape;
    if (std::strcmp(key, "w") == 0 || std::strcmp(key, "W") == 0) return Key::W;
    if (std::strcmp(key, "a") == 0 || std::strcmp(key, "A") == 0) return Key::A;
    if (std::strcmp(key, "s") == 0 || std::strcmp(key, "S") == 0) return Key::S;
    if (std::strcmp(key, "d") == 0 || std::strcmp(key, "D") == 0) return Key::D;
    if (std::strcmp(key, "GoBack") == 0 || std::strcmp(key, "BrowserBack") == 0) return Key::Back;
    return Key::Unknown;
}

bool ButtonOf(unsigned short button, MouseButton& out) {
    switch (button) {
        case 0: out = MouseButton::Left; return true;
        case 1: out = MouseButton::Middle; return true;
        case 2: out = MouseButton::Right; return true;
        default: return false;
    }
}

bool OpenUrl(void*, const std::string& url) { return hexhive_open_url(url.c_str()) != 0; }

void VibratePulse(void*) { hexhive_vibrate(15); }

}  // namespace

// ---- Backend::Impl ----

struct Backend::Impl {
    BackendOptions Options;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE Gl = 0;
    sdl::GlRenderer Renderer;
    SoundPlayer Sound;
    bool AudioPlugged = false;
    Engine* Attached = nullptr;
    std::unique_ptr<RenderWorld> World;
    int DrawableW = 0, DrawableH = 0;
    double CssW = 0, CssH = 0;
    FingerIds Fingers;
    bool Running = false, Hidden = false, Stopped = false, HiddenLoop = false;
    // A phone may take the GPU back from a page in the background; nothing is drawn until the
    // browser restores the context and the renderer has made its objects anew.
    bool ContextLost = false;
    double LastFrame = -1;
    long Frames = 0;
    FrameFigures Figures;

    void RefreshSizes() {
        const char* canvas = Options.Canvas.c_str();
        double w = 0, h = 0;
        if (emscripten_get_element_css_size(canvas, &w, &h) != EMSCRIPTEN_RESULT_SUCCESS || w <= 0 || h <= 0) return;
        const double ratio = emscripten_get_device_pixel_ratio();
        const int dw = std::max(1, static_cast<int>(std::lround(w * ratio)));
        const int dh = std::max(1, static_cast<int>(std::lround(h * ratio)));
        CssW = w;
        CssH = h;
        if (dw != DrawableW || dh != DrawableH) {
            emscripten_set_canvas_element_size(canvas, dw, dh);
            DrawableW = dw;
            DrawableH = dh;
        }
        if (Attached) Attached->App().SetScreenSize(DrawableW, DrawableH);
    }
    // Page points are CSS pixels from the canvas's top-left; the engine counts drawable pixels
    // from the bottom-left.
    Vector2 Point(long x, long y) const {
        const float sx = CssW > 0 ? static_cast<float>(DrawableW / CssW) : 1.f;
        const float sy = CssH > 0 ? static_cast<float>(DrawableH / CssH) : 1.f;
        return FromTopLeft(static_cast<float>(x) * sx, static_cast<float>(y) * sy, static_cast<float>(DrawableH));
    }
    Input* EngineInput() { return Attached ? &Attached->GetInput() : nullptr; }

    // A gesture's handler is the one place a page may start sound.
    void OpenAudioOnGesture() {
        if (Sound.IsOpen() || !Sound.Open()) return;
        Audio().SetBackend(&SoundPlayer::PlayHook, &Sound);
        AudioPlugged = true;
    }

    void Step(double now);
    void Finish();
};

// ---- browser events ----

namespace {

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto& b = *static_cast<Backend::Impl*>(user);
    Input* input = b.EngineInput();
    if (!input) return EM_TRUE;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const Vector2 p = b.Point(t.targetX, t.targetY);
        const int id = b.Fingers.Find(t.identifier, type == EMSCRIPTEN_EVENT_TOUCHSTART);
        if (id < 0) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            input->PushEvent(InputEvent::FingerDown(id, p));
        } else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            input->PushEvent(InputEvent::FingerMove(id, p));
        } else {
            input->PushEvent(InputEvent::FingerUp(id, p));
            b.Fingers.Release(id);
        }
    }
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) b.OpenAudioOnGesture();
    // Handled here: the page neither scrolls nor zooms, and no mouse events are made from it.
    return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto& b = *static_cast<Backend::Impl*>(user);
    Input* input = b.EngineInput();
    if (!input) return EM_FALSE;
    const Vector2 p = b.Point(e->targetX, e->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        input->PushEvent(InputEvent::MouseMove(p));
        return EM_FALSE;
    }
    MouseButton button;
    if (!ButtonOf(e->button, button)) return EM_FALSE;
    input->PushEvent(type == EMSCRIPTEN_EVENT_MOUSEDOWN ? InputEvent::MouseDown(button, p) : InputEvent::MouseUp(button, p));
    b.OpenAudioOnGesture();
    return type == EMSCRIPTEN_EVENT_MOUSEDOWN;
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void* user) {
    auto& b = *static_cast<Backend::Impl*>(user);
    Input* input = b.EngineInput();
    if (!input) return EM_TRUE;
    // One notch of a wheel is about 100 pixels or 3 lines; the engine counts notches, positive
    // away from the player (the page's delta is positive toward them).
    double steps = -e->deltaY;
    if (e->deltaMode == DOM_DELTA_PIXEL) steps /= 100.0;
    else if (e->deltaMode == DOM_DELTA_LINE) steps /= 3.0;
    if (steps != 0.0) input->PushEvent(InputEvent::MouseWheel(static_cast<float>(steps)));
    return EM_TRUE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    auto& b = *static_cast<Backend::Impl*>(user);
    Input* input = b.EngineInput();
    const Key key = KeyOf(e->key);
    if (!input || key == Key::Unknown) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) b.OpenAudioOnGesture();
    if (e->repeat) return EM_TRUE;
    input->PushEvent(type == EMSCRIPTEN_EVENT_KEYDOWN ? InputEvent::KeyDown(key) : InputEvent::KeyUp(key));
    return EM_TRUE;
}

EM_BOOL HiddenTick(double now, void* user) {
    auto& b = *static_cast<Backend::Impl*>(user);
    if (!b.Hidden || b.Stopped) {
        b.HiddenLoop = false;
        return EM_FALSE;
    }
    b.Step(now);
    return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    auto& b = *static_cast<Backend::Impl*>(user);
    const bool hidden = e->hidden != 0;
    if (hidden == b.Hidden || b.Stopped) return EM_FALSE;
    b.Hidden = hidden;
    if (b.Attached) b.Attached->SetFocus(!hidden);
    if (hidden) {
        Storage::Persist();
        // Animation frames stop in a hidden page; a slow timer keeps the game (and its delayed
        // saves) going until the page comes back or is closed.
        if (b.Running && !b.HiddenLoop) {
            b.HiddenLoop = true;
            emscripten_set_timeout_loop(&HiddenTick, 250.0, &b);
        }
    }
    return EM_FALSE;
}

void OnPageHide(void* user) { static_cast<Backend::Impl*>(user)->Finish(); }

EM_BOOL OnContextLost(int, const void*, void* user) {
    static_cast<Backend::Impl*>(user)->ContextLost = true;
    // Handled: the browser may then restore the context.
    return EM_TRUE;
}

EM_BOOL OnContextRestored(int, const void*, void* user) {
    auto& b = *static_cast<Backend::Impl*>(user);
    emscripten_webgl_make_context_current(b.Gl);
    // The old objects died with the context; their names are let go and everything made again.
    b.Renderer.Shutdown();
    // Letting go of those names raised errors of their own; the renderer's set-up checks for none.
    while (glGetError() != GL_NO_ERROR) {
    }
    std::string error, warning;
    if (!b.Renderer.Init(b.Options.FontFolder, b.Options.Samples, &error, &warning)) {
        std::fprintf(stderr, "hexhive: cannot set up WebGL 2 again: %s\n", error.c_str());
        hexhive_page_event("error", ("the restored WebGL 2 context cannot be used: " + error).c_str());
        return EM_TRUE;
    }
    b.ContextLost = false;
    return EM_TRUE;
}

EM_BOOL AnimationFrame(double now, void* user) {
    auto& b = *static_cast<Backend::Impl*>(user);
    if (b.Stopped) return EM_FALSE;
    if (!b.Hidden) b.Step(now);
    return b.Stopped ? EM_FALSE : EM_TRUE;
}

}  // namespace

void Backend::Impl::Step(double now) {
    Engine* engine = Attached;
    if (!engine || Stopped) return;
    double interval = 1000.0 / 60.0;
    if (LastFrame >= 0) {
        interval = now - LastFrame;
        // Screens faster than the target rate (120 Hz phones) skip frames to keep it.
        const int fps = engine->App().GetTargetFrameRate();
        if (fps > 0 && interval < 1000.0 / fps - 3.0) return;
    }
    LastFrame = now;
    RefreshSizes();
    const double start = emscripten_get_now();
    // A long pause (a hidden page, a debugger) must not turn into one enormous step.
    engine->StepFrame(std::min(interval / 1000.0, 0.25));
    const double work = emscripten_get_now() - start;
    ++Frames;
    // Game logic alone leaves out the render step, as the desktop's report does.
    const double logic = work - engine->GetLastRenderSeconds() * 1000.0;
    Figures.Add(static_cast<float>(work), static_cast<float>(logic), static_cast<float>(interval));
    if (Frames == 1) {
        char detail[32];
        std::snprintf(detail, sizeof detail, "%.1f", emscripten_get_now());
        hexhive_page_event("frame", detail);
    }
    if (Frames % 60 == 0)
        hexhive_publish_stats(static_cast<int>(Frames), Figures.Percentile(FrameFigures::Work, 0.5f),
                              Figures.Percentile(FrameFigures::Work, 0.99f), Figures.Percentile(FrameFigures::Logic, 0.5f),
                              Figures.Mean(FrameFigures::Logic),
                              Figures.Percentile(FrameFigures::Interval, 0.5f), Renderer.GetStats().DrawCalls);
    if (engine->App().IsQuitRequested()) Finish();
}

// The player's quit, a closed page or a reload: quit hooks, pending writes, the stores flushed,
// the folder copied to the browser's database, and no more frames.
void Backend::Impl::Finish() {
    if (Stopped) return;
    Stopped = true;
    if (Attached) Attached->Quit();
    Storage::Persist();
    hexhive_page_event("quit", "");
}

// ---- Backend ----

Backend::Backend() : _impl(std::make_unique<Impl>()) {}

Backend::~Backend() {
    Detach();
    Close();
}

bool Backend::Open(const BackendOptions& options, std::string* error) {
    Impl& b = *_impl;
    if (b.Gl) return true;
    b.Options = options;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    // The renderer draws into its own multisampled target and copies the result to the canvas,
    // which therefore needs neither samples, depth nor alpha.
    attributes.antialias = EM_FALSE;
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_FALSE;
    attributes.alpha = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    const char* canvas = b.Options.Canvas.c_str();
    b.Gl = emscripten_webgl_create_context(canvas, &attributes);
    if (b.Gl <= 0) {
        b.Gl = 0;
        if (error) *error = "this browser offers no WebGL 2 on the page's canvas";
        return false;
    }
    emscripten_webgl_make_context_current(b.Gl);
    b.RefreshSizes();
    std::string glError, warning;
    if (!b.Renderer.Init(b.Options.FontFolder, b.Options.Samples, &glError, &warning)) {
        if (error) *error = "cannot set up WebGL 2: " + glError;
        Close();
        return false;
    }
    if (!warning.empty()) std::fprintf(stderr, "hexhive: %s; text is not drawn\n", warning.c_str());

    emscripten_set_touchstart_callback(canvas, &b, EM_FALSE, &OnTouch);
    emscripten_set_touchmove_callback(canvas, &b, EM_FALSE, &OnTouch);
    emscripten_set_touchend_callback(canvas, &b, EM_FALSE, &OnTouch);
    emscripten_set_touchcancel_callback(canvas, &b, EM_FALSE, &OnTouch);
    emscripten_set_mousedown_callback(canvas, &b, EM_FALSE, &OnMouse);
    // Moves and releases are followed outside the canvas too, so a drag ends where it ends.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &b, EM_FALSE, &OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &b, EM_FALSE, &OnMouse);
    emscripten_set_wheel_callback(canvas, &b, EM_FALSE, &OnWheel);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &b, EM_FALSE, &OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &b, EM_FALSE, &OnKey);
    emscripten_set_visibilitychange_callback(&b, EM_FALSE, &OnVisibility);
    emscripten_set_webglcontextlost_callback(canvas, &b, EM_FALSE, &OnContextLost);
    emscripten_set_webglcontextrestored_callback(canvas, &b, EM_FALSE, &OnContextRestored);
    hexhive_on_page_hide(&OnPageHide, &b);
    return true;
}

void Backend::Close() {
    Impl& b = *_impl;
    if (b.AudioPlugged) {
        Audio().SetBackend(nullptr, nullptr);
        b.AudioPlugged = false;
    }
    b.Sound.Close();
    if (b.Gl) {
        emscripten_webgl_make_context_current(b.Gl);
        b.Renderer.Shutdown();
        emscripten_webgl_destroy_context(b.Gl);
        b.Gl = 0;
    }
    b.Fingers.Clear();
}

bool Backend::IsOpen() const { return _impl->Gl != 0; }

void Backend::Attach(Engine& engine) {
    Impl& b = *_impl;
    if (b.Attached == &engine) return;
    Detach();
    b.Attached = &engine;
    b.World = std::make_unique<RenderWorld>(engine.GetScene());
    engine.SetRenderer([this, &engine] { Render(engine); });
    engine.App().SetUrlOpener(&OpenUrl, nullptr);
    engine.GetHaptics().SetBackend(&VibratePulse, nullptr);
    b.RefreshSizes();
}

void Backend::Detach() {
    Impl& b = *_impl;
    if (!b.Attached) return;
    b.Attached->SetRenderer(nullptr);
    b.Attached->App().SetUrlOpener(nullptr, nullptr);
    b.Attached->GetHaptics().SetBackend(nullptr, nullptr);
    b.World.reset();
    b.Attached = nullptr;
}

void Backend::PumpEvents(Engine& engine) {
    if (_impl->Attached != &engine) Attach(engine);
    _impl->RefreshSizes();
}

void Backend::Render(Engine& engine) {
    Impl& b = *_impl;
    // A hidden page shows nothing; its frames only keep the game going.
    if (!b.Gl || !b.Renderer.IsReady() || b.Hidden || b.ContextLost) return;
    if (!b.World || b.Attached != &engine) Attach(engine);
    emscripten_webgl_make_context_current(b.Gl);
    Camera* camera = engine.GetMainCamera();
    if (camera) camera->SetPixelSize(b.DrawableW, b.DrawableH);
    const DrawList& list = b.World->Collect(camera, b.DrawableW, b.DrawableH);
    b.Renderer.Draw(list, b.DrawableW, b.DrawableH);
}

void Backend::Run(Engine& engine) {
    Impl& b = *_impl;
    Attach(engine);
    if (b.Running) return;
    b.Running = true;
    emscripten_request_animation_frame_loop(&AnimationFrame, &b);
}

int Backend::GetDrawCalls() const { return _impl->Renderer.GetStats().DrawCalls; }
long long Backend::GetTriangles() const { return _impl->Renderer.GetStats().Triangles; }
int Backend::GetDrawableWidth() const { return _impl->DrawableW; }
int Backend::GetDrawableHeight() const { return _impl->DrawableH; }

sdl::GlRenderer& Backend::GetRenderer() { return _impl->Renderer; }
RenderWorld* Backend::GetRenderWorld() { return _impl->World.get(); }

}  // namespace engine::web
