// The lesson in the real scene on the shipped tutorial level: the opening flight, the hints over
// the level's two tutorial flowers, the steps from the drag and the tap, the finished flag and
// the camera barred meanwhile; a restart, a finished flag, a restored connection, a panel opened
// in flight, and a level that is not a tutorial level.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "content/HexTemplates.h"
#include "engine/Analytics.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/PrefsStore.h"
#include "engine/Ui.h"
#include "flowers/Flower.h"
#include "harness/GameHarness.h"
#include "input/InputMap.h"
#include "panels/FlowerSettingsView.h"
#include "tutorial/CameraPreview.h"
#include "tutorial/TutorClicker.h"
#include "tutorial/TutorMove.h"

namespace {

using engine::Vector2;
using engine::Vector3;

class LessonInGameTest : public ::testing::Test {
protected:
    // The game over a data folder, built after the folder is prepared.
    void Start(const std::filesystem::path& folder, const std::string& level = "") {
        harness::HarnessOptions options;
        options.Level = level;
        options.StartNow = false;
        game = std::make_unique<harness::GameHarness>(options, folder);
        game->Start();
    }
    void Restart(const std::filesystem::path& folder) {
        game.reset();
        Start(folder);
    }

    const content::SceneParts& Parts() { return game->Game().Parts(); }
    Tutor::TutorData& Data() { return game->Assets().TutorData; }
    bool DragHintShown() { return Parts().Hints.Move->GetGameObject().IsActiveInHierarchy(); }
    bool TapHintShown() { return Parts().Hints.Clicker->GetGameObject().IsActiveInHierarchy(); }
    Vector3 TapHintAt() { return Parts().Hints.Clicker->GetTransform().GetPosition(); }
    int Reports(const char* event) { return game->Engine().GetAnalytics().GetEventCount(event); }
    int Stored() { return game->Engine().Prefs().GetInt("Tutor", -1); }
    bool PanelOpen() { return Parts().FlowerPanel->_model->GetGameObject().IsActiveSelf(); }
    Vector3 CameraAt() { return Parts().Camera->GetTransform().GetPosition(); }

    Vector2 At(int q, int r) {
        const Vector3 p = Parts().Camera->WorldToScreenPoint(content::AxialToWorld({q, r}));
        return {p.x, p.y};
    }
    void Send(const engine::InputEvent& e) {
        game->Engine().GetInput().PushEvent(e);
        game->Frames(1);
    }
    void Tap(Vector2 at) {
        Send(engine::InputEvent::FingerDown(0, at));
        Send(engine::InputEvent::FingerUp(0, at));
    }
    void Drag(Vector2 from, Vector2 to) {
        Send(engine::InputEvent::FingerDown(0, from));
        for (int i = 1; i <= 6; ++i)
            Send(engine::InputEvent::FingerMove(0, from + (to - from) * (static_cast<float>(i) / 6.f)));
        Send(engine::InputEvent::FingerUp(0, to));
    }
    void PressPlay() {
        Tap(Parts().StartButton->GetGameObject().GetComponent<engine::UiRect>()->GetScreenRect().Center());
    }
    // Until the opening flight is over, and a little.
    void FlightOver() {
        while (Parts().Flight->IsEnabled()) game->Frames(1);
        game->Frames(2);
    }
    // A finger over bare ground below the map's middle: did the camera move?
    bool GroundDragPans() {
        const Vector3 before = CameraAt();
        const Vector2 ground = At(0, 3) + Vector2(0.f, -40.f);
        Send(engine::InputEvent::FingerDown(0, ground));
        for (int i = 1; i <= 8; ++i) Send(engine::InputEvent::FingerMove(0, ground + Vector2(-8.f * i, 4.f * i)));
        game->Seconds(0.3);
        Send(engine::InputEvent::FingerUp(0, ground + Vector2(-64.f, 32.f)));
        game->Seconds(0.3);
        return glm::distance(CameraAt(), before) > 0.05f;
    }
    Flowers::Flower* Node(int q, int r) {
        const Vector3 at = content::AxialToWorld({q, r});
        for (engine::GameObject* go : game->Assets().PoolObject.GetAllFlowers()) {
            const Vector3 p = go->GetTransform().GetPosition();
            auto* f = go->GetComponent<Flowers::Flower>();
            if (f && go->IsActiveInHierarchy() && std::abs(p.x - at.x) < 0.1f && std::abs(p.z - at.z) < 0.1f) return f;
        }
        return nullptr;
    }

