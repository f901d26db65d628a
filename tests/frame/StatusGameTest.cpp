/*
 * Checks the lists of callbacks that run when the game starts, is won, is lost and so on, and the
 * stop flag that goes with them. Callbacks append to a log, so the tests can compare both which
 * ones ran and in what order. Running a list uses up its entries: whoever wants to hear the next
 * run must register again. The last test puts the menu and play screens on top of such lists and
 * checks the order in which they switch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "frame/MenuUI.h"
#include "frame/PlayUI.h"
#include "frame/StatusGame.h"

namespace {

// Target of the callbacks. It only points at the log and the status object, so both must outlive
// it.
struct Recorder {
    std::vector<std::string>* log = nullptr;
    StatusGame* status = nullptr;
    void A() { log->push_back("A"); }
    void B() { log->push_back("B"); }
    // Registers B while the lose list is being run, the case where a list grows under its own
    // loop.
    void AddsBToLose() {
        log->push_back("adder");
        status->AddActionLose(engine::Callback::Of<&Recorder::B>(this));
    }
};

// `a` and `b` are bound to the address of `r`, which in turn points at `log` and `status`.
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
    // Clears the flag set by the win, so that the next check sees the effect of the loss alone.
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
    // Still three entries: the first run emptied the list, so the second had nothing to call.
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(StatusGameFixture, ACallbackAddedDuringThePassRunsInTheSamePass) {
    status.AddActionLose(engine::Callback::Of<&Recorder::AddsBToLose>(&r));
    status.AddActionLose(a);
    status.ExecuteLose();
    // B was added behind A and is reached last. The pass must therefore look at the list's current
    // length, not the length it had at the start.
    EXPECT_EQ(log, (std::vector<std::string>{"adder", "A", "B"}));
    EXPECT_EQ(status.GetLoseCount(), 0u);
}

TEST_F(StatusGameFixture, RemoveActionLoseTakesOnlyTheFirstEqualEntry) {
    status.AddActionLose(a);
    status.AddActionLose(b);
    status.AddActionLose(a);
    status.RemoveActionLose(a);
    EXPECT_EQ(status.GetLoseCount(), 2u);
    // A combined callback equals neither of its parts, so nothing is removed.
    status.RemoveActionLose(a.Combine(b));  // not in the list
    EXPECT_EQ(status.GetLoseCount(), 2u);
    status.ExecuteLose();
    // The order shows which A went: removing the last one would have left "A", "B".
    EXPECT_EQ(log, (std::vector<std::string>{"B", "A"}));
}

// Every list gets an entry, the reset follows, and then all five are run: an entry surviving in
// any of them would show in the log.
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

namespace {

// What the start list sees when the menu runs it.
struct StartWatcher {
    engine::GameObject* menu = nullptr;
    engine::GameObject* play = nullptr;
    std::vector<std::string> log;
    // Notes which screens are active at the moment of the call, since looking after StartGame
    // could not show the order of the steps.
    void OnStart() {
        log.push_back(std::string("menu ") + (menu->IsActiveSelf() ? "on" : "off") + ", play " +
                      (play->IsActiveSelf() ? "on" : "off"));
    }
};

}  // namespace

TEST(MenuAndPlayScreens, StartShowsThePlayScreenHidesTheMenuThenRunsTheStartList) {
    engine::EngineOptions options;
    options.ThreadedJobs = false;
    engine::Engine engine(options);
    engine.MakeCurrent();
    StatusGame status;

    engine::GameObject* play = engine.GetScene().CreateObject("PlayUI");
    // Keeps the play screen from waking, and so from registering, until the menu opens it.
    play->SetActive(false);
    play->AddComponent<PlayUI>()->_statusGame = &status;
    engine::GameObject* menu = engine.GetScene().CreateObject("MenuUI");
    menu->SetActive(false);  // wired before it wakes, as the content wires it
    auto* menuUI = menu->AddComponent<MenuUI>();
    menuUI->_statusGame = &status;
    menuUI->_playUI = play;
    menu->SetActive(true);

    StartWatcher watcher{menu, play, {}};
    status.AddActionStart(engine::Callback::Of<&StartWatcher::OnStart>(&watcher));
    EXPECT_EQ(status.GetLoseCount(), 0u);  // the play screen registers when it wakes

    menuUI->StartGame();
    EXPECT_TRUE(play->IsActiveSelf());
    EXPECT_FALSE(menu->IsActiveSelf());
    EXPECT_EQ(watcher.log, (std::vector<std::string>{"menu off, play on"}));
    // The watcher was used up by StartGame, so running the list again adds no line.
    status.ExecuteStart();
    EXPECT_EQ(watcher.log.size(), 1u);

    // The play screen is on the end lists once; its end action does nothing.
    EXPECT_EQ(status.GetLoseCount(), 1u);
    status.ExecuteLose();
    EXPECT_TRUE(status.IsStopGame());
    EXPECT_EQ(status.GetLoseCount(), 0u);
    EXPECT_TRUE(play->IsActiveSelf());
}
