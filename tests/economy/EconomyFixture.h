#pragma once
// A real engine over a fresh data folder, with a restart that quits as the player quits and
// opens a new engine over the same folder (what survives it was persisted).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "content/DataFiles.h"
#include "engine/Engine.h"
#include "engine/PrefsStore.h"

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _dir = std::filesystem::temp_directory_path() /
               ("hexhive-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir);
        Open();
    }
    void TearDown() override {
        _engine.reset();
        std::filesystem::remove_all(_dir);
    }

    void Restart() {
        _engine->Quit();
        _engine.reset();
        Open();
    }
    engine::Engine& GetEngine() { return *_engine; }
    engine::PrefsStore& Prefs() { return _engine->Prefs(); }
    void StepFrames(int count) {
        for (int i = 0; i < count; ++i) _engine->StepFrame(1.0 / 60.0);
    }

private:
    void Open() {
        engine::EngineOptions options;
        options.DataFolder = _dir;
        content::NameDataFiles(options);
        options.ThreadedJobs = false;
        _engine = std::make_unique<engine::Engine>(options);
        _engine->MakeCurrent();
    }

    std::filesystem::path _dir;
    std::unique_ptr<engine::Engine> _engine;
};
