// The flower upgrade panel, the connection price tag and the exit prompt, in the real scene.

#include "input/TouchFixture.h"

#include "engine/Tween.h"
#include "frame/ExitUI.h"
#include "panels/FlowerSettingsView.h"
#include "panels/PriceConnect.h"
#include "tutorial/TutorData.h"

namespace touch {
namespace {

class PanelTest : public TouchFixture {
public:
    FlowerSettingsView& Panel() { return *parts().FlowerPanel; }
    // The settings component sits on the same game object as the node, so a tile's coordinates are
    // enough to reach it.
    Flowers::FlowerSettings* Settings(int q, int r) {
        return Node(q, r)->GetGameObject().GetComponent<Flowers::FlowerSettings>();
    }
    // Looks at the panel's body, which stays active while it pops out. Tests that expect the panel
    // closed must therefore let some time pass first.
    bool Open() { return Panel()._model->GetGameObject().IsActiveSelf(); }
    // A click on the panel's button, through the real touch path.
    void ClickUpgrade() { Tap(Centre(Panel()._upgrade)); }
};

TEST_F(PanelTest, ATapOpensThePanelOverTheNodeAndItsButtonBuysOneLevelForTheShownPrice) {
    Flowers::FlowerSettings* settings = Settings(0, 1);
    SetCoins(1000.f);
    Tap(At(0, 1));
    ASSERT_TRUE(Open());
    game->Seconds(0.5);
    EXPECT_EQ(Panel()._lvl->GetText(), "1/" + std::to_string(settings->GetMaxLvl()));
    EXPECT_EQ(Panel()._name->GetText(), settings->GetName());
    EXPECT_FALSE(Panel()._maxInfo->IsActiveSelf());
    EXPECT_TRUE(Panel()._priceInfo->IsActiveSelf());
    EXPECT_TRUE(Panel()._upgrade->IsInteractable());
    // Placed at the node's screen point.
    const engine::Vector3 p = Panel().GetTransform().GetPosition();
    // The panel lives in screen pixels, so the node's world position is projected before
    // comparing. Only x and y matter for the placement.
    const engine::Vector3 node = engine().GetMainCamera()->WorldToScreenPoint(Node(0, 1)->GetTransform().GetPosition());
    EXPECT_NEAR(p.x, node.x, 0.01f);
    EXPECT_NEAR(p.y, node.y, 0.01f);

    // Read before the click, since the purchase raises the level and the panel's price belongs to
    // the level about to be bought.
    const float price = Panel().GetPriceLvlUp();
    ClickUpgrade();
    EXPECT_EQ(settings->GetLvl(), 2);
    EXPECT_FLOAT_EQ(Coins(), 1000.f - price);
    game->Seconds(0.5);
    EXPECT_FALSE(Open());
    EXPECT_EQ(Panel()._model->GetLocalScale(), engine::Vector3(0.f));
}

TEST_F(PanelTest, AtTheMaximumItShowsMaxAndTheButtonOnlyCloses) {
    Flowers::FlowerSettings* settings = Settings(0, 1);
    // Set before the tap, so the panel opens on a node that is already at its limit.
    settings->SetLevel(settings->GetMaxLvl());
    // The wallet is far from empty, so an unchanged balance below is due to the maximum level and
    // not to a lack of coins.
    SetCoins(1e6f);
    Tap(At(0, 1));
    game->Seconds(0.5);
    EXPECT_EQ(Panel()._priceUpgrade->GetText(), "MAX");
    EXPECT_TRUE(Panel()._maxInfo->IsActiveSelf());
    EXPECT_FALSE(Panel()._priceInfo->IsActiveSelf());
    EXPECT_TRUE(Panel()._upgrade->IsInteractable());
    ClickUpgrade();
    EXPECT_EQ(settings->GetLvl(), settings->GetMaxLvl());
    EXPECT_FLOAT_EQ(Coins(), 1e6f);
    game->Seconds(0.5);
    EXPECT_FALSE(Open());
}

TEST_F(PanelTest, ShortOfThePriceTheButtonWaitsAndIsEnabledInTheWalletNotificationThatReachesIt) {
    SetCoins(0.f);
    Tap(At(0, 1));
    const float price = Panel().GetPriceLvlUp();
    // The price must exceed one coin so that the first top-up, price - 1, is a real amount that
    // still falls short.
    ASSERT_GT(price, 1.f);
    EXPECT_FALSE(Panel()._upgrade->IsInteractable());
    // No frame runs between these calls and the checks, so the button has to change inside the
    // wallet's notification. With a price of 20 the wallet goes 19 (disabled), 20 (enabled), then
    // 19 again (still enabled).
    assets().CoinData.IncreaseCoins(price - 1.f);
    EXPECT_FALSE(Panel()._upgrade->IsInteractable());
    assets().CoinData.IncreaseCoins(1.f);
    EXPECT_TRUE(Panel()._upgrade->IsInteractable());
    // It stays enabled when the wallet drops again ...
    assets().CoinData.IncreaseCoins(-1.f);
    EXPECT_TRUE(Panel()._upgrade->IsInteractable());
    // ... but a click then buys nothing, disables it and waits for the price again.
    game->Seconds(0.5);
    ClickUpgrade();
    EXPECT_EQ(Settings(0, 1)->GetLvl(), 1);
    EXPECT_FLOAT_EQ(Coins(), price - 1.f);
    EXPECT_FALSE(Panel()._upgrade->IsInteractable());
    EXPECT_TRUE(Open());
    assets().CoinData.IncreaseCoins(1.f);
    EXPECT_TRUE(Panel()._upgrade->IsInteractable());
    ClickUpgrade();
    EXPECT_EQ(Settings(0, 1)->GetLvl(), 2);
    // Ending at exactly zero shows that the refused click took nothing and the accepted one
    // charged once.
    EXPECT_FLOAT_EQ(Coins(), 0.f);
}

TEST_F(PanelTest, OpeningItOnAnotherNodeRebindsTheButton) {
    SetCoins(1000.f);
    Tap(At(0, 1));
    // The second node is tapped while the panel is still open on the first, so the panel changes
    // owner without being closed in between.
    Tap(At(-1, 0));
    game->Seconds(0.5);
    EXPECT_EQ(Panel().GetShown(), Settings(-1, 0));
    ClickUpgrade();
    EXPECT_EQ(Settings(-1, 0)->GetLvl(), 2);
    // If the button had kept its binding to the first node, the one click would have raised this
    // level as well.
    EXPECT_EQ(Settings(0, 1)->GetLvl(), 1);
}

TEST_F(PanelTest, ReopeningWithinThePopOutKeepsItOpen) {
    SetCoins(1000.f);
    Tap(At(0, 1));
    game->Seconds(0.5);
    ClickUpgrade();  // closes it; the body would go after the pop-out
    Tap(At(0, 1));
    // Longer than the half second that closing is given in the other tests, so a switch-off left
    // over from the first closing would have taken the body away by now.
    game->Seconds(1.0);
    EXPECT_TRUE(Open());
    EXPECT_EQ(Panel()._model->GetLocalScale(), engine::Vector3(1.f));
}

TEST_F(PanelTest, WhileTheLessonRunsEachOpeningCountsAStep) {
    // The fixture stores 1 here to play after the lesson; 0 makes it count as still running.
    engine().Prefs().SetInt("Tutor", 0);
    const int before = assets().TutorData._currentCount;
    Tap(At(0, 1));
    Tap(At(-1, 0));
    // The second tap only moves the open panel to another node, and that counts as an opening too.
    EXPECT_EQ(assets().TutorData._currentCount, before + 2);
}

TEST_F(PanelTest, ThePriceTagShowsTheAffordableVariantFromExactlyThePriceAndCompactsLargePrices) {
    PriceConnect& tag = *assets().UiData.PriceConnect;
    const engine::Vector3 node = Node(0, 1)->GetTransform().GetPosition();
    struct Case {
        float Coins, Price;
        const char* Text;
        bool Affordable;
    };
    // Five coins for a price of five is affordable, four is not, and 1500 is shortened to 1.5K.
    // The tag is not hidden between cases, so it also has to swap variants while shown.
    const Case cases[] = {{5.f, 5.f, "5", true}, {4.f, 5.f, "5", false}, {1500.f, 1500.f, "1.5K", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        SetCoins(c.Coins);
        for (int i = 0; i < 30; ++i) {
            // A hover calls Show each frame. If every call started the growth again from zero, the
            // scale would not reach the 1 expected below.
            tag.Show(c.Price, node);  // every frame of a hover
            game->Frames(1);
        }
        EXPECT_EQ(tag._price->GetText(), c.Text);
        EXPECT_EQ(tag._truePrice->IsActiveSelf(), c.Affordable);
        EXPECT_EQ(tag._falsePrice->IsActiveSelf(), !c.Affordable);
        EXPECT_NEAR(tag._model->GetLocalScale().x, 1.f, 1e-3f);
        const engine::Vector3 at = engine().GetMainCamera()->WorldToScreenPoint(node);
        EXPECT_NEAR(tag.GetTransform().GetPosition().x, at.x, 1.f);
    }
    tag.Hide();
    // The second call arrives while the tag is already going away and must not disturb that: it
    // still ends disabled at scale zero.
    tag.Hide();
    game->Seconds(0.5);
    EXPECT_FALSE(tag.IsEnabled());
    EXPECT_EQ(tag._model->GetLocalScale(), engine::Vector3(0.f));
}

TEST_F(PanelTest, BackOpensTheExitPromptTwiceOverContinueClosesItExitQuits) {
    engine::GameObject* prompt = parts().ExitPrompt->_main;
    EXPECT_FALSE(prompt->IsActiveSelf());
    // The prompt is not closed between the two keys, so the second pass checks that a further
    // press keeps it open instead of toggling it.
    for (engine::Key key : {engine::Key::Escape, engine::Key::Back}) {
        Send(engine::InputEvent::KeyDown(key));
        Send(engine::InputEvent::KeyUp(key));
        EXPECT_TRUE(prompt->IsActiveSelf());
    }
    // Finds a button by its object name under "Box", so these names must match the ones the scene
    // gives its objects.
    auto button = [&](const char* name) {
        return prompt->GetTransform().Find("Box")->Find(name)->GetGameObject().GetComponent<engine::Button>();
    };
    Tap(Centre(button("Continue")));
    EXPECT_FALSE(prompt->IsActiveSelf());
    EXPECT_FALSE(engine().App().IsQuitRequested());
    // Continue closed the prompt, so it has to be opened again before Exit can be tapped.
    Send(engine::InputEvent::KeyDown(engine::Key::Escape));
    Send(engine::InputEvent::KeyUp(engine::Key::Escape));
    // The shade keeps touches off the map while it is open.
    EXPECT_TRUE(engine::EventSystem::GetCurrent()->IsPointerOverUI(At(0, 1)));
    Tap(Centre(button("Exit")));
    // Quitting is a request that the application records, which lets the test read it and carry on
    // to its end.
    EXPECT_TRUE(engine().App().IsQuitRequested());
}

}  // namespace
}  // namespace touch
