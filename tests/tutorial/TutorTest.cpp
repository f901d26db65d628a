#include <gtest/gtest.h>

#include <cmath>

#include "engine/Analytics.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/PrefsStore.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "tutorial/TutorClicker.h"
#include "tutorial/TutorData.h"
#include "tutorial/TutorMove.h"
#include "tutorial/TutorStarter.h"

using engine::GameObject;
using engine::Vector3;

namespace {

void ExpectNearXY(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 0.5f);
    EXPECT_NEAR(actual.y, expected.y, 0.5f);
}

// The lesson as the game lays it out: a camera over two flowers, the drag hint with its icon and
// the tap hint on the interface, and the starter beside the flowers. Each component is wired while
// its object is inactive and wakes when the object is switched on.
class TutorTest : public ::testing::Test {
protected:
    TutorTest() : engine(Options()) { engine.MakeCurrent(); }

    static engine::EngineOptions Options() {
        engine::EngineOptions o;
        o.ThreadedJobs = false;
        return o;
    }

    void Build() {
        engine::Scene& scene = engine.GetScene();
        GameObject* cameraObject = scene.CreateObject("Main Camera");
        cameraObject->GetTransform().SetPosition(Vector3(0, 14, -8));
        cameraObject->GetTransform().SetEulerAngles(Vector3(60, 0, 0));
        engine.SetMainCamera(cameraObject->AddComponent<engine::Camera>());

        flower1 = scene.CreateObject("Flower1");
        flower1->GetTransform().SetPosition(Vector3(-2, 0, 0));
        flower2 = scene.CreateObject("Flower2");
        flower2->GetTransform().SetPosition(Vector3(3, 0, 2));

        moveObject = scene.CreateObject("TutorMove");
        moveObject->SetActive(false);
        icon = scene.CreateObject("Hand", &moveObject->GetTransform());
        move = moveObject->AddComponent<Tutor::TutorMove>();
        move->_tutorData = &data;
        move->_timeSpeed = 1.f;
        move->_icon = &icon->GetTransform();
        moveObject->SetActive(true);

        clickerObject = scene.CreateObject("TutorClicker");
        clickerObject->SetActive(false);
        clickerObject->GetTransform().SetLocalScale(Vector3(2, 2, 2));
        clicker = clickerObject->AddComponent<Tutor::TutorClicker>();
        clicker->_tutorData = &data;
        clicker->_timeSpeed = 0.5f;
        clickerObject->SetActive(true);

        GameObject* starterObject = scene.CreateObject("TutorStarter");
        starterObject->SetActive(false);
        starter = starterObject->AddComponent<Tutor::TutorStarter>();
        starter->_tutorData = &data;
        starter->_target1 = &flower1->GetTransform();
        starter->_target2 = &flower2->GetTransform();
        starterObject->SetActive(true);
    }

    Vector3 ScreenOf(GameObject* obj) {
        return engine.GetMainCamera()->WorldToScreenPoint(obj->GetTransform().GetPosition());
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.StepFrame(1.0 / 60.0);
    }
    int Reports(const char* event) { return engine.GetAnalytics().GetEventCount(event); }
    bool MoveShown() const { return moveObject->IsActiveSelf(); }
    bool ClickerShown() const { return clickerObject->IsActiveSelf(); }

    engine::Engine engine;
    Tutor::TutorData data;
    GameObject* flower1 = nullptr;
    GameObject* flower2 = nullptr;
    GameObject* moveObject = nullptr;
    GameObject* icon = nullptr;
    GameObject* clickerObject = nullptr;
    Tutor::TutorMove* move = nullptr;
    Tutor::TutorClicker* clicker = nullptr;
    Tutor::TutorStarter* starter = nullptr;
};

}  // namespace

TEST_F(TutorTest, TheHintsRegisterAndHideThemselvesWhenCreated) {
    Build();
    EXPECT_EQ(data.TutorMove, move);
    EXPECT_EQ(data.TutorClicker, clicker);
    EXPECT_EQ(data.TutorStarter, starter);
    EXPECT_FALSE(MoveShown());
    EXPECT_FALSE(ClickerShown());
}

TEST_F(TutorTest, OnlyAStoredZeroOrNothingLetsTheTutorialRun) {
    EXPECT_TRUE(data.IsEnableTutor());  // absent
    struct Case {
        int stored;
        bool runs;
    };
    for (const Case c : {Case{0, true}, Case{1, false}, Case{5, false}, Case{-3, false}}) {
        engine.Prefs().SetInt("Tutor", c.stored);
        EXPECT_EQ(data.IsEnableTutor(), c.runs) << "stored " << c.stored;
    }
}

