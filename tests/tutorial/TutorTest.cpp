// The lesson's progress and its two hints, and the opening camera flight, on a small scene of
// their own: a camera, two flowers, the hints and the starter.

#include <gtest/gtest.h>

#include <cmath>

#include "effects/Bezier.h"
#include "engine/Analytics.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/PrefsStore.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "tutorial/CameraPreview.h"
#include "tutorial/TutorClicker.h"
#include "tutorial/TutorData.h"
#include "tutorial/TutorMove.h"
#include "tutorial/TutorStarter.h"

using engine::GameObject;
using engine::Vector2;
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

    // The opening flight on the camera, toward a target at `to`, from where the camera stands.
    Tutor::CameraPreview* Fly(const Vector3& to, const Vector3& offset, float speed, bool isTutor) {
        GameObject* target = engine.GetScene().CreateObject("FlightTarget");
        target->GetTransform().SetPosition(to);
        GameObject* camera = &engine.GetMainCamera()->GetGameObject();
        camera->SetActive(false);
        auto* flight = camera->AddComponent<Tutor::CameraPreview>();
        flight->_tutorData = &data;
        flight->_target = &target->GetTransform();
        flight->_offset = offset;
        flight->_speed = speed;
        flight->_isTutor = isTutor;
        camera->SetActive(true);
        return flight;
    }
    // Frames of one physics step each.
    void PhysicsSteps(int n) {
        for (int i = 0; i < n; ++i) engine.StepFrame(0.02);
    }
    Vector3 CameraAt() const { return engine.GetMainCamera()->GetTransform().GetPosition(); }

    Vector3 ScreenOf(GameObject* obj) const {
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

// A panel opened while the hints run counts too: the drag hint gives way to the tap hint at once.
TEST_F(TutorTest, AStepBeforeTheConnectionShowsTheTapHintAtOnce) {
    Build();
    data.Init();
    starter->CheckTutor();
    data.DoneTutor();
    EXPECT_FALSE(MoveShown());
    EXPECT_TRUE(ClickerShown());
    ExpectNearXY(clickerObject->GetTransform().GetPosition(), ScreenOf(flower1));
}

// Steps taken before the hints are placed (a connection restored from the save, a panel opened
// during the opening flight): the tap hint has no place yet, so it waits for one rather than
// showing in the screen's corner; the drag hint is not started, as it would outlive the lesson.
TEST_F(TutorTest, StepsBeforeTheHintsArePlacedShowOnlyTheTapHintOnceItIsPlaced) {
    Build();
    data.Init();
    data.DoneTutor();
    data.DoneTutor();
    EXPECT_EQ(data._currentCount, 2);
    EXPECT_FALSE(ClickerShown());
    EXPECT_TRUE(clicker->IsWaitingTarget());

    starter->CheckTutor();
    EXPECT_TRUE(ClickerShown());
    EXPECT_FALSE(MoveShown());
    ExpectNearXY(clickerObject->GetTransform().GetPosition(), ScreenOf(flower1));
    EXPECT_EQ(Reports("tutorial_step_started"), 1);

    data.DoneTutor();
    EXPECT_EQ(engine.Prefs().GetInt("Tutor", 0), 1);
    EXPECT_FALSE(ClickerShown());
    EXPECT_FALSE(MoveShown());
    Frames(10);
    EXPECT_EQ(engine.Tweens().GetActiveCount(), 0);
}

TEST_F(TutorTest, StartClickerOnAShowingHintStartsNoSecondPulse) {
    Build();
    starter->CheckTutor();
    clicker->StartClicker();
    const int tweens = engine.Tweens().GetActiveCount();
    clicker->StartClicker();
    EXPECT_EQ(engine.Tweens().GetActiveCount(), tweens);
    // One pulse: half size after one shrink, full size again after the regrowth.
    Frames(30);
    EXPECT_NEAR(clickerObject->GetTransform().GetLocalScale().x, 1.f, 0.02f);
    Frames(30);
    EXPECT_NEAR(clickerObject->GetTransform().GetLocalScale().x, 2.f, 0.02f);
}

TEST_F(TutorTest, FullDoneTutorMarksTheTutorialFinishedAtOnce) {
    data.FullDoneTutor();
    EXPECT_EQ(engine.Prefs().GetInt("Tutor", -1), 1);
    EXPECT_FALSE(data.IsEnableTutor());
    EXPECT_EQ(Reports("tutorial_step_completed"), 0);
}

// Without an offset the camera flies straight in plan at an even pace while its height goes as
// the square of the curve parameter: slowly at first, fastest at the end.
TEST_F(TutorTest, AFlightWithoutOffsetIsStraightInPlanAndSquaresItsHeight) {
    Build();
    engine.GetMainCamera()->GetTransform().SetPosition(Vector3(0, 24, -20));
    Tutor::CameraPreview* flight = Fly(Vector3(6, 14, -4), Vector3(0), 0.5f, true);
    EXPECT_EQ(flight->GetMiddle(), Vector3(3, 24, -12));
    int done = 0;
    for (int step : {1, 2, 26, 51, 76, 100}) {
        PhysicsSteps(step - done);
        done = step;
        // The position of a step belongs to the parameter before it advances.
        const float t = 0.01f * static_cast<float>(step - 1);
        const Vector3 at = CameraAt();
        EXPECT_NEAR(at.x, 6.f * t, 1e-3f) << "step " << step;
        EXPECT_NEAR(at.z, -20.f + 16.f * t, 1e-3f) << "step " << step;
        EXPECT_NEAR(at.y, 24.f + t * t * (14.f - 24.f), 1e-3f) << "step " << step;
    }
}

// The camera stops within one step of the target, not on it; the hints are placed from where it
// stopped.
TEST_F(TutorTest, TheFlightStopsWithinOneStepOfItsTargetAndStartsTheLesson) {
    Build();
    data.Init();
    engine.GetMainCamera()->GetTransform().SetPosition(Vector3(0, 24, -20));
    const Vector3 finish(0, 14, -8);
    Tutor::CameraPreview* flight = Fly(finish, Vector3(6, 2, 0), 0.5f, true);
    // In plan the control point is the midpoint shifted; its height is the start's plus the offset.
    EXPECT_EQ(flight->GetMiddle(), Vector3(6, 26, -14));
    int steps = 0;
    while (flight->IsEnabled() && steps < 200) {
        EXPECT_FALSE(MoveShown());
        PhysicsSteps(1);
        ++steps;
    }
    EXPECT_GE(steps, 100);
    EXPECT_LE(steps, 101);
    const Vector3 stopped = CameraAt();
    const float lastStep =
        glm::distance(Extension::Bezier::Bezier3D(flight->GetStart(), flight->GetMiddle(), finish, 0.99f), finish);
    EXPECT_GT(glm::distance(stopped, finish), 0.f);
    EXPECT_LE(glm::distance(stopped, finish), lastStep * 1.01f);

    EXPECT_TRUE(MoveShown());
    EXPECT_FALSE(ClickerShown());
    EXPECT_EQ(Reports("tutorial_step_started"), 1);
    // The icon has set off from the first flower in the frame the flight ended.
    EXPECT_LT(glm::distance(Vector2(icon->GetTransform().GetPosition()), Vector2(ScreenOf(flower1))), 30.f);
    ExpectNearXY(clickerObject->GetTransform().GetPosition(), ScreenOf(flower1));
    EXPECT_FALSE(engine.Prefs().HasKey("Tutor"));

    // Done: the camera stays put.
    PhysicsSteps(20);
    EXPECT_EQ(CameraAt(), stopped);
    EXPECT_EQ(Reports("tutorial_step_started"), 1);

    // Repeat flies the same curve again from its start.
    flight->Repeat();
    PhysicsSteps(1);
    EXPECT_EQ(CameraAt(), Vector3(0, 24, -20));
}

// A speed that covers the whole curve in one step ends the flight after that step, at the start.
TEST_F(TutorTest, AFlightFasterThanOneStepEndsAtItsStart) {
    for (float speed : {50.f, 80.f, 1000.f}) {
        Build();
        const Vector3 start(1, 20, -12);
        engine.GetMainCamera()->GetTransform().SetPosition(start);
        Tutor::CameraPreview* flight = Fly(Vector3(0, 14, -8), Vector3(3, 1, 0), speed, false);
        PhysicsSteps(1);
        EXPECT_FALSE(flight->IsEnabled()) << speed;
        EXPECT_EQ(CameraAt(), start) << speed;
        PhysicsSteps(5);
        EXPECT_EQ(CameraAt(), start) << speed;
        EXPECT_EQ(engine.Prefs().GetInt("Tutor", 0), 1) << speed;
        engine.Prefs().DeleteKey("Tutor");
    }
}

// The end of the flight: a tutorial level starts the hints only while the lesson runs; any other
// level marks the lesson finished, whatever was stored, and shows nothing.
TEST_F(TutorTest, TheFlightsEndStartsTheLessonOrMarksItFinished) {
    struct Case {
        bool isTutor;
        int stored;  // -1: absent
        bool hints;
        int after;  // "Tutor" afterwards, -1: absent
    };
    for (const Case c :
         {Case{true, -1, true, -1}, Case{true, 0, true, 0}, Case{true, 1, false, 1}, Case{true, 5, false, 5},
          Case{false, -1, false, 1}, Case{false, 0, false, 1}, Case{false, 5, false, 1}}) {
        SCOPED_TRACE(testing::Message() << "tutorial level " << c.isTutor << ", stored " << c.stored);
        // A fresh lesson in the same scene each time.
        engine.Prefs().DeleteKey("Tutor");
        const int started = Reports("tutorial_step_started");
        Build();
        data.Init();
        if (c.stored >= 0) engine.Prefs().SetInt("Tutor", c.stored);
        Fly(Vector3(0, 14, -8), Vector3(0), 25.f, c.isTutor);
        PhysicsSteps(3);
        EXPECT_EQ(MoveShown(), c.hints);
        EXPECT_FALSE(ClickerShown());
        EXPECT_EQ(Reports("tutorial_step_started") - started, c.hints ? 1 : 0);
        EXPECT_EQ(engine.Prefs().GetInt("Tutor", -1), c.after);
        EXPECT_EQ(Reports("tutorial_step_completed"), 0);
    }
}
