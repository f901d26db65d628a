#include "app/GameRunner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <fstream>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "app/Recorder.h"
#include "app/ScreenTargets.h"
#include "app/Timeline.h"
#include "content/DataFiles.h"
#include "content/GameContent.h"
#include "content/HexTemplates.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/DataFolder.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/InputScript.h"
#include "engine/PrefsStore.h"
#include "engine/sdl/Backend.h"
#include "flowers/Flower.h"
#include "hexmap/Hex.h"

namespace {

std::atomic<bool> g_signalled{false};

extern "C" void OnSignal(int) { g_signalled.store(true); }

// Frame times in fixed bins, so that a run of any length keeps the same few kilobytes: 1 µs
// bins up to 10 ms, then 100 µs bins up to 1 s, the rest in the last. A percentile is the middle
// of its bin.
class FrameTimes {
public:
    void Add(double ms) {
        ++_bins[BinOf(ms)];
        ++_count;
    }
    double Percentile(double p) const {
        if (_count == 0) return 0;
        const long target = static_cast<long>(p * static_cast<double>(_count - 1) + 0.5);
        long seen = 0;
        for (size_t i = 0; i < kBins; ++i) {
            seen += _bins[i];
            if (seen > target) return Middle(i);
        }
        return Middle(kBins - 1);
    }

private:
    static constexpr size_t kFine = 10000, kCoarse = 9900, kBins = kFine + kCoarse;
    static size_t BinOf(double ms) {
        if (!(ms > 0)) return 0;
        if (ms < 10.0) return static_cast<size_t>(ms * 1000.0);
        return std::min(kFine + static_cast<size_t>((ms - 10.0) * 10.0), kBins - 1);
    }
    static double Middle(size_t i) {
        if (i < kFine) return (static_cast<double>(i) + 0.5) / 1000.0;
        return 10.0 + (static_cast<double>(i - kFine) + 0.5) / 10.0;
    }
    std::vector<long> _bins = std::vector<long>(kBins, 0);
    long _count = 0;
};

bool WriteReport(const std::string& path, const nlohmann::json& report) {
    std::ofstream out(path, std::ios::trunc);
    out << report.dump(2) << "\n";
    out.close();
    if (!out) {
        std::fprintf(stderr, "hexhive: could not write the report to %s\n", path.c_str());
        return false;
    }
    return true;
}

// The state of the map for the report: the tiles, the nodes and their connections, and the
// factory's records of the bees it sent and the income icons (one per paid bee) it raised.
void AddGameFigures(content::GameContent& game, engine::Engine& engine, nlohmann::json& report) {
    content::GameAssets& a = game.Assets();
    int opened = 0, waiting = 0;
    if (engine::GameObject* level = a.LevelsData.GetBuiltLevel())
        if (engine::Transform* map = content::FindMapRoot(*level))
            for (int i = 0; i < map->GetChildCount(); ++i)
                if (auto* hex = map->GetChild(i)->GetGameObject().GetComponent<Hex::Hex>()) {
                    opened += hex->IsOpened();
                    waiting += hex->IsWait() && !hex->IsOpened();
                }
    int nodes = 0;
    size_t links = 0;
    for (engine::GameObject* go : a.PoolObject.GetAllFlowers())
        if (auto* f = go->GetComponent<Flowers::Flower>(); f && go->IsActiveInHierarchy()) {
            ++nodes;
            links += f->GetAllConnectedFlowers().size();
        }
    report["hexCounter"] = engine.Prefs().GetInt("PriceHexLvl", 1);
    report["tilesOpened"] = opened;
    report["tilesWaiting"] = waiting;
    report["nodes"] = nodes;
    report["connections"] = links / 2;
    // From the factory's counters: every paid bee raised one income icon.
    report["beesSpawned"] = a.PoolObject.GetBeesSpawned();
    report["beesInFlight"] = a.PoolObject.GetBeesSpawned() - a.PoolObject.GetBeesReturned();
    report["beesPaid"] = a.PoolObject.GetIncomesSpawned();
}

// When a run ends: after a frame count, a game-time length, or (neither given) a headless run's
// two-minute demo; a window with neither runs until the player quits.
struct RunLength {
    long Frames = -1;
    double Seconds = -1;
    bool Done(long frames, double gameSeconds) const {
        if (Frames >= 0 && frames >= Frames) return true;
        return Seconds >= 0 && gameSeconds >= Seconds - 1e-9;
    }
};

}  // namespace

