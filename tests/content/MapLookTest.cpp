// How the map looks in the real scene: a connection's two road halves, the closed tiles on a
// first start and after a restart, the second cue of a drag's state on the line and the aim
// marker, and the waiting tiles' price labels against the screen's edges and the controls.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "content/HexTemplates.h"
#include "content/PriceLabelPlacement.h"
#include "content/StateCues.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Render.h"
#include "engine/Ui.h"
#include "flowers/AimFX.h"
#include "flowers/Flower.h"
#include "flowers/Road.h"
#include "harness/GameHarness.h"
#include "hexmap/Hex.h"
#include "input/DrawingLine.h"
#include "input/InputMap.h"

using namespace engine;

namespace {

// Finds the active node whose ground position matches the tile's centre, or returns null when
// there is none.
Flowers::Flower* NodeAt(harness::GameHarness& game, content::AxialCoord coord) {
    const Vector3 at = content::AxialToWorld(coord);
    for (GameObject* go : game.Assets().PoolObject.GetAllFlowers())
        if (auto* f = go->GetComponent<Flowers::Flower>()) {
            const Vector3 p = go->GetTransform().GetPosition();
            // Height is ignored, and inactive objects in the pool's list are passed over even if
            // they lie at the same place.
            if (std::abs(p.x - at.x) < 0.1f && std::abs(p.z - at.z) < 0.1f && go->IsActiveInHierarchy())
                return f;
        }
    return nullptr;
}

// Both nodes are initialised with each other before either connects, and each end makes its own
// half of the connection. Neither pointer may be null. The price is not charged here.
void ConnectNow(Flowers::Flower* a, Flowers::Flower* b) {
    b->Init(a);
    a->Init(b);
    b->Connect(a, true);
    a->Connect(b, true);
}

// Searches below every root object, gathering all finds in the one vector.
std::vector<Roads::Road*> AllRoads(harness::GameHarness& game) {
    std::vector<Roads::Road*> roads;
    for (GameObject* root : game.Engine().GetScene().GetRootObjects())
        root->GetComponentsInChildren<Roads::Road>(roads);
    return roads;
}

// Has to run before the game starts on the folder. The temporary stream closes at the end of the
// statement, so the file is complete by then.
void FinishTutorial(const harness::TempFolder& data) {
    std::ofstream(data.Path() / "prefs.json") << R"({"int": {"Tutor": 1}})";
}

// Starting twice on the same folder, with the first game destroyed in between, acts as a restart.
std::unique_ptr<harness::GameHarness> StartOn(const harness::TempFolder& data) {
    harness::HarnessOptions o;
    o.StartNow = false;
    auto game = std::make_unique<harness::GameHarness>(o, data.Path());
    game->Start();
    return game;
}

// Distance over the ground, leaving height out: from (3, 5, 4) to the origin it is 5.
float Flat(const Vector3& a, const Vector3& b) {
    return glm::length(Vector2(a.x - b.x, a.z - b.z));
}

}  // namespace

