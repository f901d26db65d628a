#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/InputActions.h"
#include "engine/InputScript.h"

namespace engine {
namespace {

constexpr double FrameSeconds = 1.0 / 60.0;

const InputActionAsset& PlayerInput() {
    static const InputActionAsset asset = [] {
        std::string error;
        auto loaded = InputActionAsset::LoadFromFile(
            std::string(HEXHIVE_SOURCE_DIR) + "/content/PlayerInput.json", &error);
        EXPECT_TRUE(loaded) << error;
        return loaded.value_or(InputActionAsset{});
    }();
    return asset;
}

// Runs the script and the input together as the frame loop does, at 60 frames a second.
struct ScriptRun {
    Input input;
    InputScript script;
    int frame = 0;

    ScriptRun() {
        input.SetDesktopConvenience(false);
        script.SetScreenHeight(1000.f);
    }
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
    InputScript script;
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
    EXPECT_EQ(e[3].Command, InputScriptCommand::TapTile);
    EXPECT_EQ(std::make_pair(e[3].Q, e[3].R), std::make_pair(-1, 2));
    EXPECT_EQ(e[3].Line, 7);
    EXPECT_EQ(e[4].Command, InputScriptCommand::DragTile);
    EXPECT_EQ(std::make_tuple(e[4].Q, e[4].R, e[4].Q2, e[4].R2), std::make_tuple(0, 0, 3, -4));
    EXPECT_EQ(e[5].Command, InputScriptCommand::Key);
    EXPECT_EQ(e[5].KeyCode, Key::Escape);
    EXPECT_EQ(e[6].Command, InputScriptCommand::Pinch);
    EXPECT_FLOAT_EQ(e[6].Delta, -120.5f);
    EXPECT_FALSE(e[6].AtPoint);
    EXPECT_EQ(e[7].Command, InputScriptCommand::TapTile);
    EXPECT_EQ(e[7].Kind, InputScriptTargetKind::Button);
    EXPECT_EQ(e[7].Name, "Upgrade");
    EXPECT_EQ(e[7].Line, 11);
    EXPECT_EQ(e[8].Command, InputScriptCommand::DragTile);
    EXPECT_EQ(e[8].Kind, InputScriptTargetKind::Label);
    EXPECT_EQ(std::make_pair(e[8].Q, e[8].R), std::make_pair(2, -1));
    EXPECT_EQ(e[8].Kind2, InputScriptTargetKind::Button);
    EXPECT_EQ(e[8].Name2, "Exit");
    EXPECT_EQ(e[9].Command, InputScriptCommand::Wheel);
    EXPECT_FLOAT_EQ(e[9].Delta, -2.f);
    EXPECT_TRUE(e[10].AtPoint);
    EXPECT_EQ(e[10].Point, Vector2(100, 200));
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
        InputScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(text, "s.txt", &error));
        EXPECT_EQ(error, expected);
        EXPECT_TRUE(script.GetEntries().empty());
        EXPECT_TRUE(script.IsDone());
    }
    InputScript script;
    std::string error;
    EXPECT_FALSE(script.LoadFromFile("/nonexistent/demo.txt", &error));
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
        if (t[0].Phase != TouchPhase::Stationary) phaseByFrame[f] = t[0].Phase;
        if (f == 6) {
            EXPECT_EQ(t[0].Position, Vector2(10, 980));
            EXPECT_EQ(run.input.GetPointerPosition(), Vector2(10, 980));
            EXPECT_TRUE(touch.WasPressedThisFrame());
        }
        if (f == 12) {
            EXPECT_EQ(t[0].DeltaPosition, Vector2(20, -20));
        }
        if (f == 18) {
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
    run.script.SetTileResolver([&](int q, int r) -> std::optional<Vector2> {
        asked.emplace_back(q, r);
        if (q == 9) return std::nullopt;
        return tileOnScreen;
    });
    std::string error;
    // Both in one big time step: the tap still takes two frames and the key waits behind it.
    ASSERT_TRUE(run.script.Parse("0.1 tap tile 2 -1\n0.2 key escape\n0.3 tap tile 9 9\n", "s.txt", &error));
    InputActionSet set(PlayerInput(), run.input);
    set.Enable();
    int backs = 0;
    set.FindAction("Back")->AddPerformed([&] { ++backs; });

    run.script.Update(1.0, run.input);
    run.input.BeginFrame();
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
    EXPECT_EQ(backs, 1);

    run.script.Update(1.0, run.input);
    run.input.BeginFrame();
    EXPECT_FALSE(run.input.IsKeyHeld(Key::Escape));
    // The tap on a tile with no point on the screen sends nothing and says why.
    EXPECT_EQ(run.input.TouchCount(), 0);
    run.script.Update(1.0, run.input);
    run.input.BeginFrame();
    EXPECT_EQ(run.input.TouchCount(), 0);
    EXPECT_TRUE(run.script.IsDone());
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{2, -1}, {9, 9}}));
    ASSERT_EQ(run.script.GetProblems().size(), 1u);
    EXPECT_EQ(run.script.GetProblems()[0],
              "s.txt:3: tap at 0.3 s skipped: tile (9, 9) has no point on the screen");
}

