/*
 * Checks that a coin label shows its wallet in compact form from creation on and after each
 * change. The wallet keeps a count of viewers: a label joins it when built, stays in it while
 * hidden and leaves it when destroyed. The label is wired while inactive and switched on last, so
 * it wakes with its wallet and text already set.
 */
#include "economy/CoinData.h"
#include "economy/CoinView.h"
#include "economy/EconomyFixture.h"
#include "engine/Scene.h"
#include "engine/Ui.h"

using Coins::CoinData;
using Coins::CoinView;

namespace {

class CoinViewTest : public EngineFixture {
protected:
    engine::Text* BuildLabel() {
        _label = GetEngine().GetScene().CreateObject("CoinLabel");
        _label->SetActive(false);
        auto* text = _label->AddComponent<engine::Text>();
        auto* view = _label->AddComponent<CoinView>();
        view->_coinData = &_coins;
        view->_coin = text;
        _label->SetActive(true);
        return text;
    }
    CoinData _coins;
    engine::GameObject* _label = nullptr;
};

}  // namespace

TEST_F(CoinViewTest, ShowsTheWalletFromCreationAndOnEveryChange) {
    _coins._defaultValue = 1500;
    engine::Text* text = BuildLabel();
    EXPECT_EQ(text->GetText(), "1.5K");
    EXPECT_EQ(_coins.GetViewerCount(), 1u);

    // 1500 - 600 shows 900; taking 5000 from that shows 0, not a negative amount.
    _coins.IncreaseCoins(-600);
    EXPECT_EQ(text->GetText(), "900");
    _coins.IncreaseCoins(-5000);
    EXPECT_EQ(text->GetText(), "0");
    _coins.IncreaseCoins(2500000);
    EXPECT_EQ(text->GetText(), "2.5M");
}

TEST_F(CoinViewTest, AHiddenLabelStaysRegisteredAndADestroyedOneLeaves) {
    engine::Text* text = BuildLabel();
    _label->SetActive(false);
    _coins.IncreaseCoins(42);
    EXPECT_EQ(text->GetText(), "42");

    GetEngine().GetScene().Destroy(_label);
    // The viewer count is read only after a frame has run since the destroy call.
    StepFrames(1);
    EXPECT_EQ(_coins.GetViewerCount(), 0u);
    _coins.IncreaseCoins(1);  // would run a dead label if it had stayed
    EXPECT_EQ(_coins.GetCoin(), 43.f);
}
