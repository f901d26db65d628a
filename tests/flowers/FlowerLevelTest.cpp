// Node levels: the prices a node holds over its life, the restore's level replay, the paid
// level-up, the connection price and the model swap.

#include <gtest/gtest.h>

#include "FlowerFixture.h"
#include "effects/PunchScaleFX.h"
#include "engine/Haptics.h"
#include "engine/Random.h"
#include "engine/Render.h"
#include "flowers/FlowerView.h"

namespace {

using engine::Vector3;
using flowertest::ExpectNear;

// Every test starts with one flower and one hive, both at level 1 and one frame old. Prices and
// cooldowns are checked straight after a call, while model swaps need frames stepped first because
// the view plays them over time.
class FlowerLevelTest : public flowertest::FlowerFixture {
protected:
    // The prices are set before the nodes are made because a node takes its prices at creation.
    // With the counter at 1, level 1 gives 100 x 1 x 1.11 = 111.
    void SetUp() override {
        // P(L) = 100 x hex counter x (1 + (10 + L) / 100): 111, 112, 113 ... while the counter is 1.
        prices._defaultPriceFlower = 100;
        prices._increasePercentPriceFlowerLvl = 10;
        flower = Node(false, Vector3(0, 0, 0));
        hive = Node(true, Vector3(4, 0, 0));
        Frames(1);
    }

    // Returns the container, not the level's model, which hangs under it as child 0. The shrink
    // and spring scale the container, so its scale shows how far a swap has come.
    static engine::Transform* ModelOf(Flowers::Flower* f) {
        return f->GetGameObject().GetComponent<Flowers::FlowerView>()->_model;
    }

