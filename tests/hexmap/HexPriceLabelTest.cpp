// The waiting tile's price label: its lock follows the wallet exactly while it is shown; and the
// bounce-and-spin of a tile's model.

#include <gtest/gtest.h>

#include "HexMapFixture.h"
#include "engine/Callback.h"
#include "engine/Tween.h"
#include "hexmap/HexAnimation.h"
#include "hexmap/HexPriceUpdater.h"

using content::LevelTile;
using engine::Vector3;
using Hex::HexType;
using hexmaptest::ExpectNear;
using hexmaptest::RoundLevel;

namespace {

// A map with three closed flower tiles, two of them already offered with a price label. Tests
// change the wallet and read the label's look straight away, without stepping frames, so the label
// has to react within the wallet call itself.
class HexPriceLabelTest : public hexmaptest::HexMapFixture {
protected:
    void SetUp() override {
        // Two flower tiles beside the hive; (2, 0) lies beyond (1, 0).
        Build(RoundLevel(2, {{{1, 0}, HexType::Flower, false},
                             {{0, 1}, HexType::Flower, false},
                             {{2, 0}, HexType::Flower, false}}));
        ShowFreshMap();
        Frames(10);
        // Connecting the hive offers its direct neighbours. (2, 0) is two tiles away and stays
        // unoffered until a test opens it.
        Checker(0, 0).Connected(nullptr);  // (1, 0) and (0, 1) wait at 10
        Frames(40);
    }

