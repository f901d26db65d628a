// The shader warm-up: every pass it draws is a valid draw; the first start warms while frames go
// on, draws them as a start without a warm-up does, and notes what it warmed; a later start with
// the same note skips it, and one with another note (another driver, a hand-edited file) warms
// again. One window for the suite: each start and close of the video system unloads the GL driver.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "content/Icons.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Meshes.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/sdl/Backend.h"
#include "engine/sdl/GlRenderer.h"
#include "engine/sdl/ShaderWarmUp_internal.h"
#include "harness/GameHarness.h"

using namespace engine;

namespace {

std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Frames go on until the warm-up's threads are done and freed.
void FinishWarmUp(sdl::ShaderWarmUp& warmUp) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (warmUp.IsRunning() && std::chrono::steady_clock::now() < until) {
        warmUp.FinishIfDone();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

class ShaderWarmUpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        content::Icons();
        _data = new harness::TempFolder();
        _options.Width = 200;
        _options.Height = 300;
        _options.Hidden = true;
        _options.ShaderWarmUpNote = (_data->Path() / "shaders.warmed").string();
        _backend = new sdl::Backend();
        _opened = _backend->Open(_options, &_openError);
    }
    static void TearDownTestSuite() {
        delete _backend;
        delete _data;
        _backend = nullptr;
        _data = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(_opened) << _openError; }

    // A camera over a lit hexagon: the mesh pass, the interface's (empty) and the window's.
    static void BuildScene(Engine& engine) {
        Scene& scene = engine.GetScene();
        GameObject* eye = scene.CreateObject("Main Camera");
        eye->GetTransform().SetPosition({0.f, 6.f, -4.f});
        eye->GetTransform().LookAt({0.f, 0.f, 0.f});
        Camera* camera = eye->AddComponent<Camera>();
        camera->SetBackgroundColor({0.2f, 0.35f, 0.55f, 1.f});
        engine.SetMainCamera(camera);
        GameObject* sun = scene.CreateObject("Sun");
        sun->GetTransform().SetEulerAngles({50.f, 20.f, 0.f});
        sun->AddComponent<DirectionalLight>();
        GameObject* tile = scene.CreateObject("Tile");
        tile->AddComponent<MeshRenderer>(meshes::Share(meshes::HexPrism(), "Hex"), Material({0.45f, 0.8f, 0.3f, 1.f}));
    }
    static std::vector<std::uint8_t> DrawnFrame(Engine& engine) {
        _backend->Render(engine);
        std::vector<std::uint8_t> pixels;
        int w = 0, h = 0;
        EXPECT_TRUE(_backend->GetRenderer().ReadPixels(pixels, w, h));
        return pixels;
    }

    static inline harness::TempFolder* _data = nullptr;
    static inline sdl::BackendOptions _options;
    static inline sdl::Backend* _backend = nullptr;
    static inline bool _opened = false;
    static inline std::string _openError;
};

}  // namespace

TEST_F(ShaderWarmUpTest, TheFirstStartWarmsWhileFramesGoOnAndNotesWhatItWarmed) {
    const std::filesystem::path note = _options.ShaderWarmUpNote;
    EXPECT_NE(_backend->GetOpenTimes().find("shader warm-up"), std::string::npos) << _backend->GetOpenTimes();
    EXPECT_NE(_backend->GetOpenTimes().find("(2 threads)"), std::string::npos) << _backend->GetOpenTimes();
    Engine engine;
    BuildScene(engine);
    const std::vector<std::uint8_t> first = DrawnFrame(engine);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(note) && std::chrono::steady_clock::now() < until) {
        _backend->Render(engine);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(std::filesystem::exists(note));
    // Drawn once the threads are gone and their windows freed, the frame is the same.
    for (int i = 0; i < 3; ++i) _backend->Render(engine);
    EXPECT_EQ(DrawnFrame(engine), first);
    const std::string key = sdl::GlRenderer::WarmUpKey(_options.Samples);
    EXPECT_EQ(FileText(note), key);
    EXPECT_NE(key.find("samples "), std::string::npos) << key;
    _backend->Detach();
}

TEST_F(ShaderWarmUpTest, ALaterStartWithTheSameNoteSkipsItAndAnotherNoteWarmsAgain) {
    const std::filesystem::path note = _data->Path() / "later.warmed";
    const std::string key = sdl::GlRenderer::WarmUpKey(_options.Samples);
    { std::ofstream(note, std::ios::binary) << key; }
    sdl::ShaderWarmUp warmUp;
    warmUp.Start(_options.Samples, 2, note.string());
    EXPECT_EQ(warmUp.GetState(), "warmed before");
    EXPECT_FALSE(warmUp.IsRunning());

    { std::ofstream(note, std::ios::binary) << "shader warm-up\nanother driver\n"; }
    warmUp.Start(_options.Samples, 2, note.string());
    EXPECT_EQ(warmUp.GetState(), "2 threads");
    warmUp.WaitForFirstFrame();
    FinishWarmUp(warmUp);
    EXPECT_FALSE(warmUp.IsRunning());
    EXPECT_EQ(FileText(note), key);

    // With no note to keep, nothing is warmed.
    warmUp.Start(_options.Samples, 2, "");
    EXPECT_EQ(warmUp.GetState(), "off");
    EXPECT_FALSE(warmUp.IsRunning());
}

TEST_F(ShaderWarmUpTest, EveryPassDrawsWithoutAGlError) {
    ASSERT_GT(sdl::GlRenderer::WarmUpPassCount(), sdl::GlRenderer::FirstFrameWarmUpPasses());
    for (int pass = 0; pass < sdl::GlRenderer::WarmUpPassCount(); ++pass)
        EXPECT_TRUE(sdl::GlRenderer::WarmUp(pass, _options.Samples)) << "pass " << pass;
    EXPECT_FALSE(sdl::GlRenderer::WarmUp(sdl::GlRenderer::WarmUpPassCount(), _options.Samples));
}
