#pragma once
// The one object that owns every platform service the game reaches, and runs the frame.
//
// One frame, in this order: input events -> Start of components that have not had it -> zero
// or more fixed steps (FixedUpdate, then the collision step with its trigger events) -> Update
// -> resumed timed routines -> the tween service (tweens and delayed calls) -> LateUpdate ->
// render -> end-of-frame timers and completions of background jobs.
//
// Game code reaches the services through `Engine::Current()`, set by whoever runs the loop (tests
// create a fresh engine per test).

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/Math.h"

namespace engine {

class Analytics;
class Application;
class BackgroundJobs;
class Camera;
class FileWriter;
class FrameTimers;
class Haptics;
class Input;
class PhysicsWorld;
class PrefsStore;
class Random;
class RoutineScheduler;
class SaveStore;
class Scene;
class TweenService;

// Scaled and unscaled clocks. The game never changes the time scale.
struct Time {
    double GameTime = 0;      // scaled seconds since start
    double UnscaledTime = 0;  // real seconds since start (fixed steps in headless runs)
    float DeltaTime = 0;
    float UnscaledDeltaTime = 0;
    float FixedDeltaTime = 0.02f;
    double FixedStep = 0.02;  // the same, exact, for counting steps
    float TimeScale = 1.f;
    double FixedTime = 0;  // game time of the last fixed step
    long FrameCount = 0;
};

struct EngineOptions {
    // Empty: no stores are opened (unit tests that need none).
    std::filesystem::path DataFolder;
    // The stores' files in DataFolder; the game names them.
    std::string PrefsFile = "prefs.json";
    std::string SaveFile = "save.json";
    std::string AnalyticsFile = "analytics.jsonl";
    uint64_t Seed = 1;
    // False: background jobs run in place at the end of the frame, and the stores write their
    // files in place (deterministic tests). True: both go to worker threads.
    bool ThreadedJobs = true;
    // The left mouse button acts as one touch and the wheel as a pinch.
    bool TouchFromMouse = true;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();
    void MakeCurrent();

    Scene& GetScene() { return *_scene; }
    const Time& GetTime() const { return _time; }
    TweenService& Tweens() { return *_tweens; }
    RoutineScheduler& Routines() { return *_routines; }
    FrameTimers& Timers() { return *_timers; }
    BackgroundJobs& Jobs() { return *_jobs; }
    Random& GetRandom() { return *_random; }
    Input& GetInput() { return *_input; }
    PrefsStore& Prefs() { return *_prefs; }
    SaveStore& Save() { return *_save; }
    Haptics& GetHaptics() { return *_haptics; }
    Analytics& GetAnalytics() { return *_analytics; }
    Application& App() { return *_app; }
    PhysicsWorld& Physics() { return *_physics; }
    const std::filesystem::path& GetDataFolder() const { return _options.DataFolder; }

    // The scene's main camera: the one set with SetMainCamera, while it is active and enabled.
    Camera* GetMainCamera() const;
    void SetMainCamera(Camera* camera) { _mainCamera = camera; }

    // Runs one frame that lasts `deltaSeconds`.
    void StepFrame(double deltaSeconds);
    // Called in the render step (the window's renderer; none in headless runs).
    void SetRenderer(std::function<void()> render) { _render = std::move(render); }
    // Real seconds the last frame's render step took (0 without a renderer).
    double GetLastRenderSeconds() const { return _lastRenderSeconds; }
    // Called after the input step, before Start (the scripted device feeds the input there).
    void SetInputFeeder(std::function<void(double gameTime)> feed) { _feedInput = std::move(feed); }

    // Quits as the player quits: OnApplicationQuit hooks, pending background jobs finish, the
    // stores are flushed. Safe to call more than once; only the first runs the hooks.
    void Quit();
    bool HasQuit() const { return _quit; }
    // Window focus: focus hooks, and the preferences are handed to the writer on loss.
    void SetFocus(bool focused);
    bool IsFocused() const { return _focused; }
    // Destroys every scene object (scene reload); data assets outside the scene survive.
    void ClearScene();

private:
    EngineOptions _options;
    Time _time;
    std::unique_ptr<Scene> _scene;
    std::unique_ptr<TweenService> _tweens;
    std::unique_ptr<RoutineScheduler> _routines;
    std::unique_ptr<FrameTimers> _timers;
    std::unique_ptr<BackgroundJobs> _jobs;
    std::unique_ptr<Random> _random;
    std::unique_ptr<Input> _input;
    // Before the stores: it outlives them and writes what they handed it last.
    std::unique_ptr<FileWriter> _writer;
    std::unique_ptr<PrefsStore> _prefs;
    std::unique_ptr<SaveStore> _save;
    std::unique_ptr<Haptics> _haptics;
    std::unique_ptr<Analytics> _analytics;
    std::unique_ptr<Application> _app;
    std::unique_ptr<PhysicsWorld> _physics;
    Camera* _mainCamera = nullptr;
    std::function<void()> _render;
    std::function<void(double)> _feedInput;
    double _lastRenderSeconds = 0;
    bool _quit = false;
    bool _focused = true;
    Engine* _previous = nullptr;
};

}  // namespace engine
