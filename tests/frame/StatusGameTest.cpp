#include <gtest/gtest.h>

#include "frame/StatusGame.h"

namespace {

struct Recorder {
    std::vector<std::string>* log = nullptr;
    StatusGame* status = nullptr;
    void A() { log->push_back("A"); }
    void B() { log->push_back("B"); }
    void AddsBToLose() {
        log->push_back("adder");
        status->AddActionLose(engine::Callback::Of<&Recorder::B>(this));
    }
};

struct StatusGameFixture : ::testing::Test {
    StatusGame status;
    std::vector<std::string> log;
    Recorder r{&log, &status};
    engine::Callback a = engine::Callback::Of<&Recorder::A>(&r);
    engine::Callback b = engine::Callback::Of<&Recorder::B>(&r);
};

}  // namespace

TEST_F(StatusGameFixture, EmptyRunsStillSetTheStopFlagForWinAndLoseOnly) {
    status.ExecuteStart();
    status.ExecuteCutscene();
    status.ExecuteTurnController();
    EXPECT_FALSE(status.IsStopGame());
    status.ExecuteWin();
    EXPECT_TRUE(status.IsStopGame());
    status.ResetAllData();
    EXPECT_FALSE(status.IsStopGame());
    status.ExecuteLose();
    EXPECT_TRUE(status.IsStopGame());
    EXPECT_TRUE(log.empty());
}

TEST_F(StatusGameFixture, ARegistrationIsGoodForOneRunAndDoublesRunTwice) {
    status.AddActionStart(a);
    status.AddActionStart(a);
    status.AddActionStart(b);
    status.ExecuteStart();
    EXPECT_EQ(log, (std::vector<std::string>{"A", "A", "B"}));
    status.ExecuteStart();
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(StatusGameFixture, ACallbackAddedDuringThePassRunsInTheSamePass) {
    status.AddActionLose(engine::Callback::Of<&Recorder::AddsBToLose>(&r));
    status.AddActionLose(a);
    status.ExecuteLose();
    EXPECT_EQ(log, (std::vector<std::string>{"adder", "A", "B"}));
    EXPECT_EQ(status.GetLoseCount(), 0u);
}

TEST_F(StatusGameFixture, RemoveActionLoseTakesOnlyTheFirstEqualEntry) {
    status.AddActionLose(a);
    status.AddActionLose(b);
    status.AddActionLose(a);
    status.RemoveActionLose(a);
    EXPECT_EQ(status.GetLoseCount(), 2u);
    status.RemoveActionLose(a.Combine(b));  // not in the list
    EXPECT_EQ(status.GetLoseCount(), 2u);
    status.ExecuteLose();
    EXPECT_EQ(log, (std::vector<std::string>{"B", "A"}));
}

TEST_F(StatusGameFixture, ResetEmptiesEveryList) {
    status.AddActionCutscene(a);
    status.AddActionStart(a);
    status.AddActionWin(a);
    status.AddActionLose(a);
    status.AddActionTurnController(a);
    status.ResetAllData();
    status.ExecuteCutscene();
    status.ExecuteStart();
    status.ExecuteWin();
    status.ExecuteLose();
    status.ExecuteTurnController();
    EXPECT_TRUE(log.empty());
}
