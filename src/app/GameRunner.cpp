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

#include "content/GameContent.h"
#include "engine/Application.h"
#include "engine/DataFolder.h"
#include "engine/Engine.h"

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

}  // namespace

int RunGame(const AppOptions& options) {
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

    engine::EngineOptions engineOptions;
    engineOptions.DataFolder = data;
    engineOptions.Seed = options.Seed.value_or(static_cast<uint64_t>(std::time(nullptr)));
    engine::Engine engine(engineOptions);
    engine.MakeCurrent();
    engine.App().SetPretendAndroid(options.PretendAndroid);
    engine.App().SetScreenSize(options.Width, options.Height);

    game.BuildScene(engine);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    // Until a length is given, a headless run plays the demo for two minutes of game time.
    const double frameSeconds = 1.0 / 60.0;
    long frameLimit = -1;
    if (options.Frames)
        frameLimit = *options.Frames;
    else if (options.Seconds)
        frameLimit = static_cast<long>(std::llround(*options.Seconds / frameSeconds));
    else
        frameLimit = static_cast<long>(std::llround(120.0 / frameSeconds));

    std::vector<double> frameMs;
    frameMs.reserve(static_cast<size_t>(std::max(0L, std::min(frameLimit, 1000000L))));
    const auto start = std::chrono::steady_clock::now();
    long frames = 0;
    while (frames < frameLimit && !engine.App().IsQuitRequested() && !g_signalled.load()) {
        const auto t0 = std::chrono::steady_clock::now();
        engine.StepFrame(frameSeconds);
        const auto t1 = std::chrono::steady_clock::now();
        frameMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        ++frames;
        if (options.Realtime) {
            const auto due = start + std::chrono::duration<double>(frames * frameSeconds);
            std::this_thread::sleep_until(due);
        }
    }
    engine.Quit();

    if (!options.Report.empty()) {
        nlohmann::json report;
        report["coins"] = game.Assets().CoinData.GetCoin();
        report["gameSeconds"] = engine.GetTime().GameTime;
        report["frames"] = frames;
        report["frameMsP50"] = Percentile(frameMs, 0.5);
        report["frameMsP99"] = Percentile(frameMs, 0.99);
        if (!WriteReport(options.Report, report)) return 1;
    }
    return 0;
}
