// The road of one connection, from the validator's calls to the coins in the wallet, in a small
// scene of the hive and one flower.

#include <gtest/gtest.h>

#include "FlowerFixture.h"
#include "effects/PunchScaleFX.h"
#include "engine/Haptics.h"

namespace {

using engine::Vector3;
using flowertest::ExpectNear;

class ConnectionRoadTest : public flowertest::FlowerFixture {
protected:
    void SetUp() override {
        hive = Node(true, Vector3(0, 0, 0));
        flower = Node(false, Vector3(3, 0, 0));
        Frames(1);
    }

    static engine::Transform* RoadPiece(Flowers::Flower* node, size_t i) {
        return &SpawnerOf(node)->GetAllRoads()[i]->GetTransform();
    }

    Flowers::Flower* hive = nullptr;
    Flowers::Flower* flower = nullptr;
};

TEST_F(ConnectionRoadTest, OneRoadEachWayGrowsOverItsBuildTimeAndEmittersStartAfterIt) {
    ConnectAsValidator(hive, flower);

    ASSERT_EQ(SpawnerOf(hive)->GetAllRoads().size(), 1u);
    ASSERT_EQ(SpawnerOf(flower)->GetAllRoads().size(), 1u);
    EXPECT_EQ(hive->GetAllConnectedFlowers(), std::vector<Flowers::Flower*>{flower});
    EXPECT_EQ(flower->GetAllConnectedFlowers(), std::vector<Flowers::Flower*>{hive});
    EXPECT_TRUE(hive->IsConnectWithHive());
    EXPECT_TRUE(flower->IsConnectWithHive());

    // Each piece hangs under its own node's road builder and points at the other node's
    // connection point; it is as long as the builder is far from that point.
    engine::Transform* toFlower = RoadPiece(hive, 0);
    engine::Transform* toHive = RoadPiece(flower, 0);
    EXPECT_EQ(toFlower->GetParent(), &BuilderOf(hive)->GetTransform());
    EXPECT_EQ(toHive->GetParent(), &BuilderOf(flower)->GetTransform());
    const Vector3 aimFlower = glm::normalize(flower->Connection->GetPosition() - toFlower->GetPosition());
    ExpectNear(toFlower->Forward(), aimFlower);
    const float length = glm::distance(BuilderOf(hive)->GetTransform().GetPosition(), flower->Connection->GetPosition());
    EXPECT_NEAR(length, 3.f, 1e-4f);

    Seconds(0.5);
    const float half = toFlower->GetLocalScale().z;
    EXPECT_GT(half, 0.5f);
    EXPECT_LT(half, length);
    EXPECT_EQ(BeesSpawned(), 0) << "no bee before the road has grown";

    Frames(27);  // just short of the build time
    EXPECT_EQ(BeesSpawned(), 0);
    Frames(5);
    EXPECT_NEAR(toFlower->GetLocalScale().z, length, 1e-4f);
    EXPECT_NEAR(toHive->GetLocalScale().z, length, 1e-4f);
    ASSERT_EQ(BeesSpawned(), 2) << "each emitter's first burst holds one bee at level 1";
    // Each bee starts at its own node's road, heading along it.
    for (engine::GameObject* bee : factory.GetAllBees()) {
        auto* b = bee->GetComponent<Bees::Bee>();
        Flowers::Flower* from = b->GetFirstFlower();
        ASSERT_TRUE(from == hive || from == flower);
        engine::Transform* spawn = SpawnerOf(from)->GetAllRoads()[0]->GetSpawn();
        ExpectNear(bee->GetTransform().Forward(), spawn->Forward());
        // On the road's line, a few frames' flight from its start.
        const Vector3 offset = bee->GetTransform().GetPosition() - spawn->GetPosition();
        const float along = glm::dot(offset, spawn->Forward());
        EXPECT_GE(along, 0.f);
        EXPECT_LT(along, 0.2f);
        EXPECT_LT(glm::length(offset - along * spawn->Forward()), 1e-4f);
    }
}

TEST_F(ConnectionRoadTest, BeesPayTheIncomeAtTheOtherEndRaiseAnIconAndAPunchThenShrinkBackIntoThePool) {
    ConnectAsValidator(hive, flower);
    Seconds(1.05);
    ASSERT_EQ(BeesSpawned(), 2);
    engine::GameObject* beeObject = factory.GetAllBees()[0];
    auto* bee = beeObject->GetComponent<Bees::Bee>();
    Flowers::Flower* target = bee->GetFirstFlower() == hive ? flower : hive;
    auto* punch = PricesOf(target)->_punchScaleFX;
    ASSERT_NE(punch, nullptr);

    int frames = 0;
    while (!bee->IsDespawning() && frames < 600) {
        Frames(1);
        ++frames;
    }
    ASSERT_TRUE(bee->IsDespawning()) << "the bee reached no node";
    // About 2.1 units from the road's start to the target's sphere at 2 units a second.
    EXPECT_GT(frames, 45);
    EXPECT_LT(frames, 90);
    EXPECT_GE(coins.GetCoin(), 1.f);
    EXPECT_GE(IconsShown(), 1);
    EXPECT_TRUE(punch->IsScaling());

    // An icon rises over the coin point of the node paid at.
    engine::GameObject* icon = nullptr;
    for (engine::GameObject* go : factory.GetAllExtensions())
        if (go->GetComponent<Extension::IncomeUI>() &&
            glm::distance(go->GetTransform().GetPosition(), PricesOf(target)->_spawnCoinFX->GetPosition()) < 1e-4f)
            icon = go;
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->IsActiveInHierarchy());

