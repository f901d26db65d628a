// Input actions and the devices under them. In this file, in order:
// - InputActionAsset: the shipped player input, and bad assets refused with where and why
// - InputActions: press, hold and release frame by frame, Back, several instances, callbacks
//   that remove themselves or destroy sets, Move from the keys, the device used last
// - InputTouches: fingers in contact order with per-frame deltas
// - InputDesktop: the left button as a touch and the wheel as a pinch, or neither

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/InputActions.h"

namespace engine {
namespace {

// The path hangs off the source directory macro, so the asset is found whatever directory the test
// binary is started from.
const std::string PlayerInputPath = std::string(HEXHIVE_SOURCE_DIR) + "/content/PlayerInput.json";

// The asset is loaded on the first call and shared by the rest of the tests through the
// function-local static. If loading fails, the failure is recorded against whichever test happened
// to call first, and later callers get an empty asset with no further message.
const InputActionAsset& PlayerInput() {
    static const InputActionAsset asset = [] {
        std::string error;
        std::optional<InputActionAsset> loaded = InputActionAsset::LoadFromFile(PlayerInputPath, &error);
        EXPECT_TRUE(loaded) << error;
        return loaded.value_or(InputActionAsset{});
    }();
    return asset;
}

// Events are queued in the given order before BeginFrame takes them in, so whatever a test reads
// afterwards describes that frame. Calling it with no events still matters: it is what turns a
// press into a hold and lets an ended touch leave the list.
void Frame(Input& input, const std::vector<InputEvent>& events = {}) {
    for (const InputEvent& e : events) input.PushEvent(e);
    input.BeginFrame();
}

// The three flags are compared together because they are not exclusive. A button that goes down
// and up within one frame is pressed and released but not held: {true, false, true}.
struct ActionState {
    bool Pressed, Held, Released;
    friend bool operator==(const ActionState&, const ActionState&) = default;
};

ActionState StateOf(const InputAction& a) {
    return {a.WasPressedThisFrame(), a.IsPressed(), a.WasReleasedThisFrame()};
}

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the same namespace
// as ActionState. Without it a failed comparison would print raw bytes instead of the flags.
std::ostream& operator<<(std::ostream& os, const ActionState& s) {
    return os << "{pressed " << s.Pressed << ", held " << s.Held << ", released " << s.Released << "}";
}

// The tables below are compared with the asset by index, so reordering actions or bindings in the
// JSON fails this test even when the content is unchanged.
TEST(InputActionAsset, ShippedPlayerInputHasTheActionsBindingsAndSchemes) {
    const InputActionAsset& asset = PlayerInput();
    EXPECT_EQ(asset.Name, "PlayerInput");
    ASSERT_EQ(asset.Maps.size(), 1u);
    const InputActionMapData& map = asset.Maps[0];
    EXPECT_EQ(map.Name, "Player");

    struct ActionRow {
        const char* Name;
        InputActionType Type;
        const char* Control;
        const char* Interactions;
        bool InitialStateCheck;
    };
    // Two settings here carry behaviour that later tests depend on. Touch has "Press(behavior=2)"
    // and performs on press and on release, while Back has a plain "Press" and performs on press
    // alone. Move is the one action with an initial state check, so a key already down at enable
    // counts as a press.
    const std::vector<ActionRow> actions = {
        {"TouchPosition", InputActionType::PassThrough, "Vector2", "", false},
        {"TouchDelta", InputActionType::PassThrough, "Vector2", "", false},
        {"Touch", InputActionType::Button, "Button", "Press(behavior=2)", false},
        {"Move", InputActionType::Value, "Button", "", true},
        {"Back", InputActionType::Button, "Button", "Press", false},
    };
    // This must be an ASSERT: the loop runs to the table's size and would index past the end of a
    // shorter asset list.
    ASSERT_EQ(map.Actions.size(), actions.size());
    for (std::size_t i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(actions[i].Name);
        EXPECT_EQ(map.Actions[i].Name, actions[i].Name);
        EXPECT_EQ(map.Actions[i].Type, actions[i].Type);
        EXPECT_EQ(map.Actions[i].ExpectedControlType, actions[i].Control);
        EXPECT_EQ(map.Actions[i].Interactions, actions[i].Interactions);
        EXPECT_EQ(map.Actions[i].InitialStateCheck, actions[i].InitialStateCheck);
    }

    struct BindingRow {
        const char* Action;
        const char* Path;
        const char* Groups;
        const char* Name;
        bool Composite, Part;
    };
    // The composite row has to come directly before its four parts, since a part is tied to its
    // composite by position and the loader refuses one with no composite before it. Back belongs
    // to both schemes through a single binding whose groups are separated by a semicolon.
    const std::vector<BindingRow> bindings = {
        {"TouchPosition", "<Touchscreen>/primaryTouch/position", "Touch", "", false, false},
        {"TouchPosition", "<Mouse>/position", "Keyboard", "", false, false},
        {"Touch", "<Touchscreen>/primaryTouch/press", "Touch", "", false, false},
        {"Touch", "<Mouse>/press", "Keyboard", "", false, false},
        {"Move", "2DVector", "", "2D Vector", true, false},
        {"Move", "<Keyboard>/#(W)", "Keyboard", "up", false, true},
        {"Move", "<Keyboard>/#(S)", "Keyboard", "down", false, true},
        {"Move", "<Keyboard>/#(A)", "Keyboard", "left", false, true},
        {"Move", "<Keyboard>/#(D)", "Keyboard", "right", false, true},
        {"TouchDelta", "<Touchscreen>/primaryTouch/delta", "Touch", "", false, false},
        {"TouchDelta", "<Mouse>/delta", "Keyboard", "", false, false},
        {"Back", "<Keyboard>/escape", "Touch;Keyboard", "", false, false},
    };
    ASSERT_EQ(map.Bindings.size(), bindings.size());
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        // Counted from 1 to match the loader's own messages, which call the first binding "binding
        // 1".
        SCOPED_TRACE("binding " + std::to_string(i + 1));
        const InputBindingData& b = map.Bindings[i];
        EXPECT_EQ(b.Action, bindings[i].Action);
        EXPECT_EQ(b.Path, bindings[i].Path);
        EXPECT_EQ(b.Groups, bindings[i].Groups);
        EXPECT_EQ(b.Name, bindings[i].Name);
        EXPECT_EQ(b.IsComposite, bindings[i].Composite);
        EXPECT_EQ(b.IsPartOfComposite, bindings[i].Part);
        EXPECT_TRUE(b.Interactions.empty());
        EXPECT_TRUE(b.Processors.empty());
    }