// Laid in the first frame, while both nodes are still growing in, as the demo and a quick player
// do: once grown, each half runs from its own node's edge to the middle at the template's width.
TEST(MapLook, AConnectionsTwoRoadHalvesMeetInTheMiddleAtOneWidthClearOfBothNodes) {
    harness::GameHarness game;
    game.Frames(1);
    Flowers::Flower* hive = NodeAt(game, {0, 0});
    Flowers::Flower* flower = NodeAt(game, {1, 0});
    ASSERT_TRUE(hive && flower);
    // Guards the premise: if the nodes were already grown, the test would no longer cover roads
    // laid at a small scale.
    ASSERT_LT(hive->GetTransform().GetLocalScale().x, 0.5f) << "the nodes are still growing in";
    ConnectNow(hive, flower);
    game.Seconds(4);
    const std::vector<Roads::Road*> roads = AllRoads(game);
    ASSERT_EQ(roads.size(), 2u);
    // Read after the growth, as the end points are those of the grown nodes.
    const Vector3 a = hive->Connection->GetPosition(), b = flower->Connection->GetPosition();
    const Vector3 middle = (a + b) * 0.5f;
    for (Roads::Road* road : roads) {
        SCOPED_TRACE(road->GetTransform().GetParent()->GetParent()->GetGameObject().GetName());
        ASSERT_NE(road->_view, nullptr);
        // A half belongs to the node whose connection point it sits on; what isn't at the hive's
        // is taken to be the flower's.
        const bool fromHive = Flat(road->GetTransform().GetPosition(), a) < 0.01f;
        const Vector3 own = fromHive ? a : b;
        // The view's local z from 0 to 1 spans the half's length, so these two points are its ends
        // in the world.
        const Vector3 start = road->_view->TransformPoint(Vector3(0.f));
        const Vector3 end = road->_view->TransformPoint(Vector3(0.f, 0.f, 1.f));
        // From the node's edge ...
        EXPECT_NEAR(Flat(start, own), road->_clearance, 1e-3f);
        // Without this, a clearance of zero would satisfy the check above with a road that starts
        // at the node's centre.
        EXPECT_GT(road->_clearance, 0.15f);
        // ... to the middle, on the line between the nodes and at their road height.
        EXPECT_NEAR(Flat(end, middle), 0.f, 1e-3f);
        const Vector3 dir = glm::normalize(b - a);
        // The cross product with a unit direction has the length of the distance from the line.
        // Measuring from the hive serves both halves, as the flower lies on the same line.
        EXPECT_NEAR(glm::length(glm::cross(start - a, dir)), 0.f, 1e-3f);
        EXPECT_NEAR(start.y, a.y, 1e-3f);
        // The template's width and thickness, not the inverse of the node's scale when laid.
        EXPECT_NEAR(road->_view->GetLossyScale().x, 1.f, 1e-3f);
        EXPECT_NEAR(road->_view->GetLossyScale().y, 1.f, 1e-3f);
    }
}

// After a restart only the saved (opened and waiting) tiles are shown anew; every other tile must
// already look closed, as it does on a first start.
TEST(MapLook, ClosedTilesLookTheSameOnAFirstStartAndAfterARestart) {
    harness::TempFolder data;
    FinishTutorial(data);
    // Lists each tile's name with whether its decoration is on, in child order, so comparing two
    // lists also compares the tiles and their order. Without a map the list is empty, which the
    // size check further down catches.
    auto decorOf = [](harness::GameHarness& game) {
        std::vector<std::pair<std::string, bool>> shown;
        engine::Transform* map = nullptr;
        for (GameObject* root : game.Engine().GetScene().GetRootObjects())
            if (engine::Transform* m = content::FindMapRoot(*root)) map = m;
        if (!map) return shown;
        for (int i = 0; i < map->GetChildCount(); ++i) {
            engine::Transform* tile = map->GetChild(i);
            engine::Transform* decor = tile->Find("Decor");
            // A tile with no decoration object counts as showing none. The object's own flag is
            // read, whatever its parents' state.
            shown.emplace_back(tile->GetGameObject().GetName(),
                               decor && decor->GetGameObject().IsActiveSelf());
        }
        return shown;
    };
    std::vector<std::pair<std::string, bool>> first, restarted;
    {
        // Each run has its own scope, so the first game is gone before the second opens the
        // folder; only the files carry anything over.
        auto game = StartOn(data);
        game->Seconds(2);
        Flowers::Flower* hive = NodeAt(*game, {0, 0});
        Flowers::Flower* flower = NodeAt(*game, {1, 0});
        ASSERT_TRUE(hive && flower);
        ConnectNow(hive, flower);  // offers the tiles around the flower
        game->Seconds(2);
        first = decorOf(*game);
        game->Quit();
    }
    {
        auto game = StartOn(data);
        game->Seconds(3);
        restarted = decorOf(*game);
    }
    // Two empty lists would be equal, so the comparison means something only once the map is known
    // to have been found.
    ASSERT_GT(first.size(), 20u);
    EXPECT_EQ(restarted, first);
    int shown = 0;
    // Each bool adds 0 or 1.
    for (const auto& [name, on] : first) shown += on;
    EXPECT_GE(shown, 3) << "opened tiles show their decorations";
    EXPECT_LT(shown, static_cast<int>(first.size()) / 2) << "closed tiles show none";
}

