#include "app/GameRunner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "app/ScreenTargets.h"
#include "content/GameContent.h"
#include "content/HexTemplates.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/InputScript.h"
#include "engine/PrefsStore.h"
#include "effects/IncomeUI.h"
#include "flowers/Flower.h"
#include "hexmap/Hex.h"
#include "engine/Application.h"
#include "engine/DataFolder.h"
#include "engine/Engine.h"
#include "engine/sdl/Backend.h"

namespace {

std::atomic<bool> g_signalled{false};

extern "C" void OnSignal(int) { g_signalled.store(true); }

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t i = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(i, values.size() - 1)];
}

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
    int paid = 0;
    for (engine::GameObject* go : a.PoolObject.GetAllExtensions()) paid += go->GetComponent<Extension::IncomeUI>() != nullptr;
    report["hexCounter"] = engine.Prefs().GetInt("PriceHexLvl", 1);
    report["tilesOpened"] = opened;
    report["tilesWaiting"] = waiting;
    report["nodes"] = nodes;
    report["connections"] = links / 2;
    report["beesSpawned"] = a.PoolObject.GetAllBees().size();
    // The bee records list a copy once per flight; the distinct active ones are in the air.
    std::vector<engine::GameObject*> bees = a.PoolObject.GetAllBees();
    std::sort(bees.begin(), bees.end());
    bees.erase(std::unique(bees.begin(), bees.end()), bees.end());
    report["beesInFlight"] = std::count_if(bees.begin(), bees.end(), [](engine::GameObject* b) { return b->IsActiveInHierarchy(); });
    report["beesPaid"] = paid;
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

int RunGame(const AppOptions& options) {
    // First of all: a SIGINT or SIGTERM from here on ends the run as the player's quit does (once
    // the scene stands, at the top of the loop), never with the default action halfway.
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    std::string error;
    // The data assets outlive the scene: the game content is made before the engine and goes after.
    content::GameContent game;
    const std::filesystem::path contentDir =
        options.ContentDir.empty() ? content::GameContent::DefaultContentDir() : std::filesystem::path(options.ContentDir);
    if (!game.Load(contentDir, options.Level, &error)) {
        std::fprintf(stderr, "hexhive: %s\n", error.c_str());
        return 2;
    }
    const std::filesystem::path data = engine::ResolveDataFolder(options.DataDir, &error);
    if (data.empty()) {
        std::fprintf(stderr, "hexhive: %s\n", error.c_str());
        return 1;
    }
    // Before anything reads or writes the folder: two copies would replace each other's files.
    engine::DataFolderLock folderLock;
    switch (folderLock.Acquire(data, &error)) {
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
        if (window.Open(w, &error)) {
            windowed = true;
            window.OpenAudio();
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
        engineOptions.Seed = options.Seed.value_or(static_cast<uint64_t>(std::time(nullptr)));
        engine::Engine engine(engineOptions);
        engine.MakeCurrent();
        engine.App().SetPretendAndroid(options.PretendAndroid);
        engine.App().SetScreenSize(options.Width, options.Height);
        if (windowed) window.Attach(engine);
        game.BuildScene(engine);

        // A script replays its input through the same path as the devices; tile targets are
        // projected through the camera at the moment they are played.
        engine::InputScript script;
        if (!options.Script.empty()) {
            if (!script.LoadFromFile(options.Script, &error)) {
                std::fprintf(stderr, "hexhive: %s\n", error.c_str());
                return 2;
            }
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
        else if (!windowed)
            length.Seconds = 120.0;

        const double fixedFrame = 1.0 / 60.0;
        std::vector<double> frameMs;
        frameMs.reserve(4096);
        const auto start = std::chrono::steady_clock::now();
        long frames = 0;
        while (!length.Done(frames, engine.GetTime().GameTime) && !engine.App().IsQuitRequested() &&
               !g_signalled.load()) {
            double dt = fixedFrame;
            if (windowed) {
                window.PumpEvents(engine);
                dt = window.PaceFrame(engine);
            }
            const auto t0 = std::chrono::steady_clock::now();
            engine.StepFrame(dt);
            const auto t1 = std::chrono::steady_clock::now();
            // Game logic only: the drawing of a windowed frame is left out.
            const double logicMs = std::chrono::duration<double, std::milli>(t1 - t0).count() -
                                   engine.GetLastRenderSeconds() * 1000.0;
            if (frameMs.size() < 1000000) frameMs.push_back(logicMs);
            ++frames;
            if (player) player->Step();
            if (!windowed && options.Realtime)
                std::this_thread::sleep_until(start + std::chrono::duration<double>(frames * fixedFrame));
        }
        // The player's quit: quit hooks, pending writes, stores flushed.
        engine.Quit();
        for (const std::string& problem : script.GetProblems()) std::fprintf(stderr, "hexhive: %s\n", problem.c_str());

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
            report["frameMsP50"] = Percentile(frameMs, 0.5);
            report["frameMsP99"] = Percentile(frameMs, 0.99);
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