    // Borrowed pointers: the nodes live in the engine's scene, which the fixture clears on
    // destruction.
    Flowers::Flower* flower = nullptr;
    Flowers::Flower* hive = nullptr;
};

TEST_F(FlowerLevelTest, ANewNodeAsksThePriceOfItsLevelForItsUpgradeAndItsConnection) {
    EXPECT_EQ(SettingsOf(flower)->GetLvl(), 1);
    EXPECT_FLOAT_EQ(SettingsOf(flower)->GetPriceUpLvl(), 111.f);
    EXPECT_FLOAT_EQ(PricesOf(flower)->GetPriceConnect(), 111.f);
    EXPECT_EQ(SettingsOf(flower)->GetName(), "Flower");
    EXPECT_EQ(SettingsOf(hive)->GetName(), "Hive");
    // Tiles bought later raise the prices of nodes made later, not of this one.
    prices.IncreaseLvlPriceHex();
    EXPECT_FLOAT_EQ(PricesOf(flower)->GetPriceConnect(), 111.f);
    // This node is created with the counter at 2, so its level-1 price is 100 x 2 x 1.11 = 222.
    Flowers::Flower* later = Node(false, Vector3(0, 0, 4));
    EXPECT_FLOAT_EQ(SettingsOf(later)->GetPriceUpLvl(), 222.f);
}

// The replay counts up from level 1, so targets 0, 1 and -3 leave no step to run, and price,
// spawner and cooldown keep their starting values.
TEST_F(FlowerLevelTest, SetLevelBelowTwoChangesNothing) {
    for (int target : {0, 1, -3}) {
        SettingsOf(flower)->SetLevel(target);
        EXPECT_EQ(SettingsOf(flower)->GetLvl(), 1);
        EXPECT_FLOAT_EQ(PricesOf(flower)->GetPriceConnect(), 111.f);
        EXPECT_EQ(SpawnerOf(flower)->GetLvl(), 1);
        EXPECT_FLOAT_EQ(SpawnerOf(flower)->GetCoolDown(), 2.f);
    }
    // Five frames are a third of the 0.25 s shrink, enough for a swap started by mistake to show
    // in the scale.
    Frames(5);
    ExpectNear(ModelOf(flower)->GetLocalScale(), Vector3(1.f));
}

// Going from 1 to 3 runs two steps: the connection price ends at P(3) = 113 and the cooldown at 2
// x 0.8 x 0.8 = 1.28 s. The upgrade price stays at 111, and no haptic pulse is given, unlike a
// paid level-up.
TEST_F(FlowerLevelTest, SetLevelThreeReplaysTwoStepsWithoutTouchingTheUpgradePrice) {
    const int pulses = engine.GetHaptics().GetPulseCount();
    SettingsOf(flower)->SetLevel(3);
    EXPECT_EQ(SettingsOf(flower)->GetLvl(), 3);
    EXPECT_FLOAT_EQ(PricesOf(flower)->GetPriceConnect(), 113.f);
    EXPECT_EQ(SpawnerOf(flower)->GetLvl(), 3);
    EXPECT_FLOAT_EQ(SpawnerOf(flower)->GetCoolDown(), 2.f * 0.8f * 0.8f);
    EXPECT_FLOAT_EQ(SettingsOf(flower)->GetPriceUpLvl(), 111.f);
    EXPECT_EQ(engine.GetHaptics().GetPulseCount(), pulses);
    EXPECT_TRUE(flower->GetFlowerJson().AllConnects.empty());

    // Both swaps fall due together and run in level order: the level-3 model is the one left.
    Seconds(0.3);
    engine::Transform* model = ModelOf(flower);
    ASSERT_EQ(model->GetChildCount(), 1);
    EXPECT_EQ(model->GetChild(0)->GetGameObject().GetName(), "FlowerModel3");
    Seconds(0.3);
    ExpectNear(model->GetLocalScale(), Vector3(1.f));
}

// The new level's price is the base for both: at level 2 the connection asks P(2) = 112 and the
// next upgrade 112 x 1.25 = 140.
TEST_F(FlowerLevelTest, APaidLevelUpAsksAQuarterMoreForTheNextOneAndSavesTheNode) {
    const int pulses = engine.GetHaptics().GetPulseCount();
    SettingsOf(flower)->Upgrade();
    EXPECT_EQ(SettingsOf(flower)->GetLvl(), 2);
    EXPECT_FLOAT_EQ(SettingsOf(flower)->GetPriceUpLvl(), 112.f * 1.25f);
    EXPECT_FLOAT_EQ(PricesOf(flower)->GetPriceConnect(), 112.f);
    EXPECT_EQ(SpawnerOf(flower)->GetLvl(), 2);
    EXPECT_FLOAT_EQ(SpawnerOf(flower)->GetCoolDown(), 1.6f);
    EXPECT_EQ(engine.GetHaptics().GetPulseCount(), pulses + 1);
    EXPECT_EQ(flower->GetFlowerJson().Level, 2);
    EXPECT_FLOAT_EQ(flower->GetFlowerJson().PriceUpLevel, 140.f);

    SettingsOf(flower)->Upgrade();
    // The quarter is added to P(3) = 113, not to the previous 140, so the markup does not
    // compound.
    EXPECT_FLOAT_EQ(SettingsOf(flower)->GetPriceUpLvl(), 141.25f) << "the fraction is kept";
    EXPECT_FLOAT_EQ(flower->GetFlowerJson().PriceUpLevel, 141.25f);
    // The level-up checks neither the maximum nor the wallet.
    for (int i = 0; i < 8; ++i) SettingsOf(flower)->Upgrade();
    // Two upgrades above and eight here take level 1 to 11, past the tuned maximum of 7.
    EXPECT_EQ(SettingsOf(flower)->GetLvl(), 11);
    EXPECT_GT(SettingsOf(flower)->GetLvl(), SettingsOf(flower)->GetMaxLvl());
}

TEST_F(FlowerLevelTest, AConnectionChargesHalfTheFullPriceRoundedToTheEvenCoin) {
    struct Case {
        float full, charged;
    };
    // Halves that end in .5 go to the even neighbour: 5 gives 2.5 and charges 2, 7 gives 3.5 and
    // charges 4, 111 gives 55.5 and charges 56. A price of 1 becomes free.
    const Case cases[] = {{100, 50}, {5, 2}, {7, 4}, {3, 2}, {1, 0}, {111, 56}};
    Flowers::FlowerPrices* p = PricesOf(flower);
    for (const Case& c : cases) {
        p->_priceConnect = c.full;
        EXPECT_FLOAT_EQ(p->GetChargedPrice(), c.charged) << "full price " << c.full;
    }
    p->_priceConnect = 100;
    // The wallet is compared with the charged 50, not the full 100, and holding exactly that
    // amount is enough.
    coins.IncreaseCoins(49);
    EXPECT_FALSE(p->IsEnoughCoins());
    coins.IncreaseCoins(1);
    EXPECT_TRUE(p->IsEnoughCoins());
    p->Bought();
    EXPECT_FLOAT_EQ(coins.GetCoin(), 0.f);
    p->_priceConnect = 7;
    coins.IncreaseCoins(10);
    p->Bought();
    // The charge for 7 is 4, so 10 coins leave 6.
    EXPECT_FLOAT_EQ(coins.GetCoin(), 6.f);
    // Without a price tag built the tag calls do nothing.
    p->ShowPriceConnect();
    p->Hide();
}

TEST_F(FlowerLevelTest, IncomeAtANodePaysTheGlobalIncomeShowsTheIconAndPunches) {
    upgrades.SetIncome(2.5f);
    SettingsOf(hive)->SetLevel(4);
    Flowers::FlowerPrices* p = PricesOf(hive);
    p->GetIncome();
    EXPECT_FLOAT_EQ(coins.GetCoin(), 2.5f) << "the node's level does not change the income";
    EXPECT_EQ(IconsShown(), 1);
    ExpectNear(factory.GetAllExtensions().back()->GetTransform().GetPosition(), p->_spawnCoinFX->GetPosition());
    // No frame has been stepped since GetIncome, so the punch must start within that call.
    EXPECT_TRUE(p->_punchScaleFX->IsScaling());
}

TEST_F(FlowerLevelTest, TheViewShowsTheLevelOneModelAndSwapsItBehindAShrinkAndASpring) {
    // The placeholder is hidden; the level-1 model hangs at the container's origin.
    auto* view = flower->GetGameObject().GetComponent<Flowers::FlowerView>();
    EXPECT_FALSE(view->_meshRenderer->IsEnabled());
    engine::Transform* model = view->_model;
    ASSERT_EQ(model->GetChildCount(), 1);
    engine::Transform* first = model->GetChild(0);
    EXPECT_EQ(first->GetGameObject().GetName(), "FlowerModel1");
    ExpectNear(first->GetLocalPosition(), Vector3(0.f));
    ExpectNear(first->GetLocalScale(), Vector3(1.f));
    // The flower's yaw is not pinned to one value, only to a whole number of degrees below 359.
    const float yaw = first->GetLocalEulerAngles().y;
    EXPECT_NEAR(yaw, std::round(yaw), 1e-3f);
    EXPECT_LT(yaw, 359.f);
    // The hive turns its container instead.
    engine::Transform* hiveModel = ModelOf(hive);
    ExpectNear(hiveModel->GetLocalEulerAngles(), Vector3(0, 45, 0), 1e-3f);
    EXPECT_EQ(hiveModel->GetChild(0)->GetGameObject().GetName(), "HiveModel1");
    ExpectNear(hiveModel->GetChild(0)->GetLocalEulerAngles(), Vector3(0.f), 1e-3f);

    SettingsOf(flower)->Upgrade();
    // Eight frames are about 0.13 s, roughly halfway through the 0.25 s shrink.
    Frames(8);
    EXPECT_LT(model->GetLocalScale().x, 1.f);
    EXPECT_GT(model->GetLocalScale().x, 0.f);
    EXPECT_EQ(model->GetChild(0), first) << "the old model stays while the container shrinks";
    // Seventeen frames in all are about 0.28 s, just past the shrink, so the swap is done.
    Frames(9);
    ASSERT_EQ(model->GetChildCount(), 1);
    EXPECT_EQ(model->GetChild(0)->GetGameObject().GetName(), "FlowerModel2");
    // The old model goes back to its pool instead of being destroyed, which is why `first` can
    // still be read here.
    EXPECT_TRUE(factory.GetManagerPool().GetPool(PoolType::Flower)->IsIdle(first->GetGameObject()));
    Seconds(0.3);
    ExpectNear(model->GetLocalScale(), Vector3(1.f));
}

}  // namespace
