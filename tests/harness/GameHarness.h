#pragma once
// The headless harness: the real game scene with a given level, a fresh data folder and a seed,
// stepped frame by frame. Most game tests start here.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "content/DataFiles.h"
#include "content/GameContent.h"
#include "engine/Engine.h"
#include "engine/Input.h"

namespace harness {

// A fresh folder under the system's temp folder, removed when the object goes.
class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        _path = std::filesystem::temp_directory_path() /
                ("hexhive-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(_path);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

struct HarnessOptions {
    std::string Level;  // a level file played in test mode; empty: the shipped levels
    std::filesystem::path ContentDir = std::filesystem::path(HEXHIVE_SOURCE_DIR) / "content";
    uint64_t Seed = 7;
    bool ThreadedJobs = false;
    // Build the scene at once; tests that prepare the data folder first pass false and call Start.
    bool StartNow = true;
};

class GameHarness {
public:
    explicit GameHarness(HarnessOptions options = {}, const std::filesystem::path& dataFolder = {})
        : _options(std::move(options)) {
        _data = dataFolder.empty() ? _temp.Path() : dataFolder;
        std::string error;
        const bool loaded = _game.Load(_options.ContentDir, _options.Level, &error);
        EXPECT_TRUE(loaded) << error;
        if (_options.StartNow) Start();
    }
    ~GameHarness() {
        if (_engine) {
            _engine->Quit();
            _engine.reset();
        }
    }

    // Creates the engine over the data folder and builds the game scene.
    void Start() {
        engine::EngineOptions e;
        e.DataFolder = _data;
        content::NameDataFiles(e);
        e.Seed = _options.Seed;
        e.ThreadedJobs = _options.ThreadedJobs;
        e.TouchFromMouse = false;
        _engine = std::make_unique<engine::Engine>(e);
        _engine->MakeCurrent();
        _game.BuildScene(*_engine);
    }
    // Ends the run as the player quits, keeping the data folder (a restart is a new harness on it).
    void Quit() {
        _engine->Quit();
        _engine.reset();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) _engine->StepFrame(1.0 / 60.0);
    }
    void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }

    // A tap at a screen point (pixels, origin bottom-left) over two frames.
    void Tap(engine::Vector2 at) {
        _engine->GetInput().PushEvent(engine::InputEvent::FingerDown(0, at));
        Frames(1);
        _engine->GetInput().PushEvent(engine::InputEvent::FingerUp(0, at));
        Frames(1);
    }

    engine::Engine& Engine() { return *_engine; }
    content::GameContent& Game() { return _game; }
    content::GameAssets& Assets() { return _game.Assets(); }
    const std::filesystem::path& Data() const { return _data; }

private:
    HarnessOptions _options;
    TempFolder _temp;
    std::filesystem::path _data;
    content::GameContent _game;  // outlives the engine: its data assets outlive the scene
    std::unique_ptr<engine::Engine> _engine;
};

}  // namespace harness
