// The game in a window on SDL's offscreen driver, played with a mouse: real SDL mouse events are
// pushed into SDL's queue and reach the game through the window's event pump, as a player's do.
// A drag from the hive connects, its line shows the verdict's tint, a click on a flower opens its
// panel over it, and a drag on bare ground and the wheel move the camera within the level's bounds.
// Only the frames whose pixels are checked are drawn (software GL is slow).

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <stb/stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/DataFiles.h"
#include "content/GameContent.h"
#include "content/HexTemplates.h"
#include "content/Icons.h"
#include "e2e/RunBinary.h"
#include "economy/CoinData.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/Ui.h"
#include "engine/sdl/Backend.h"
#include "flowers/Flower.h"
#include "harness/GameHarness.h"
#include "panels/FlowerSettingsView.h"
#include "tutorial/CameraPreview.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using nlohmann::json;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

bool Near(const Rgb& c, const engine::Color& want, int tolerance) {
    return std::abs(c.r - static_cast<int>(std::lround(want.r * 255.f))) <= tolerance &&
           std::abs(c.g - static_cast<int>(std::lround(want.g * 255.f))) <= tolerance &&
           std::abs(c.b - static_cast<int>(std::lround(want.b * 255.f))) <= tolerance;
}

class Screenshot {
public:
    explicit Screenshot(const std::string& path) {
        int n = 0;
        _pixels = stbi_load(path.c_str(), &_w, &_h, &n, 3);
    }
    ~Screenshot() {
        if (_pixels) stbi_image_free(_pixels);
    }
    Screenshot(const Screenshot&) = delete;
    Screenshot& operator=(const Screenshot&) = delete;
    bool Loaded() const { return _pixels != nullptr; }
    // x, y in engine screen pixels (bottom-left origin).
    Rgb At(float x, float y) const {
        const int px = std::clamp(static_cast<int>(x), 0, _w - 1);
        const int py = std::clamp(_h - 1 - static_cast<int>(y), 0, _h - 1);
        const unsigned char* p = _pixels + (static_cast<size_t>(py) * static_cast<size_t>(_w) + static_cast<size_t>(px)) * 3;
        return {p[0], p[1], p[2]};
    }

private:
    unsigned char* _pixels = nullptr;
    int _w = 0, _h = 0;
};

engine::Color TuningColor(const json& tuning, const char* cls, const char* key) {
    const json& c = tuning[cls][key];
    return {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), 1.f};
}