TEST(MapLook, ARefusedTargetShowsCrossesOnTheLineAndTheMarkerBesidesItsTint) {
    EXPECT_STREQ(content::LinePatternFor(TypeLineView::Default), "Arrow");
    EXPECT_STREQ(content::LinePatternFor(TypeLineView::Connect), "Arrow");
    EXPECT_STREQ(content::LinePatternFor(TypeLineView::Error), "Cross");
    EXPECT_STREQ(content::AimSpriteFor(TypeLineView::Connect), "Ring");
    EXPECT_STREQ(content::AimSpriteFor(TypeLineView::Error), "Cross");

    harness::GameHarness game;
    game.Frames(2);
    DrawingLine* line = game.Game().Parts().Input.Line;
    Flowers::Flower* hive = NodeAt(game, {0, 0});
    ASSERT_TRUE(line && hive);
    hive->TurnAimFX(true);
    Flowers::AimFX* aim = hive->GetAim();
    ASSERT_NE(aim, nullptr);
    line->Init(hive->GetTransform().GetPosition());
    // Error is entered twice and left once for Connect and once for Default, so a cross that stuck
    // after a refusal would be seen.
    for (TypeLineView state :
         {TypeLineView::Error, TypeLineView::Connect, TypeLineView::Error, TypeLineView::Default}) {
        line->UpdateLine(Vector3(2.f, 0.f, 0.f), state);
        hive->SetStateAimFX(state);
        // The line and the marker are given a frame before their materials are read.
        game.Frames(1);
        const bool refused = state == TypeLineView::Error;
        EXPECT_EQ(line->GetCurrentMaterial()->GetTexture(), refused ? "Cross" : "Arrow");
        EXPECT_EQ(aim->_particleSystemSecond->GetMaterial().GetTexture(), refused ? "Cross" : "Ring");
    }
    // The tints stay the tuned ones.
    line->UpdateLine(Vector3(2.f, 0.f, 0.f), TypeLineView::Error);
    game.Frames(1);
    // The loop ended on Default, so the line was set to Error again to compare its colour.
    EXPECT_EQ(line->GetCurrentMaterial()->GetColor(), line->_error);
}