    struct Look {
        bool LockOpen;
        bool LockClose;
        float CoinAlpha;
        float TextAlpha;
    };
    // Reads the label through the updater on the tile's canvas, which also works while the canvas
    // is hidden.
    Look LabelLook(int q, int r) {
        engine::Transform& canvas = Tile(q, r)._canvas->GetTransform();
        auto* updater = canvas.GetGameObject().GetComponent<Hex::HexPriceUpdater>();
        return {updater->_lockOpen->IsActiveSelf(), updater->_lockClose->IsActiveSelf(), updater->_coinImg->GetColor().a,
                updater->_text->GetColor().a};
    }
    // The two locks must be opposites, and the coin and text fade together. The alphas are
    // compared exactly, as 1 and 0.5 are set values and both exact in a float.
    void ExpectAffordable(int q, int r, bool affordable) {
        const Look look = LabelLook(q, r);
        EXPECT_EQ(look.LockOpen, affordable) << q << ", " << r;
        EXPECT_EQ(look.LockClose, !affordable) << q << ", " << r;
        EXPECT_EQ(look.CoinAlpha, affordable ? 1.f : 0.5f) << q << ", " << r;
        EXPECT_EQ(look.TextAlpha, affordable ? 1.f : 0.5f) << q << ", " << r;
    }
};

TEST_F(HexPriceLabelTest, CoinsEqualToThePriceShowTheOpenLockFullyOpaque) {
    ExpectAffordable(1, 0, false);
    // Exactly the price is enough: the comparison includes equality.
    coins.IncreaseCoins(10.f);
    ExpectAffordable(1, 0, true);
}

TEST_F(HexPriceLabelTest, TheLockFollowsEveryWalletChangeAndLeavesTheColourAlone) {
    // Only the alpha may differ between affordable and not, so red, green and blue are compared
    // before and after.
    const engine::Color before = Tile(1, 0)._price->GetColor();
    coins.IncreaseCoins(12.f);
    ExpectAffordable(1, 0, true);
    // A negative amount takes coins away: 12 - 3 = 9 is below 10, and the next coin brings the
    // wallet back to exactly 10.
    coins.IncreaseCoins(-3.f);
    ExpectAffordable(1, 0, false);
    coins.IncreaseCoins(1.f);
    ExpectAffordable(1, 0, true);
    const engine::Color after = Tile(1, 0)._price->GetColor();
    EXPECT_EQ(after.r, before.r);
    EXPECT_EQ(after.g, before.g);
    EXPECT_EQ(after.b, before.b);
}

TEST_F(HexPriceLabelTest, TwoLabelsWithDifferentPricesShowDifferentLocks) {
    // One price level up adds the fixture's 50 percent: 10 * 1.5 = 15. (1, 0) was offered earlier
    // and keeps its 10.
    prices.IncreaseLvlPriceHex();
    Tile(2, 0).TurnOpen();  // asks 15
    Frames(40);
    ASSERT_EQ(Tile(2, 0).GetPrice(), 15.f);
    // 12 lies between the two prices, so one wallet value must give two different locks. Three
    // more coins reach 15.
    coins.IncreaseCoins(12.f);
    ExpectAffordable(1, 0, true);
    ExpectAffordable(2, 0, false);
    coins.IncreaseCoins(3.f);
    ExpectAffordable(2, 0, true);
}

TEST_F(HexPriceLabelTest, AHiddenLabelIgnoresTheWalletAndRegistersOnceWhenShownAgain) {
    // Taken while the label is shown, so hiding it must lower the count by exactly one.
    const size_t viewers = coins.GetViewerCount();
    Tile(1, 0)._canvas->SetActive(false);
    EXPECT_EQ(coins.GetViewerCount(), viewers - 1);
    coins.IncreaseCoins(50.f);
    ExpectAffordable(1, 0, false);  // as it was when hidden

    // Shown again, it re-reads the tile's price: a restored price of 80 is now out of reach.
    Tile(1, 0).SetState(false, true, 80.f);
    EXPECT_EQ(coins.GetViewerCount(), viewers);
    ExpectAffordable(1, 0, false);
    // 50 + 30 = 80 meets the restored price. The coins earned while the label was hidden count as
    // well.
    coins.IncreaseCoins(30.f);
    ExpectAffordable(1, 0, true);
    Tile(1, 0).SetState(false, true, 0.f);  // shown again while shown: no second registration
    EXPECT_EQ(coins.GetViewerCount(), viewers);
}

// Buying does not hide the label at once. It stays registered with the wallet while it shrinks and
// leaves only when it is hidden.
TEST_F(HexPriceLabelTest, TheBoughtTilesShrinkingLabelShowsTheClosedLockUntilItIsGone) {
    coins.IncreaseCoins(15.f);
    const size_t viewers = coins.GetViewerCount();
    // The purchase itself changes the wallet, 15 - 10 = 5, so both labels asking 10 turn to the
    // closed lock.
    Tile(1, 0).Buy();  // leaves 5, below the price of 10
    ExpectAffordable(1, 0, false);
    ExpectAffordable(0, 1, false);
    Seconds(0.4f);
    EXPECT_TRUE(LabelShown(1, 0));
    EXPECT_EQ(coins.GetViewerCount(), viewers);
    // Now 0.6 s after the purchase: the canvas is off and its registration went with it.
    Seconds(0.2f);
    EXPECT_FALSE(LabelShown(1, 0));
    EXPECT_EQ(coins.GetViewerCount(), viewers - 1);
}

// ---- the bounce-and-spin ----

class Counter : public engine::Component {
public:
    // Counts calls, so a test can tell an action that never ran from one that ran twice.
    int Calls = 0;
    void Count() { ++Calls; }
};

// A bare tile with a model child and no map around it, so that only the animation moves the model.
class HexAnimationTest : public hexmaptest::HexMapFixture {
protected:
    HexAnimationTest() {
        // Wired before it wakes, as a template wires it.
        engine::GameObject* tile = GetScene().CreateObject("Tile");
        tile->SetActive(false);
        model = &GetScene().CreateObject("Model", &tile->GetTransform())->GetTransform();
        model->SetLocalPosition(Vector3(0.f, 0.2f, 0.f));
        model->SetLocalScale(Vector3(0.5f));
        animation = tile->AddComponent<Hex::HexAnimation>();
        animation->_model = model;
        // These numbers give the peaks the tests expect: height 0.2 + 1 = 1.2 and scale 0.5 * 2 =
        // 1. The time is that of one direction, so up and back take 1 s.
        animation->_distUp = 1.f;
        animation->_timeSpeed = 0.5f;
        animation->_increaseScale = 2.f;
        counter = tile->AddComponent<Counter>();
        tile->SetActive(true);
    }
    // The angle of the model's turn about x, 0 to 360, read from its rotation.
    float TurnAboutX() const {
        // For a turn about x alone, x and w are the sine and cosine of half the angle, so twice
        // their arctangent is the whole angle. A quaternion and its negative are the same
        // rotation: 270 degrees may come out as -90, and adding 360 makes the two agree.
        const engine::Quaternion q = model->GetLocalRotation();
        float degrees = 2.f * std::atan2(q.x, q.w) * engine::Rad2Deg;
        return degrees < 0.f ? degrees + 360.f : degrees;
    }