    // It shrinks while it flies on, then goes back to its pool.
    const Vector3 at = beeObject->GetTransform().GetPosition();
    Frames(6);
    EXPECT_LT(beeObject->GetTransform().GetLocalScale().x, bee->GetFirstScale().x);
    EXPECT_GT(glm::distance(beeObject->GetTransform().GetPosition(), at), 0.1f);
    Frames(12);
    EXPECT_TRUE(BeePool().IsIdle(*beeObject));
    EXPECT_FALSE(beeObject->IsActiveSelf());
    EXPECT_EQ(bee->GetFirstFlower(), nullptr);
    ExpectNear(beeObject->GetTransform().GetLocalScale(), Vector3(0.f));
}

TEST_F(ConnectionRoadTest, OverAMinuteTheCoinsRiseByThePaidBeesTimesTheIncomeAndNoMore) {
    coins.IncreaseCoins(3.f);
    ConnectAsValidator(hive, flower);
    Seconds(60);

    const int paid = IconsShown();
    // Each end sends a bee about every 3.1 s (a pause of 0.75 to 1.5 s, then the 2 s cooldown).
    EXPECT_GE(paid, 30);
    EXPECT_LE(paid, BeesSpawned());
    EXPECT_FLOAT_EQ(coins.GetCoin(), 3.f + static_cast<float>(paid) * upgrades.GetIncome());
    // Every bee that has not paid yet is still on its way: at most one per road in flight, plus
    // one shrinking.
    EXPECT_LE(BeesSpawned() - paid, 4);
    // The pool reuses its bees: a handful of objects carry all the flights.
    EXPECT_LE(DistinctBees().size(), 6u);
    // Both ends earn.
    int atHive = 0, atFlower = 0;
    for (engine::GameObject* go : factory.GetAllExtensions()) {
        if (!go->GetComponent<Extension::IncomeUI>()) continue;
        (go->GetTransform().GetPosition().x < 1.5f ? atHive : atFlower) += 1;
    }
    EXPECT_GT(atHive, 10);
    EXPECT_GT(atFlower, 10);
}

TEST_F(ConnectionRoadTest, EachConnectPlaysAPulseAndCountsATutorialStepWhileTheTutorialRuns) {
    ASSERT_TRUE(tutor.IsEnableTutor());
    ASSERT_TRUE(SettingsData::IsEnableVibro());
    const int pulses = engine.GetHaptics().GetPulseCount();
    ConnectAsValidator(hive, flower);
    EXPECT_EQ(engine.GetHaptics().GetPulseCount(), pulses + 2);
    EXPECT_EQ(tutor._currentCount, 2);
    // Both ends wrote a record naming the other.
    EXPECT_EQ(hive->GetFlowerJson().AllConnects.size(), 1u);
    ExpectNear(hive->GetFlowerJson().AllConnects[0], flower->GetTransform().GetPosition());
    EXPECT_TRUE(hive->GetFlowerJson().IsHive);
    EXPECT_FALSE(flower->GetFlowerJson().IsHive);
    ExpectNear(flower->GetFlowerJson().Position, Vector3(3, 0, 0));

    // A restored connection makes no pulse and writes nothing, but still counts.
    Flowers::Flower* third = Node(false, Vector3(0, 0, 3));
    third->Init(flower);
    third->Connect(flower, false);
    EXPECT_EQ(engine.GetHaptics().GetPulseCount(), pulses + 2);
    EXPECT_TRUE(third->GetFlowerJson().AllConnects.empty());
    EXPECT_EQ(tutor._currentCount, 3);
    EXPECT_FALSE(tutor.IsEnableTutor()) << "the third step ends the tutorial";
    third->Connect(flower, false);
    EXPECT_EQ(tutor._currentCount, 3) << "no steps once the tutorial is over";
}

TEST_F(ConnectionRoadTest, WithVibrationOffConnectingSendsNoPulse) {
    SettingsData::SwapSettingVibro();
    ASSERT_FALSE(SettingsData::IsEnableVibro());
    ConnectAsValidator(hive, flower);
    EXPECT_EQ(engine.GetHaptics().GetPulseCount(), 0);
}

}  // namespace
