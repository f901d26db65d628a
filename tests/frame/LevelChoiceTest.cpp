/*
 * Turns stored counters into built levels and checks which level comes out, then checks the
 * counters themselves and the start of a whole game. In the fixture tests a value goes into the
 * "level" preference, CreateLevel (start-up choice) or GetLevel (progression) reads it, and the
 * built object's name tells which template was used. The two calls treat the same counter
 * differently: past the end of the list the first draws at random, while the second walks through
 * the levels again in order. The last test runs the real content through the harness instead.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "engine/Analytics.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/PrefsStore.h"
#include "frame/LevelData.h"
#include "frame/LevelsData.h"
#include "harness/GameHarness.h"

using engine::Template;

namespace {

struct LevelChoice : ::testing::Test {
    // Declared before `engine`, because members initialise in declaration order and the engine is
    // built from these options.
    engine::EngineOptions options = [] {
        engine::EngineOptions o;
        o.ThreadedJobs = false;
        o.Seed = 3;
        return o;
    }();
    engine::Engine engine{options};
    std::vector<std::unique_ptr<Template>> templates;
    LevelsData levels;

    const Template* Make(const std::string& name) {
        // The name is captured by value: the lambda runs when the level is built, long after this
        // call's argument is gone.
        templates.push_back(std::make_unique<Template>(name, [name](engine::Scene& s) { return s.CreateObject(name); }));
        // The level lists hold bare pointers. Each template sits in its own allocation, so growing
        // the vector does not move it.
        return templates.back().get();
    }
    std::string Built() const { return levels.GetBuiltLevel() ? levels.GetBuiltLevel()->GetName() : "none"; }
    void SetStoredLevel(int v) { engine.Prefs().SetInt("level", v); }
};

}  // namespace

TEST_F(LevelChoice, StartUpChoice) {
    levels._allLevels = {Make("n0"), Make("n1"), Make("n2")};
    levels._allTutorLevels = {Make("t0")};  // never looked at by the start-up choice
    levels.CreateLevel();
    EXPECT_EQ(Built(), "n0");  // fresh install: level number 1
    // The stored value counts from zero, so 2 picks the third entry.
    SetStoredLevel(2);
    levels.CreateLevel();
    EXPECT_EQ(Built(), "n2");
    EXPECT_EQ(engine.Prefs().GetInt("levelLoop", -1), -1);  // never written

    // Past the end of the list: a random normal level, drawn anew at every start.
    SetStoredLevel(9);
    // With an even draw among three levels, 40 starts miss one of them less than once in a million
    // runs, and the fixed seed keeps the result repeatable.
    std::set<std::string> seen;
    for (int i = 0; i < 40; ++i) {
        levels.CreateLevel();
        seen.insert(Built());
    }
    EXPECT_EQ(seen, (std::set<std::string>{"n0", "n1", "n2"}));

    // One template: always that one.
    levels._allLevels = {Make("only")};
    levels.CreateLevel();
    EXPECT_EQ(Built(), "only");

    // Test mode: the test level whatever the counter and the lists hold.
    levels._isTestMode = true;
    levels._testLevel = Make("test");
    levels.CreateLevel();
    EXPECT_EQ(Built(), "test");
    levels.GetLevel();
    EXPECT_EQ(Built(), "test");
}

// The counter runs through the tutorial levels first, then indexes the normal ones with the
// tutorial count taken off, wrapping round. Stored 7 gives 7 - 2 = 5, and 5 modulo 3 is 2, so
// "n2".
TEST_F(LevelChoice, ProgressionWithTwoTutorialAndThreeNormalLevels) {
    levels._allTutorLevels = {Make("t0"), Make("t1")};
    levels._allLevels = {Make("n0"), Make("n1"), Make("n2")};
    struct Case {
        int stored;
        const char* level;
        int loop;  // -1: left as it was
    };
    // From stored 5 on, the loop value is (stored - 2) / 3 rounded up: 8 gives 6 / 3 = 2 and 9
    // gives 7 / 3, so 3.
    const Case cases[] = {{0, "t0", 1}, {1, "t1", 1}, {2, "n0", -1}, {3, "n1", -1}, {4, "n2", -1},
                          {5, "n0", 1}, {6, "n1", 2}, {7, "n2", 2},  {8, "n0", 2},  {9, "n1", 3}};
    for (const Case& c : cases) {
        SetStoredLevel(c.stored);
        // A marker no case expects to be written, so a key left alone can be told from one that
        // was set.
        engine.Prefs().SetInt("levelLoop", 99);
        levels.GetLevel();
        EXPECT_EQ(Built(), c.level) << "stored level " << c.stored;
        EXPECT_EQ(engine.Prefs().GetInt("levelLoop", 0), c.loop < 0 ? 99 : c.loop) << "stored level " << c.stored;
    }
}

TEST_F(LevelChoice, AHandEditedNegativeCounterPlaysTheFirstLevel) {
    levels._allLevels = {Make("n0"), Make("n1")};
    SetStoredLevel(-7);
    levels.CreateLevel();
    EXPECT_EQ(Built(), "n0");
    levels._allTutorLevels = {Make("t0")};
    levels.GetLevel();
    EXPECT_EQ(Built(), "t0");
    // With no tutorials left, the same negative counter falls to the first normal level.
    levels._allTutorLevels.clear();
    levels.GetLevel();
    EXPECT_EQ(Built(), "n0");
}

// The largest stored counter stays where it is instead of overflowing, and still picks a level.
TEST_F(LevelChoice, ACounterAtTheLargestIntStaysThere) {
    levels._allLevels = {Make("n0"), Make("n1")};
    SetStoredLevel(std::numeric_limits<int>::max());
    // The level number is normally the stored value plus one, which would overflow here.
    EXPECT_EQ(LevelData::GetNumberLevel(), std::numeric_limits<int>::max());
    LevelData::IncreaseNumberLevel();
    EXPECT_EQ(engine.Prefs().GetInt("level"), std::numeric_limits<int>::max());
    levels.CreateLevel();
    // The counter is far past a list of two, so the pick is random and either name is right.
    EXPECT_TRUE(Built() == "n0" || Built() == "n1");
    engine.Prefs().SetInt("levelSession", std::numeric_limits<int>::max());
    LevelData::IncreaseLevelSession();
    EXPECT_EQ(LevelData::GetLevelSession(), std::numeric_limits<int>::max());
}

TEST_F(LevelChoice, Counters) {
    EXPECT_EQ(LevelData::GetNumberLevel(), 1);
    LevelData::IncreaseNumberLevel();
    LevelData::IncreaseNumberLevel();
    EXPECT_EQ(LevelData::GetNumberLevel(), 3);
    LevelData::ResetLevelSession();
    EXPECT_EQ(LevelData::GetLevelSession(), 1);  // 1, not 0
    LevelData::IncreaseLevelSession();
    EXPECT_EQ(LevelData::GetLevelSession(), 2);
    // The start mark is static and outlives a single test, so it is zeroed before measuring.
    // Thirty frames of 1/60 s then make 0.5 s.
    LevelData::_timeStart = 0;
    for (int i = 0; i < 30; ++i) engine.StepFrame(1.0 / 60.0);
    EXPECT_NEAR(LevelData::GetTimeLevel(), 0.5f, 1e-4f);  // before any SetCurrentTime: time since start
    LevelData::SetCurrentTime();
    engine.StepFrame(1.0 / 60.0);
    EXPECT_NEAR(LevelData::GetTimeLevel(), 1.f / 60.f, 1e-4f);
}

TEST(StartUp, ResetsTheAssetsThenWakesTheInterfaceAndBuildsTheLevelOnce) {
    harness::HarnessOptions options;
    // The assets are loaded but the scene is not yet built, which leaves room to dirty them before
    // Start.
    options.StartNow = false;
    harness::GameHarness game(options);
    content::GameAssets& a = game.Assets();
    // State left by an earlier scene of the same run.
    a.TutorData._currentCount = 2;
    a.StatusGame.ExecuteWin();
    game.Start();
    EXPECT_EQ(a.TutorData._currentCount, 0);
    EXPECT_FALSE(a.StatusGame.IsStopGame());
    EXPECT_TRUE(game.Game().Parts().MainCanvas->IsActiveInHierarchy());
    // The interface registered with the wallet after its reset: the coin label and two buttons.
    EXPECT_EQ(a.CoinData.GetViewerCount(), 3u);
    EXPECT_NE(a.LevelsData.GetBuiltLevel(), nullptr);
    EXPECT_EQ(game.Engine().App().GetTargetFrameRate(), 60);
    EXPECT_EQ(game.Engine().GetAnalytics().GetEventCount("gameplay_started"), 1);
    // Further frames must not report the start a second time.
    game.Frames(10);
    EXPECT_EQ(game.Engine().GetAnalytics().GetEventCount("gameplay_started"), 1);
}
