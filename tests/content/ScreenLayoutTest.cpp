// The interface laid out at the screen shapes players bring: phone portrait 9:19.5 and 9:16,
// tablet 3:4 and landscape 16:9. On the menu, the play screen and the settings screen, every drawn
// element lies on screen, no two controls overlap, the wallet and the upgrade cards keep off the
// map's middle and text is never smaller than on the reference phone. A window that changes shape
// is laid out anew.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "content/HexTemplates.h"
#include "content/ScreenLayout.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Ui.h"
#include "flowers/Flower.h"
#include "flowers/FlowerSettings.h"
#include "harness/GameHarness.h"
#include "panels/FlowerSettingsView.h"
#include "panels/PriceConnect.h"

using namespace engine;

namespace {

struct Shape {
    const char* Name;
    int Width, Height;
};

const Shape kShapes[] = {
    {"phone 9:19.5", 720, 1560},
    {"phone 9:16", 720, 1280},
    {"tablet 3:4", 960, 1280},
    {"landscape 16:9", 1280, 720},
};

bool Overlap(const RectArea& a, const RectArea& b) {
    return a.Min.x < b.Max.x && b.Min.x < a.Max.x && a.Min.y < b.Max.y && b.Min.y < a.Max.y;
}

std::string Describe(const RectArea& r) {
    return "(" + std::to_string(static_cast<int>(r.Min.x)) + ", " +
           std::to_string(static_cast<int>(r.Min.y)) + ")-(" + std::to_string(static_cast<int>(r.Max.x)) +
           ", " + std::to_string(static_cast<int>(r.Max.y)) + ")";
}

bool IsAncestor(const Transform* above, const Transform* t) {
    for (t = t->GetParent(); t; t = t->GetParent())
        if (t == above) return true;
    return false;
}

bool InsideButton(const Graphic* g) {
    for (const Transform* t = g->GetTransform().GetParent(); t; t = t->GetParent())
        if (t->GetGameObject().GetComponent<Button>()) return true;
    return false;
}

class ScreenLayoutTest : public ::testing::Test {
  protected:
    harness::TempFolder data;
    std::unique_ptr<harness::GameHarness> game;

    void StartAt(const Shape& s) {
        std::ofstream(data.Path() / "prefs.json") << R"({"int": {"Tutor": 1}})";
        harness::HarnessOptions o;
        o.StartNow = false;
        game = std::make_unique<harness::GameHarness>(o, data.Path());
        game->Start();
        Resize(s);
    }
    void Resize(const Shape& s) {
        game->Engine().App().SetScreenSize(s.Width, s.Height);
        game->Frames(2);
    }

    Canvas* MainCanvas() { return game->Game().Parts().MainCanvas->GetComponent<Canvas>(); }

    // Every drawn graphic of the main canvas lies on screen; the controls (buttons, labels and
    // panels not inside a button, except full-screen shades) do not overlap unless one holds
    // the other.
    void ExpectClean(const Shape& s, const char* screen) {
        SCOPED_TRACE(std::string(s.Name) + ", " + screen);
        const RectArea onScreen{Vector2(-0.5f),
                                Vector2(static_cast<float>(s.Width), static_cast<float>(s.Height)) + 0.5f};
        std::vector<Graphic*> graphics;
        MainCanvas()->CollectGraphics(graphics);
        ASSERT_GT(graphics.size(), 10u);
        std::vector<Graphic*> controls;
        for (Graphic* g : graphics) {
            const RectArea r = g->GetRect()->GetScreenRect();
            const bool fullScreen = r.Size().x >= s.Width - 1 && r.Size().y >= s.Height - 1;
            // Full-screen shades, and panels scaled to nothing while hidden, are not controls.
            if (fullScreen || r.Size().x < 1.f || r.Size().y < 1.f) continue;
            EXPECT_TRUE(r.Min.x >= onScreen.Min.x && r.Min.y >= onScreen.Min.y && r.Max.x <= onScreen.Max.x &&
                        r.Max.y <= onScreen.Max.y)
                << g->GetGameObject().GetName() << " at " << Describe(r) << " is off screen";
            if (!InsideButton(g)) controls.push_back(g);
        }
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j) {
                const Transform* a = &controls[i]->GetTransform();
                const Transform* b = &controls[j]->GetTransform();
                if (IsAncestor(a, b) || IsAncestor(b, a)) continue;
                const RectArea ra = controls[i]->GetRect()->GetScreenRect(),
                               rb = controls[j]->GetRect()->GetScreenRect();
                EXPECT_FALSE(Overlap(ra, rb))
                    << a->GetGameObject().GetName() << " " << Describe(ra) << " overlaps "
                    << b->GetGameObject().GetName() << " " << Describe(rb);
            }
    }
};

