// Dragging a connection in the real scene: which node a drag targets, how it is judged, and what
// a release connects and charges.

#include "input/TouchFixture.h"

#include <functional>

#include "engine/Ui.h"
#include "flowers/AimFX.h"
#include "input/CheckConnection.h"
#include "input/DrawingLine.h"
#include "input/InputTouch.h"
#include "panels/PriceConnect.h"

namespace touch {
namespace {

using DragTest = TouchFixture;

// The node's aim marker is out (a pooled marker goes back when it is turned off).
bool AimOn(Flowers::Flower* node) { return node->GetAimObject() && node->GetAimObject()->IsActiveInHierarchy(); }

// The state a drag must leave behind however it ends: no start node, target or price source held,
// the start-area flag set again and the component disabled. The accepted, refused and short-press
// tests share it, so nothing from one touch can carry over into the next.
void ExpectIdle(const CheckConnection& v) {
    EXPECT_EQ(v.GetFlowerStart(), nullptr);
    EXPECT_EQ(v.GetFlowerFinish(), nullptr);
    EXPECT_EQ(v.GetFlowerPrices(), nullptr);
    EXPECT_TRUE(v.IsStart());
    EXPECT_FALSE(v.IsEnabled());
}

TEST_F(DragTest, ADragFromTheHiveToItsNeighbourConnectsBothAndChargesTheTargetsPriceOnce) {
    Flowers::Flower* hive = Node(0, 0);
    Flowers::Flower* flower = Node(0, 1);
    const float before = Coins();
    const float price = Charged(flower);
    // Both conditions are needed for the charge check to mean something: a zero price would pass
    // without a charge, and a wallet below the price would have the drag refused.
    ASSERT_GT(price, 0.f);
    ASSERT_GE(before, price);

    Drag(At(0, 0), At(0, 1));
    EXPECT_TRUE(hive->IsConnected(flower));
    EXPECT_TRUE(flower->IsConnected(hive));
    // The exact difference also catches a second charge, for instance one for each end of the
    // link.
    EXPECT_FLOAT_EQ(Coins(), before - price);
    ExpectIdle(*parts().Input.Connection);
    EXPECT_FALSE(parts().Input.Touch->IsConnection());
    EXPECT_FALSE(parts().Input.Line->IsEnabled());
    // With no positions left the renderer has nothing to draw, so the line is gone and not merely
    // disabled.
    EXPECT_EQ(parts().Input.Line->_lineRenderer->GetPositionCount(), 0);
}

// One refused drag, from one axial coordinate to another. Prepare may be null when the fixture's
// level already gives the situation. Name becomes part of the generated test name, so it must be
// unique and hold only letters, digits or underscores.
struct RefusedCase {
    const char* Name;
    std::function<void(TouchFixture&)> Prepare;
    int FromQ, FromR, ToQ, ToR;
};

class RefusedDragTest : public TouchFixture, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedDragTest, ShowsErrorOverTheTargetAndConnectsAndChargesNothing) {
    const RefusedCase& c = GetParam();
    // Runs before the links and coins are read: the AlreadyNeighbours case makes a real, paid
    // connection here, which must be part of the baseline.
    if (c.Prepare) c.Prepare(*this);
    Flowers::Flower* from = Node(c.FromQ, c.FromR);
    Flowers::Flower* to = Node(c.ToQ, c.ToR);
    const size_t links = from->GetAllConnectedFlowers().size();
    const float before = Coins();

    Press(At(c.FromQ, c.FromR));
    // Spelled out instead of calling Drag, which would release at the end: the target and the
    // line's state have to be read while the finger is still down.
    for (int i = 1; i <= 6; ++i) Move(At(c.FromQ, c.FromR) + (At(c.ToQ, c.ToR) - At(c.FromQ, c.FromR)) * (i / 6.f));
    Move(At(c.ToQ, c.ToR));  // the target was found last frame: this frame judges it
    CheckConnection& v = *parts().Input.Connection;
    EXPECT_EQ(v.GetFlowerFinish(), to);
    EXPECT_EQ(parts().Input.Line->GetState(), TypeLineView::Error);
    Release(At(c.ToQ, c.ToR));