TEST_F(TutorTest, AFinishedTutorialShowsNothingAndReportsNothing) {
    Build();
    engine.Prefs().SetInt("Tutor", 5);
    starter->CheckTutor();
    Frames(30);
    EXPECT_FALSE(MoveShown());
    EXPECT_FALSE(ClickerShown());
    EXPECT_EQ(Reports("tutorial_step_started"), 0);
    EXPECT_EQ(engine.Tweens().GetActiveCount(), 0);
}

TEST_F(TutorTest, TheLessonFromTheDragHintToTheLastTap) {
    Build();
    data.Init();
    starter->CheckTutor();
    EXPECT_EQ(Reports("tutorial_step_started"), 1);

    // Guiding: the icon slides from the first flower to the second, jumps back and slides again;
    // the tap hint is placed over the first flower but stays hidden.
    const Vector3 from = ScreenOf(flower1), to = ScreenOf(flower2);
    ASSERT_GT(std::abs(to.x - from.x), 50.f);
    EXPECT_TRUE(MoveShown());
    ExpectNearXY(icon->GetTransform().GetPosition(), from);
    Frames(30);
    const Vector3 halfway = icon->GetTransform().GetPosition();
    EXPECT_GT(std::abs(halfway.x - from.x), 1.f);
    EXPECT_LT(std::abs(halfway.x - from.x), std::abs(to.x - from.x));
    Frames(29);
    ExpectNearXY(icon->GetTransform().GetPosition(), to);
    Frames(2);
    EXPECT_LT(std::abs(icon->GetTransform().GetPosition().x - from.x), std::abs(halfway.x - from.x));
    EXPECT_FALSE(ClickerShown());
    ExpectNearXY(clickerObject->GetTransform().GetPosition(), from);

    // Step 1: the drag hint gives way to the pulsing tap hint, which shrinks to half and back.
    data.DoneTutor();
    EXPECT_FALSE(MoveShown());
    EXPECT_TRUE(ClickerShown());
    const Vector3 iconStopped = icon->GetTransform().GetPosition();
    Frames(30);
    EXPECT_EQ(icon->GetTransform().GetPosition(), iconStopped);
    EXPECT_NEAR(clickerObject->GetTransform().GetLocalScale().x, 1.f, 0.02f);
    Frames(30);
    EXPECT_NEAR(clickerObject->GetTransform().GetLocalScale().x, 2.f, 0.02f);

    // Step 2 changes nothing visible and starts no second pulse.
    const int tweens = engine.Tweens().GetActiveCount();
    data.DoneTutor();
    EXPECT_FALSE(MoveShown());
    EXPECT_TRUE(ClickerShown());
    EXPECT_EQ(engine.Tweens().GetActiveCount(), tweens);
    EXPECT_FALSE(engine.Prefs().HasKey("Tutor"));
    EXPECT_EQ(Reports("tutorial_step_completed"), 0);

    // Step 3 finishes the tutorial for good.
    data.DoneTutor();
    EXPECT_EQ(engine.Prefs().GetInt("Tutor", 0), 1);
    EXPECT_FALSE(ClickerShown());
    EXPECT_FALSE(MoveShown());
    EXPECT_EQ(Reports("tutorial_step_completed"), 1);
    EXPECT_FALSE(data.IsEnableTutor());
    EXPECT_EQ(engine.Tweens().GetActiveCount(), 0);
}

// The last step hides only the tap hint.
TEST_F(TutorTest, WithASingleStepTheDragHintStaysUp) {
    Build();
    data._targetCount = 1;
    data.Init();
    starter->CheckTutor();
    data.DoneTutor();
    EXPECT_TRUE(MoveShown());
    EXPECT_FALSE(ClickerShown());
    EXPECT_EQ(engine.Prefs().GetInt("Tutor", 0), 1);
    EXPECT_EQ(Reports("tutorial_step_completed"), 1);
}

// A panel opened before any connection counts too: the tap hint shows at once.
TEST_F(TutorTest, AStepBeforeTheHintsStartShowsTheTapHint) {
    Build();
    data.Init();
    data.DoneTutor();
    EXPECT_EQ(data._currentCount, 1);
    EXPECT_FALSE(MoveShown());
    EXPECT_TRUE(ClickerShown());
}

TEST_F(TutorTest, FullDoneTutorMarksTheTutorialFinishedAtOnce) {
    data.FullDoneTutor();
    EXPECT_EQ(engine.Prefs().GetInt("Tutor", -1), 1);
    EXPECT_FALSE(data.IsEnableTutor());
    EXPECT_EQ(Reports("tutorial_step_completed"), 0);
}