    engine::Transform* model = nullptr;
    Hex::HexAnimation* animation = nullptr;
    Counter* counter = nullptr;
};

TEST_F(HexAnimationTest, TheModelRisesAndGrowsThenComesBackTurningOnceAndTheActionRunsOnceAtTheEnd) {
    animation->StartAnimation(engine::Callback::Of<&Counter::Count>(counter));
    Seconds(0.25f);
    EXPECT_GT(model->GetLocalPosition().y, 0.2f);
    // Half of the way up is a quarter of the full turn. The model turns about 6 degrees a frame,
    // so the tolerance of 8 allows for being one frame off.
    EXPECT_NEAR(TurnAboutX(), 90.f, 8.f);
    Seconds(0.25f);
    ExpectNear(model->GetLocalPosition(), Vector3(0.f, 1.2f, 0.f), 1e-3f);
    ExpectNear(model->GetLocalScale(), Vector3(1.f), 1e-3f);
    EXPECT_NEAR(TurnAboutX(), 180.f, 2.f);
    // At the top only the first half is over, and the action belongs to the end of the second.
    EXPECT_EQ(counter->Calls, 0);
    Seconds(0.25f);
    EXPECT_NEAR(TurnAboutX(), 270.f, 8.f);  // counted on through 180, not back the short way
    // Brings the total to 1.05 s, a few frames past the end, so the last step has surely run.
    Seconds(0.3f);
    ExpectNear(model->GetLocalPosition(), Vector3(0.f, 0.2f, 0.f), 1e-3f);
    ExpectNear(model->GetLocalScale(), Vector3(0.5f), 1e-3f);
    EXPECT_EQ(counter->Calls, 1);
    // Another second shows that the action does not repeat, and the check below that no tween is
    // left running.
    Seconds(1.f);
    EXPECT_EQ(counter->Calls, 1);
    EXPECT_EQ(GetEngine().Tweens().GetActiveCount(), 0);
}

TEST_F(HexAnimationTest, TwoAnimationsInARowEachRunTheirOwnAction) {
    Counter* other = GetScene().CreateObject("Other")->AddComponent<Counter>();
    animation->StartAnimation(engine::Callback::Of<&Counter::Count>(counter));
    Seconds(0.5f);
    // Started at 0.5 s, when the first animation is only halfway. The first must still run its own
    // action at 1 s, and the second its own at 1.5 s.
    animation->StartAnimation(engine::Callback::Of<&Counter::Count>(other));
    Seconds(0.55f);
    EXPECT_EQ(counter->Calls, 1);
    // At 1.05 s only the first has ended. A second start that replaced the stored action would
    // show up here or in the counts below.
    EXPECT_EQ(other->Calls, 0);
    Seconds(0.5f);
    EXPECT_EQ(counter->Calls, 1);
    EXPECT_EQ(other->Calls, 1);
}

}  // namespace