    harness::TempFolder folder;
    std::unique_ptr<harness::GameHarness> game;
};

TEST_F(LessonInGameTest, AFreshStartFliesInShowsTheLessonAndAStepAtATimeFinishesIt) {
    Start(folder.Path());
    const Vector3 start = CameraAt();
    EXPECT_EQ(start, game->Game().GetLevel().CameraPosition);
    game->Seconds(0.5);
    PressPlay();
    game->Seconds(0.8);
    // In flight: no hint yet, nothing reported.
    EXPECT_TRUE(Parts().Flight->IsEnabled());
    EXPECT_GT(glm::distance(CameraAt(), start), 1.f);
    EXPECT_FALSE(DragHintShown());
    EXPECT_FALSE(TapHintShown());
    EXPECT_EQ(Reports("tutorial_step_started"), 0);

    FlightOver();
    EXPECT_LT(glm::distance(CameraAt(), game->Game().GetLevel().FlightTarget), 0.5f);
    EXPECT_TRUE(DragHintShown());
    EXPECT_FALSE(TapHintShown());
    EXPECT_EQ(Reports("tutorial_step_started"), 1);
    EXPECT_FALSE(game->Engine().Prefs().HasKey("Tutor"));
    // The tap hint waits over the first tutorial flower, the hive.
    EXPECT_LT(glm::distance(Vector2(TapHintAt()), At(0, 0)), 1.f);

    // The camera is barred while the lesson runs.
    EXPECT_FALSE(GroundDragPans());
    EXPECT_FALSE(Parts().Input.Map->IsEnabled());

    // The drag the hint shows: both ends count a step; the tap hint takes over.
    ASSERT_TRUE(Node(0, 0) && Node(1, 0));
    Drag(At(0, 0), At(1, 0));
    ASSERT_TRUE(Node(0, 0)->IsConnected(Node(1, 0)));
    EXPECT_EQ(Data()._currentCount, 2);
    EXPECT_FALSE(DragHintShown());
    EXPECT_TRUE(TapHintShown());
    EXPECT_LT(glm::distance(Vector2(TapHintAt()), At(0, 0)), 1.f);
    EXPECT_FALSE(GroundDragPans());

    // The tap: the panel opens and the lesson is over for good.
    Tap(At(0, 0));
    EXPECT_TRUE(PanelOpen());
    EXPECT_EQ(Stored(), 1);
    EXPECT_FALSE(TapHintShown());
    EXPECT_FALSE(DragHintShown());
    EXPECT_EQ(Reports("tutorial_step_completed"), 1);
    EXPECT_TRUE(GroundDragPans());

    // A restart on the same folder shows nothing, reports nothing and counts nothing.
    Restart(folder.Path());
    game->Seconds(0.5);
    PressPlay();
    FlightOver();
    game->Seconds(1.0);
    EXPECT_FALSE(DragHintShown());
    EXPECT_FALSE(TapHintShown());
    Tap(At(1, 0));
    EXPECT_TRUE(PanelOpen());
    EXPECT_EQ(Data()._currentCount, 0);
    EXPECT_EQ(Reports("tutorial_step_started"), 0);
    EXPECT_EQ(Reports("tutorial_step_completed"), 0);
    EXPECT_EQ(Stored(), 1);
}

// Any stored value but 0 means finished: no hint, no step, no report, and the value is kept.
TEST_F(LessonInGameTest, AStoredOneOrFiveCountsAsFinished) {
    for (int stored : {1, 5}) {
        SCOPED_TRACE(stored);
        harness::TempFolder data;
        std::ofstream(data.Path() / "prefs.json") << R"({"int": {"Tutor": )" << stored << R"(}, "float": {}})";
        Start(data.Path());
        game->Seconds(0.5);
        PressPlay();
        FlightOver();
        EXPECT_FALSE(DragHintShown());
        ASSERT_TRUE(Node(0, 0) && Node(1, 0));
        Drag(At(0, 0), At(1, 0));
        ASSERT_TRUE(Node(0, 0)->IsConnected(Node(1, 0)));
        Tap(At(0, 0));
        EXPECT_TRUE(PanelOpen());
        EXPECT_EQ(Data()._currentCount, 0);
        EXPECT_FALSE(TapHintShown());
        EXPECT_EQ(Reports("tutorial_step_started"), 0);
        EXPECT_EQ(Reports("tutorial_step_completed"), 0);
        EXPECT_EQ(Stored(), stored);
        EXPECT_TRUE(GroundDragPans());
        game.reset();
    }
}

// A player who connected the lesson's pair and quit before the tap: the restored connection
// counts its two steps, so after the flight only the tap hint shows, over the hive; the tap ends
// the lesson with nothing left on screen.
TEST_F(LessonInGameTest, ARestoredConnectionCountsStepsAndLeavesOnlyTheTapHint) {
    using nlohmann::json;
    auto pos = [](const Vector3& p) { return json{{"x", p.x}, {"y", p.y}, {"z", p.z}}; };
    auto node = [](int q, int r) { return content::AxialToWorld({q, r}) + Vector3(0.f, 0.1f, 0.f); };
    auto hex = [&](int q, int r) {
        return json{
            {"Position", pos(content::AxialToWorld({q, r}))}, {"IsOpen", true}, {"IsWait", false}, {"Price", 0}};
    };
    auto flower = [&](int q, int r, bool isHive, json connects) {
        return json{{"Position", pos(node(q, r))},
                    {"IsHive", isHive},
                    {"Level", 1},
                    {"PriceUpLevel", 10},
                    {"AllConnects", connects}};
    };
    std::ofstream(folder.Path() / "SaveFile.es3") << json{
        {"hexes", {hex(0, 0), hex(1, 0), hex(0, 1)}},
        {"flowers",
         {flower(0, 0, true, {pos(node(1, 0))}), flower(1, 0, false, {pos(node(0, 0))}),
          flower(0, 1, false, json::array())}}}.dump();
    Start(folder.Path());
    game->Seconds(1.0);
    ASSERT_TRUE(Node(0, 0) && Node(0, 0)->IsConnected(Node(1, 0)));
    EXPECT_EQ(Data()._currentCount, 2);
    // Not shown before it has a place (it would sit in the screen's corner).
    EXPECT_FALSE(TapHintShown());
    PressPlay();
    FlightOver();
    EXPECT_TRUE(TapHintShown());
    EXPECT_FALSE(DragHintShown());
    EXPECT_LT(glm::distance(Vector2(TapHintAt()), At(0, 0)), 1.f);
    EXPECT_EQ(Reports("tutorial_step_started"), 1);
    Tap(At(0, 0));
    EXPECT_EQ(Stored(), 1);
    game->Seconds(1.0);
    EXPECT_FALSE(TapHintShown());
    EXPECT_FALSE(DragHintShown());
}

// A tap on the hive while the camera still flies opens its panel and counts a step; the tap hint
// appears over the hive when the flight ends, not before in the screen's corner.
TEST_F(LessonInGameTest, APanelOpenedInFlightShowsTheTapHintOverTheFlowerOnceTheFlightEnds) {
    Start(folder.Path());
    game->Seconds(0.5);
    PressPlay();
    game->Seconds(0.5);
    ASSERT_TRUE(Parts().Flight->IsEnabled());
    Tap(At(0, 0));
    ASSERT_TRUE(PanelOpen());
    EXPECT_EQ(Data()._currentCount, 1);
    EXPECT_FALSE(TapHintShown());
    FlightOver();
    EXPECT_TRUE(TapHintShown());
    EXPECT_FALSE(DragHintShown());
    EXPECT_LT(glm::distance(Vector2(TapHintAt()), At(0, 0)), 1.f);
}

TEST_F(LessonInGameTest, ALevelThatIsNoTutorialMarksTheLessonFinishedAtTheFlightsEnd) {
    std::ifstream in(std::filesystem::path(HEXHIVE_SOURCE_DIR) / "content/levels/meadow.json");
    nlohmann::json level = nlohmann::json::parse(in);
    level["tutorial"] = false;
    const std::filesystem::path file = folder.Path() / "plain.json";
    std::ofstream(file) << level.dump();
    harness::TempFolder data;
    Start(data.Path(), file.string());
    game->Seconds(0.5);
    PressPlay();
    game->Seconds(0.5);
    EXPECT_FALSE(game->Engine().Prefs().HasKey("Tutor"));
    FlightOver();
    EXPECT_EQ(Stored(), 1);
    EXPECT_FALSE(DragHintShown());
    EXPECT_FALSE(TapHintShown());
    EXPECT_EQ(Reports("tutorial_step_started"), 0);
    Tap(At(0, 0));
    EXPECT_TRUE(PanelOpen());
    EXPECT_EQ(Data()._currentCount, 0);
    EXPECT_EQ(Reports("tutorial_step_completed"), 0);
}

}  // namespace
