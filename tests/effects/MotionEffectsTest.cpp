// The small motion components: punch of scale, shrink-away, turn by an angle, smooth turn, move
// to a target, and the canvas that faces the camera once.

#include <gtest/gtest.h>

#include <cmath>

#include "effects/DecreaseScale.h"
#include "effects/MoveToTarget.h"
#include "effects/PunchScaleFX.h"
#include "effects/RotateCanvas.h"
#include "effects/RotateToAngle.h"
#include "effects/SmoothTurn.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Tween.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// Gives each test a fresh engine, because GoogleTest builds a new fixture object for every test.
// Objects, tweens and game time therefore do not carry over from one test to the next.
class MotionEffectsTest : public ::testing::Test {
protected:
    // Options is static, so it can be called here before the engine member has been built. The
    // engine is then made current, so that code reached through Engine::Current() works on this
    // one.
    MotionEffectsTest() : engine(Options()) { engine.MakeCurrent(); }
    static engine::EngineOptions Options() {
        engine::EngineOptions o;
        o.ThreadedJobs = false;
        return o;
    }
    // Steps game time by a fixed 1/60 s, whatever the real clock does. Counts therefore convert
    // exactly to seconds: 12 frames are 0.2 s and 60 are one second.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.StepFrame(1.0 / 60.0);
    }
    // An inactive object, so that fields can be set before its components wake.
    GameObject* Prepared(const char* name) {
        GameObject* go = engine.GetScene().CreateObject(name);
        go->SetActive(false);
        return go;
    }

    // The member has the same name as the namespace. Both can be used side by side, since a name
    // before :: is looked up only among namespaces, types and templates.
    engine::Engine engine;
};

TEST_F(MotionEffectsTest, APunchUnderWayIsNotRestartedAndTheNextOneCanFollowIt) {
    GameObject* go = Prepared("Punch");
    go->GetTransform().SetLocalScale(Vector3(2.f));
    auto* punch = go->AddComponent<Extension::PunchScaleFX>();
    punch->_increasePercent = 0.25f;
    punch->_speedTime = 0.2f;
    go->SetActive(true);
    EXPECT_EQ(punch->_model, &go->GetTransform());
    // The full size is taken from the object's own scale: 2 x (1 + 0.25) = 2.5.
    EXPECT_EQ(punch->GetIncreaseScale(), Vector3(2.5f));

    punch->Turn();
    Frames(6);
    punch->Turn();  // within the punch: ignored
    // The largest scale is sampled frame by frame, since by the end of the loop the punch has
    // already come back and only the resting scale would be seen.
    float peak = 0;
    for (int i = 0; i < 24; ++i) {
        Frames(1);
        peak = std::max(peak, go->GetTransform().GetLocalScale().x);
    }
    EXPECT_NEAR(peak, 2.5f, 0.02f);
    // By now 6 + 24 = 30 frames, or 0.5 s, have passed since the first Turn, which is more than
    // the 0.4 s that one punch takes.
    EXPECT_NEAR(go->GetTransform().GetLocalScale().x, 2.f, 1e-4f) << "one punch: out and back in 0.4 s";
    EXPECT_FALSE(punch->IsScaling());
    punch->Turn();
    EXPECT_TRUE(punch->IsScaling());
    // Twelve frames are 0.2 s, the length of the way out, so the second punch is caught at its
    // peak.
    Frames(12);
    EXPECT_NEAR(go->GetTransform().GetLocalScale().x, 2.5f, 0.02f);
}

TEST_F(MotionEffectsTest, AnInterruptingPunchOnlyStopsTheModelsTweens) {
    GameObject* go = Prepared("Punch");
    auto* punch = go->AddComponent<Extension::PunchScaleFX>();
    punch->_isInterrupting = true;
    go->SetActive(true);
    engine.Tweens().Scale(&go->GetTransform(), Vector3(3.f), 1.f);
    Frames(30);
    // Noted rather than computed, so the test does not depend on the easing of the tween. The
    // following 60 frames exceed the half second the tween had left, so an unchanged scale proves
    // that it was stopped.
    const Vector3 halfway = go->GetTransform().GetLocalScale();
    punch->Turn();
    Frames(60);
    EXPECT_EQ(go->GetTransform().GetLocalScale(), halfway);
    EXPECT_FALSE(punch->IsScaling());
}

