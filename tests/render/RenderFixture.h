#pragma once
// A hidden window on SDL's offscreen driver (no display needed), shared by a test suite, plus
// helpers to build a small meadow by hand and read back the pixels of the frame drawn.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "content/Icons.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Meshes.h"
#include "engine/Render.h"
#include "engine/RenderWorld.h"
#include "engine/Scene.h"
#include "engine/sdl/Backend.h"
#include "engine/sdl/GlRenderer.h"

namespace render_test {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Axial tile coordinates to the centre of a pointy-top tile of radius 1.
inline engine::Vector3 TileCentre(int q, int r) {
    return {std::sqrt(3.f) * (static_cast<float>(q) + static_cast<float>(r) * 0.5f), 0.f, 1.5f * static_cast<float>(r)};
}

class RenderFixture : public ::testing::Test {
protected:
    static constexpr int Width = 360;
    static constexpr int Height = 640;

    static void SetUpTestSuite() {
        // A developer's own display works too; with none, the offscreen driver needs none.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        content::Icons();  // before the window's atlas is painted
        _backend = new engine::sdl::Backend();
        _openError.clear();
        _opened = _backend->Open(Width, Height, true, &_openError);
    }
    static void TearDownTestSuite() {
        delete _backend;
        _backend = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(_opened) << "offscreen window: " << _openError;
        engine = std::make_unique<engine::Engine>();
        scene = &engine->GetScene();
    }
    void TearDown() override {
        if (_backend) _backend->Detach();
        engine.reset();
    }

    engine::sdl::Backend& Backend() { return *_backend; }

    // A camera above the map, looking down at `target` from the -z side as the game's does.
    engine::Camera* AddCamera(const engine::Vector3& position = {0.f, 11.f, -7.f},
                              const engine::Vector3& target = {0.f, 0.f, 0.f}) {
        engine::GameObject* go = scene->CreateObject("Main Camera");
        go->GetTransform().SetPosition(position);
        go->GetTransform().LookAt(target);
        camera = go->AddComponent<engine::Camera>();
        camera->SetBackgroundColor(Background);
        engine->SetMainCamera(camera);
        return camera;
    }

    engine::MeshRenderer* AddMesh(const std::shared_ptr<const engine::Mesh>& mesh, const engine::Color& color,
                                  const engine::Vector3& position, const engine::Vector3& scale = {1.f, 1.f, 1.f}) {
        engine::GameObject* go = scene->CreateObject("Mesh");
        go->GetTransform().SetPosition(position);
        go->GetTransform().SetLocalScale(scale);
        return go->AddComponent<engine::MeshRenderer>(mesh, engine::Material(color));
    }

    // Draws one frame and keeps its pixels.
    void DrawFrame() {
        Backend().Attach(*engine);
        Backend().Render(*engine);
        ASSERT_TRUE(Backend().GetRenderer().ReadPixels(pixels, pixelWidth, pixelHeight));
        ASSERT_EQ(pixelWidth, Backend().GetDrawableWidth());
    }

    // x, y in engine screen pixels (bottom-left origin).
    Rgb PixelAt(float x, float y) const {
        const int px = std::clamp(static_cast<int>(x), 0, pixelWidth - 1);
        const int py = std::clamp(pixelHeight - 1 - static_cast<int>(y), 0, pixelHeight - 1);
        const size_t i = (static_cast<size_t>(py) * static_cast<size_t>(pixelWidth) + static_cast<size_t>(px)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    Rgb PixelAtWorld(const engine::Vector3& world) const {
        const engine::Vector3 s = camera->WorldToScreenPoint(world);
        return PixelAt(s.x, s.y);
    }

    static bool IsBackground(const Rgb& c) {
        return std::abs(c.r - std::lround(Background.r * 255)) <= 3 && std::abs(c.g - std::lround(Background.g * 255)) <= 3 &&
               std::abs(c.b - std::lround(Background.b * 255)) <= 3;
    }

    static constexpr engine::Color Background{0.2f, 0.35f, 0.55f, 1.f};

    std::unique_ptr<engine::Engine> engine;
    engine::Scene* scene = nullptr;
    engine::Camera* camera = nullptr;
    std::vector<std::uint8_t> pixels;
    int pixelWidth = 0, pixelHeight = 0;

private:
    static inline engine::sdl::Backend* _backend = nullptr;
    static inline bool _opened = false;
    static inline std::string _openError;
};

}  // namespace render_test