    ASSERT_EQ(asset.ControlSchemes.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const InputControlScheme& s = asset.ControlSchemes[i];
        const std::string name = i == 0 ? "Touch" : "Keyboard";
        EXPECT_EQ(s.Name, name);
        EXPECT_EQ(s.BindingGroup, name);
        ASSERT_EQ(s.Devices.size(), 1u);
        // Only the first scheme's device differs from the scheme's name: "Touch" requires
        // "<Touchscreen>", while "Keyboard" requires "<Keyboard>".
        EXPECT_EQ(s.Devices[0].DevicePath, "<" + (i == 0 ? std::string("Touchscreen") : name) + ">");
        EXPECT_FALSE(s.Devices[0].IsOptional);
    }

    // The identifiers of the map, its 5 actions and its 12 bindings go into one list of 18, so a
    // clash between an action and a binding is caught as well as one between two bindings. Sorting
    // puts equal ones side by side, which is what adjacent_find needs.
    std::vector<std::string> ids = {map.Id};
    for (const InputActionData& a : map.Actions) ids.push_back(a.Id);
    for (const InputBindingData& b : map.Bindings) ids.push_back(b.Id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "identifiers repeat";
    // A single missing identifier has no twin for the check above to find, so blanks are counted
    // separately.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), ""), 0) << "an identifier is missing";
}

// Expected is a fragment of the message, not the whole of it, so wording around the fragment can
// change without breaking a case.
struct LoaderErrorCase {
    const char* What;
    std::string Json;
    const char* Expected;
};

// Both arguments are the inside of a JSON list: objects separated by commas, without the brackets.
// An empty string gives an empty list, which lets a case about actions leave the bindings out.
std::string OneMap(const std::string& actions, const std::string& bindings) {
    return R"j({"name":"T","maps":[{"name":"Player","actions":[)j" + actions + R"j(],"bindings":[)j" +
           bindings + "]}]}";
}

// A valid action for the binding cases, so that the binding is the one thing wrong. Listed twice,
// it becomes the duplicate name case.
const std::string TouchAction = R"j({"name":"Touch","type":"Button"})j";

TEST(InputActionAsset, BadAssetsGiveAnErrorNamingTheSourceAndTheProblem) {
    // Keep one defect per case, otherwise the result depends on which check the loader runs first.
    // The raw strings need the j delimiter because a path such as "#(W)" contains a parenthesis
    // followed by a quote, which would end a plain raw string early.
    const std::vector<LoaderErrorCase> cases = {
        {"not JSON", "{\"maps\": [", "not valid JSON"},
        {"no maps", R"j({"name":"T"})j", "has no \"maps\" list"},
        {"map is not an object", R"j({"maps":[3]})j", "map 1 is not a JSON object"},
        {"unknown action type", OneMap(R"j({"name":"Touch","type":"Trigger"})j", ""),
         "unknown type \"Trigger\""},
        {"unknown interaction", OneMap(R"j({"name":"Touch","type":"Button","interactions":"Hold"})j", ""),
         "unsupported interactions \"Hold\""},
        {"binding names an unknown action",
         OneMap(TouchAction, R"j({"path":"<Mouse>/press","action":"Tuch"})j"),
         "binding 1 (\"<Mouse>/press\") names the unknown action \"Tuch\""},
        {"unknown control path", OneMap(TouchAction, R"j({"path":"<Mouse>/pres","action":"Touch"})j"),
         "binding 1 (\"<Mouse>/pres\") has an unknown control path"},
        {"unknown key", OneMap(TouchAction, R"j({"path":"<Keyboard>/#(Q)","action":"Touch"})j"),
         "has an unknown control path"},
        {"part with no composite",
         OneMap(TouchAction,
                R"j({"name":"up","path":"<Keyboard>/#(W)","action":"Touch","isPartOfComposite":true})j"),
         "no composite before it"},
        {"path of the wrong type", OneMap(TouchAction, R"j({"path":7,"action":"Touch"})j"),
         "\"path\" is not a string"},
        {"two actions of one name", OneMap(TouchAction + "," + TouchAction, ""),
         "two actions named \"Touch\""},
    };
    for (const LoaderErrorCase& c : cases) {
        SCOPED_TRACE(c.What);
        std::string error;
        EXPECT_FALSE(InputActionAsset::LoadFromJson(c.Json, &error, "broken.json"));
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the message begins with the source name passed to LoadFromJson.
        EXPECT_EQ(error.rfind("broken.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.Expected), std::string::npos) << error;
    }

    std::string error;
    // Here the path itself serves as the source name. The whole message is compared, including the
    // system's text for a missing file, so the reason from the operating system must reach the
    // caller.
    EXPECT_FALSE(InputActionAsset::LoadFromFile("/nonexistent/PlayerInput.json", &error));
    EXPECT_EQ(error, "/nonexistent/PlayerInput.json: cannot be read: No such file or directory");
}

// Frames of events with the "Touch" state each should leave.
struct PressFrame {
    std::vector<InputEvent> Events;
    ActionState Touch;
};
// Performed is the total over all the frames of the case, and the frames run in order against one
// Input, so each expected state depends on the events before it.
struct PressCase {
    const char* What;
    bool DesktopConvenience;
    std::vector<PressFrame> Frames;
    int Performed;  // press and release both perform
};

TEST(InputActions, TouchIsPressedHeldAndReleasedFrameByFrame) {
    const Vector2 p(100.f, 200.f);
    const Vector2 q(140.f, 260.f);
    // The frame of the press already reads as held, while the frame of the release no longer does.
    const ActionState none{false, false, false}, pressed{true, true, false}, held{false, true, false},
        released{false, false, true};
    // The totals show what counts as one press. With the desktop convenience on, the left button
    // reaches Touch both as a mouse and as a touch, yet gives 2 and not 4. Finger and mouse
    // overlapping also give 2, because the action stays held until the last of its bindings lets
    // go. The second finger case gives 3: press, release when the first finger lifts, and a new
    // press in the last frame. The second finger's own lift adds nothing.
    const std::vector<PressCase> cases = {
        {"finger",
         false,
         {{{InputEvent::FingerDown(4, p)}, pressed},
          {{}, held},
          {{InputEvent::FingerMove(4, q)}, held},
          {{InputEvent::FingerUp(4, q)}, released},
          {{}, none}},
         2},
        {"mouse",
         false,
         {{{InputEvent::MouseDown(MouseButton::Left, p)}, pressed},
          {{InputEvent::MouseMove(q)}, held},
          {{InputEvent::MouseUp(MouseButton::Left, q)}, released},
          {{}, none}},
         2},
        {"mouse that is also a touch counts once",
         true,
         {{{InputEvent::MouseDown(MouseButton::Left, p)}, pressed},
          {{InputEvent::MouseMove(q)}, held},
          {{InputEvent::MouseUp(MouseButton::Left, q)}, released},
          {{}, none}},
         2},
        {"press and release in one frame",
         false,
         {{{InputEvent::FingerDown(0, p), InputEvent::FingerUp(0, p)}, {true, false, true}}, {{}, none}},
         2},
        {"right and middle buttons are not Touch",
         false,
         {{{InputEvent::MouseDown(MouseButton::Right, p), InputEvent::MouseDown(MouseButton::Middle, p)},
           none},
          {{InputEvent::MouseUp(MouseButton::Right, p), InputEvent::MouseUp(MouseButton::Middle, p)}, none}},
         0},
        {"finger and mouse together are one hold",
         false,
         {{{InputEvent::FingerDown(0, p)}, pressed},
          {{InputEvent::MouseDown(MouseButton::Left, q)}, held},
          {{InputEvent::FingerUp(0, p)}, held},
          {{InputEvent::MouseUp(MouseButton::Left, q)}, released}},
         2},
        {"a second finger neither presses again nor takes over when the first lifts",
         false,
         {{{InputEvent::FingerDown(0, p)}, pressed},
          {{InputEvent::FingerDown(1, q)}, held},
          {{InputEvent::FingerUp(0, p)}, released},
          {{InputEvent::FingerMove(1, p)}, none},
          {{InputEvent::FingerUp(1, p)}, none},
          {{InputEvent::FingerDown(1, q)}, pressed}},
         3},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case gets its own Input, since a case may end with a finger still down and that
        // would leak into the next one.
        Input input;
        input.SetDesktopConvenience(c.DesktopConvenience);
        InputActionSet set(PlayerInput(), input);
        set.Enable();
        InputAction* touch = set.FindAction("Touch");
        ASSERT_NE(touch, nullptr);
        int performed = 0;
        // Counting callbacks catches repeats that the flags cannot show: an action performed twice
        // in one frame would still read as pressed.
        touch->AddPerformed([&] { ++performed; });
        for (std::size_t f = 0; f < c.Frames.size(); ++f) {
            Frame(input, c.Frames[f].Events);
            EXPECT_EQ(StateOf(*touch), c.Frames[f].Touch) << "frame " << f + 1;
        }
        EXPECT_EQ(performed, c.Performed);
    }
}

TEST(InputActions, BackPerformsOnPressOnlyAndThePhoneBackKeyCounts) {
    Input input;
    InputActionSet set(PlayerInput(), input);
    set.Enable();
    // An action can be looked up with its map's name in front, as here, or by its bare name as in
    // the other tests.
    InputAction& back = *set.FindAction("Player/Back");
    int performed = 0;
    back.AddPerformed([&] { ++performed; });

    Frame(input, {InputEvent::KeyDown(Key::Escape)});
    EXPECT_EQ(performed, 1);
    Frame(input);
    EXPECT_EQ(performed, 1);
    EXPECT_TRUE(back.IsPressed());
    // The release still shows in the flags even though it performs nothing, so code that waits for
    // the release of Back has to poll for it.
    Frame(input, {InputEvent::KeyUp(Key::Escape)});
    EXPECT_EQ(performed, 1);
    EXPECT_TRUE(back.WasReleasedThisFrame());

    // The asset binds Back to "<Keyboard>/escape" and nothing else, so the phone's key counts
    // because of the engine's handling of that path, not because of a binding.
    Frame(input, {InputEvent::KeyDown(Key::Back)});
    EXPECT_EQ(performed, 2);
    // W goes down in the very frame Back is let go, to show that another key's press does not
    // perform the action.
    Frame(input, {InputEvent::KeyUp(Key::Back), InputEvent::KeyDown(Key::W)});
    EXPECT_EQ(performed, 2);
}

TEST(InputActions, InstancesReportTheSameStateAndCallbacksSeeTheWholeFrame) {
    Input input;
    // Held by pointer so that it can be destroyed while the second set is still listening to the
    // same Input.
    auto first = std::make_unique<InputActionSet>(PlayerInput(), input);
    InputActionSet second(PlayerInput(), input);
    first->Enable();
    second.Enable();
    // The first set's callback runs before the second set has been evaluated unless callbacks
    // wait for the end of the frame.
    std::vector<bool> secondHeldInCallback;
    first->FindAction("Touch")->AddPerformed(
        [&] { secondHeldInCallback.push_back(second.FindAction("Touch")->IsPressed()); });

    // The frames mix devices on purpose: the finger moves while D goes down, and the mouse moves
    // in the frame the finger lifts. The two sets must agree on every action even when the source
    // of position and delta changes.
    const std::vector<std::vector<InputEvent>> frames = {
        {InputEvent::FingerDown(0, {10, 10})},
        {InputEvent::FingerMove(0, {30, 50}), InputEvent::KeyDown(Key::D)},
        {InputEvent::KeyDown(Key::W)},
        {InputEvent::FingerUp(0, {30, 50}), InputEvent::MouseMove({5, 5})},
        {InputEvent::KeyUp(Key::D), InputEvent::KeyUp(Key::W)},
    };
    for (std::size_t f = 0; f < frames.size(); ++f) {
        Frame(input, frames[f]);
        for (const char* name : {"TouchPosition", "TouchDelta", "Touch", "Move", "Back"}) {
            SCOPED_TRACE(std::string(name) + " in frame " + std::to_string(f + 1));
            const InputAction& a = *first->FindAction(name);
            const InputAction& b = *second.FindAction(name);
            EXPECT_EQ(StateOf(a), StateOf(b));
            EXPECT_EQ(a.ReadVector2(), b.ReadVector2());
        }
    }
    // Touch performs in frame 1 on the press, when the second set is held, and in frame 4 on the
    // release, when it is not. Callbacks run in the middle of the evaluation would see the
    // previous frame's state and record false, then true.
    EXPECT_EQ(secondHeldInCallback, (std::vector<bool>{true, false}));

    // Either side may go first.
    first.reset();
    Frame(input, {InputEvent::FingerDown(0, {1, 1})});
    EXPECT_TRUE(second.FindAction("Touch")->WasPressedThisFrame());
    // The opposite order: the Input dies at the end of the block while an enabled set still refers
    // to it. The set must then report itself disabled, and its own destruction must not reach for
    // the Input.
    std::unique_ptr<InputActionSet> orphan;
    {
        Input shortLived;
        orphan = std::make_unique<InputActionSet>(PlayerInput(), shortLived);
        orphan->Enable();
    }
    EXPECT_FALSE(orphan->IsEnabled());
    orphan.reset();
}

TEST(InputActions, CallbacksMayRemoveThemselvesAndDestroyOtherSets) {
    Input input;
    InputActionSet keeper(PlayerInput(), input);
    auto doomed = std::make_unique<InputActionSet>(PlayerInput(), input);
    keeper.Enable();
    doomed->Enable();
    int keeperCalls = 0, doomedCalls = 0, onceCalls = 0;
    InputAction& touch = *keeper.FindAction("Touch");
    // Declared before the lambda because the lambda captures it by reference. It receives the real
    // handle when AddPerformed returns, well before a frame can run the callback.
    InputAction::PerformedHandle once = 0;
    once = touch.AddPerformed([&] {
        ++onceCalls;
        touch.RemovePerformed(once);
    });
    // This callback destroys the other set while that set's own callback is due in the same frame.
    // On the second call the pointer is already null and reset does nothing.
    touch.AddPerformed([&] {
        ++keeperCalls;
        doomed.reset();
    });
    doomed->FindAction("Touch")->AddPerformed([&] { ++doomedCalls; });

    Frame(input, {InputEvent::FingerDown(0, {1, 1})});
    Frame(input, {InputEvent::FingerUp(0, {1, 1})});
    // The press runs the first callback, which removes itself, and still goes on to the second;
    // the release then runs the second alone. That gives 1 and 2. The destroyed set stays at 0
    // because its pending callback is dropped with it.
    EXPECT_EQ(onceCalls, 1);
    EXPECT_EQ(keeperCalls, 2);
    EXPECT_EQ(doomedCalls, 0);
}

TEST(InputActions, MoveReadsTheKeysAsADirectionAndChecksTheStateOnEnable) {
    Input input;
    // This frame runs before the set exists, so the key's press is already in the past when the
    // set is enabled.
    Frame(input, {InputEvent::KeyDown(Key::W)});
    InputActionSet set(PlayerInput(), input);
    set.Enable();
    InputAction& move = *set.FindAction("Move");
    InputAction& back = *set.FindAction("Back");
    int performed = 0;
    move.AddPerformed([&] { ++performed; });
    // W was already down when the set was enabled; Move checks it, so it reports the press.
    Frame(input);
    EXPECT_TRUE(move.WasPressedThisFrame());
    EXPECT_EQ(move.ReadVector2(), Vector2(0.f, 1.f));
    EXPECT_EQ(performed, 1);

    // W and D together give (1, 1), scaled to length 1: 1/√2 ≈ 0.7071 on both axes. The change of
    // direction performs Move again although no key was released.
    Frame(input, {InputEvent::KeyDown(Key::D)});
    EXPECT_NEAR(move.ReadVector2().x, 0.70710677f, 1e-6f);
    EXPECT_NEAR(move.ReadVector2().y, 0.70710677f, 1e-6f);
    EXPECT_EQ(performed, 2);
    // D is still down, so A and D cancel and the value is zero. Move follows the value and not the
    // keys: it reports a release with two keys held.
    Frame(input, {InputEvent::KeyUp(Key::W), InputEvent::KeyDown(Key::A)});
    EXPECT_EQ(move.ReadVector2(), Vector2(0.f, 0.f));
    EXPECT_TRUE(move.WasReleasedThisFrame());
    // A and D still cancel on x, which leaves S alone to give (0, -1).
    Frame(input, {InputEvent::KeyDown(Key::S)});
    EXPECT_EQ(move.ReadVector2(), Vector2(0.f, -1.f));

    // Back has no initial state check: a key held at enable reads held but never pressed.
    Frame(input, {InputEvent::KeyDown(Key::Escape)});
    // Created after Escape went down, unlike the first set, whose Back action was enabled in time
    // to see the press.
    InputActionSet late(PlayerInput(), input);
    late.Enable();
    Frame(input);
    EXPECT_TRUE(late.FindAction("Back")->IsPressed());
    EXPECT_FALSE(late.FindAction("Back")->WasPressedThisFrame());
    EXPECT_TRUE(back.IsPressed());
}

TEST(InputActions, PositionAndDeltaFollowTheDeviceUsedLast) {
    Input input;
    // With the convenience off the mouse makes no touches, so the values read first can come only
    // from the mouse bindings.
    input.SetDesktopConvenience(false);
    InputActionSet set(PlayerInput(), input);
    set.Enable();
    InputAction& position = *set.FindAction("TouchPosition");
    InputAction& delta = *set.FindAction("TouchDelta");

    // The first move gives the mouse a known place, so that the second has an exact delta: (55,
    // 70) - (50, 60) = (5, 10).
    Frame(input, {InputEvent::MouseMove({50, 60})});
    Frame(input, {InputEvent::MouseMove({55, 70})});
    EXPECT_EQ(position.ReadVector2(), Vector2(55, 70));
    EXPECT_EQ(delta.ReadVector2(), Vector2(5, 10));

    // Touching the screen is enough to take the position over from the mouse; the finger does not
    // have to move first.
    Frame(input, {InputEvent::FingerDown(0, {300, 400})});
    EXPECT_EQ(position.ReadVector2(), Vector2(300, 400));
    Frame(input, {InputEvent::FingerMove(0, {310, 390})});
    EXPECT_EQ(delta.ReadVector2(), Vector2(10, -10));
    // The pointer follows the device in use, while the mouse position keeps the last place the
    // mouse itself reported.
    EXPECT_EQ(input.GetPointerPosition(), Vector2(310, 390));
    EXPECT_EQ(input.GetMousePosition(), Vector2(55, 70));
}

TEST(InputTouches, FingersKeepContactOrderDeltasPerFrameAndEndedOnesLeaveNextFrame) {
    Input input;
    // A finger that lands and moves within one frame stays in Began with no delta, but its
    // position is already the moved one. Code that adds up deltas must therefore start from the
    // position in the Began frame.
    Frame(input, {InputEvent::FingerDown(7, {10, 10}), InputEvent::FingerMove(7, {12, 10})});
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(0).DeltaPosition, Vector2(0, 0));
    EXPECT_EQ(input.GetTouch(0).Position, Vector2(12, 10));
    EXPECT_EQ(input.GetPointerPosition(), Vector2(12, 10));

    // Two moves in one frame add up: from (12, 10) to (22, 30) is (10, 20), not just the last
    // step. Finger 7 stays at index 0 although 3 is the lower identifier, because the order is
    // that of contact.
    Frame(input, {InputEvent::FingerDown(3, {100, 100}), InputEvent::FingerMove(7, {15, 20}),
                  InputEvent::FingerMove(7, {22, 30})});
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).FingerId, 7);
    EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Moved);
    EXPECT_EQ(input.GetTouch(0).DeltaPosition, Vector2(10, 20));
    EXPECT_EQ(input.GetTouch(1).FingerId, 3);
    EXPECT_EQ(input.GetTouch(1).Phase, TouchPhase::Began);

    // Finger 7 has no event in this frame, so its delta must drop back to zero and not keep the
    // (10, 20) of the frame before.
    Frame(input, {InputEvent::FingerMove(3, {90, 100})});
    EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Stationary);
    EXPECT_EQ(input.GetTouch(0).DeltaPosition, Vector2(0, 0));
    EXPECT_EQ(input.GetTouch(1).DeltaPosition, Vector2(-10, 0));
    // Only the primary touch moves the pointer.
    EXPECT_EQ(input.GetPointerPosition(), Vector2(22, 30));