    // The number of links is compared, not IsConnected, because in the AlreadyNeighbours case the
    // two nodes are rightly connected before and after.
    EXPECT_EQ(from->GetAllConnectedFlowers().size(), links);
    EXPECT_FLOAT_EQ(Coins(), before);
    ExpectIdle(v);
}

// Each case breaks one rule. (0,0) to (2,0) crosses the closed tile (1,0); (-2,2) and (-3,2) lie
// side by side but neither is linked to the hive; WalletShort repeats the pair that connects in
// the first test, with only the coins taken away.
INSTANTIATE_TEST_SUITE_P(
    Rules, RefusedDragTest,
    ::testing::Values(
        RefusedCase{"AlreadyNeighbours", [](TouchFixture& t) { t.Drag(t.At(0, 0), t.At(0, 1)); }, 0, 0, 0, 1},
        RefusedCase{"AcrossAClosedTile", nullptr, 0, 0, 2, 0},
        RefusedCase{"NeitherHiveConnected", nullptr, -2, 2, -3, 2},
        RefusedCase{"WalletShort", [](TouchFixture& t) { t.SetCoins(0.f); }, 0, 0, 0, 1}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DragTest, TheStartAreaEndsOnlyBeyondFiftyPixels) {
    CheckConnection& v = *parts().Input.Connection;
    const engine::Vector2 hive = At(0, 0);
    Press(hive);
    ASSERT_EQ(v.GetFlowerStart(), Node(0, 0));
    Move(hive + engine::Vector2(30.f, 40.f));  // exactly 50 pixels
    EXPECT_TRUE(v.IsStart());
    EXPECT_FALSE(AimOn(Node(0, 0)));
    // 30² + 40.1² = 2508.01, a distance of about 50.08 pixels. This tiny step past the limit ends
    // the start area and brings out the start node's own marker, while at exactly 50 neither
    // happens.
    Move(hive + engine::Vector2(30.f, 40.1f));
    EXPECT_FALSE(v.IsStart());
    EXPECT_TRUE(AimOn(Node(0, 0)));
    // A short press is a tap: no second ray, nothing connects.
    Release(hive + engine::Vector2(30.f, 40.1f));
    ExpectIdle(v);
    EXPECT_TRUE(Node(0, 0)->GetAllConnectedFlowers().empty());
}

TEST_F(DragTest, TheNearerOfTwoNodesOnTheLineIsTheTarget) {
    Press(At(0, 0));
    for (int i = 1; i <= 6; ++i) Move(At(0, 0) + (At(-2, 0) - At(0, 0)) * (i / 6.f));
    // The finger now rests on (-2,0), yet the target is the node it met on the way, so the release
    // over the far node connects the near one.
    EXPECT_EQ(parts().Input.Connection->GetFlowerFinish(), Node(-1, 0));
    Release(At(-2, 0));
    EXPECT_TRUE(Node(0, 0)->IsConnected(Node(-1, 0)));
    EXPECT_FALSE(Node(0, 0)->IsConnected(Node(-2, 0)));
}

TEST_F(DragTest, MovingFromOneTargetToAnotherInOneFrameSwitchesTheMarkerAndTheTag) {
    CheckConnection& v = *parts().Input.Connection;
    PriceConnect& tag = *assets().UiData.PriceConnect;
    Press(At(0, 0));
    for (int i = 1; i <= 4; ++i) Move(At(0, 0) + (At(0, 1) - At(0, 0)) * (i / 4.f));
    // The finger does not move here. The call supplies one more frame, because a target found in
    // one frame is judged and priced in the next.
    Move(At(0, 1));
    ASSERT_EQ(v.GetFlowerFinish(), Node(0, 1));
    EXPECT_TRUE(tag.IsEnabled());
    EXPECT_FLOAT_EQ(tag.GetTargetPrice(), Charged(Node(0, 1)));

    // A single jump with no frame in between, so the old target has to be let go and the new one
    // taken in the same update.
    Move(At(-1, 0));
    EXPECT_EQ(v.GetFlowerFinish(), Node(-1, 0));
    EXPECT_FALSE(AimOn(Node(0, 1)));
    EXPECT_TRUE(AimOn(Node(-1, 0)));
    EXPECT_FALSE(tag.IsEnabled());  // A's tag went; B's shows from the next frame
    Move(At(-1, 0));
    EXPECT_TRUE(tag.IsEnabled());
    EXPECT_FLOAT_EQ(tag.GetTargetPrice(), Charged(Node(-1, 0)));
    Release(At(-1, 0));
    EXPECT_FALSE(tag.IsEnabled());
}

TEST_F(DragTest, APointerOverNothingKeepsTheLineTheTargetAndTheTag) {
    CheckConnection& v = *parts().Input.Connection;
    Press(At(0, 0));
    for (int i = 1; i <= 4; ++i) Move(At(0, 0) + (At(0, 1) - At(0, 0)) * (i / 4.f));
    Move(At(0, 1));
    ASSERT_EQ(v.GetFlowerFinish(), Node(0, 1));
    const engine::Vector3 end = parts().Input.Line->_lineRenderer->GetPosition(1);
    // Far above the map, where the camera ray meets no collider.
    const engine::Vector2 sky(At(0, 1).x, static_cast<float>(engine().App().GetScreenHeight()) - 5.f);
    // The screen's origin is at the bottom left, so this point lies five pixels under the top
    // edge. The ray meets nothing there, which must not be taken as leaving the target.
    Move(sky);
    EXPECT_EQ(v.GetFlowerFinish(), Node(0, 1));
    EXPECT_EQ(parts().Input.Line->_lineRenderer->GetPosition(1), end);
    EXPECT_TRUE(assets().UiData.PriceConnect->IsEnabled());
    // The verdict belongs to the held target, not to what is under the pointer, so the line still
    // promises a connection.
    EXPECT_EQ(parts().Input.Line->GetState(), TypeLineView::Connect);
}

TEST_F(DragTest, AReleaseOverTheInterfaceStillConnectsTheHeldTarget) {
    Press(At(0, 0));
    for (int i = 1; i <= 4; ++i) Move(At(0, 0) + (At(0, 1) - At(0, 0)) * (i / 4.f));
    Move(At(0, 1));
    ASSERT_EQ(parts().Input.Connection->GetFlowerFinish(), Node(0, 1));
    // The finger slides onto an upgrade card and lifts there within one frame.
    const engine::Vector2 card = Centre(parts().IncomeButton);
    // Guards the premise: if the card were not under the pointer as interface, the release below
    // would prove nothing.
    ASSERT_TRUE(engine::EventSystem::GetCurrent()->IsPointerOverUI(card));
    // PushEvent only queues the move; the frame run by Release then takes both events together.
    // Using Move here would give the drag a frame of its own over the card.
    engine().GetInput().PushEvent(engine::InputEvent::FingerMove(0, card));
    Release(card);
    EXPECT_TRUE(Node(0, 0)->IsConnected(Node(0, 1)));
}

TEST_F(DragTest, TheLineIsTintedByTheVerdictOfItsOwnFrameAndStaysLevelAtTheStartNode) {
    DrawingLine& line = *parts().Input.Line;
    Press(At(0, 0));
    EXPECT_TRUE(line.IsEnabled());
    // On the frame of the press both ends sit at the start node, so the line is visible but has no
    // length.
    EXPECT_EQ(line._lineRenderer->GetPosition(0), line._lineRenderer->GetPosition(1));
    EXPECT_EQ(line.GetCurrentMaterial()->GetColor(), line._default);
    for (int i = 1; i <= 4; ++i) Move(At(0, 0) + (At(0, 1) - At(0, 0)) * (i / 4.f));
    Move(At(0, 1));
    EXPECT_EQ(line.GetCurrentMaterial()->GetColor(), line._connect);
    // The far end keeps the start node's height, whatever height the ray met under the finger.
    EXPECT_FLOAT_EQ(line._lineRenderer->GetPosition(1).y, Node(0, 0)->GetTransform().GetPosition().y);
    // The shared template is never tinted or scrolled.
    EXPECT_NE(line.GetCurrentMaterial(), line._lineMat);
    EXPECT_EQ(line._lineMat->GetTextureOffset("_BaseMap"), engine::Vector2(0.f));
    const float offset = line.GetCurrentMaterial()->GetTextureOffset("_BaseMap").x;
    // The scroll follows from total game time, not from a sum of steps, so it can be checked after
    // any number of frames, as long as none runs between the last move and this read.
    EXPECT_FLOAT_EQ(offset, line._scrollSpeed * static_cast<float>(engine().GetTime().GameTime));
    // Emptying the wallet in mid-drag shows that the held target is judged afresh: the next frame
    // turns the same line from the connect colour to the error colour.
    SetCoins(0.f);
    Move(At(0, 1));
    EXPECT_EQ(line.GetCurrentMaterial()->GetColor(), line._error);
    Release(At(0, 1));
    EXPECT_EQ(line._lineRenderer->GetPositionCount(), 0);
}

}  // namespace
}  // namespace touch

namespace touch {
namespace {

// The counterpart of the AcrossAClosedTile case: the same drag from (0,0) to (2,0), accepted once
// the tile between them is open.
TEST_F(DragTest, AnOpenedTileBetweenTheNodesDoesNotBlock) {
    // Connecting the hive offers its neighbours: the plain tile between it and (2,0) opens.
    Drag(At(0, 0), At(0, 1));
    // Gives the offered tile time to open before the second drag crosses it.
    game->Seconds(1.5);
    // The first drag was paid for, so the wallet is set again to keep a shortage of coins from
    // refusing the second one.
    SetCoins(100.f);
    Drag(At(0, 0), At(2, 0));
    EXPECT_TRUE(Node(0, 0)->IsConnected(Node(2, 0)));
}

}  // namespace
}  // namespace touch
