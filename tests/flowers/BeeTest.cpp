// Bee flight and payment: where a bee pays and where it does not, what it reads when, its pop-in,
// shrink and return, the retirement of strayed bees, and the wing and body loops.

#include <gtest/gtest.h>

#include "FlowerFixture.h"
#include "effects/PunchScaleFX.h"
#include "engine/Collider.h"
#include "flowers/BeeAnimation.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using flowertest::ExpectNear;

const Quaternion kAlongZ(1, 0, 0, 0);

class BeeTest : public flowertest::FlowerFixture {
protected:
    void SetUp() override {
        home = Node(false, Vector3(0, 0, 0));
        Frames(1);
    }

    // A bee leaving `from`'s centre at bee height, heading along +z.
    Bees::Bee* Launch(Flowers::Flower* from, const Vector3& at = Vector3(0, 0.5f, 0)) {
        engine::GameObject* go = factory.AddBee(at, kAlongZ, from);
        EXPECT_NE(go, nullptr);
        return go ? go->GetComponent<Bees::Bee>() : nullptr;
    }

    // Steps until the bee starts shrinking, at most `maxSeconds`; false if it never does.
    bool FlyUntilArrival(Bees::Bee* bee, double maxSeconds = 10) {
        for (int f = 0; f < static_cast<int>(maxSeconds * 60) && !bee->IsDespawning(); ++f) Frames(1);
        return bee->IsDespawning();
    }

    Flowers::Flower* home = nullptr;
};

TEST_F(BeeTest, ABeePaysAtTheFirstOtherNodeItMeetsAndNotAtItsOwn) {
    Flowers::Flower* target = Node(true, Vector3(0, 0, 3));
    Frames(1);
    Bees::Bee* bee = Launch(home);
    // It starts inside its own node's sphere: that meeting is ignored and it flies on.
    Frames(10);
    EXPECT_FALSE(bee->IsDespawning());
    EXPECT_FLOAT_EQ(coins.GetCoin(), 0.f);
    ASSERT_TRUE(FlyUntilArrival(bee));
    EXPECT_FLOAT_EQ(coins.GetCoin(), 1.f);
    EXPECT_EQ(IconsShown(), 1);
    EXPECT_TRUE(PricesOf(target)->_punchScaleFX->IsScaling());
    // About where the spheres meet: the target's sphere reaches to z = 2.4.
    EXPECT_GT(bee->GetTransform().GetPosition().z, 2.1f);
    EXPECT_LT(bee->GetTransform().GetPosition().z, 2.5f);
}

TEST_F(BeeTest, ABeeShrinkingThroughASecondNodePaysNothingMore) {
    Node(false, Vector3(0, 0, 2));
    Node(false, Vector3(0, 0, 3.3f));
    Frames(1);
    Bees::Bee* bee = Launch(home);
    bee->_timeScale = 1.f;  // long enough a shrink to reach the second node
    ASSERT_TRUE(FlyUntilArrival(bee));
    EXPECT_FLOAT_EQ(coins.GetCoin(), 1.f);
    Seconds(0.9);
    EXPECT_GT(bee->GetTransform().GetPosition().z, 2.8f) << "the bee has entered the second node";
    EXPECT_FLOAT_EQ(coins.GetCoin(), 1.f);
    EXPECT_EQ(IconsShown(), 1);
    Seconds(0.2);
    EXPECT_TRUE(BeePool().IsIdle(bee->GetGameObject()));
}

TEST_F(BeeTest, ANodeWithoutPricesStopsTheBeeUnpaid) {
    engine::GameObject* bare = engine.GetScene().CreateObject("Bare");
    bare->SetActive(false);  // wired to the data assets before it wakes, and to nothing else
    bare->GetTransform().SetPosition(Vector3(0, 0, 3));
    auto* node = bare->AddComponent<Flowers::Flower>();
    node->_tutorData = &tutor;
    node->_poolObject = &factory;
    node->_saveData = &save;
    node->_mapBounds = &bounds;
    bare->AddComponent<engine::SphereCollider>(0.6f)->SetCenter(Vector3(0, 0.45f, 0));
    bare->SetActive(true);
    Frames(1);
    Bees::Bee* bee = Launch(home);
    ASSERT_TRUE(FlyUntilArrival(bee));
    EXPECT_FLOAT_EQ(coins.GetCoin(), 0.f);
    EXPECT_EQ(IconsShown(), 0);
    Seconds(0.3);
    EXPECT_TRUE(BeePool().IsIdle(bee->GetGameObject()));
}

TEST_F(BeeTest, SpeedIsReadAtActivationAndIncomeAtPayment) {
    Node(false, Vector3(0, 0, 4));
    Frames(1);
    Bees::Bee* slow = Launch(home);
    upgrades.SetSpeed(5.f);
    EXPECT_FLOAT_EQ(slow->GetSpeed(), 2.f);
    const float z0 = slow->GetTransform().GetPosition().z;
    Frames(30);
    EXPECT_NEAR(slow->GetTransform().GetPosition().z - z0, 1.f, 0.02f) << "half a second at 2 units a second";

    Bees::Bee* fast = Launch(home, Vector3(0.3f, 0.5f, 0));
    EXPECT_FLOAT_EQ(fast->GetSpeed(), 5.f);
    EXPECT_FLOAT_EQ(slow->GetSpeed(), 2.f);

    upgrades.SetIncome(3.f);
    ASSERT_TRUE(FlyUntilArrival(fast));
    EXPECT_FLOAT_EQ(coins.GetCoin(), 3.f);
    upgrades.SetIncome(7.f);
    ASSERT_TRUE(FlyUntilArrival(slow));
    EXPECT_FLOAT_EQ(coins.GetCoin(), 10.f);
}

