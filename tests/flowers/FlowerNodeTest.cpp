// The node: its neighbour list and roads, the restore's re-linking along saved segments, the tile
// under it, its save record and its aim marker.

#include <gtest/gtest.h>

#include "FlowerFixture.h"
#include "engine/Collider.h"
#include "engine/Render.h"
#include "flowers/AimFX.h"
#include "hexmap/HexChecker.h"

namespace {

using engine::Vector3;
using flowertest::ExpectNear;

class FlowerNodeTest : public flowertest::FlowerFixture {
protected:
    // A solid hex tile with a tracker and nothing else, its top face at `top`.
    Hex::HexChecker* Tile(const Vector3& top) {
        engine::GameObject* go = engine.GetScene().CreateObject("Tile");
        go->GetTransform().SetPosition(top - Vector3(0, 0.5f, 0));
        go->AddComponent<engine::HexPrismCollider>(1.f, 1.f);
        return go->AddComponent<Hex::HexChecker>();
    }
};

TEST_F(FlowerNodeTest, ASecondConnectToANeighbourLaysASecondRoadButListsTheNeighbourOnce) {
    Flowers::Flower* a = Node(true, Vector3(0, 0, 0));
    Flowers::Flower* b = Node(false, Vector3(0, 0, 3));
    ConnectAsValidator(a, b);
    a->Init(b);
    a->Connect(b, true);
    EXPECT_EQ(a->GetAllConnectedFlowers().size(), 1u);
    EXPECT_EQ(SpawnerOf(a)->GetAllRoads().size(), 2u);
    EXPECT_EQ(SpawnerOf(b)->GetAllRoads().size(), 1u);
    EXPECT_EQ(a->GetListConnects().size(), 1u);
    EXPECT_TRUE(a->IsConnected(b));
    EXPECT_TRUE(b->IsConnected(a));
}

TEST_F(FlowerNodeTest, ConnectWithoutATargetOnlyMarksTheNodeHiveConnected) {
    Flowers::Flower* f = Node(false, Vector3(0, 0, 0));
    EXPECT_FALSE(f->IsConnectWithHive());
    EXPECT_TRUE(f->GetListConnects().empty());
    f->Connect();
    EXPECT_TRUE(f->IsConnectWithHive());
    EXPECT_TRUE(SpawnerOf(f)->GetAllRoads().empty());
    EXPECT_TRUE(f->GetAllConnectedFlowers().empty());
    EXPECT_TRUE(Node(true, Vector3(5, 0, 0))->IsConnectWithHive()) << "the hive starts hive-connected";
}

TEST_F(FlowerNodeTest, RestoreConnectsTheFirstNodeOnTheSavedSegment) {
    Flowers::Flower* a = Node(false, Vector3(0, 0, 0));
    Flowers::Flower* b = Node(false, Vector3(3, 0, 0));
    Flowers::Flower* c = Node(false, Vector3(6, 0, 0));
    // A saved link from a to c runs through b, which is met first.
    a->Connect(std::vector<Vector3>{c->GetTransform().GetPosition()});
    EXPECT_EQ(a->GetAllConnectedFlowers(), std::vector<Flowers::Flower*>{b});
    EXPECT_EQ(b->GetAllConnectedFlowers(), std::vector<Flowers::Flower*>{a});
    EXPECT_TRUE(c->GetAllConnectedFlowers().empty());
    EXPECT_EQ(SpawnerOf(a)->GetAllRoads().size(), 1u);
    EXPECT_EQ(SpawnerOf(b)->GetAllRoads().size(), 1u);
    // Both ends' pivots were turned toward each other before the roads were laid.
    ExpectNear(SpawnerOf(a)->GetAllRoads()[0]->GetTransform().Forward(), Vector3(1, 0, 0), 0.05f);
    ExpectNear(SpawnerOf(b)->GetAllRoads()[0]->GetTransform().Forward(), Vector3(-1, 0, 0), 0.05f);

    // The other end's record of the same link meets a connected node: nothing more happens.
    b->Connect(std::vector<Vector3>{a->GetTransform().GetPosition()});
    EXPECT_EQ(SpawnerOf(a)->GetAllRoads().size(), 1u);
    EXPECT_EQ(SpawnerOf(b)->GetAllRoads().size(), 1u);
    // Neither an empty list nor a position with no node on the way changes anything.
    a->Connect(std::vector<Vector3>{});
    a->Connect(std::vector<Vector3>{Vector3(0, 0, 6)});
    EXPECT_EQ(a->GetAllConnectedFlowers().size(), 1u);
    // A saved link whose first node on the way is connected already is skipped, although the
    // saved node lies beyond it.
    c->Connect(std::vector<Vector3>{b->GetTransform().GetPosition(), a->GetTransform().GetPosition()});
    EXPECT_EQ(c->GetAllConnectedFlowers(), std::vector<Flowers::Flower*>{b});
    EXPECT_EQ(b->GetAllConnectedFlowers(), (std::vector<Flowers::Flower*>{a, c}));
}

TEST_F(FlowerNodeTest, TheTileUnderANodeIsFoundOnItsFirstConnectWithinFiveUnits) {
    Hex::HexChecker* under = Tile(Vector3(0, 0, 0));
    Hex::HexChecker* deep = Tile(Vector3(4, -5.5f, 0));
    Flowers::Flower* a = Node(true, Vector3(0, 0.1f, 0));
    Flowers::Flower* far = Node(false, Vector3(4, 0.1f, 0));
    ConnectAsValidator(a, far);
    EXPECT_EQ(a->GetHexChecker(), under);
    EXPECT_EQ(far->GetHexChecker(), nullptr) << "the tile lies more than 5 units below";
    // A tracker given by the tile is kept.
    Flowers::Flower* given = Node(false, Vector3(-3, 0.1f, 0));
    given->SetHexChecker(deep);
    given->Init(a);
    given->Connect(a, false);
    EXPECT_EQ(given->GetHexChecker(), deep);
}

TEST_F(FlowerNodeTest, TheNodeBuildsItsRecordOneSecondAfterItsFirstFrame) {
    Flowers::Flower* f = Node(false, Vector3(2, 0, 1));
    SettingsOf(f)->SetPriceUpLevel(42.f);
    Frames(55);
    ExpectNear(f->GetFlowerJson().Position, Vector3(0, 0, 0));
    Frames(10);
    ExpectNear(f->GetFlowerJson().Position, Vector3(2, 0, 1));
    EXPECT_EQ(f->GetFlowerJson().Level, 1);
    EXPECT_FLOAT_EQ(f->GetFlowerJson().PriceUpLevel, 42.f);
    EXPECT_TRUE(f->GetFlowerJson().AllConnects.empty());
    // Its place now bounds the bees' flight.
    EXPECT_FALSE(bounds.IsEmpty());
    EXPECT_EQ(bounds.GetMin(), engine::Vector2(2, 1));
}

TEST_F(FlowerNodeTest, TheAimMarkerShowsOnceTakesTheStateColourAndGoesBackToItsPool) {
    Flowers::Flower* f = Node(false, Vector3(1, 0, 2));
    f->SetStateAimFX(TypeLineView::Error);  // no marker: nothing
    f->TurnAimFX(false);                    // no marker: nothing
    EXPECT_TRUE(factory.GetAllFx().empty());

    f->TurnAimFX(true);
    f->TurnAimFX(true);
    ASSERT_EQ(factory.GetAllFx().size(), 1u);
    engine::GameObject* marker = f->GetAimObject();
    ASSERT_EQ(marker, factory.GetAllFx()[0]);
    ExpectNear(marker->GetTransform().GetPosition(), Vector3(1, 0, 2));
    ExpectNear(marker->GetTransform().GetLocalEulerAngles(), Vector3(270, 0, 0), 1e-3f);
    Flowers::AimFX* aim = f->GetAim();
    ASSERT_NE(aim, nullptr);
    const engine::Color first = aim->GetDefaultColor();

    f->SetStateAimFX(TypeLineView::Error);
    Seconds(aim->_speedTime + 0.05);
    EXPECT_EQ(aim->_particleSystem->GetMaterial().GetColor(), aim->_error);
    EXPECT_EQ(aim->_particleSystemSecond->GetMaterial().GetColor(), aim->_error);
    f->SetStateAimFX(TypeLineView::Connect);
    Seconds(aim->_speedTime + 0.05);
    EXPECT_EQ(aim->_particleSystemSecond->GetMaterial().GetColor(), aim->_connect);
    f->SetStateAimFX(TypeLineView::Default);
    Seconds(aim->_speedTime + 0.05);
    EXPECT_EQ(aim->_particleSystem->GetMaterial().GetColor(), first);

    f->TurnAimFX(false);
    EXPECT_EQ(f->GetAimObject(), nullptr);
    EXPECT_EQ(f->GetAim(), nullptr);
    EXPECT_TRUE(factory.GetManagerPool().GetPool(PoolType::Fx)->IsIdle(*marker));
    // A marker shown again comes back from the pool with the colour it had.
    f->SetStateAimFX(TypeLineView::Error);
    aim->SetColor(TypeLineView::Connect);
    Seconds(aim->_speedTime + 0.05);
    f->TurnAimFX(true);
    EXPECT_EQ(f->GetAimObject(), marker);
    EXPECT_EQ(aim->_particleSystem->GetMaterial().GetColor(), aim->_connect);
}

}  // namespace
