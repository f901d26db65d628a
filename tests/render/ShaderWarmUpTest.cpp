// The shader warm-up: every pass it draws is a valid draw, a start writes its note once every
// pass is drawn, a later start with the same note skips it and one with another note warms again,
// and the frames drawn while its threads run are the frames drawn without them.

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
#include "harness/GameHarness.h"

using namespace engine;

namespace {

std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A camera over a lit hexagon and a label, enough to use the mesh, interface and resolve passes.
void BuildScene(Engine& engine) {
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

std::vector<std::uint8_t> DrawnFrame(sdl::Backend& backend, Engine& engine) {
    backend.Render(engine);
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(backend.GetRenderer().ReadPixels(pixels, w, h));
    return pixels;
}

class ShaderWarmUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        content::Icons();
        options.Width = 200;
        options.Height = 300;
        options.Hidden = true;
    }
    sdl::BackendOptions options;
};

}  // namespace

TEST_F(ShaderWarmUpTest, EveryPassDrawsWithoutAGlError) {
    sdl::Backend backend;
    std::string error;
    ASSERT_TRUE(backend.Open(options, &error)) << error;
    ASSERT_GT(sdl::GlRenderer::WarmUpPassCount(), sdl::GlRenderer::FirstFrameWarmUpPasses());
    for (int pass = 0; pass < sdl::GlRenderer::WarmUpPassCount(); ++pass)
        EXPECT_TRUE(sdl::GlRenderer::WarmUp(pass, options.Samples)) << "pass " << pass;
    EXPECT_FALSE(sdl::GlRenderer::WarmUp(sdl::GlRenderer::WarmUpPassCount(), options.Samples));
}

TEST_F(ShaderWarmUpTest, ANoteOfTheWarmedShadersSkipsTheWarmUpAtTheNextStart) {
    harness::TempFolder data;
    const std::filesystem::path note = data.Path() / "shaders.warmed";
    options.ShaderWarmUpNote = note.string();
    std::string error;

    // The first start warms, and draws its frames as a start without a warm-up does.
    std::vector<std::uint8_t> warming, plain;
    std::string key;
    {
        Engine engine;
        BuildScene(engine);
        sdl::Backend backend;
        ASSERT_TRUE(backend.Open(options, &error)) << error;
        EXPECT_NE(backend.GetOpenTimes().find("shader warm-up"), std::string::npos) << backend.GetOpenTimes();
        EXPECT_NE(backend.GetOpenTimes().find("(2 threads)"), std::string::npos) << backend.GetOpenTimes();
        key = sdl::GlRenderer::WarmUpKey(options.Samples);
        warming = DrawnFrame(backend, engine);
        // The note comes once the threads have drawn every pass; frames go on meanwhile.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!std::filesystem::exists(note) && std::chrono::steady_clock::now() < until) {
            backend.Render(engine);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(std::filesystem::exists(note));
        EXPECT_EQ(DrawnFrame(backend, engine), warming);
        backend.Detach();
    }
    EXPECT_EQ(FileText(note), key);
    EXPECT_NE(key.find("samples "), std::string::npos) << key;
    {
        Engine engine;
        BuildScene(engine);
        sdl::Backend backend;
        ASSERT_TRUE(backend.Open(options, &error)) << error;
        EXPECT_NE(backend.GetOpenTimes().find("(warmed before)"), std::string::npos) << backend.GetOpenTimes();
        plain = DrawnFrame(backend, engine);
        backend.Detach();
    }
    EXPECT_EQ(plain, warming);

    // A note of another driver (or a hand-edited one) warms again; no note path, no warm-up.
    { std::ofstream(note, std::ios::binary) << "shader warm-up\nanother driver\n"; }
    {
        sdl::Backend backend;
        ASSERT_TRUE(backend.Open(options, &error)) << error;
        EXPECT_NE(backend.GetOpenTimes().find("(2 threads)"), std::string::npos) << backend.GetOpenTimes();
    }
    options.ShaderWarmUpNote.clear();
    sdl::Backend backend;
    ASSERT_TRUE(backend.Open(options, &error)) << error;
    EXPECT_NE(backend.GetOpenTimes().find("(off)"), std::string::npos) << backend.GetOpenTimes();
}
