// The built game in a window on SDL's offscreen driver: its screenshot is checked pixel by pixel
// where the camera shows the hive, the opened and closed tiles, the coin label, and the road of
// a map restored from a save. The camera and the places come from a headless run of the same
// start, which steps the same fixed physics steps (the camera's flight is over by then, so both
// cameras rest in the same place).

#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "content/HexTemplates.h"
#include "e2e/RunBinary.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Render.h"
#include "engine/Ui.h"
#include "harness/GameHarness.h"
#include "flowers/Flower.h"
#include "flowers/FlowerPrices.h"
#include "flowers/Road.h"
#include "hexmap/Hex.h"

using namespace engine;

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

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
    int Width() const { return _w; }
    int Height() const { return _h; }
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

// The share of red, green and blue in a colour: what lighting leaves alone.
Vector3 Chroma(float r, float g, float b) {
    const float sum = std::max(r + g + b, 1e-4f);
    return Vector3(r, g, b) / sum;
}
Vector3 Chroma(const Rgb& c) { return Chroma(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b)); }
Vector3 Chroma(const Color& c) { return Chroma(c.r, c.g, c.b); }

// The tile whose centre lies at the tile coordinates' place, or none.
Hex::Hex* TileAt(Scene& scene, content::AxialCoord coord) {
    const Vector3 at = content::AxialToWorld(coord);
    std::vector<Hex::Hex*> tiles;
    for (GameObject* root : scene.GetRootObjects()) root->GetComponentsInChildren<Hex::Hex>(tiles, true);
    for (Hex::Hex* t : tiles) {
        const Vector3 p = t->GetTransform().GetPosition();
        if (std::abs(p.x - at.x) < 0.1f && std::abs(p.z - at.z) < 0.1f) return t;
    }
    return nullptr;
}

// The node standing on a tile, or none.
Flowers::Flower* NodeAt(harness::GameHarness& game, content::AxialCoord coord) {
    const Vector3 at = content::AxialToWorld(coord);
    for (GameObject* go : game.Assets().PoolObject.GetAllFlowers())
        if (auto* f = go->GetComponent<Flowers::Flower>()) {
            const Vector3 p = go->GetTransform().GetPosition();
            if (std::abs(p.x - at.x) < 0.1f && std::abs(p.z - at.z) < 0.1f && go->IsActiveInHierarchy()) return f;
        }
    return nullptr;
}

float Flat(const Vector3& a, const Vector3& b) { return glm::length(Vector2(a.x - b.x, a.z - b.z)); }

// Screen rectangles of every interface element drawn now.
std::vector<RectArea> InterfaceRects(Scene& scene) {
    std::vector<Canvas*> canvases;
    Canvas::GetActiveCanvases(scene, canvases);
    std::vector<RectArea> rects;
    for (Canvas* c : canvases) {
        std::vector<Graphic*> graphics;
        c->CollectGraphics(graphics);
        for (Graphic* g : graphics)
            if (g->GetDrawColor().a > 0.02f) rects.push_back(g->GetRect()->GetScreenRect());
    }
    return rects;
}

class RenderScreenshotTest : public ::testing::Test {
protected:
    static constexpr int Width = 720;
    static constexpr int Height = 1280;
    static constexpr double Seconds = 4.0;

    // The start screen's play button, in engine pixels, pressed half a second in. The window's
    // run lifts the finger well after, so a slow frame never takes the press and the release
    // together.
    static constexpr float PlayX = 360.f, PlayY = 445.f;
    static constexpr double PlayAt = 0.5;
    static constexpr double ReleaseAfter = 0.3;

    void PressPlay(harness::GameHarness& game) {
        game.Seconds(PlayAt);
        game.Tap(Vector2(PlayX, PlayY));
    }

