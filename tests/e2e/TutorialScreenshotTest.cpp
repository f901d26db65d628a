// The lesson's hints as a player sees them, in a window on SDL's offscreen driver: during the
// lesson the pointing hand lies on the way from the first tutorial flower to the second; after
// the connection the ring stands over the first flower and the hand is gone. Each screenshot is
// compared with one of the same run by a player who finished the lesson, so only the hints
// differ; the screen points come from a headless run (the flight ends in the same place).

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "content/HexTemplates.h"
#include "e2e/RunBinary.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Ui.h"
#include "flowers/Flower.h"
#include "harness/GameHarness.h"
#include "hexmap/Hex.h"
#include "tutorial/CameraPreview.h"

namespace {

using engine::Vector2;
using engine::Vector3;

constexpr int kWidth = 720;
constexpr int kHeight = 1280;

class Shot {
public:
    explicit Shot(const std::string& path) { _pixels = stbi_load(path.c_str(), &_w, &_h, &_n, 3); }
    ~Shot() {
        if (_pixels) stbi_image_free(_pixels);
    }
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;
    bool Loaded() const { return _pixels && _w == kWidth && _h == kHeight; }
    // x, y in engine pixels (bottom-left origin).
    const unsigned char* At(int x, int y) const {
        return _pixels + (static_cast<size_t>(_h - 1 - y) * static_cast<size_t>(_w) + static_cast<size_t>(x)) * 3;
    }

private:
    unsigned char* _pixels = nullptr;
    int _w = 0, _h = 0, _n = 0;
};

bool White(const unsigned char* p) {
    return p[0] >= 240 && p[1] >= 240 && p[2] >= 240;
}

// What differs between two runs besides the hints, as a window's frames fall: the coin label's
// digits, the white petals of the flowers, which a bee may hide in one run and not in the other,
// and the tiles' price labels, which pop in after a connection.
struct Unsteady {
    std::vector<engine::RectArea> Labels;
    std::vector<Vector2> Petals;
    bool Contains(Vector2 p) const {
        if (std::any_of(Labels.begin(), Labels.end(), [p](const engine::RectArea& r) { return r.Contains(p); }))
            return true;
        return std::any_of(Petals.begin(), Petals.end(), [p](Vector2 c) { return glm::distance(p, c) < 34.f; });
    }
};

engine::RectArea Grown(engine::RectArea r, float by) {
    r.Min -= Vector2(by);
    r.Max += Vector2(by);
    return r;
}

// The hints' white: in the lesson's shot and not in the finished player's.
template <class InRegion>
void CountNewWhite(const Shot& lesson, const Shot& finished, const Unsteady& skip, InRegion inRegion, int& inside,
                   int& outside) {
    inside = outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (skip.Contains(Vector2(x, y))) continue;
            if (!White(lesson.At(x, y)) || White(finished.At(x, y))) continue;
            (inRegion(Vector2(x, y)) ? inside : outside) += 1;
        }
}

class TutorialScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Where the two tutorial flowers and the coin label are once the flight is over.
        harness::GameHarness game;
        game.Seconds(0.5);
        game.Tap(
            game.Game().Parts().StartButton->GetGameObject().GetComponent<engine::UiRect>()->GetScreenRect().Center());
        while (game.Game().Parts().Flight->IsEnabled()) game.Frames(1);
        engine::Camera* camera = game.Game().Parts().Camera;
        camera->SetPixelSize(kWidth, kHeight);
        const content::LevelFile& level = game.Game().GetLevel();
        const Vector3 a = camera->WorldToScreenPoint(content::AxialToWorld(level.TutorFlowers[0]));
        const Vector3 b = camera->WorldToScreenPoint(content::AxialToWorld(level.TutorFlowers[1]));
        first = Vector2(a.x, a.y);
        second = Vector2(b.x, b.y);
        unsteady.Labels.push_back(Grown(game.Game().Parts().CoinLabel->GetRect()->GetScreenRect(), 20.f));
        for (engine::GameObject* go : game.Assets().PoolObject.GetAllFlowers()) {
            auto* node = go->GetComponent<Flowers::Flower>();
            if (!node || node->IsHive() || !go->IsActiveInHierarchy()) continue;
            const Vector3 p = camera->WorldToScreenPoint(go->GetTransform().GetPosition());
            unsteady.Petals.emplace_back(p.x, p.y);
        }
        // The labels the lesson's connection offers.
        game.Engine().GetInput().PushEvent(engine::InputEvent::FingerDown(0, first));
        game.Frames(1);
        for (int i = 1; i <= 6; ++i) {
            game.Engine().GetInput().PushEvent(engine::InputEvent::FingerMove(0, glm::mix(first, second, i / 6.f)));
            game.Frames(1);
        }
        game.Engine().GetInput().PushEvent(engine::InputEvent::FingerUp(0, second));
        game.Seconds(1.0);
        std::vector<Hex::Hex*> tiles;
        for (engine::GameObject* root : game.Engine().GetScene().GetRootObjects())
            root->GetComponentsInChildren<Hex::Hex>(tiles);
        for (Hex::Hex* tile : tiles)
            if (tile->_canvas && tile->_canvas->IsActiveInHierarchy())
                if (auto* button = tile->_canvas->GetComponentInChildren<engine::Button>())
                    unsteady.Labels.push_back(
                        Grown(button->GetGameObject().GetComponent<engine::UiRect>()->GetScreenRect(), 12.f));
        EXPECT_GE(unsteady.Labels.size(), 3u);
        EXPECT_GE(unsteady.Petals.size(), 2u);
    }

    // A windowed run of `seconds` with `script`; `finished` starts with the lesson done.
    void Shoot(const std::string& script, double seconds, bool finished, const std::string& shot) {
        harness::TempFolder data;
        if (finished) std::ofstream(data.Path() / "prefs.json") << R"({"int": {"Tutor": 1}, "float": {}})";
        const std::string file = (data.Path() / "script.txt").string();
        std::ofstream(file) << script;
        auto run = e2e::RunHexhive("--seconds " + std::to_string(seconds) + " --seed 7 --data-dir '" +
                                       data.Path().string() + "' --script '" + file + "' --screenshot '" + shot + "'",
                                   "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
        ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    }

    harness::TempFolder shots;
    Vector2 first{0.f}, second{0.f};
    Unsteady unsteady;
};

// The play button in engine pixels is resolved by name; the drag is the lesson's.
const char* kPlay = "0.5 tap button StartButton\n";

}  // namespace

TEST_F(TutorialScreenshotTest, DuringTheLessonTheHandLiesOnTheWayFromTheFirstFlowerToTheSecond) {
    ASSERT_GT(glm::distance(first, second), 100.f);
    const std::string lessonPath = (shots.Path() / "lesson.png").string();
    const std::string donePath = (shots.Path() / "done.png").string();
    Shoot(kPlay, 2.6, false, lessonPath);
    Shoot(kPlay, 2.6, true, donePath);
    Shot lesson(lessonPath), done(donePath);
    ASSERT_TRUE(lesson.Loaded() && done.Loaded());

    // The hand hangs below and beside its fingertip, which slides along the way.
    auto onTheWay = [&](Vector2 p) {
        for (int i = 0; i <= 50; ++i) {
            const Vector2 tip = glm::mix(first, second, static_cast<float>(i) / 50.f);
            if (p.x >= tip.x - 58.f && p.x <= tip.x + 72.f && p.y >= tip.y - 114.f && p.y <= tip.y + 16.f) return true;
        }
        return false;
    };
    int inside = 0, outside = 0;
    CountNewWhite(lesson, done, unsteady, onTheWay, inside, outside);
    EXPECT_GT(inside, 800) << "no hand on the way";
    EXPECT_LT(outside, 40) << "white beside the way; " << inside << " on it";
}

TEST_F(TutorialScreenshotTest, AfterTheConnectionTheRingStandsOverTheFirstFlowerAndTheHandIsGone) {
    std::string script = kPlay;
    script += "2.2 drag tile 0 0 tile 1 0\n";
    const std::string tapPath = (shots.Path() / "tap.png").string();
    const std::string donePath = (shots.Path() / "done.png").string();
    Shoot(script, 3.3, false, tapPath);
    Shoot(script, 3.3, true, donePath);
    Shot tap(tapPath), done(donePath);
    ASSERT_TRUE(tap.Loaded() && done.Loaded());

    // The ring pulses between half and full size around the flower's point.
    auto onTheRing = [&](Vector2 p) { return glm::distance(p, first) <= 76.f; };
    int inside = 0, outside = 0;
    CountNewWhite(tap, done, unsteady, onTheRing, inside, outside);
    EXPECT_GT(inside, 400) << "no ring over the first flower";
    EXPECT_LT(outside, 40) << "white away from the ring (the hand?); " << inside << " on it";
    // A ring, not a disc: the flower in its middle stays in view.
    int middle = 0;
    for (int y = -8; y <= 8; ++y)
        for (int x = -8; x <= 8; ++x)
            middle += White(tap.At(static_cast<int>(first.x) + x, static_cast<int>(first.y) + y));
    EXPECT_LT(middle, 10);
}