// Turn is not called here: with _isRepeat set, waking the object is enough to start the pulses.
// Out and back take 2 x 0.25 = 0.5 s, so five seconds hold ten pulses, and asking for nine leaves
// room for one cut off at the end.
TEST_F(MotionEffectsTest, ARepeatingPunchPulsesForEver) {
    GameObject* go = Prepared("Pulse");
    auto* punch = go->AddComponent<Extension::PunchScaleFX>();
    punch->_isRepeat = true;
    punch->_speedTime = 0.25f;
    go->SetActive(true);
    int peaks = 0;
    for (int i = 0; i < 60 * 5; ++i) {
        Frames(1);
        if (go->GetTransform().GetLocalScale().x > 1.19f) {
            // A pulse stays above 1.19 for several frames. Running on until the scale has dropped
            // to 1.1 makes it count once; those frames come on top of the 300 of the outer loop.
            ++peaks;
            while (go->GetTransform().GetLocalScale().x > 1.1f) Frames(1);
        }
    }
    EXPECT_GE(peaks, 9);
}

TEST_F(MotionEffectsTest, DecreaseScaleShrinksAfterItsDelayAndDeactivatesItsTarget) {
    GameObject* go = Prepared("Shrink");
    GameObject* target = engine.GetScene().CreateObject("Target");
    auto* shrink = go->AddComponent<Extension::DecreaseScale>();
    shrink->_modelDisable = target;
    go->SetActive(true);
    // 29 frames are 0.483 s. The 62 that follow bring the total to 91 frames or 1.517 s, so both
    // checks hold wherever in its range the delay falls.
    Frames(29);  // under the shortest delay of 0.5 s
    EXPECT_FALSE(shrink->IsActivated());
    EXPECT_EQ(go->GetTransform().GetLocalScale(), Vector3(1.f));
    Frames(62);  // past the longest delay of 1.5 s
    ASSERT_TRUE(shrink->IsActivated());
    EXPECT_LT(go->GetTransform().GetLocalScale().x, 1.f);
    // At 2 units a second from 1 down to 0.15: well under a second.
    Frames(30);
    EXPECT_FALSE(target->IsActiveSelf());
    EXPECT_TRUE(go->IsActiveSelf()) << "its own object stays, still trying every frame";
    EXPECT_LE(go->GetTransform().GetLocalScale().x, 0.15f);
    // One step at this speed is 2/60 = 0.033. The last one starts above 0.15, so it ends no lower
    // than about 0.117; a smaller scale would mean that the shrinking went on after the target was
    // switched off.
    EXPECT_GT(go->GetTransform().GetLocalScale().x, 0.1f);
}

TEST_F(MotionEffectsTest, DecreaseScaleWithoutATargetDeactivatesItsOwnObjectAndStaysShrunk) {
    GameObject* go = Prepared("Shrink");
    auto* shrink = go->AddComponent<Extension::DecreaseScale>();
    // Equal bounds leave no range to draw from, so the delay is the same in every run. Delay and
    // shrinking together have to fit into the 60 frames below.
    shrink->_minTimer = 1;
    shrink->_maxTimer = 1;
    go->SetActive(true);
    Frames(60);
    EXPECT_FALSE(go->IsActiveSelf());
    const float shrunk = go->GetTransform().GetLocalScale().x;
    go->SetActive(true);
    Frames(1);
    EXPECT_FALSE(go->IsActiveSelf()) << "already activated, it goes on at once from its shrunk scale";
    // Exact equality is meant: waking the object again neither restores its scale nor takes a
    // further step from it.
    EXPECT_EQ(go->GetTransform().GetLocalScale().x, shrunk);
}

TEST_F(MotionEffectsTest, RotateToAngleWaitsToBeEnabledAndStopsShortOfTheStepPastItsAngle) {
    GameObject* go = Prepared("Turn");
    auto* turn = go->AddComponent<Extension::RotateToAngle>();
    turn->_direction = Vector3(0, 1, 0);
    turn->_targetAngle = 90;
    // 90 degrees a second are 1.5 degrees a frame, so 90 degrees take about 60 frames. The test
    // allows one frame either way because the summed steps are rounded.
    turn->SetSpeed(90);
    go->SetActive(true);
    EXPECT_FALSE(turn->IsEnabled());
    Frames(10);
    EXPECT_NEAR(go->GetTransform().GetLocalEulerAngles().y, 0.f, 1e-3f);

    turn->SetEnabled(true);
    int frames = 0;
    // The limit of 200 frames makes a turn that does not end fail the test instead of hanging it.
    while (turn->IsEnabled() && frames < 200) {
        Frames(1);
        ++frames;
    }
    EXPECT_NEAR(frames, 60, 1);
    const float y = go->GetTransform().GetLocalEulerAngles().y;
    EXPECT_LT(y, 90.f);
    EXPECT_GT(y, 90.f - 1.5f - 1e-3f) << "one 1.5 degree step short at most";
    // Enabled again, it turns by the angle once more.
    turn->SetAngle(45);
    turn->SetEnabled(true);
    // Enabling sets the turned angle back to zero, so the angle is relative to the present
    // rotation and not an absolute heading. 45 degrees need about 30 frames, and the 40 below
    // leave a margin.
    EXPECT_EQ(turn->GetCurrentAngle(), 0.f);
    Frames(40);
    EXPECT_FALSE(turn->IsEnabled());
    EXPECT_NEAR(go->GetTransform().GetLocalEulerAngles().y, y + 45.f, 1.6f);
}

