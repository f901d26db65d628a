/*
 * Exercises the coin wallet: how its amount is stored and clamped, and how its list of update
 * callbacks behaves, including when a callback edits that list mid-pass. Each test registers
 * methods of a logging receiver, changes the amount with IncreaseCoins, and compares the log to
 * see which callbacks ran and in what order. The receiver needs its wallet pointer set before a
 * callback that uses the wallet runs, which the fixture's setup does.
 */
#include <string>
#include <vector>

#include "economy/CoinData.h"
#include "economy/EconomyFixture.h"

using Coins::CoinData;

namespace {

// Viewers that log their runs; some change the list they are run from.
struct Viewers {
    CoinData* coins = nullptr;
    std::vector<std::string> log;

    void A() { log.push_back("A"); }
    void B() { log.push_back("B"); }
    void C() { log.push_back("C"); }
    void RemovesItself() {
        log.push_back("R");
        // A newly built callback removes the registered one because entries match by method and
        // receiver, not by identity.
        coins->RemoveUpdateView(engine::Callback::Of<&Viewers::RemovesItself>(this));
    }
    void AddsC() {
        log.push_back("+C");
        coins->AddUpdateView(engine::Callback::Of<&Viewers::C>(this));
    }
    // The cast drops the fraction, so 35.5 is logged as "35".
    void ReadsAmount() { log.push_back(std::to_string(static_cast<int>(coins->GetCoin()))); }
};

class CoinDataTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        _coins._defaultValue = 25;
        _viewers.coins = &_coins;
    }
    // Binds to the fixture's own receiver, so two calls with the same method give callbacks that
    // the wallet treats as one.
    template <auto Method>
    engine::Callback Viewer() {
        return engine::Callback::Of<Method>(&_viewers);
    }
    const std::vector<std::string>& Log() const { return _viewers.log; }

    CoinData _coins;
    Viewers _viewers;
};

}  // namespace

TEST_F(CoinDataTest, AFreshWalletHoldsTheDefaultAndNeverGoesBelowZero) {
    EXPECT_FALSE(Prefs().HasKey("TotalCoin"));
    EXPECT_FLOAT_EQ(_coins.GetCoin(), 25.f);

    _coins.AddUpdateView(Viewer<&Viewers::ReadsAmount>());
    _coins.IncreaseCoins(10.5f);
    EXPECT_FLOAT_EQ(_coins.GetCoin(), 35.5f);
    _coins.IncreaseCoins(-1000.f);
    EXPECT_EQ(_coins.GetCoin(), 0.f);
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(Prefs().GetFloat("TotalCoin", -1.f), 0.f);
    // Viewers run after the amount is stored, overdrawn or not.
    EXPECT_EQ(Log(), (std::vector<std::string>{"35", "0"}));

    // A wallet at 0 is not a fresh one: the default does not come back.
    Restart();
    EXPECT_EQ(_coins.GetCoin(), 0.f);
    _coins.IncreaseCoins(7.f);
    Restart();
    EXPECT_FLOAT_EQ(_coins.GetCoin(), 7.f);
}

TEST_F(CoinDataTest, ViewersAreHeldOnceAndRemovedOnlyWhenRegistered) {
    _coins.AddUpdateView(Viewer<&Viewers::A>());
    _coins.AddUpdateView(Viewer<&Viewers::B>());
    _coins.AddUpdateView(Viewer<&Viewers::A>());
    EXPECT_EQ(_coins.GetViewerCount(), 2u);

    _coins.RemoveUpdateView(Viewer<&Viewers::C>());
    Viewers other;
    _coins.RemoveUpdateView(engine::Callback::Of<&Viewers::A>(&other));  // same operation, other receiver
    _coins.IncreaseCoins(1.f);
    EXPECT_EQ(Log(), (std::vector<std::string>{"A", "B"}));

    _coins.RemoveUpdateView(Viewer<&Viewers::A>());
    _coins.IncreaseCoins(1.f);
    EXPECT_EQ(Log(), (std::vector<std::string>{"A", "B", "B"}));

    // Init empties the viewer list, so the next increase leaves the log at its three entries.
    _coins.Init();
    EXPECT_EQ(_coins.GetViewerCount(), 0u);
    _coins.IncreaseCoins(1.f);
    EXPECT_EQ(Log().size(), 3u);
}

TEST_F(CoinDataTest, AViewerRemovingItselfHidesTheNextOneForThatPassOnly) {
    _coins.AddUpdateView(Viewer<&Viewers::A>());
    _coins.AddUpdateView(Viewer<&Viewers::RemovesItself>());
    _coins.AddUpdateView(Viewer<&Viewers::B>());
    _coins.AddUpdateView(Viewer<&Viewers::C>());

    // With A, R, B, C registered, R's removal at index 1 moves B into that slot while the pass
    // goes on to index 2, which is now C. The second pass reaches B again.
    _coins.IncreaseCoins(1.f);
    EXPECT_EQ(Log(), (std::vector<std::string>{"A", "R", "C"}));
    EXPECT_EQ(_coins.GetViewerCount(), 3u);

    _coins.IncreaseCoins(1.f);
    EXPECT_EQ(Log(), (std::vector<std::string>{"A", "R", "C", "A", "B", "C"}));
}

TEST_F(CoinDataTest, AViewerAddedDuringAPassRunsInThatPass) {
    _coins.AddUpdateView(Viewer<&Viewers::AddsC>());
    _coins.AddUpdateView(Viewer<&Viewers::A>());
    _coins.AddUpdateView(engine::Callback{});  // an empty entry is skipped

    // C is appended behind the empty entry while the pass is at its first viewer, and still runs
    // last in that same pass.
    _coins.IncreaseCoins(1.f);
    EXPECT_EQ(Log(), (std::vector<std::string>{"+C", "A", "C"}));
    // Already registered: the second pass adds nothing.
    _coins.IncreaseCoins(1.f);
    EXPECT_EQ(Log(), (std::vector<std::string>{"+C", "A", "C", "+C", "A", "C"}));
}