// With HEXHIVE_STARTUP_TIMES set, the start's phases go to stderr once the first frame is drawn.
struct StartupTimes {
    using Clock = std::chrono::steady_clock;
    bool On = std::getenv("HEXHIVE_STARTUP_TIMES") != nullptr;
    Clock::time_point Start = Clock::now(), Last = Start;
    std::string Line;
    void Mark(const char* phase, const std::string& detail = {}) {
        if (!On) return;
        const Clock::time_point now = Clock::now();
        char part[96];
        std::snprintf(part, sizeof part, "%s%s %.1f ms", Line.empty() ? "" : ", ", phase,
                      std::chrono::duration<double, std::milli>(now - Last).count());
        Line += part;
        if (!detail.empty()) Line += " (" + detail + ")";
        Last = now;
    }
    void Print() {
        if (!On) return;
        // The wall clock too, so that a caller can measure from the moment it started the process.
        const double wall = std::chrono::duration<double, std::milli>(
                                std::chrono::system_clock::now().time_since_epoch()).count();
        std::fprintf(stderr, "hexhive: start-up: %s; first frame drawn %.1f ms after start (wall clock %.1f ms)\n",
                     Line.c_str(), std::chrono::duration<double, std::milli>(Last - Start).count(), wall);
        On = false;
    }
};

