/*
 * Builds the services, steps them in a fixed order each frame and shuts them down. A process-wide
 * pointer names the engine that game code reaches; frame, quit and focus calls set it for their
 * duration and then restore the previous value, so engines can nest. Teardown finishes background
 * jobs and stops tweens and routines before it clears the scene they may act on.
 */
#include "engine/Engine.h"

#include <cassert>
#include <chrono>

#include "engine/Analytics.h"
#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Camera.h"
#include "engine/Haptics.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/PrefsStore.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/SaveStore.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Tween.h"

namespace engine {

static Engine* g_current = nullptr;

Engine& Engine::Current() {
    assert(g_current && "no engine is running");
    return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

void Engine::MakeCurrent() { g_current = this; }

Engine::Engine(EngineOptions options)
    : _options(std::move(options)),
      _scene(std::make_unique<Scene>()),
      _tweens(std::make_unique<TweenService>()),
      _routines(std::make_unique<RoutineScheduler>()),
      _timers(std::make_unique<FrameTimers>()),
      _jobs(std::make_unique<BackgroundJobs>(_options.ThreadedJobs)),
      _random(std::make_unique<Random>(_options.Seed)),
      _input(std::make_unique<Input>()),
      _writer(std::make_unique<FileWriter>(_options.ThreadedJobs)),
      _prefs(std::make_unique<PrefsStore>()),
      _save(std::make_unique<SaveStore>()),
      _haptics(std::make_unique<Haptics>()),
      _analytics(std::make_unique<Analytics>()),
      _app(std::make_unique<Application>()),
      _physics(std::make_unique<PhysicsWorld>(*_scene)) {
    _previous = g_current;
    // Set after every service is built, so service constructors still see the outer engine, if
    // there is one.
    g_current = this;
    _input->SetDesktopConvenience(_options.TouchFromMouse);
    // The hook holds a raw pointer to the scheduler, which is destroyed before the scene by member
    // order. The destructor therefore clears the scene explicitly while the scheduler is still
    // alive.
    _scene->SetStopRoutinesHook(
        [](void* ctx, Component& c) { static_cast<RoutineScheduler*>(ctx)->StopAll(c); }, _routines.get());
    if (!_options.DataFolder.empty()) {
        // Preferences and saves share one writer; analytics is opened without it.
        _prefs->Open(_options.DataFolder / _options.PrefsFile, _writer.get());
        _save->Open(_options.DataFolder / _options.SaveFile, _writer.get());
        _analytics->Open(_options.DataFolder / _options.AnalyticsFile);
    }
}

Engine::~Engine() {
    // Jobs may still write through the stores: finish them first.
    _jobs->WaitAll();
    _tweens->KillAll();
    _routines->StopEverything();
    _scene->Clear();
    // Restores the outer engine only if this one is still current, so a later MakeCurrent
    // elsewhere is not undone.
    if (g_current == this) g_current = _previous;
}

Camera* Engine::GetMainCamera() const {
    // The pointer is kept while the camera is disabled, so enabling it again makes it the main
    // camera without another call.
    if (_mainCamera && !_mainCamera->GetGameObject().IsDestroyed() && _mainCamera->IsActiveAndEnabled())
        return _mainCamera;
    return nullptr;
}

void Engine::StepFrame(double deltaSeconds) {
    Engine* outer = g_current;
    g_current = this;
    _time.UnscaledDeltaTime = static_cast<float>(deltaSeconds);
    _time.DeltaTime = static_cast<float>(deltaSeconds * _time.TimeScale);
    _time.UnscaledTime += deltaSeconds;
    _time.GameTime += deltaSeconds * _time.TimeScale;
    ++_time.FrameCount;

    // Done before input and updates, so screen conversions in this frame use the current window
    // size.
    if (Camera* cam = GetMainCamera()) cam->SetPixelSize(_app->GetScreenWidth(), _app->GetScreenHeight());

    // Input events.
    if (_feedInput) _feedInput(_time.GameTime);
    // The feeder has already run by now, with the clock advanced to this frame.
    _input->BeginFrame();
    // Start of components that have not had it.
    _scene->RunStarts();
    // Fixed steps up to the current time (tolerant of the rounding of repeated 1/60 steps).
    const double fixed = _time.FixedStep;
    // Leftover time carries over to later frames. At 1/60 s a frame with 0.02 s steps, the first
    // frame runs none, the second reaches 0.0333 and runs one, and the sixth reaches 0.1, where
    // the tolerance lets the fifth step run despite rounding. A one-second frame runs fifty.
    while (_time.FixedTime + fixed <= _time.GameTime + 1e-9) {
        _time.FixedTime += fixed;
        _scene->RunFixedUpdate();
        _physics->Step();
    }
    _scene->RunUpdate();
    _routines->Resume(_time.GameTime);
    _tweens->Update(_time.DeltaTime, _time.UnscaledDeltaTime);
    _scene->RunLateUpdate();
    if (_render) {
        const auto renderStart = std::chrono::steady_clock::now();
        _render();
        _lastRenderSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - renderStart).count();
    }
    _timers->EndOfFrame();
    _jobs->EndOfFrame();
    // Uses unscaled time, so a time scale of zero does not hold it back.
    _prefs->Update(_time.UnscaledTime);
    _scene->FlushDestroyed();
    g_current = outer;
}

void Engine::Quit() {
    if (_quit) return;
    // Set before the hooks run, so a hook that calls Quit returns at once.
    _quit = true;
    Engine* outer = g_current;
    g_current = this;
    _scene->SendApplicationQuit();
    // Jobs may still change the stores, so they must finish before the flushes.
    _jobs->WaitAll();
    _prefs->Flush();
    _save->Flush();
    g_current = outer;
}

void Engine::SetFocus(bool focused) {
    _focused = focused;
    Engine* outer = g_current;
    g_current = this;
    _scene->SendApplicationFocus(focused);
    // Comes after the focus hooks, so preferences they change are included.
    if (!focused) _prefs->Commit();
    g_current = outer;
}

void Engine::ClearScene() {
    _tweens->KillAll();
    _routines->StopEverything();
    _timers->CancelAll();
    _scene->Clear();
    // The camera went with the scene, so the pointer would dangle. Clocks, stores and pending
    // background jobs are left as they are.
    _mainCamera = nullptr;
}

}  // namespace engine