    // Runs the game in a window for `seconds`, pressing play; returns the report's path. A
    // window `scale` times the default size presses play where the larger interface has it.
    std::string Run(const std::string& data, const std::string& shot, double seconds = Seconds,
                    const std::string& extra = "", int scale = 1) {
        const std::string report = data + "/report.json";
        const std::string script = data + "/play.txt";
        const float x = PlayX * scale, y = (Height - PlayY) * scale;
        std::ofstream(script) << PlayAt << " down " << x << " " << y << "\n"
                              << PlayAt + ReleaseAfter << " up " << x << " " << y << "\n";
        auto run = e2e::RunHexhive(extra + " --seconds " + std::to_string(seconds) + " --seed 7 --data-dir '" + data +
                                       "' --script '" + script + "' --screenshot '" + shot + "' --report '" + report + "'",
                                   "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
        EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
        return report;
    }
};

TEST_F(RenderScreenshotTest, FreshStartShowsTheHiveTheOpenedAndClosedTilesAndTheCoinLabel) {
    // Where things are, from a headless run of the same start.
    harness::GameHarness game;
    PressPlay(game);
    game.Seconds(Seconds - PlayAt - 2.0 / 60.0);
    ASSERT_FALSE(game.Game().Parts().Menu->IsActiveInHierarchy());
    Camera* camera = game.Game().Parts().Camera;
    ASSERT_NE(camera, nullptr);
    camera->SetPixelSize(Width, Height);
    Scene& scene = game.Engine().GetScene();
    const std::vector<RectArea> covered = InterfaceRects(scene);

    harness::TempFolder data;
    const std::string shot = (data.Path() / "fresh.png").string();
    const nlohmann::json report = e2e::ReadJson(Run(data.Path().string(), shot));
    EXPECT_FALSE(std::filesystem::exists(data.Path() / "uiatlas.cache"))
        << "a first start takes the glyphs made at build time and renders none";
    EXPECT_GT(report["drawCalls"].get<int>(), 0);
    EXPECT_LT(report["drawCalls"].get<int>(), 100);
    EXPECT_GT(report["triangles"].get<long long>(), 0);
    Screenshot image(shot);
    ASSERT_TRUE(image.Loaded());
    ASSERT_EQ(image.Width(), Width);
    ASSERT_EQ(image.Height(), Height);
    auto pixelAt = [&](const Vector3& world) {
        const Vector3 s = camera->WorldToScreenPoint(world);
        return image.At(s.x, s.y);
    };

    auto onScreenAndUncovered = [&](const Vector3& world) {
        const Vector3 sp = camera->WorldToScreenPoint(world);
        if (sp.z <= 0.f || sp.x < 2.f || sp.y < 2.f || sp.x > Width - 3.f || sp.y > Height - 3.f) return false;
        for (const RectArea& r : covered)
            if (r.Contains(Vector2(sp.x, sp.y))) return false;
        return true;
    };

    // The hive's yellow where the hive stands.
    Hex::Hex* hiveTile = TileAt(scene, {0, 0});
    ASSERT_NE(hiveTile, nullptr);
    const Vector3 hiveMiddle = hiveTile->GetTransform().GetPosition() + Vector3(0.f, 0.35f, 0.f);
    ASSERT_TRUE(onScreenAndUncovered(hiveMiddle));
    const Rgb hive = pixelAt(hiveMiddle);
    EXPECT_TRUE(hive.r > 150 && hive.g > 100 && hive.r > hive.b + 90) << "hive " << hive;

    // Tiles show their own material colour, brightened or dimmed by the light but of the same
    // hue, on the top face around what stands on it (most of a ring of points, as grass and
    // stones stand there too). Opened tiles are green; closed ones are not.
    const content::LevelFile& levelFile = game.Game().GetLevel();
    auto opened = [&](content::AxialCoord c) {
        const content::LevelTile* t = levelFile.FindTile(c);
        return t && t->Opened;
    };
    int openedChecked = 0, closedChecked = 0;
    for (const content::LevelTile& lt : levelFile.Tiles) {
        bool besideOpened = false;
        for (content::AxialCoord n : content::AxialNeighbours(lt.Coord)) besideOpened = besideOpened || opened(n);
        // Closed tiles beside opened ones carry their price labels: they are left out.
        if (!lt.Opened && besideOpened) continue;
        Hex::Hex* tile = TileAt(scene, lt.Coord);
        ASSERT_NE(tile, nullptr) << lt.Coord.Q << "," << lt.Coord.R;
        EXPECT_EQ(tile->IsOpened(), lt.Opened) << lt.Coord.Q << "," << lt.Coord.R;
        const Color expected = tile->_meshRenderer->GetMaterial().GetColor();
        int samples = 0, matching = 0, green = 0;
        for (int k = 0; k < 12; ++k) {
            const float a = static_cast<float>(k) * 3.14159265f / 6.f;
            const Vector3 onTop = tile->GetTransform().GetPosition() +
                                  Vector3(0.62f * std::sin(a), content::HexTileTop, 0.62f * std::cos(a));
            if (!onScreenAndUncovered(onTop)) continue;
            const Rgb seen = pixelAt(onTop);
            ++samples;
            matching += glm::distance(Chroma(seen), Chroma(expected)) < 0.05f;
            green += seen.g > seen.r + 20 && seen.g > seen.b + 20;
        }
        if (samples < 8) continue;  // mostly off screen or under the interface
        (lt.Opened ? openedChecked : closedChecked) += 1;
        EXPECT_GE(matching, samples * 2 / 3) << lt.Coord.Q << "," << lt.Coord.R << " material " << expected.r << " "
                                             << expected.g << " " << expected.b;
        if (lt.Opened) {
            EXPECT_GE(green, samples * 2 / 3) << lt.Coord.Q << "," << lt.Coord.R;
        } else {
            EXPECT_EQ(green, 0) << lt.Coord.Q << "," << lt.Coord.R;
        }
    }
    EXPECT_GE(openedChecked, 2);
    EXPECT_GE(closedChecked, 5);

    // The coin label's text colour inside the label's rectangle, but not all over it.
    Text* label = game.Game().Parts().CoinLabel;
    ASSERT_NE(label, nullptr);
    const RectArea rect = label->GetRect()->GetScreenRect();
    const Color ink = label->GetDrawColor();
    int inked = 0, total = 0;
    for (float y = rect.Min.y; y < rect.Max.y; y += 1.f)
        for (float x = rect.Min.x; x < rect.Max.x; x += 1.f) {
            const Rgb c = image.At(x, y);
            ++total;
            inked += std::abs(c.r - ink.r * 255.f) < 30.f && std::abs(c.g - ink.g * 255.f) < 30.f &&
                     std::abs(c.b - ink.b * 255.f) < 30.f;
        }
    ASSERT_GT(total, 0);
    EXPECT_GT(inked, 40) << "of " << total;
    EXPECT_LT(inked, total / 2) << "of " << total;
}

// A save file with the hive and the flower beside it connected, and a second flower alone, of a
// player who finished the lesson (its ring would stand over the road).
void WriteConnectedSave(const std::filesystem::path& folder) {
    std::ofstream(folder / "prefs.json") << R"({"int": {"Tutor": 1}, "float": {}})";
    using nlohmann::json;
    auto pos = [](const Vector3& p) { return json{{"x", p.x}, {"y", p.y}, {"z", p.z}}; };
    // A node stands 0.1 above its tile's root.
    auto node = [](int q, int r) { return content::AxialToWorld({q, r}) + Vector3(0.f, 0.1f, 0.f); };
    auto hex = [&](int q, int r) {
        return json{{"Position", pos(content::AxialToWorld({q, r}))}, {"IsOpen", true}, {"IsWait", false}, {"Price", 0}};
    };
    auto flower = [&](const Vector3& at, bool isHive, json connects) {
        return json{{"Position", pos(at)}, {"IsHive", isHive}, {"Level", 1}, {"PriceUpLevel", 10}, {"AllConnects", connects}};
    };
    const json file = {
        {"hexes", {hex(0, 0), hex(1, 0), hex(0, 1)}},
        {"flowers",
         {flower(node(0, 0), true, {pos(node(1, 0))}), flower(node(1, 0), false, {pos(node(0, 0))}),
          flower(node(0, 1), false, json::array())}}};
    std::ofstream(folder / "SaveFile.es3") << file.dump(2);
}

TEST_F(RenderScreenshotTest, RestoredConnectedMapShowsTheRoadBetweenTheHiveAndItsFlower) {
    constexpr double seconds = 6.0;
    harness::TempFolder data, copy;
    WriteConnectedSave(data.Path());
    WriteConnectedSave(copy.Path());

    // The restored map headless: where the nodes stand, the camera, and the road's colour.
    harness::GameHarness game({}, copy.Path());
    PressPlay(game);
    game.Seconds(seconds - PlayAt - 2.0 / 60.0);
    Flowers::Flower* hive = NodeAt(game, {0, 0});
    Flowers::Flower* connected = NodeAt(game, {1, 0});
    Flowers::Flower* alone = NodeAt(game, {0, 1});
    ASSERT_TRUE(hive && connected && alone);
    ASSERT_TRUE(hive->IsConnected(connected));
    ASSERT_FALSE(hive->IsConnected(alone));
    Scene& scene = game.Engine().GetScene();
    std::vector<Roads::Road*> roads;
    for (GameObject* root : scene.GetRootObjects()) root->GetComponentsInChildren<Roads::Road>(roads);
    ASSERT_FALSE(roads.empty());
    const Color roadColor = roads[0]->GetGameObject().GetComponentInChildren<MeshRenderer>()->GetMaterial().GetColor();
    Camera* camera = game.Game().Parts().Camera;
    camera->SetPixelSize(Width, Height);
    const std::vector<RectArea> covered = InterfaceRects(scene);

    const std::string shot = (data.Path() / "connected.png").string();
    const nlohmann::json report = e2e::ReadJson(Run(data.Path().string(), shot, seconds));
    ASSERT_EQ(report["nodes"], 3);
    ASSERT_EQ(report["connections"], 1);
    EXPECT_LT(report["drawCalls"].get<int>(), 100);
    Screenshot image(shot);
    ASSERT_TRUE(image.Loaded());

    // Points along the middle of a straight line between two nodes' road ends that show the
    // road's colour, out of those the interface leaves in view.
    auto roadPixels = [&](const Flowers::Flower* from, const Flowers::Flower* to, int& samples) {
        const Vector3 a = from->Connection->GetPosition(), b = to->Connection->GetPosition();
        int road = 0;
        samples = 0;
        for (int k = 0; k <= 10; ++k) {
            const Vector3 sp = camera->WorldToScreenPoint(glm::mix(a, b, 0.3f + 0.04f * static_cast<float>(k)));
            bool hidden = false;
            for (const RectArea& r : covered) hidden = hidden || r.Contains(Vector2(sp.x, sp.y));
            if (hidden) continue;
            ++samples;
            const Rgb c = image.At(sp.x, sp.y);
            road += glm::distance(Chroma(c), Chroma(roadColor)) < 0.05f && c.r > 120;
        }
        return road;
    };
    int samples = 0;
    const int onRoad = roadPixels(hive, connected, samples);
    ASSERT_GE(samples, 6);
    EXPECT_GE(onRoad, samples * 2 / 3) << onRoad << " of " << samples;
    // No road to the flower that was not connected.
    EXPECT_EQ(roadPixels(hive, alone, samples), 0);
    ASSERT_GE(samples, 6);
    EXPECT_EQ(roadPixels(connected, alone, samples), 0);
}

// Close up, in a window of twice the size: each connection's road runs whole from the hive's
// edge to the flower's, with no gap or step where its halves meet, at one width, and stops at
// the flower instead of running over it; and after the restart the closed tiles are as bare as
// on a first start, with none of the grass, stones and blooms that only opened tiles show.
TEST_F(RenderScreenshotTest, CloseUpARestoredMapShowsWholeRoadsOfOneWidthAndBareClosedTiles) {
    constexpr int scale = 2;
    constexpr int W = Width * scale, H = Height * scale;
    constexpr double seconds = 6.0;
    harness::TempFolder data, copy;
    WriteConnectedSave(data.Path());
    WriteConnectedSave(copy.Path());

    harness::HarnessOptions o;
    o.StartNow = false;
    harness::GameHarness game(o, copy.Path());
    game.Start();
    game.Engine().App().SetScreenSize(W, H);
    game.Seconds(PlayAt);
    game.Tap(Vector2(PlayX * scale, PlayY * scale));
    game.Seconds(seconds - PlayAt - 2.0 / 60.0);
    ASSERT_FALSE(game.Game().Parts().Menu->IsActiveInHierarchy());
    Flowers::Flower* hive = NodeAt(game, {0, 0});
    Flowers::Flower* connected = NodeAt(game, {1, 0});
    ASSERT_TRUE(hive && connected && hive->IsConnected(connected));
    Scene& scene = game.Engine().GetScene();
    std::vector<Roads::Road*> roads;
    for (GameObject* root : scene.GetRootObjects()) root->GetComponentsInChildren<Roads::Road>(roads);
    ASSERT_EQ(roads.size(), 2u);
    const Color roadColor = roads[0]->_view->GetGameObject().GetComponent<MeshRenderer>()->GetMaterial().GetColor();
    Camera* camera = game.Game().Parts().Camera;
    camera->SetPixelSize(W, H);
    const std::vector<RectArea> covered = InterfaceRects(scene);

    const std::string shot = (data.Path() / "close.png").string();
    Run(data.Path().string(), shot, seconds, "--width " + std::to_string(W) + " --height " + std::to_string(H), scale);
    Screenshot image(shot);
    ASSERT_TRUE(image.Loaded());
    ASSERT_EQ(image.Width(), W);
    auto isRoad = [&](Vector2 p) {
        const Rgb c = image.At(p.x, p.y);
        return glm::distance(Chroma(c), Chroma(roadColor)) < 0.05f && c.r > 120;
    };
    auto uncovered = [&](Vector2 p) {
        for (const RectArea& r : covered)
            if (r.Contains(p)) return false;
        return true;
    };

    // Along the road from just outside the hive's model to just outside the flower's.
    const Vector3 a = hive->Connection->GetPosition(), b = connected->Connection->GetPosition();
    const Vector3 dir = glm::normalize(b - a);
    const float length = glm::distance(a, b);
    const float fromHive = roads[0]->GetTransform().GetParent()->GetParent() == &hive->GetTransform()
                               ? roads[0]->_clearance
                               : roads[1]->_clearance;
    const float fromFlower = roads[0]->_clearance + roads[1]->_clearance - fromHive;
    int samples = 0, onRoad = 0;
    for (float d = fromHive + 0.1f; d <= length - fromFlower - 0.1f; d += 0.05f) {
        const Vector3 sp = camera->WorldToScreenPoint(a + dir * d);
        if (!uncovered(Vector2(sp))) continue;
        ++samples;
        onRoad += isRoad(Vector2(sp));
    }
    ASSERT_GE(samples, 15);
    EXPECT_GE(onRoad, samples - 1) << onRoad << " of " << samples << " points along the road";

    // One width: the road's pixels across it, a quarter and three quarters of the way.
    auto across = [&](float share) {
        const Vector3 at = glm::mix(a, b, share);
        const Vector3 side = glm::normalize(glm::cross(dir, Vector3(0, 1, 0)));
        int n = 0;
        for (float o = -0.4f; o <= 0.4f; o += 0.005f) n += isRoad(Vector2(camera->WorldToScreenPoint(at + side * o)));
        return n;
    };
    const int hiveHalf = across(0.38f), flowerHalf = across(0.62f);
    EXPECT_GT(hiveHalf, 10);
    EXPECT_NEAR(hiveHalf, flowerHalf, 3) << "the halves' widths in steps of 0.005";

    // Nothing of the road past the flower's middle, where the old half ran on over its petals.
    int past = 0;
    for (float d = 0.05f; d <= 0.4f; d += 0.05f) past += isRoad(Vector2(camera->WorldToScreenPoint(b + dir * d)));
    EXPECT_EQ(past, 0);

    // Closed tiles that the save does not hold: their decorations' places show no green. Those
    // beside an opened tile are left out, as its grass and flowers may stand in front.
    int closedChecked = 0;
    std::vector<Hex::Hex*> tiles;
    for (GameObject* root : scene.GetRootObjects()) root->GetComponentsInChildren<Hex::Hex>(tiles, true);
    auto besideOpened = [&](const Hex::Hex* tile) {
        for (const Hex::Hex* other : tiles)
            if (other->IsOpened() && Flat(other->GetTransform().GetPosition(), tile->GetTransform().GetPosition()) < 2.5f)
                return true;
        return false;
    };
    for (Hex::Hex* tile : tiles) {
        if (tile->IsOpened() || tile->IsWait() || besideOpened(tile)) continue;
        Transform* decor = tile->GetTransform().Find("Decor");
        ASSERT_NE(decor, nullptr);
        EXPECT_FALSE(decor->GetGameObject().IsActiveSelf());
        int samplesHere = 0, green = 0;
        for (const Vector3& local : {Vector3(0.62f, 0.1f, 0.18f), Vector3(-0.30f, 0.1f, -0.62f), Vector3(-0.66f, 0.1f, 0.30f),
                                     Vector3(-0.15f, 0.18f, 0.66f)}) {
            const Vector3 sp = camera->WorldToScreenPoint(tile->GetTransform().TransformPoint(local));
            if (sp.z <= 0.f || sp.x < 2 || sp.y < 2 || sp.x > W - 3 || sp.y > H - 3 || !uncovered(Vector2(sp))) continue;
            ++samplesHere;
            const Rgb c = image.At(sp.x, sp.y);
            green += c.g > c.r + 20 && c.g > c.b + 20;
        }
        if (samplesHere < 4) continue;
        ++closedChecked;
        EXPECT_EQ(green, 0) << tile->GetGameObject().GetName();
    }
    EXPECT_GE(closedChecked, 5);
}

}  // namespace
