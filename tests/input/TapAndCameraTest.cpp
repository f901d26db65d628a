// Taps that open a node's panel, and the camera's pan and zoom, in the real scene.

#include "input/TouchFixture.h"

#include "engine/Tween.h"
#include "input/CheckSettings.h"
#include "input/InputMap.h"
#include "input/InputTouch.h"
#include "panels/FlowerSettingsView.h"

namespace touch {
namespace {

using TapTest = TouchFixture;
using CameraTest = TouchFixture;

bool PanelOpenFor(TouchFixture& t, Flowers::Flower* node) {
    FlowerSettingsView* panel = t.parts().FlowerPanel;
    return panel->_model->GetGameObject().IsActiveSelf() &&
           panel->GetShown() == node->GetGameObject().GetComponent<Flowers::FlowerSettings>();
}

TEST_F(TapTest, WhereATouchBeginsAndEndsDecidesWhetherAPanelOpens) {
    struct Case {
        const char* Name;
        engine::Vector2 (*Down)(TouchFixture&);
        engine::Vector2 (*Up)(TouchFixture&);
        bool Opens;
    };
    const Case cases[] = {
        {"tap on the flower", [](TouchFixture& t) { return t.At(0, 1); }, [](TouchFixture& t) { return t.At(0, 1); },
         true},
        {"press on the flower, release on another node", [](TouchFixture& t) { return t.At(0, 1); },
         [](TouchFixture& t) { return t.At(-2, 2); }, false},
        {"press on the flower, release over the interface", [](TouchFixture& t) { return t.At(0, 1); },
         [](TouchFixture& t) { return t.Centre(t.parts().IncomeButton); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        parts().FlowerPanel->Hide();
        game->Seconds(0.5);
        Press(c.Down(*this));
        Move(c.Up(*this));
        Release(c.Up(*this));
        EXPECT_EQ(PanelOpenFor(*this, Node(0, 1)), c.Opens);
        EXPECT_FALSE(parts().Input.Touch->IsConnection());
    }
}

TEST_F(TapTest, ATouchFromBareGroundThatEndsOverTheLastTappedNodeOpensItsPanel) {
    Tap(At(0, 1));
    parts().FlowerPanel->Hide();
    game->Seconds(0.5);
    ASSERT_FALSE(PanelOpenFor(*this, Node(0, 1)));
    // From the ground between tiles, over to the flower: the tap handler still names it.
    const engine::Vector2 ground = (At(0, 0) + At(2, 0)) * 0.5f;
    Press(ground);
    Move(At(0, 1));
    Release(At(0, 1));
    EXPECT_TRUE(PanelOpenFor(*this, Node(0, 1)));
}

TEST_F(CameraTest, AGroundDragPansAgainstTheFingerFromItsSecondFrameOn) {
    engine::Transform& camera = engine().GetMainCamera()->GetTransform();
    const engine::Vector3 start = camera.GetPosition();
    const engine::Vector2 ground = (At(0, 0) + At(2, 0)) * 0.5f;
    Press(ground);
    Move(ground);  // the first step only records the pointer
    game->Seconds(0.3);
    EXPECT_EQ(camera.GetPosition(), start);
    Move(ground + engine::Vector2(-30.f, 0.f));
    game->Seconds(0.3);
    // 30 pixels left aims the camera 30 / 15 units right; a finger held still stops it on the way,
    // as each still frame starts a move to where the camera is.
    EXPECT_GT(camera.GetPosition().x, start.x + 0.3f);
    EXPECT_LE(camera.GetPosition().x, start.x + 2.f + 1e-4f);
    EXPECT_FLOAT_EQ(camera.GetPosition().z, start.z);
    Release(ground);
    EXPECT_FALSE(parts().Input.Map->IsEnabled());
}

TEST_F(CameraTest, EachAxisOfAPanStepIsBoundedOnItsOwn) {
    engine::Transform& camera = engine().GetMainCamera()->GetTransform();
    camera.SetPosition(engine::Vector3(3.5f, 14.f, -8.f));  // maxX is 4
    const engine::Vector2 ground = (At(0, 0) + At(2, 0)) * 0.5f;
    Press(ground);
    Move(ground);
    // Left and down: x would pass maxX; z moves.
    Move(ground + engine::Vector2(-30.f, -30.f));
    game->Seconds(0.3);
    EXPECT_FLOAT_EQ(camera.GetPosition().x, 3.5f);
    EXPECT_GT(camera.GetPosition().z, -8.f);
    Release(ground);
}

TEST_F(CameraTest, AZoomStepThatWouldReachEitherLimitIsDroppedWhole) {
    InputMap& map = *parts().Input.Map;
    engine::Transform& camera = engine().GetMainCamera()->GetTransform();
    struct Case {
        float StartY, Increment, EndY, EndZ;
    };
    // Limits 8 and 22; the camera starts at z = -8.
    const Case cases[] = {
        {14.f, 2.f, 16.f, -10.f},   // up and back by the same amount
        {14.f, -2.f, 12.f, -6.f},   // down and forward
        {20.f, 2.f, 20.f, -8.f},    // lands on the highest: dropped
        {20.f, 5.f, 20.f, -8.f},    // beyond it: dropped
        {10.f, -2.f, 10.f, -8.f},   // lands on the lowest: dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.StartY + c.Increment);
        engine().Tweens().KillTarget(&camera);
        camera.SetPosition(engine::Vector3(0.f, c.StartY, -8.f));
        map.Zoom(c.Increment);
        game->Seconds(0.3);
        EXPECT_NEAR(camera.GetPosition().y, c.EndY, 1e-4f);
        EXPECT_NEAR(camera.GetPosition().z, c.EndZ, 1e-4f);
    }
}

TEST_F(CameraTest, APinchZoomsAndBarsPanningUntilTheNextTouch) {
    engine::Transform& camera = engine().GetMainCamera()->GetTransform();
    const engine::Vector2 ground = (At(0, 0) + At(2, 0)) * 0.5f;
    const engine::Vector2 apart(100.f, 0.f);
    const float y0 = camera.GetPosition().y;
    Press(ground);
    Send(engine::InputEvent::FingerDown(1, ground + apart));
    Send(engine::InputEvent::FingerMove(1, ground + apart * 1.5f));  // spread: down and forward
    game->Seconds(0.3);
    EXPECT_LT(camera.GetPosition().y, y0);
    EXPECT_TRUE(parts().Input.Map->IsZoom());
    Send(engine::InputEvent::FingerUp(1, ground + apart * 1.5f));
    game->Seconds(0.3);
    const engine::Vector3 afterPinch = camera.GetPosition();
    Move(ground + engine::Vector2(-40.f, 0.f));
    Move(ground + engine::Vector2(-80.f, 0.f));
    game->Seconds(0.3);
    EXPECT_EQ(camera.GetPosition(), afterPinch);
    Release(ground);
    // The next touch pans again.
    Press(ground);
    Move(ground);
    Move(ground + engine::Vector2(-30.f, 0.f));
    game->Seconds(0.3);
    EXPECT_GT(camera.GetPosition().x, afterPinch.x);
    Release(ground);
}

TEST_F(CameraTest, TheLessonBarsPanAndZoomButNotDragsAndTaps) {
    engine().Prefs().SetInt("Tutor", 0);
    engine::Transform& camera = engine().GetMainCamera()->GetTransform();
    const engine::Vector3 start = camera.GetPosition();
    const engine::Vector2 ground = (At(0, 0) + At(2, 0)) * 0.5f;
    Press(ground);
    Move(ground);
    Move(ground + engine::Vector2(-60.f, 20.f));
    game->Seconds(0.3);
    EXPECT_FALSE(parts().Input.Map->IsEnabled());
    EXPECT_EQ(camera.GetPosition(), start);
    Release(ground);
    Drag(At(0, 0), At(0, 1));
    EXPECT_TRUE(Node(0, 0)->IsConnected(Node(0, 1)));
    // A node drag never pans, lesson or not.
    EXPECT_EQ(camera.GetPosition(), start);
}

TEST_F(CameraTest, OnADesktopTheMouseDragPansTheWheelZoomsAndTheWheelOverANodeOpensNothing) {
    engine::Input& input = engine().GetInput();
    input.SetDesktopConvenience(true);
    engine::Transform& camera = engine().GetMainCamera()->GetTransform();
    const engine::Vector3 start = camera.GetPosition();
    const engine::Vector2 ground = (At(0, 0) + At(2, 0)) * 0.5f;
    Send(engine::InputEvent::MouseMove(ground));
    Send(engine::InputEvent::MouseDown(engine::MouseButton::Left, ground));
    Send(engine::InputEvent::MouseMove(ground));
    Send(engine::InputEvent::MouseMove(ground + engine::Vector2(-30.f, 0.f)));
    Send(engine::InputEvent::MouseUp(engine::MouseButton::Left, ground + engine::Vector2(-30.f, 0.f)));
    game->Seconds(0.3);
    EXPECT_GT(camera.GetPosition().x, start.x + 0.3f);

    // Wheel steps toward the player over a node: the camera rises, no drag, no panel.
    const float y0 = camera.GetPosition().y;
    Send(engine::InputEvent::MouseMove(At(0, 1)));
    for (int i = 0; i < 3; ++i) Send(engine::InputEvent::MouseWheel(-1.f));
    game->Seconds(0.5);
    EXPECT_GT(camera.GetPosition().y, y0);
    EXPECT_LE(camera.GetPosition().y, 22.f);
    EXPECT_FALSE(parts().FlowerPanel->_model->GetGameObject().IsActiveSelf());
    EXPECT_TRUE(Node(0, 1)->GetAllConnectedFlowers().empty());
    EXPECT_FALSE(parts().Input.Touch->IsConnection());
}

}  // namespace
}  // namespace touch
