/*
 * Checks the reader that turns lines of text into input: parsing with its error messages, timed
 * playback of fingers, taps, drags and pinches, and recordings replayed frame by frame. A script
 * is parsed or filled with entries, then Update pushes what is due into an Input, and BeginFrame
 * turns those events into the touches and actions the tests read. Named targets become screen
 * points through a resolver that the caller supplies. A gesture takes several Update calls, and
 * entries behind a tap wait for it. Targets without a point are skipped and noted as problems.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/ScreenTargets.h"
#include "engine/InputActions.h"
#include "engine/InputScript.h"

namespace engine {
namespace {

constexpr double FrameSeconds = 1.0 / 60.0;

// Entries hold the target kind as a plain small number, so the reader needs no knowledge of the
// game's own enumeration; it has to be converted for comparison.
constexpr std::uint8_t TileKind = static_cast<std::uint8_t>(ScreenTarget::Tile);

// A reader that knows the game's targets (tile, label, button).
InputScript GameScript() {
    InputScript script;
    AddScreenTargetKinds(script);
    return script;
}

// Resolves tile targets only.
InputScript::TargetResolver Tiles(std::function<std::optional<Vector2>(int q, int r)> tiles) {
    // The function is moved into the lambda because the resolver outlives this call and must not
    // refer to the parameter. Other kinds get no point, which makes the script skip them.
    return [tiles = std::move(tiles)](const InputScriptTarget& t) -> std::optional<Vector2> {
        if (t.Kind != TileKind) return std::nullopt;
        return tiles(t.Q, t.R);
    };
}

const InputActionAsset& PlayerInput() {
    // Loaded on the first call and kept for the rest of the process, so the returned reference
    // stays valid for the action sets built on it.
    static const InputActionAsset asset = [] {
        std::string error;
        auto loaded = InputActionAsset::LoadFromFile(
            std::string(HEXHIVE_SOURCE_DIR) + "/content/PlayerInput.json", &error);
        // A failed load is reported in whichever test asks first, and an empty asset is used from
        // then on. ASSERT_TRUE cannot stand here, as it needs a function that returns nothing.
        EXPECT_TRUE(loaded) << error;
        return loaded.value_or(InputActionAsset{});
    }();
    return asset;
}

// Runs the script and the input together as the frame loop does, at 60 frames a second.
struct ScriptRun {
    Input input;
    InputScript script = GameScript();
    int frame = 0;

    ScriptRun() {
        input.SetDesktopConvenience(false);
        // Scripts count y from the top, the input from the bottom. With a height of 1000 a written
        // y of 20 becomes 980.
        script.SetScreenHeight(1000.f);
    }
    // The script has to push its events before BeginFrame, which makes them the state of this
    // frame; in the other order they would show one frame late. The counter has already moved on
    // when this returns, so the frame just played is frame - 1.
    void Step() {
        script.Update(frame * FrameSeconds, input);
        input.BeginFrame();
        ++frame;
    }
    std::vector<Touch> Touches() const {
        std::vector<Touch> t;
        for (int i = 0; i < input.TouchCount(); ++i) t.push_back(input.GetTouch(i));
        return t;
    }
};

TEST(InputScript, ParsesEveryCommandAndSkipsBlankAndCommentLines) {
    InputScript script = GameScript();
    std::string error;
    const char* text =
        "# connect the hive\n"
        "\n"
        "0.5 down 10 20\r\n"
        "  0.75  move 30.5 40\n"
        "1 up 30 40\n"
        "   # indented comment\n"
        "2 tap tile -1 2\n"
        "3 drag tile 0 0 tile 3 -4\n"
        "4 key escape\n"
        "5 pinch -120.5\n"
        "6 tap button Upgrade\n"
        "7 drag label 2 -1 button Exit\n"
        "8 wheel -2\n"
        "9 pinch 80 100 200\n";
    ASSERT_TRUE(script.Parse(text, "demo.txt", &error)) << error;
    const std::vector<InputScriptEntry>& e = script.GetEntries();
    ASSERT_EQ(e.size(), 11u);
    EXPECT_EQ(e[0].Command, InputScriptCommand::Down);
    EXPECT_EQ(e[0].Time, 0.5);
    EXPECT_EQ(e[0].Point, Vector2(10, 20));
    EXPECT_EQ(e[0].Line, 3);
    EXPECT_EQ(e[1].Command, InputScriptCommand::Move);
    EXPECT_EQ(e[1].Point, Vector2(30.5f, 40));
    EXPECT_EQ(e[2].Command, InputScriptCommand::Up);
    EXPECT_EQ(e[3].Command, InputScriptCommand::Tap);
    EXPECT_EQ(std::make_pair(e[3].Q, e[3].R), std::make_pair(-1, 2));
    EXPECT_EQ(e[3].Line, 7);
    EXPECT_EQ(e[4].Command, InputScriptCommand::Drag);
    EXPECT_EQ(std::make_tuple(e[4].Q, e[4].R, e[4].Q2, e[4].R2), std::make_tuple(0, 0, 3, -4));
    EXPECT_EQ(e[5].Command, InputScriptCommand::Key);
    EXPECT_EQ(e[5].KeyCode, Key::Escape);
    EXPECT_EQ(e[6].Command, InputScriptCommand::Pinch);
    EXPECT_FLOAT_EQ(e[6].Delta, -120.5f);
    // No centre was written, so the pinch is to take place around the pointer. The last entry
    // names 100 200 and has the flag set.
    EXPECT_FALSE(e[6].AtPoint);
    EXPECT_EQ(e[7].Command, InputScriptCommand::Tap);
    EXPECT_EQ(e[7].Kind, static_cast<std::uint8_t>(ScreenTarget::Button));
    EXPECT_EQ(e[7].Name, "Upgrade");
    EXPECT_EQ(e[7].Line, 11);
    EXPECT_EQ(e[8].Command, InputScriptCommand::Drag);
    EXPECT_EQ(e[8].Kind, static_cast<std::uint8_t>(ScreenTarget::Label));
    EXPECT_EQ(std::make_pair(e[8].Q, e[8].R), std::make_pair(2, -1));
    EXPECT_EQ(e[8].Kind2, static_cast<std::uint8_t>(ScreenTarget::Button));
    EXPECT_EQ(e[8].Name2, "Exit");
    EXPECT_EQ(e[9].Command, InputScriptCommand::Wheel);
    EXPECT_FLOAT_EQ(e[9].Delta, -2.f);
    EXPECT_TRUE(e[10].AtPoint);
    EXPECT_EQ(e[10].Point, Vector2(100, 200));
}

// The reader knows only the targets its runner taught it: another game's words read the same way.
TEST(InputScript, TargetKindsAreTheRunnersOwn) {
    InputScript script;
    // The number is the caller's own choice and comes back in the entry's Kind. The last text is
    // used for messages: it names the arguments in "cell X Y".
    script.AddTargetKind(7, "cell", InputScriptTargetArgs::TwoWholeNumbers, "X Y");
    script.AddTargetKind(9, "card", InputScriptTargetArgs::OneName, "NAME");
    std::string error;
    ASSERT_TRUE(script.Parse("1 drag cell 4 -2 card Ace\n", "s.txt", &error)) << error;
    const InputScriptEntry& e = script.GetEntries().at(0);
    EXPECT_EQ(e.Command, InputScriptCommand::Drag);
    EXPECT_EQ(std::make_tuple(e.Kind, e.Q, e.R, e.Kind2, e.Name2), std::make_tuple(7, 4, -2, 9, std::string("Ace")));
    EXPECT_FALSE(script.Parse("1 tap tile 0 0\n", "s.txt", &error));
    // The message lists the taught words alone, so "tile" is as unknown here as any other word.
    EXPECT_EQ(error, "s.txt:1: \"tap\" needs a target: \"cell X Y\" or \"card NAME\"");
    EXPECT_FALSE(script.Parse("1 tap cell 0 x\n", "s.txt", &error));
    EXPECT_EQ(error, "s.txt:1: \"tap cell\" needs X and Y as whole numbers");

    // A target with no point on the screen is named by its kind's word.
    Input input;
    script.SetTargetResolver([](const InputScriptTarget&) { return std::optional<Vector2>(); });
    // The two failed parses left the drag from the first one in place, and at 2 s it is past its
    // time of 1 s, so this update tries to start it.
    script.Update(2.0, input);
    ASSERT_EQ(script.GetProblems().size(), 1u);
    EXPECT_EQ(script.GetProblems()[0], "s.txt:1: drag at 1 s skipped: cell (4, -2) has no point on the screen");
}

TEST(InputScript, BadLinesAreReportedWithFileLineAndProblemAndAddNothing) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"0 down 1 2\n\n# note\nsoon down 1 2\n",
         "s.txt:4: \"soon\" is not a time in seconds (a number, 0 or more)"},
        {"-1 down 1 2\n", "s.txt:1: \"-1\" is not a time in seconds (a number, 0 or more)"},
        {"1\n", "s.txt:1: a time needs a command after it"},
        {"0 down 1 2\n1 jump 3 4\n",
         "s.txt:2: unknown command \"jump\" (down, move, up, tap, drag, key, pinch or wheel)"},
        {"1 move 3\n", "s.txt:1: \"move\" needs X and Y, screen pixels from the top-left"},
        {"1 up 3 y\n", "s.txt:1: \"up\" needs X and Y as numbers"},
        {"1 tap 3 4\n", "s.txt:1: \"tap\" needs a target: \"tile Q R\", \"label Q R\" or \"button NAME\""},
        {"1 tap tile 3 4.5\n", "s.txt:1: \"tap tile\" needs Q and R as whole numbers"},
        {"1 tap label 3\n", "s.txt:1: \"tap\" needs a target: \"tile Q R\", \"label Q R\" or \"button NAME\""},
        {"1 tap button\n", "s.txt:1: \"tap\" needs a target: \"tile Q R\", \"label Q R\" or \"button NAME\""},
        {"1 tap button Play More\n", "s.txt:1: \"tap\" takes one target: \"tile Q R\", \"label Q R\" or \"button NAME\""},
        {"1 drag tile 0 0 3 4\n",
         "s.txt:1: \"drag\" needs two targets, each \"tile Q R\", \"label Q R\" or \"button NAME\""},
        {"1 wheel\n", "s.txt:1: \"wheel\" needs one number of STEPS"},
        {"1 pinch 10 5\n", "s.txt:1: \"pinch\" needs one DELTA in pixels, and may name its centre X Y"},
        {"1 key space\n", "s.txt:1: unknown key \"space\" (escape, back, w, a, s or d)"},
        {"1 pinch\n", "s.txt:1: \"pinch\" needs one DELTA in pixels, and may name its centre X Y"},
        {"1 pinch wide\n", "s.txt:1: \"pinch\" needs DELTA as a number of pixels"},
        {"1 down 1 2 # comment\n", "s.txt:1: \"down\" needs X and Y, screen pixels from the top-left"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        InputScript script = GameScript();
        std::string error;
        EXPECT_FALSE(script.Parse(text, "s.txt", &error));
        EXPECT_EQ(error, expected);
        EXPECT_TRUE(script.GetEntries().empty());
        EXPECT_TRUE(script.IsDone());
    }
    InputScript script = GameScript();
    std::string error;
    EXPECT_FALSE(script.LoadFromFile("/nonexistent/demo.txt", &error));
    // The last part is the system's own text for the error, so it depends on the platform and its
    // language setting.
    EXPECT_EQ(error, "/nonexistent/demo.txt: cannot be read: No such file or directory");
    // A folder or a device is not a script: neither an empty one nor one read for ever.
    EXPECT_FALSE(script.LoadFromFile("/tmp", &error));
    EXPECT_EQ(error, "/tmp: is a folder, not a file");
    EXPECT_FALSE(script.LoadFromFile("/dev/zero", &error));
    EXPECT_EQ(error, "/dev/zero: is not a regular file");
    EXPECT_TRUE(script.GetEntries().empty());
}

TEST(InputScript, FingerLinesPlayAtTheirTimesAsTheTopLeftPointsTheyName) {
    ScriptRun run;
    std::string error;
    // At 60 frames a second the three times fall on frames 6, 12 and 18.
    ASSERT_TRUE(run.script.Parse("0.1 down 10 20\n0.2 move 30 40\n0.3 up 30 45\n", "s.txt", &error)) << error;
    InputActionSet set(PlayerInput(), run.input);
    set.Enable();
    const InputAction& touch = *set.FindAction("Touch");

    std::map<int, TouchPhase> phaseByFrame;
    for (int f = 0; f < 25; ++f) {
        run.Step();
        std::vector<Touch> t = run.Touches();
        ASSERT_LE(t.size(), 1u);
        if (t.empty()) continue;
        EXPECT_EQ(t[0].FingerId, InputScript::ScriptFingerId);
        // A resting finger is reported as Stationary in the frames between; leaving those out
        // keeps just the frames in which something changed.
        if (t[0].Phase != TouchPhase::Stationary) phaseByFrame[f] = t[0].Phase;
        if (f == 6) {
            EXPECT_EQ(t[0].Position, Vector2(10, 980));
            EXPECT_EQ(run.input.GetPointerPosition(), Vector2(10, 980));
            EXPECT_TRUE(touch.WasPressedThisFrame());
        }
        if (f == 12) {
            // From (10, 20) to (30, 40) in the script is down the screen, so y changes from 980 to
            // 960 and its delta is negative.
            EXPECT_EQ(t[0].DeltaPosition, Vector2(20, -20));
        }
        if (f == 18) {
            // The release carries its own point: 1000 - 45 = 955, not the 960 of the last move.
            EXPECT_EQ(t[0].Position, Vector2(30, 955));
            EXPECT_TRUE(touch.WasReleasedThisFrame());
        }
    }
    const std::map<int, TouchPhase> expected = {
        {6, TouchPhase::Began}, {12, TouchPhase::Moved}, {18, TouchPhase::Ended}};
    EXPECT_EQ(phaseByFrame, expected);
    EXPECT_TRUE(run.script.IsDone());
}

TEST(InputScript, TapIsAPressAndAReleaseOnTheTilesPointInTwoFrames) {
    ScriptRun run;
    Vector2 tileOnScreen(300, 500);
    std::vector<std::pair<int, int>> asked;
    run.script.SetTargetResolver(Tiles([&](int q, int r) -> std::optional<Vector2> {
        // Records the lookups, so that the end of the test can tell how often each tile was asked
        // for.
        asked.emplace_back(q, r);
        if (q == 9) return std::nullopt;
        return tileOnScreen;
    }));
    std::string error;
    // Both in one big time step: the tap still takes two frames and the key waits behind it.
    ASSERT_TRUE(run.script.Parse("0.1 tap tile 2 -1\n0.2 key escape\n0.3 tap tile 9 9\n", "s.txt", &error));
    InputActionSet set(PlayerInput(), run.input);
    set.Enable();
    int backs = 0;
    set.FindAction("Back")->AddPerformed([&] { ++backs; });

    // One second is past all three times, so the order and the pauses seen below come from the
    // script's own rules and not from the clock.
    run.script.Update(1.0, run.input);
    run.input.BeginFrame();
    // The release must use the point found at the press. If the tile were looked up again, the
    // finger would end at (0, 0).
    tileOnScreen = Vector2(0, 0);  // where the view moves afterwards does not move the tap
    ASSERT_EQ(run.input.TouchCount(), 1);
    EXPECT_EQ(run.input.GetTouch(0).Phase, TouchPhase::Began);
    EXPECT_EQ(run.input.GetTouch(0).Position, Vector2(300, 500));
    EXPECT_TRUE(set.FindAction("Touch")->WasPressedThisFrame());
    EXPECT_EQ(backs, 0);

    run.script.Update(1.0, run.input);
    run.input.BeginFrame();
    ASSERT_EQ(run.input.TouchCount(), 1);
    EXPECT_EQ(run.input.GetTouch(0).Phase, TouchPhase::Ended);
    EXPECT_EQ(run.input.GetTouch(0).Position, Vector2(300, 500));
    EXPECT_TRUE(set.FindAction("Touch")->WasReleasedThisFrame());
    // The key follows in the same frame as the release: it waits until the tap is over, but needs
    // no extra frame.
    EXPECT_EQ(backs, 1);

    run.script.Update(1.0, run.input);
    run.input.BeginFrame();
    // The script lets go of the key by itself, one update after pressing it.
    EXPECT_FALSE(run.input.IsKeyHeld(Key::Escape));
    // The tap on a tile with no point on the screen sends nothing and says why.
    EXPECT_EQ(run.input.TouchCount(), 0);
    run.script.Update(1.0, run.input);
    run.input.BeginFrame();
    EXPECT_EQ(run.input.TouchCount(), 0);
    EXPECT_TRUE(run.script.IsDone());
    // One lookup per tap: the release of the first tap did not ask again.
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{2, -1}, {9, 9}}));
    ASSERT_EQ(run.script.GetProblems().size(), 1u);
    EXPECT_EQ(run.script.GetProblems()[0],
              "s.txt:3: tap at 0.3 s skipped: tile (9, 9) has no point on the screen");
}

TEST(InputScript, DragMovesFromTileToTileOverHalfASecondAndReleasesOnTheEnd) {
    ScriptRun run;
    // Points from the resolver are already in the input's own direction and are not flipped: (100,
    // 100) stays as it is, whereas a y of 100 written in a script line would become 900.
    std::map<std::pair<int, int>, Vector2> tiles = {{{0, 0}, Vector2(100, 100)}, {{3, 1}, Vector2(400, 700)}};
    run.script.SetTargetResolver(Tiles([&](int q, int r) -> std::optional<Vector2> {
        auto it = tiles.find({q, r});
        if (it == tiles.end()) return std::nullopt;
        return it->second;
    }));
    run.script.Add(InputScriptEntry::Drag(1.0, TileTarget(0, 0), TileTarget(3, 1)));

    std::vector<int> moveFrames;
    int downFrame = -1, upFrame = -1;
    // Larger than a real distance, so the first move passes the check that the finger gets nearer.
    float lastDistanceToEnd = 1e9f;
    while (run.frame < 120) {
        // Moved before step 80, in the middle of the drag. Unlike a tap, which keeps its first
        // point, the drag follows the new end and must release at x = 420, not 400.
        if (run.frame == 80) tiles[{3, 1}] = Vector2(420, 700);  // the end is looked up at each step
        run.Step();
        if (run.input.TouchCount() == 0) continue;
        const Touch t = run.input.GetTouch(0);
        const float toEnd = glm::length(t.Position - tiles[{3, 1}]);
        if (t.Phase == TouchPhase::Began) {
            // Step has already advanced the counter, so the frame that was played is one less.
            downFrame = run.frame - 1;
            EXPECT_EQ(t.Position, Vector2(100, 100));
        }
        if (t.Phase == TouchPhase::Moved) {
            moveFrames.push_back(run.frame - 1);
            EXPECT_LT(toEnd, lastDistanceToEnd);
            lastDistanceToEnd = toEnd;
        }
        if (t.Phase == TouchPhase::Ended) {
            upFrame = run.frame - 1;
            EXPECT_EQ(t.Position, Vector2(420, 700));
        }
    }
    // The press comes at 1.0 x 60 = frame 60. Half a second of moves ends at frame 90, and the
    // release has a frame to itself after the last move.
    EXPECT_EQ(downFrame, 60);
    ASSERT_EQ(moveFrames.size(), static_cast<std::size_t>(InputScript::DragMoves));
    EXPECT_EQ(moveFrames.back(), 90);
    EXPECT_EQ(upFrame, 91);
    EXPECT_TRUE(run.script.GetProblems().empty());
}

TEST(InputScript, PinchSpreadsTwoFingersAroundThePointerByDelta) {
    ScriptRun run;
    // Without a centre the pinch uses the pointer, so the pointer must have a position before the
    // script plays.
    run.input.PushEvent(InputEvent::MouseMove({360, 640}));
    run.script.Add(InputScriptEntry::Pinch(0.5, 150.f));
    float growth = 0.f;
    int framesWithTwo = 0;
    for (int f = 0; f < 60; ++f) {
        run.Step();
        // Both fingers come and go together: a frame with one touch would be an error.
        if (run.input.TouchCount() != 2) {
            EXPECT_EQ(run.input.TouchCount(), 0);
            continue;
        }
        ++framesWithTwo;
        const Touch a = run.input.GetTouch(0), b = run.input.GetTouch(1);
        EXPECT_EQ((a.Position + b.Position) * 0.5f, Vector2(360, 640));
        // The distance now minus the distance before this frame's movement. Added up over the
        // frames, the steps in between cancel out and the total change remains, which has to be
        // the asked 150 pixels.
        growth += glm::length(a.Position - b.Position) -
                  glm::length((a.Position - a.DeltaPosition) - (b.Position - b.DeltaPosition));
    }
    EXPECT_NEAR(growth, 150.f, 1e-3f);
    // The moves alone are not enough: the press and the release have frames of their own, hence
    // the two more.
    EXPECT_GE(framesWithTwo, InputScript::PinchMoves + 2);
    EXPECT_TRUE(run.script.IsDone());
}

// What a recording writes reads back to the very same events, frame steps, screen, focus and
// seed, bit for bit; the events go out frame by frame, each frame's in their order.
TEST(InputScript, RecordedLinesReadBackToTheSameFramesAndEvents) {
    // The values are awkward to print: 0.1f and 33.333333f have no exact decimal of few digits,
    // and 1e-7f would vanish with a fixed number of places. The empty second frame must survive as
    // well, or the events after it would come too early.
    const std::vector<std::vector<InputEvent>> frames = {
        {InputEvent::FingerDown(0, {360.25f, 0.1f}), InputEvent::MouseMove({1e-7f, 1279.999f})},
        {},
        {InputEvent::FingerMove(3, {-2.5f, 33.333333f}), InputEvent::FingerUp(3, {7.f, 8.f}),
         InputEvent::MouseDown(MouseButton::Right, {1.f, 2.f}), InputEvent::MouseUp(MouseButton::Middle, {3.f, 4.f}),
         InputEvent::MouseDown(MouseButton::Left, {5.f, 6.f}), InputEvent::MouseWheel(-0.37f),
         InputEvent::KeyDown(Key::Escape), InputEvent::KeyUp(Key::Back), InputEvent::KeyDown(Key::D)},
    };
    // 0.1 + 0.2 is not the same double as 0.3, so a step written with too few digits would read
    // back as another number.
    const std::vector<double> steps = {1.0 / 60.0, 0.0123456789012345678, 0.1 + 0.2};
    // The largest unsigned 64-bit number, which does not fit a signed type or a double.
    std::string text = "seed 18446744073709551615\n";
    for (size_t f = 0; f < frames.size(); ++f) {
        // The frame line goes first, because the screen, focus and event lines after it belong to
        // that frame.
        text += "frame " + InputScript::FormatExact(steps[f]) + "\n";
        if (f == 0) text += "screen 360 640\n";
        if (f == 2) text += "focus off\n";
        for (const InputEvent& e : frames[f]) text += InputScript::FormatRecordedEvent(e) + "\n";
    }
    text += "0.5 down 1 2\n";  // a timed line beside them still plays by time
    InputScript script = GameScript();
    std::string error;
    ASSERT_TRUE(script.Parse(text, "rec", &error)) << error << "\n" << text;
    EXPECT_EQ(script.GetRecordedSeed(), 18446744073709551615ull);
    ASSERT_EQ(script.GetRecordedFrameCount(), 3u);
    EXPECT_EQ(script.GetRecordedFrame(0).Width, 360);
    EXPECT_EQ(script.GetRecordedFrame(0).Height, 640);
    // Zero stands for a frame without a screen line, and a Focus of -1 for one without a focus
    // line; a Focus of 0 means that it was switched off.
    EXPECT_EQ(script.GetRecordedFrame(1).Width, 0);
    EXPECT_EQ(script.GetRecordedFrame(0).Focus, -1);
    EXPECT_EQ(script.GetRecordedFrame(2).Focus, 0);
    EXPECT_EQ(script.GetEntries().size(), 1u);

    Input input;
    std::vector<InputEvent> pushed;
    // The tap sees the events as they are pushed, before BeginFrame turns them into touches, so
    // they can be compared with the originals one to one.
    input.SetEventTap([](void* out, const InputEvent& e) { static_cast<std::vector<InputEvent>*>(out)->push_back(e); },
                      &pushed);
    for (size_t f = 0; f < frames.size(); ++f) {
        EXPECT_EQ(script.GetRecordedFrame(f).Delta, steps[f]) << f;
        pushed.clear();
        // Recorded frames go out one per call, whatever the time. The times 0, 0.1 and 0.2 are
        // chosen to stay below 0.5, so the timed line does not mix in.
        script.Update(0.1 * static_cast<double>(f), input);
        input.BeginFrame();
        ASSERT_EQ(pushed.size(), frames[f].size()) << "frame " << f;
        for (size_t i = 0; i < pushed.size(); ++i) {
            SCOPED_TRACE(InputScript::FormatRecordedEvent(frames[f][i]));
            EXPECT_EQ(pushed[i].Type, frames[f][i].Type);
            EXPECT_EQ(pushed[i].Position.x, frames[f][i].Position.x);
            EXPECT_EQ(pushed[i].Position.y, frames[f][i].Position.y);
            EXPECT_EQ(pushed[i].Button, frames[f][i].Button);
            EXPECT_EQ(pushed[i].Wheel, frames[f][i].Wheel);
            EXPECT_EQ(pushed[i].FingerId, frames[f][i].FingerId);
            EXPECT_EQ(pushed[i].KeyCode, frames[f][i].KeyCode);
        }
    }
    pushed.clear();
    script.Update(0.5, input);  // past the recording: only the timed line
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0].Type, InputEventType::FingerDown);
}

TEST(InputScript, BadRecordedLinesAreReportedAndAddNothing) {
    // The messages are written as if the bad text began the file; the loop corrects their line
    // numbers. A finger line is refused until a frame line has come before it, and "frames" is not
    // a known word, so it is read as the time of an ordinary line.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"finger down 0 1 2\n", "r:1: \"finger\" belongs to a frame: a \"frame DT\" line must come before it"},
        {"frame -0.1\n", "r:1: \"frame\" needs its length in seconds, 0 to 1"},
        {"frame 2\n", "r:1: \"frame\" needs its length in seconds, 0 to 1"},
        {"seed -3\n", "r:1: \"seed\" needs one whole number, 0 or more"},
        {"frame 0.1\nscreen 0 640\n", "r:2: \"screen\" needs a width and a height in pixels, 1 to 16384"},
        {"frame 0.1\nfocus maybe\n", "r:2: \"focus\" needs on or off"},
        {"frame 0.1\nfinger hover 0 1 2\n", "r:2: \"finger\" needs down, move or up, a finger id and X Y"},
        {"frame 0.1\nfinger up 0.5 1 2\n", "r:2: \"finger\" needs a whole finger id and X Y as numbers"},
        {"frame 0.1\nmouse down thumb 1 2\n", "r:2: unknown mouse button \"thumb\" (left, right or middle)"},
        {"frame 0.1\nmouse move 1\n", "r:2: \"mouse\" needs move X Y, or down or up, a button and X Y"},
        {"frame 0.1\nkey down space\n", "r:2: unknown key \"space\" (escape, back, w, a, s or d)"},
        {"frame 0.1\nwheel up\n", "r:2: \"wheel\" needs STEPS as a number"},
        {"frame 0.1\nframes 3\n", "r:2: \"frames\" is not a time in seconds (a number, 0 or more)"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        // A good timed line before the bad one is not kept either.
        InputScript script = GameScript();
        std::string error;
        // The two good lines in front move the error down by two. They contain no frame line, so
        // the first case still fails for its own reason.
        EXPECT_FALSE(script.Parse("seed 4\n0 down 1 2\n" + text, "r", &error));
        // Rebuilds the expected text with the shifted number: from "r:2: ..." stoi reads 2, which
        // becomes 4, and the rest is taken from the second colon on.
        EXPECT_EQ(error, "r:" + std::to_string(std::stoi(expected.substr(2)) + 2) + expected.substr(expected.find(':', 2)));
        EXPECT_EQ(script.GetRecordedFrameCount(), 0u);
        // The seed 4 was read before the error, yet it is dropped too: a parse is kept as a whole
        // or not at all.
        EXPECT_FALSE(script.GetRecordedSeed().has_value());
        EXPECT_TRUE(script.GetEntries().empty());
    }
}

}  // namespace
}  // namespace engine