TEST(InputScript, DragMovesFromTileToTileOverHalfASecondAndReleasesOnTheEnd) {
    ScriptRun run;
    std::map<std::pair<int, int>, Vector2> tiles = {{{0, 0}, Vector2(100, 100)}, {{3, 1}, Vector2(400, 700)}};
    run.script.SetTileResolver([&](int q, int r) -> std::optional<Vector2> {
        auto it = tiles.find({q, r});
        if (it == tiles.end()) return std::nullopt;
        return it->second;
    });
    run.script.Add(InputScriptEntry::DragTile(1.0, 0, 0, 3, 1));

    std::vector<int> moveFrames;
    int downFrame = -1, upFrame = -1;
    float lastDistanceToEnd = 1e9f;
    while (run.frame < 120) {
        if (run.frame == 80) tiles[{3, 1}] = Vector2(420, 700);  // the end is looked up at each step
        run.Step();
        if (run.input.TouchCount() == 0) continue;
        const Touch t = run.input.GetTouch(0);
        const float toEnd = glm::length(t.Position - tiles[{3, 1}]);
        if (t.Phase == TouchPhase::Began) {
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
    EXPECT_EQ(downFrame, 60);
    ASSERT_EQ(moveFrames.size(), static_cast<std::size_t>(InputScript::DragMoves));
    EXPECT_EQ(moveFrames.back(), 90);
    EXPECT_EQ(upFrame, 91);
    EXPECT_TRUE(run.script.GetProblems().empty());
}

TEST(InputScript, PinchSpreadsTwoFingersAroundThePointerByDelta) {
    ScriptRun run;
    run.input.PushEvent(InputEvent::MouseMove({360, 640}));
    run.script.Add(InputScriptEntry::Pinch(0.5, 150.f));
    float growth = 0.f;
    int framesWithTwo = 0;
    for (int f = 0; f < 60; ++f) {
        run.Step();
        if (run.input.TouchCount() != 2) {
            EXPECT_EQ(run.input.TouchCount(), 0);
            continue;
        }
        ++framesWithTwo;
        const Touch a = run.input.GetTouch(0), b = run.input.GetTouch(1);
        EXPECT_EQ((a.Position + b.Position) * 0.5f, Vector2(360, 640));
        growth += glm::length(a.Position - b.Position) -
                  glm::length((a.Position - a.DeltaPosition) - (b.Position - b.DeltaPosition));
    }
    EXPECT_NEAR(growth, 150.f, 1e-3f);
    EXPECT_GE(framesWithTwo, InputScript::PinchMoves + 2);
    EXPECT_TRUE(run.script.IsDone());
}

}  // namespace
}  // namespace engine