TEST_F(BeeTest, ABeePopsInFromNothingAndComesBackFromThePoolForEachFlight) {
    Node(false, Vector3(0, 0, 3));
    Frames(1);
    Bees::Bee* bee = Launch(home);
    ExpectNear(bee->GetTransform().GetLocalScale(), Vector3(0.f));
    const float s = bee->_model->GetLocalScale().x;
    EXPECT_GE(s, bee->_minScale);
    EXPECT_LE(s, bee->_maxScale);
    Seconds(bee->_timeScale + 0.05);
    ExpectNear(bee->GetTransform().GetLocalScale(), bee->GetFirstScale());
    ASSERT_TRUE(FlyUntilArrival(bee));
    Seconds(bee->_timeScale + 0.05);
    ASSERT_TRUE(BeePool().IsIdle(bee->GetGameObject()));

    // The pool hands out the same bee again, re-started: it pays once more, once.
    Bees::Bee* again = Launch(home);
    EXPECT_EQ(again, bee);
    EXPECT_FALSE(again->IsDespawning());
    EXPECT_EQ(again->GetFirstFlower(), home);
    ExpectNear(again->GetTransform().GetLocalScale(), Vector3(0.f));
    ASSERT_TRUE(FlyUntilArrival(again));
    Seconds(1);
    EXPECT_FLOAT_EQ(coins.GetCoin(), 2.f);
}

// A bee whose road ends where no node stands would otherwise fly on for ever.
TEST_F(BeeTest, AStrayedBeeGoesBackToItsPoolUnpaidOnceItIsFartherOutsideTheMapThanItsRoadIsLong) {
    Node(false, Vector3(3, 0, 0));
    Frames(1);
    upgrades.SetSpeed(8.f);
    SpawnerOf(home)->_coolDown = 1000.f;
    home->_flowerConnection->Init(Vector3(0, 0.3f, 8));
    home->_flowerConnection->AddRoadView(Vector3(0, 0.3f, 8), true);
    Roads::Road* road = SpawnerOf(home)->GetAllRoads()[0];
    EXPECT_NEAR(road->GetLength(), 8.f, 1e-4f);
    Seconds(1.05);
    ASSERT_EQ(BeesSpawned(), 1);
    auto* bee = factory.GetAllBees()[0]->GetComponent<Bees::Bee>();

    // The map reaches z = 0 and the road z = 8 (it starts on the node's centre line); the bee
    // may stray 8 more.
    while (bee->GetTransform().GetPosition().z < 15.8f) {
        Frames(1);
        ASSERT_FALSE(bee->IsDespawning()) << "retired too early, at z = " << bee->GetTransform().GetPosition().z;
    }
    Seconds(0.2);
    EXPECT_TRUE(bee->IsDespawning());
    EXPECT_LT(bee->GetTransform().GetPosition().z, 18.f);
    Seconds(bee->_timeScale + 0.05);
    EXPECT_TRUE(BeePool().IsIdle(bee->GetGameObject()));
    EXPECT_FLOAT_EQ(coins.GetCoin(), 0.f);
    EXPECT_EQ(IconsShown(), 0);
}

TEST_F(BeeTest, AnEmitterWhoseRoadLeadsNowhereKeepsItsBeePoolBounded) {
    SpawnerOf(home)->_coolDown = 0.1f;
    home->_flowerConnection->Init(Vector3(-6, 0.3f, 0));
    home->_flowerConnection->AddRoadView(Vector3(-6, 0.3f, 0), true);
    Seconds(120);
    // A bee about every 1.2 s, each out for some 6 s before it is retired: without the
    // retirement a hundred bees would be in the air.
    EXPECT_GE(BeesSpawned(), 80);
    EXPECT_LE(BeesOut(), 8);
    EXPECT_LE(DistinctBees().size(), 10u);
    EXPECT_FLOAT_EQ(coins.GetCoin(), 0.f);
}

TEST_F(BeeTest, WingsFlapAndTheBodyBobsForTheBeesWholeLifeInAndOutOfThePool) {
    Bees::Bee* bee = Launch(home);
    auto* animation = bee->GetGameObject().GetComponent<Bees::BeeAnimation>();
    ASSERT_NE(animation, nullptr);
    auto yaw = [](engine::Transform* t) {
        float y = t->GetLocalEulerAngles().y;
        return y > 180.f ? y - 360.f : y;
    };
    float leftMin = 1e9f, leftMax = -1e9f, rightMin = 1e9f, rightMax = -1e9f, bodyMax = -1e9f;
    auto sample = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            leftMin = std::min(leftMin, yaw(animation->_wingLeft));
            leftMax = std::max(leftMax, yaw(animation->_wingLeft));
            rightMin = std::min(rightMin, yaw(animation->_wingRight));
            rightMax = std::max(rightMax, yaw(animation->_wingRight));
            bodyMax = std::max(bodyMax, animation->_body->GetLocalPosition().y);
        }
    };
    sample(60);
    EXPECT_NEAR(leftMin, animation->_minLeftY, 3.f);
    EXPECT_NEAR(leftMax, animation->_maxLeftY, 3.f);
    EXPECT_NEAR(rightMin, animation->_maxRightY, 3.f);
    EXPECT_NEAR(rightMax, animation->_minRightY, 3.f);
    EXPECT_NEAR(bodyMax, animation->_targetMoveY, 0.005f);

    factory.RemoveObject(PoolType::Bee, &bee->GetGameObject());
    const float before = yaw(animation->_wingLeft);
    Frames(2);
    EXPECT_NE(yaw(animation->_wingLeft), before) << "the loops run on while the bee waits in the pool";
}

}  // namespace