TEST(MapLook, APriceLabelStaysOnScreenAndOnlyFadesUnderTheWalletOrACard) {
    const RectArea screen{Vector2(0.f), Vector2(720.f, 1280.f)};
    struct Case {
        RectArea Label;
        Vector2 Offset;
    };
    // With a margin of 8 the label must fit x 8 to 712 and y 8 to 1272. The first already does.
    // The second ends at 850 and moves by 712 - 850 = -138. The third moves by 8 + 40 = 48 and
    // 1272 - 1330 = -58. The fourth is 900 wide, too wide to fit, so it is centred: 360 - 450 =
    // -90.
    for (const Case& c : {Case{{{100, 100}, {300, 180}}, {0, 0}}, Case{{{650, 600}, {850, 680}}, {-138, 0}},
                          Case{{{-40, 1250}, {160, 1330}}, {48, -58}}, Case{{{0, 0}, {900, 80}}, {-90, 8}}}) {
        const Vector2 got = content::KeepInside(c.Label, screen, 8.f);
        EXPECT_NEAR(got.x, c.Offset.x, 1e-3f);
        EXPECT_NEAR(got.y, c.Offset.y, 1e-3f);
    }
    // Only the second area overlaps the label, by 10 units each way; one is enough.
    EXPECT_TRUE(content::CoversAny({{100, 100}, {300, 180}}, {{{0, 0}, {50, 50}}, {{290, 170}, {400, 400}}}));
    // Sharing just the edge at x = 300 does not count as covering.
    EXPECT_FALSE(content::CoversAny({{100, 100}, {300, 180}}, {{{300, 100}, {400, 400}}}));

    // In the scene, zoomed in so that labels reach the screen's edges and the cards.
    harness::TempFolder data;
    FinishTutorial(data);
    auto game = StartOn(data);
    game->Engine().App().SetScreenSize(720, 1280);
    game->Seconds(1);
    ConnectNow(NodeAt(*game, {0, 0}), NodeAt(*game, {1, 0}));
    // A second connection offers more tiles, and so more labels to check.
    ConnectNow(NodeAt(*game, {0, 0}), NodeAt(*game, {0, 1}));
    game->Seconds(6);
    Camera* camera = game->Game().Parts().Camera;
    // The camera is given the same pixel size as the screen, so that world points and the
    // controls' rectangles are measured on one scale.
    camera->SetPixelSize(720, 1280);
    for (int i = 0; i < 5; ++i) {
        game->Game().Parts().Input.Map->Zoom(-1.f);
        // Each zoom step gets half a second to take effect before the next.
        game->Seconds(0.5);
    }
    // Shows that the camera really came down; from higher up the labels might not reach the edges
    // at all.
    ASSERT_LT(camera->GetTransform().GetPosition().y, 10.f);
    const content::SceneParts& parts = game->Game().Parts();
    std::vector<RectArea> controls;
    for (engine::Button* b : {parts.IncomeButton, parts.SpeedButton})
        controls.push_back(b->GetGameObject().GetComponent<UiRect>()->GetScreenRect());
    // The coin label's parent is measured, not just the text.
    controls.push_back(
        parts.CoinLabel->GetTransform().GetParent()->GetGameObject().GetComponent<UiRect>()->GetScreenRect());

    int shown = 0, faded = 0, moved = 0;
    for (GameObject* root : game->Engine().GetScene().GetRootObjects()) {
        std::vector<content::PriceLabelPlacement*> labels;
        root->GetComponentsInChildren<content::PriceLabelPlacement>(labels);
        for (content::PriceLabelPlacement* label : labels) {
            // Inactive labels are not on screen, so they are neither checked nor counted.
            if (!label->GetGameObject().IsActiveInHierarchy()) continue;
            ++shown;
            // The rectangle checked is that of the label's button.
            const RectArea r =
                label->GetTransform().Find("Button")->GetGameObject().GetComponent<UiRect>()->GetScreenRect();
            EXPECT_GE(r.Min.x, 0.f);
            EXPECT_GE(r.Min.y, 0.f);
            EXPECT_LE(r.Max.x, 720.f);
            EXPECT_LE(r.Max.y, 1280.f);
            // Checked both ways: a label under a control must be faded, and one clear of all three
            // must not be.
            EXPECT_EQ(label->IsFaded(), content::CoversAny(r, controls));
            faded += label->IsFaded();
            // The home point is stored in the parent's space, so it is turned into a world point
            // first. A shift of more than 0.01 over the ground counts as moved.
            moved += Flat(label->GetTransform().GetPosition(),
                          label->GetTransform().GetParent()->TransformPoint(label->_home)) > 0.01f;
            // Still the label of the tile it stands over.
            EXPECT_EQ(label->GetTransform().GetParent()->GetGameObject().GetComponent<Hex::Hex>()->IsWait(),
                      true);
        }
    }
    // These minimums keep the loop from passing on nothing: there must be labels, and at least one
    // must have faded and one been pushed from its home.
    EXPECT_GE(shown, 4);
    EXPECT_GE(faded, 1);
    EXPECT_GE(moved, 1);
}