class TouchWindowTest : public ::testing::Test {
protected:
    static constexpr int Width = 720;
    static constexpr int Height = 1280;

    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        content::Icons();  // before the window's atlas is painted
        _window = new engine::sdl::Backend();
        engine::sdl::BackendOptions options;
        options.Width = Width;
        options.Height = Height;
        options.Hidden = true;
        _openError.clear();
        _opened = _window->Open(options, &_openError);
    }
    static void TearDownTestSuite() {
        delete _window;
        _window = nullptr;
    }

    void TearDown() override {
        if (_engine) {
            _engine->Quit();
            _window->Detach();
            _engine.reset();
        }
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // The shipped level over a fresh data folder with the lesson done (the lesson bars the camera),
    // built as the game's own start builds it, then PLAY clicked.
    void StartAndPressPlay() {
        ASSERT_TRUE(_opened) << "offscreen window: " << _openError;
        std::ofstream(_data.Path() / "prefs.json") << R"({"int": {"Tutor": 1}})";
        std::string error;
        ASSERT_TRUE(_game.Load(content::GameContent::DefaultContentDir(), "", &error)) << error;
        engine::EngineOptions options;
        options.DataFolder = _data.Path();
        content::NameDataFiles(options);
        options.Seed = 5;
        _engine = std::make_unique<engine::Engine>(options);
        _engine->MakeCurrent();
        _engine->App().SetScreenSize(Width, Height);
        _window->Attach(*_engine);
        // Frames are drawn only when asked for.
        _engine->SetRenderer(nullptr);
        _game.BuildScene(*_engine);
        // The nodes grow on their tiles in the first second.
        Frames(60);
        engine::Button* play = _game.Parts().StartButton;
        ASSERT_NE(play, nullptr);
        Click(play->GetGameObject().GetComponent<engine::UiRect>()->GetScreenRect().Center());
        Frames(2);
        ASSERT_FALSE(_game.Parts().Menu->IsActiveInHierarchy());
        // The opening flight brings the camera to rest.
        while (_game.Parts().Flight->IsEnabled()) Frames(1);
        camera = _game.Parts().Camera;
        ASSERT_NE(camera, nullptr);
    }

    // One frame as the game's window loop runs it: events pumped, then the frame stepped.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            _window->PumpEvents(*_engine);
            _engine->StepFrame(1.0 / 60.0);
        }
    }
    // One frame drawn, saved as a PNG in the data folder (or in $HEXHIVE_SHOT_DIR to look at).
    std::string DrawnFrame(const std::string& name) {
        _engine->SetRenderer([this] { _window->Render(*_engine); });
        Frames(1);
        _engine->SetRenderer(nullptr);
        const char* dir = std::getenv("HEXHIVE_SHOT_DIR");
        const std::string path = ((dir && *dir) ? std::filesystem::path(dir) : _data.Path()) / name;
        std::string error;
        EXPECT_TRUE(_window->Screenshot(path, &error)) << error;
        return path;
    }

    // Mouse events in SDL's own terms: window pixels from the top-left.
    static void PushButton(Uint32 type, Vector2 at) {
        SDL_Event e{};
        e.type = type;
        e.button.which = 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<int>(std::lround(at.x));
        e.button.y = Height - static_cast<int>(std::lround(at.y));
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    static void PushMotion(Vector2 at, bool held) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = 0;
        e.motion.state = held ? SDL_BUTTON_LMASK : 0;
        e.motion.x = static_cast<int>(std::lround(at.x));
        e.motion.y = Height - static_cast<int>(std::lround(at.y));
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    static void PushWheel(int steps) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.which = 0;
        e.wheel.y = steps;
        e.wheel.preciseY = static_cast<float>(steps);
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    // At points given in engine pixels (bottom-left origin), each over its own frame.
    void Press(Vector2 at) {
        PushMotion(at, false);
        PushButton(SDL_MOUSEBUTTONDOWN, at);
        Frames(1);
    }
    void MoveHeld(Vector2 to) {
        PushMotion(to, true);
        Frames(1);
    }
    void Release(Vector2 at) {
        PushButton(SDL_MOUSEBUTTONUP, at);
        Frames(1);
    }
    void Click(Vector2 at) {
        Press(at);
        Release(at);
    }
    // Held from `from` to `to` in even steps, one a frame, not released.
    void DragHeld(Vector2 from, Vector2 to, int steps) {
        for (int i = 1; i <= steps; ++i) MoveHeld(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    }

    Flowers::Flower* NodeAt(int q, int r) {
        const Vector3 at = content::AxialToWorld({q, r});
        for (engine::GameObject* go : _game.Assets().PoolObject.GetAllFlowers()) {
            const Vector3 p = go->GetTransform().GetPosition();
            auto* node = go->GetComponent<Flowers::Flower>();
            if (node && std::abs(p.x - at.x) < 0.1f && std::abs(p.z - at.z) < 0.1f && go->IsActiveInHierarchy()) return node;
        }
        return nullptr;
    }
    Vector2 ScreenOf(const Vector3& world) const {
        const Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    Vector2 ScreenOf(const Flowers::Flower& node) const { return ScreenOf(node.GetTransform().GetPosition()); }

    // Pixels within `radius` of the middle half of the segment from a to b (engine pixels) that
    // show `tint` as it is, where the line's pattern is opaque. Half the segment holds a whole
    // period of the scrolling chevrons, whatever the moment.
    static int TintedNearMiddle(const Screenshot& shot, Vector2 a, Vector2 b, const engine::Color& tint, float radius) {
        const Vector2 from = glm::mix(a, b, 0.25f), to = glm::mix(a, b, 0.75f);
        const Vector2 lo = glm::min(from, to) - Vector2(radius), hi = glm::max(from, to) + Vector2(radius);
        int count = 0;
        for (float y = std::floor(lo.y); y <= hi.y; y += 1.f)
            for (float x = std::floor(lo.x); x <= hi.x; x += 1.f) {
                const Vector2 p(x, y);
                const float t = std::clamp(glm::dot(p - from, to - from) / glm::dot(to - from, to - from), 0.f, 1.f);
                if (glm::distance(p, glm::mix(from, to, t)) <= radius) count += Near(shot.At(x, y), tint, 10);
            }
        return count;
    }

    const json tuning = e2e::ReadJson(std::string(HEXHIVE_SOURCE_DIR) + "/content/tuning.json");
    engine::Camera* camera = nullptr;
    harness::TempFolder _data;
    content::GameContent _game;  // outlives the engine
    std::unique_ptr<engine::Engine> _engine;

private:
    static inline engine::sdl::Backend* _window = nullptr;
    static inline bool _opened = false;
    static inline std::string _openError;
};

TEST_F(TouchWindowTest, AMouseDragFromTheHiveConnectsAndItsLineShowsTheVerdictsTint) {
    StartAndPressPlay();
    Flowers::Flower* hive = NodeAt(0, 0);
    Flowers::Flower* east = NodeAt(1, 0);
    Flowers::Flower* north = NodeAt(0, 1);
    ASSERT_TRUE(hive && east && north);
    const engine::Color connect = TuningColor(tuning, "DrawingLine", "_connect");
    const engine::Color error = TuningColor(tuning, "DrawingLine", "_error");
    const Vector2 h = ScreenOf(*hive), e = ScreenOf(*east), n = ScreenOf(*north);
    // The line is drawn at the start node's height, from its centre to the target's.
    const float radius = 12.f;
    const float coins = _game.Assets().CoinData.GetCoin();

    // Over the flower beside the hive: a connection the rules accept.
    // Held there until the price tag has popped in, to be seen in the picture.
    Press(h);
    DragHeld(h, e, 6);
    Frames(10);
    {
        Screenshot shot(DrawnFrame("drag-connect.png"));
        ASSERT_TRUE(shot.Loaded());
        EXPECT_GT(TintedNearMiddle(shot, h, e, connect, radius), 20);
        EXPECT_EQ(TintedNearMiddle(shot, h, e, error, radius), 0);
    }
    Release(e);
    Frames(1);
    EXPECT_TRUE(east->IsConnected(hive));
    EXPECT_TRUE(hive->IsConnected(east));
    EXPECT_LT(_game.Assets().CoinData.GetCoin(), coins);

    // Onto it again, a neighbour already: the Error tint; then on to the other flower, valid.
    const float afterFirst = _game.Assets().CoinData.GetCoin();
    Press(h);
    DragHeld(h, e, 6);
    Frames(10);
    {
        Screenshot shot(DrawnFrame("drag-error.png"));
        ASSERT_TRUE(shot.Loaded());
        EXPECT_GT(TintedNearMiddle(shot, h, e, error, radius), 20);
        EXPECT_EQ(TintedNearMiddle(shot, h, e, connect, radius), 0);
    }
    DragHeld(e, n, 6);
    Frames(10);
    {
        Screenshot shot(DrawnFrame("drag-switch.png"));
        ASSERT_TRUE(shot.Loaded());
        EXPECT_GT(TintedNearMiddle(shot, h, n, connect, radius), 20);
        EXPECT_EQ(TintedNearMiddle(shot, h, n, error, radius), 0);
    }
    Release(n);
    Frames(1);
    EXPECT_TRUE(north->IsConnected(hive));
    EXPECT_EQ(east->GetAllConnectedFlowers().size(), 1u);
    EXPECT_LT(_game.Assets().CoinData.GetCoin(), afterFirst);
}

TEST_F(TouchWindowTest, AClickOnAFlowerShowsItsPanelOverItWithItsLevel) {
    StartAndPressPlay();
    Flowers::Flower* north = NodeAt(0, 1);
    ASSERT_NE(north, nullptr);
    const Vector2 at = ScreenOf(*north);
    FlowerSettingsView* panel = _game.Parts().FlowerPanel;
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->_model->GetGameObject().IsActiveInHierarchy());

    Click(at);
    // Past the pop-in.
    Frames(static_cast<int>(std::ceil(tuning["FlowerSettingsView"]["_speedTime"].get<double>() * 60.0)) + 3);
    ASSERT_TRUE(panel->_model->GetGameObject().IsActiveInHierarchy());
    const json& flowerTuning = tuning["FlowerSettings.Flower"];
    EXPECT_EQ(panel->_lvl->GetText(), "1/" + std::to_string(flowerTuning["_maxLvl"].get<int>()));
    EXPECT_EQ(panel->_name->GetText(), flowerTuning["_name"].get<std::string>());

    // The cream card stands over the node: across its x, its lower edge a little above it.
    const engine::RectArea card = panel->_model->GetGameObject().GetComponent<engine::UiRect>()->GetScreenRect();
    EXPECT_LE(card.Min.x, at.x);
    EXPECT_GE(card.Max.x, at.x);
    EXPECT_GE(card.Min.y, at.y);
    EXPECT_LE(card.Min.y, at.y + 150.f);
    // Its colour where none of its parts lie over it, on the screen.
    std::vector<engine::Graphic*> parts;
    panel->_model->GetGameObject().GetComponentsInChildren(parts);
    const Screenshot shot(DrawnFrame("panel.png"));
    ASSERT_TRUE(shot.Loaded());
    int cream = 0, looked = 0;
    for (float y = card.Min.y + 20.f; y < card.Max.y - 20.f; y += 10.f)
        for (float x = card.Min.x + 20.f; x < card.Max.x - 20.f; x += 10.f) {
            if (x < 0.f || x >= Width || y < 0.f || y >= Height) continue;
            bool covered = false;
            for (engine::Graphic* g : parts)
                if (&g->GetGameObject() != &panel->_model->GetGameObject() && g->GetRect()->GetScreenRect().Contains({x, y}))
                    covered = true;
            if (covered) continue;
            ++looked;
            cream += Near(shot.At(x, y), panel->_model->GetGameObject().GetComponent<engine::ProceduralImage>()->GetColor(), 6);
        }
    ASSERT_GT(looked, 20);
    EXPECT_GT(cream, looked * 9 / 10) << cream << " of " << looked;
}

TEST_F(TouchWindowTest, ADragOnBareGroundPansTheCameraAndTheWheelZoomsItWithinTheLevelsBounds) {
    StartAndPressPlay();
    const content::LevelFile& level = _game.GetLevel();
    engine::Transform& cam = camera->GetTransform();
    const Vector3 start = cam.GetPosition();
    auto expectWithinBounds = [&](const char* when) {
        const Vector3 p = cam.GetPosition();
        EXPECT_GE(p.x, level.MinX) << when;
        EXPECT_LE(p.x, level.MaxX) << when;
        EXPECT_GE(p.z, level.MinZ) << when;
        EXPECT_LE(p.z, level.MaxZ) << when;
        EXPECT_GE(p.y, level.ZoomOutMin) << when;
        EXPECT_LE(p.y, level.ZoomOutMax) << when;
    };
    // Bare ground near the screen's left edge: no interface there, and no node under it.
    const Vector2 ground(80.f, 700.f);
    ASSERT_FALSE(engine::EventSystem::GetCurrent()->IsPointerOverUI(ground));
    engine::RaycastHit hit;
    if (_engine->Physics().Raycast(camera->ScreenPointToRay(Vector3(ground, 0.f)), hit)) {
        ASSERT_EQ(hit.GetTransform().GetGameObject().GetComponent<Flowers::Flower>(), nullptr);
    }

    // To the right across the whole screen: the map follows the pointer, so the camera goes
    // left, as far as the bound lets it, and no further.
    Press(ground);
    DragHeld(ground, Vector2(Width - 40.f, 700.f), 12);
    Release(Vector2(Width - 40.f, 700.f));
    Frames(12);  // the last smoothing tweens
    const Vector3 panned = cam.GetPosition();
    EXPECT_LT(panned.x, start.x - 3.f);
    EXPECT_NEAR(panned.z, start.z, 0.01f);
    EXPECT_NEAR(panned.y, start.y, 0.01f);
    expectWithinBounds("after the pan");

    // Wheel notches one way, then the other, each after the last one's pinch has ended: the
    // camera goes down and forward, then up and back, between the level's lowest and highest
    // heights (a step that would reach either is dropped).
    PushMotion(ground, false);
    auto wheel = [&](int notches, int direction) {
        for (int i = 0; i < notches; ++i) {
            PushWheel(direction);
            Frames(1 + engine::Input::WheelPinchIdleFrames + 2);
        }
        Frames(12);
    };
    wheel(12, 1);
    const Vector3 wheeledIn = cam.GetPosition();
    EXPECT_LT(wheeledIn.y, panned.y - 3.f);
    EXPECT_GT(wheeledIn.z, panned.z + 3.f);
    EXPECT_NEAR(wheeledIn.x, panned.x, 0.01f);
    expectWithinBounds("after wheeling in");
    wheel(24, -1);
    const Vector3 wheeledOut = cam.GetPosition();
    EXPECT_GT(wheeledOut.y, start.y + 3.f);
    EXPECT_LT(wheeledOut.z, wheeledIn.z - 3.f);
    expectWithinBounds("after wheeling out");
    DrawnFrame("camera.png");
}

}  // namespace