int RunGame(const AppOptions& options, const FrameHook& beforeFrame) {
    // First of all: a SIGINT or SIGTERM from here on ends the run as the player's quit does (once
    // the scene stands, at the top of the loop), never with the default action halfway.
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    StartupTimes startup;
    std::string error;
    // The data assets outlive the scene: the game content is made before the engine and goes after.
    content::GameContent game;
    const std::filesystem::path contentDir =
        options.ContentDir.empty() ? content::GameContent::DefaultContentDir() : std::filesystem::path(options.ContentDir);
    if (!game.Load(contentDir, options.Level, &error)) {
        std::fprintf(stderr, "hexhive: %s\n", error.c_str());
        return 2;
    }
    // A script replays its input through the same path as the devices; a recorded one also
    // carries the seed and every frame's step.
    engine::InputScript script;
    AddScreenTargetKinds(script);
    if (!options.Script.empty() && !script.LoadFromFile(options.Script, &error)) {
        std::fprintf(stderr, "hexhive: %s\n", error.c_str());
        return 2;
    }
    const std::filesystem::path data = engine::ResolveDataFolder(options.DataDir, content::ProgramName, &error);
    if (data.empty()) {
        std::fprintf(stderr, "hexhive: %s\n", error.c_str());
        return 1;
    }
    // Before anything reads or writes the folder: two copies would replace each other's files.
    engine::DataFolderLock folderLock;
    switch (folderLock.Acquire(data, content::LockFile, &error)) {
        case engine::DataFolderLock::Result::Locked: break;
        case engine::DataFolderLock::Result::InUse:
            std::fprintf(stderr, "hexhive: %s\n", error.c_str());
            return 1;
        case engine::DataFolderLock::Result::Unavailable:
            std::fprintf(stderr, "hexhive: %s; running without the lock\n", error.c_str());
            break;
    }

    // A window where there is a display (or the offscreen driver), unless asked to run headless.
    engine::sdl::Backend window;
    bool windowed = false;
    if (!options.Headless && engine::sdl::Backend::DisplayAvailable()) {
        engine::sdl::BackendOptions w;
        w.Width = options.Width;
        w.Height = options.Height;
        w.Title = content::WindowTitle;
        w.AtlasCache = (data / "uiatlas.cache").string();
        w.AtlasPrebuilt = HEXHIVE_ATLAS_GLYPHS;
        w.ShaderWarmUpNote = (data / "shaders.warmed").string();
        startup.Mark("content");
        if (window.Open(w, &error)) {
            windowed = true;  // the sound device opens once the first frame is drawn
        } else {
            std::fprintf(stderr, "hexhive: no window (%s); running headless\n", error.c_str());
        }
    }
    if (!options.Screenshot.empty() && !windowed) {
        std::fprintf(stderr, "hexhive: --screenshot needs a window (a display, or SDL_VIDEODRIVER=offscreen)\n");
        return 1;
    }

    int exitCode = 0;
    {
        engine::EngineOptions engineOptions;
        engineOptions.DataFolder = data;
        content::NameDataFiles(engineOptions);
        engineOptions.Seed =
            options.Seed.value_or(script.GetRecordedSeed().value_or(static_cast<uint64_t>(std::time(nullptr))));
        engine::Engine engine(engineOptions);
        engine.MakeCurrent();
        engine.App().SetPretendAndroid(options.PretendAndroid);
        engine.App().SetScreenSize(options.Width, options.Height);
        if (windowed) window.Attach(engine);
        startup.Mark(windowed ? "window, GL and atlas" : "no window", windowed ? window.GetOpenTimes() : "");
        // A recorded game is built on the screen it was played on.
        ApplyRecordedFrame(script, engine, 0, 0.0);
        game.BuildScene(engine);
        startup.Mark("scene");

        std::unique_ptr<Recorder> recorder;
        std::unique_ptr<Timeline> timeline;
        if (!options.Record.empty()) {
            recorder = std::make_unique<Recorder>();
            if (!recorder->Open(options.Record, engineOptions.Seed, &error)) {
                std::fprintf(stderr, "hexhive: %s\n", error.c_str());
                return 1;
            }
            recorder->Attach(engine);
        }
        if (!options.Timeline.empty()) {
            timeline = std::make_unique<Timeline>();
            if (!timeline->Open(options.Timeline, game, &error)) {
                std::fprintf(stderr, "hexhive: %s\n", error.c_str());
                return 1;
            }
        }

        // Tile targets are projected through the camera at the moment they are played.
        if (!options.Script.empty()) {
            script.SetScreenHeight(static_cast<float>(options.Height));
            script.SetTargetResolver([&game, &engine](const engine::InputScriptTarget& target) {
                return ResolveScreenTarget(game, engine, target);
            });
        }
        // The demo player: asked for, or a headless run given no length and no script. It plays
        // with touches, through the same input path as a script.
        const bool autoplay = options.Autoplay || (!windowed && !options.Frames && !options.Seconds && options.Script.empty());
        std::unique_ptr<Autoplay> player;
        if (autoplay) player = std::make_unique<Autoplay>(game, engine, !windowed || options.Autoplay);
        const bool scripted = !options.Script.empty();
        if (scripted || player)
            engine.SetInputFeeder([&script, &engine, scripted, &player](double t) {
                if (scripted) script.Update(t, engine.GetInput());
                if (player) player->Feed(t, engine.GetInput());
            });

        RunLength length;
        if (options.Frames)
            length.Frames = *options.Frames;
        else if (options.Seconds)
            length.Seconds = *options.Seconds;
        else if (script.GetRecordedFrameCount() > 0)
            length.Frames = static_cast<long>(script.GetRecordedFrameCount());
        else if (!windowed)
            length.Seconds = 120.0;

        const double fixedFrame = 1.0 / 60.0;
        FrameTimes frameMs;
        const auto start = std::chrono::steady_clock::now();
        long frames = 0;
        while (!length.Done(frames, engine.GetTime().GameTime) && !engine.App().IsQuitRequested() &&
               !g_signalled.load()) {
            double dt = fixedFrame;
            if (beforeFrame) beforeFrame(game, engine, frames);
            if (windowed) {
                window.PumpEvents(engine);
                dt = window.PaceFrame(engine);
            }
            dt = ApplyRecordedFrame(script, engine, frames, dt);
            if (recorder) recorder->BeforeStep(engine, dt);
            const auto t0 = std::chrono::steady_clock::now();
            engine.StepFrame(dt);
            const auto t1 = std::chrono::steady_clock::now();
            // Game logic only: the drawing of a windowed frame is left out.
            const double logicMs = std::chrono::duration<double, std::milli>(t1 - t0).count() -
                                   engine.GetLastRenderSeconds() * 1000.0;
            frameMs.Add(logicMs);
            ++frames;
            if (frames == 1) {
                char split[128];
                std::snprintf(split, sizeof split,
                              "drawing and showing it %.1f ms, of it waiting for the shader warm-up %.1f ms",
                              engine.GetLastRenderSeconds() * 1000.0, windowed ? window.GetWarmUpWaitMs() : 0.0);
                startup.Mark("first frame", split);
                startup.Print();
                // Nothing sounds in the first frame; opening the device takes a tenth of a second.
                if (windowed) window.OpenAudio();
            }
            if (recorder) recorder->AfterStep();
            if (timeline) timeline->AfterFrame(engine, logicMs);
            if (player) player->Step();
            if (!windowed && options.Realtime)
                std::this_thread::sleep_until(start + std::chrono::duration<double>(engine.GetTime().UnscaledTime));
        }
        // The player's quit: quit hooks, pending writes, stores flushed.
        engine.Quit();
        for (const std::string& problem : script.GetProblems()) std::fprintf(stderr, "hexhive: %s\n", problem.c_str());
        if (recorder && !recorder->Close(&error)) {
            std::fprintf(stderr, "hexhive: %s\n", error.c_str());
            exitCode = 1;
        }
        if (timeline && !timeline->Close(&error)) {
            std::fprintf(stderr, "hexhive: %s\n", error.c_str());
            exitCode = 1;
        }

        if (windowed && !options.Screenshot.empty() && !window.Screenshot(options.Screenshot, &error)) {
            std::fprintf(stderr, "hexhive: %s\n", error.c_str());
            exitCode = 1;
        }
        if (!options.Report.empty()) {
            nlohmann::json report;
            report["coins"] = game.Assets().CoinData.GetCoin();
            AddGameFigures(game, engine, report);
            report["gameSeconds"] = engine.GetTime().GameTime;
            report["frames"] = frames;
            report["frameMsP50"] = frameMs.Percentile(0.5);
            report["frameMsP99"] = frameMs.Percentile(0.99);
            if (windowed) {
                report["drawCalls"] = window.GetDrawCalls();
                report["triangles"] = window.GetTriangles();
            }
            if (!WriteReport(options.Report, report)) exitCode = 1;
        }
        if (windowed) window.Detach();
    }
    if (windowed) window.Close();
    return exitCode;
}