    // The lift carries a position of its own, and the last movement up to it is counted: 25 - 22 =
    // 3. The ended touch stays in the list for this frame, but the primary touch already reads as
    // not pressed.
    Frame(input, {InputEvent::FingerUp(7, {25, 30})});
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Ended);
    EXPECT_EQ(input.GetTouch(0).DeltaPosition, Vector2(3, 0));
    EXPECT_FALSE(input.IsPrimaryTouchPressed());

    // With finger 7 gone, finger 3 moves down to index 0. Indexes shift between frames, so a
    // finger has to be followed by its FingerId.
    Frame(input);
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).FingerId, 3);
    // Moves and lifts of fingers that are not down change nothing.
    Frame(input, {InputEvent::FingerMove(7, {0, 0}), InputEvent::FingerUp(9, {0, 0})});
    EXPECT_EQ(input.TouchCount(), 1);
}

// The camera's pinch reading: how much the distance between touches 0 and 1 grew this frame.
float PinchGrowth(const Input& input) {
    const Touch a = input.GetTouch(0), b = input.GetTouch(1);
    const float now = glm::length(a.Position - b.Position);
    const float before = glm::length((a.Position - a.DeltaPosition) - (b.Position - b.DeltaPosition));
    return now - before;
}

TEST(InputDesktop, LeftButtonIsATouchAndTheWheelAPinch) {
    Input input;
    // The convenience is on by default; the rest of this test relies on that and never sets it.
    ASSERT_TRUE(input.IsDesktopConvenience());
    Frame(input, {InputEvent::MouseDown(MouseButton::Left, {200, 300})});
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).FingerId, Input::MouseFingerId);
    Frame(input, {InputEvent::MouseMove({210, 280})});
    EXPECT_EQ(input.GetTouch(0).DeltaPosition, Vector2(10, -20));
    EXPECT_EQ(input.GetMouseDelta(), Vector2(10, -20));
    Frame(input, {InputEvent::MouseUp(MouseButton::Left, {210, 280})});
    EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Ended);
    Frame(input);
    EXPECT_EQ(input.TouchCount(), 0);

    // Two wheel steps away from the player: two fingers around the pointer that move apart.
    Frame(input, {InputEvent::MouseWheel(2.f)});
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ((input.GetTouch(0).Position + input.GetTouch(1).Position) * 0.5f, Vector2(210, 280));
    EXPECT_FLOAT_EQ(PinchGrowth(input), 0.f);
    Frame(input);
    EXPECT_FLOAT_EQ(PinchGrowth(input), 2.f * Input::PinchPixelsPerWheelStep);
    // The fingers are already down this time, so the step takes effect in the same frame, and a
    // negative one brings them together.
    Frame(input, {InputEvent::MouseWheel(-1.f)});
    EXPECT_FLOAT_EQ(PinchGrowth(input), -Input::PinchPixelsPerWheelStep);
    EXPECT_EQ(input.GetPointerPosition(), Vector2(210, 280));
    // The made-up fingers outlive the last wheel step by WheelPinchIdleFrames frames, so that
    // wheel steps following closely make one pinch. After that they spend one frame as Ended,
    // still counted, and are gone in the next.
    for (int i = 0; i < Input::WheelPinchIdleFrames; ++i) {
        Frame(input);
        ASSERT_EQ(input.TouchCount(), 2);
    }
    Frame(input);
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Ended);
    EXPECT_EQ(input.GetTouch(1).Phase, TouchPhase::Ended);
    Frame(input);
    EXPECT_EQ(input.TouchCount(), 0);

    // Dragging up with the right button spreads the fingers by the distance dragged.
    Frame(input, {InputEvent::MouseDown(MouseButton::Right, {100, 100})});
    ASSERT_EQ(input.TouchCount(), 2);
    // The drag is measured from the previous frame, not from where the button went down: 100 to
    // 130 gives 30, then 130 to 110 gives -20.
    Frame(input, {InputEvent::MouseMove({100, 130})});
    EXPECT_FLOAT_EQ(PinchGrowth(input), 30.f);
    Frame(input, {InputEvent::MouseMove({100, 110})});
    EXPECT_FLOAT_EQ(PinchGrowth(input), -20.f);
    // The release frame still lists the ended fingers, so one more frame is needed before the
    // count is 0.
    Frame(input, {InputEvent::MouseUp(MouseButton::Right, {100, 110})});
    Frame(input);
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST(InputDesktop, WithTheConvenienceOffTheMouseMakesNoTouches) {
    Input input;
    input.SetDesktopConvenience(false);
    InputActionSet set(PlayerInput(), input);
    set.Enable();
    Frame(input, {InputEvent::MouseDown(MouseButton::Left, {200, 300})});
    EXPECT_EQ(input.TouchCount(), 0);
    // Touch still works because the asset binds "<Mouse>/press" directly, without a touch in
    // between.
    EXPECT_TRUE(set.FindAction("Touch")->WasPressedThisFrame());
    // The wheel and a right button drag are the two ways to start a pinch with the mouse. The move
    // in the following frame completes the drag, so a pinch that was merely late would show up
    // too.
    Frame(input, {InputEvent::MouseMove({220, 310}), InputEvent::MouseWheel(3.f),
                  InputEvent::MouseDown(MouseButton::Right, {220, 310})});
    Frame(input, {InputEvent::MouseMove({220, 350})});
    EXPECT_EQ(input.TouchCount(), 0);
    EXPECT_EQ(input.GetPointerPosition(), Vector2(220, 350));
    // The left button is still down here, so this shows that the primary touch reflects touches
    // alone and not the mouse.
    EXPECT_FALSE(input.IsPrimaryTouchPressed());
}

}  // namespace
}  // namespace engine