TEST_F(MotionEffectsTest, SmoothTurnFacesItsTargetGraduallyAndCanKeepItsLookLevel) {
    GameObject* go = Prepared("Turner");
    auto* smooth = go->AddComponent<Extension::SmoothTurn>();
    smooth->_speed = 2;
    smooth->_isBlockX = true;
    go->SetActive(true);
    GameObject* target = engine.GetScene().CreateObject("Target");
    // The height of 5 makes the level check count: a look straight at the target would give a dot
    // product of only 10 / 11.18 = 0.894 with the x axis, and a forward y of 0.447.
    target->GetTransform().SetPosition(Vector3(10, 5, 0));
    smooth->SetTarget(&target->GetTransform());
    Frames(2);
    const float early = glm::dot(go->GetTransform().Forward(), Vector3(1, 0, 0));
    EXPECT_LT(early, 0.1f) << "it starts gently";
    Frames(300);
    EXPECT_GT(glm::dot(go->GetTransform().Forward(), Vector3(1, 0, 0)), 0.999f);
    EXPECT_NEAR(go->GetTransform().Forward().y, 0.f, 1e-3f) << "level: the target's height is ignored";
    // The blend factor grows up to about its limit.
    EXPECT_GE(smooth->GetTmp(), smooth->_maxTMP);
    // The factor gains speed x frame time, here 2/60, and stops once it has reached the limit, so
    // it can pass the limit by one such gain at most.
    EXPECT_LE(smooth->GetTmp(), smooth->_maxTMP + 2.f / 60.f + 1e-5f);
    smooth->SetEnabled(false);
    smooth->SetEnabled(true);
    // Enabling starts the blend from zero again, so the next turn begins gently too.
    EXPECT_EQ(smooth->GetTmp(), 0.f);
}

TEST_F(MotionEffectsTest, MoveToTargetStopsWithinOneUnitWithoutOvershooting) {
    GameObject* parent = engine.GetScene().CreateObject("Parent");
    // The parent's offset of 100 would show up in the distances below if local and world positions
    // were mixed.
    parent->GetTransform().SetPosition(Vector3(100, 0, 0));
    GameObject* go = Prepared("Mover");
    go->GetTransform().SetParent(&parent->GetTransform(), false);
    GameObject* target = engine.GetScene().CreateObject("Target", &parent->GetTransform());
    target->GetTransform().SetLocalPosition(Vector3(0, 0, 5));
    auto* move = go->AddComponent<Extension::MoveToTarget>();
    move->_speed = 3;
    move->_target = &target->GetTransform();
    go->SetActive(true);
    Frames(10);
    EXPECT_EQ(go->GetTransform().GetLocalPosition(), Vector3(0.f)) << "still until started";
    move->StartMove();
    Frames(200);
    EXPECT_FALSE(move->IsEnabled());
    const float left = 5.f - go->GetTransform().GetLocalPosition().z;
    EXPECT_LE(left, 1.f);
    // A step is 3/60 = 0.05. The mover halts after the first step that brings it within one unit,
    // so between 0.95 and 1 unit is left.
    EXPECT_GT(left, 1.f - 3.f / 60.f - 1e-4f);
}

TEST_F(MotionEffectsTest, RotateCanvasFacesTheCameraOnceInItsFirstFrame) {
    GameObject* camObject = engine.GetScene().CreateObject("Camera");
    camObject->GetTransform().SetPosition(Vector3(0, 10, -10));
    // The main camera has to be set before the first frame, because the canvas turns in that frame
    // and then disables itself.
    engine.SetMainCamera(camObject->AddComponent<engine::Camera>());
    GameObject* canvas = engine.GetScene().CreateObject("Canvas");
    auto* rotate = canvas->AddComponent<Extension::RotateCanvas>();
    Frames(1);
    EXPECT_FALSE(rotate->IsEnabled());
    // Turned away from the camera: its +z looks along the camera's view, so its face is seen.
    const Vector3 toCamera = glm::normalize(Vector3(0, 10, -10));
    EXPECT_NEAR(glm::dot(canvas->GetTransform().Forward(), -toCamera), 1.f, 1e-4f);
    const engine::Quaternion kept = canvas->GetTransform().GetRotation();
    camObject->GetTransform().SetPosition(Vector3(10, 0, 0));
    Frames(3);
    EXPECT_EQ(canvas->GetTransform().GetRotation(), kept);
}

}  // namespace