TEST_F(ScreenLayoutTest, EveryShapeKeepsTheControlsOnScreenApartAndOffTheMapsMiddle) {
    for (const Shape& s : kShapes) {
        StartAt(s);
        const content::SceneParts& parts = game->Game().Parts();
        ExpectClean(s, "menu");

        // Readable: the canvas never shrinks text below its size on the reference phone.
        EXPECT_GE(MainCanvas()->GetScaleFactor(), 1.f - 1e-4f) << s.Name;

        // The map's middle third stays clear of the wallet and the cards.
        const RectArea middle{Vector2(s.Width / 3.f, s.Height / 3.f),
                              Vector2(s.Width * 2 / 3.f, s.Height * 2 / 3.f)};
        for (const UiRect* r : {parts.Layout->_wallet, parts.Layout->_incomeCard, parts.Layout->_speedCard})
            EXPECT_FALSE(Overlap(r->GetScreenRect(), middle))
                << s.Name << ": " << r->GetGameObject().GetName() << " at " << Describe(r->GetScreenRect());

        parts.StartButton->Click();
        game->Frames(2);
        ASSERT_FALSE(parts.Menu->IsActiveInHierarchy());
        ExpectClean(s, "play");
        game.reset();

        // Settings, opened from the menu of a fresh start.
        StartAt(s);
        Transform* gear = game->Game().Parts().Menu->GetTransform().Find("SettingsButton");
        ASSERT_NE(gear, nullptr);
        gear->GetGameObject().GetComponent<Button>()->Click();
        game->Frames(2);
        ASSERT_TRUE(game->Game().Parts().Settings->IsActiveInHierarchy());
        ExpectClean(s, "settings");
        game.reset();
    }
}

TEST_F(ScreenLayoutTest, AWindowTurnedToLandscapeAndBackIsLaidOutAnew) {
    StartAt(kShapes[1]);
    const content::ScreenLayout* layout = game->Game().Parts().Layout;
    const RectArea portraitCard = layout->_incomeCard->GetScreenRect();
    Resize(kShapes[3]);
    ExpectClean(kShapes[3], "menu after turning");
    const RectArea landscapeCard = layout->_incomeCard->GetScreenRect();
    EXPECT_LT(landscapeCard.Min.x, 40.f) << "the income card moves to the bottom-left corner";
    Resize(kShapes[1]);
    ExpectClean(kShapes[1], "menu after turning back");
    EXPECT_EQ(layout->_incomeCard->GetScreenRect(), portraitCard);
}

}  // namespace

// A node near a corner would put its upgrade panel or price tag partly past the screen's edge.
TEST_F(ScreenLayoutTest, PanelsOpenedAtANodeNearACornerStayOnScreen) {
    for (const Shape& s : {kShapes[0], kShapes[3]}) {
        StartAt(s);
        const content::SceneParts& parts = game->Game().Parts();
        parts.StartButton->Click();
        game->Frames(2);
        Flowers::FlowerSettings* hive = nullptr;
        for (GameObject* go : game->Assets().PoolObject.GetAllFlowers())
            if (auto* f = go->GetComponent<Flowers::Flower>(); f && f->IsHive())
                hive = go->GetComponent<Flowers::FlowerSettings>();
        ASSERT_NE(hive, nullptr);
        parts.FlowerPanel->Show(hive);
        parts.PriceTag->Show(12.f, hive->GetTransform().GetPosition());
        for (const Vector2 corner :
             {Vector2(4.f, 4.f), Vector2(s.Width - 4.f, s.Height - 4.f), Vector2(s.Width - 4.f, 4.f)}) {
            for (engine::Component* panel : {static_cast<engine::Component*>(parts.FlowerPanel),
                                             static_cast<engine::Component*>(parts.PriceTag)})
                panel->GetTransform().SetPosition(Vector3(corner.x, corner.y, 0.f));
            game->Seconds(1);
            for (const char* name : {"FlowerSettingsView", "PriceConnect"}) {
                const Transform* model = MainCanvas()->GetTransform().Find(name)->Find("Model");
                const RectArea r = model->GetGameObject().GetComponent<UiRect>()->GetScreenRect();
                EXPECT_TRUE(r.Min.x >= 0.f && r.Min.y >= 0.f && r.Max.x <= s.Width && r.Max.y <= s.Height)
                    << s.Name << ": " << name << " at " << Describe(r) << " for a node at " << corner.x
                    << ", " << corner.y;
                EXPECT_GT(r.Size().x, 150.f) << name << " is shown";
            }
        }
        game.reset();
    }
}

// On a landscape screen the map would shrink to the shorter height, and its price labels with it.
TEST_F(ScreenLayoutTest, TheMapKeepsItsSizeOnALandscapeScreen) {
    auto tileSpan = [&](const Shape& s) {
        StartAt(s);
        Camera* camera = game->Game().Parts().Camera;
        camera->SetPixelSize(s.Width, s.Height);
        const Vector3 a = camera->WorldToScreenPoint(content::AxialToWorld({0, 0}));
        const Vector3 b = camera->WorldToScreenPoint(content::AxialToWorld({1, 0}));
        const float span = glm::distance(Vector2(a), Vector2(b)) / MainCanvas()->GetScaleFactor();
        game.reset();
        return span;
    };
    const float portrait = tileSpan(kShapes[1]);
    const float landscape = tileSpan(kShapes[3]);
    EXPECT_GT(portrait, 50.f);
    EXPECT_NEAR(landscape / portrait, 1.f, 0.03f) << "canvas units between neighbouring tiles";
}
