// A game played in the offscreen window through real window events (pushed into SDL's queue, as
// a touch screen sends them) at an uneven frame rate, recorded with --record, replays headless
// through the built binary to the same save bytes, preferences bytes and report.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/AppOptions.h"
#include "app/GameRunner.h"
#include "app/ScreenTargets.h"
#include "e2e/RunBinary.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/InputScript.h"
#include "harness/GameHarness.h"

namespace {

using engine::InputScriptTarget;

InputScriptTarget Tile(int q, int r) { return TileTarget(q, r); }
InputScriptTarget Label(int q, int r) { return LabelTarget(q, r); }
InputScriptTarget Button(const char* name) { return ButtonTarget(name); }

// One finger's gesture: a tap on a target, or a drag from one target to another.
struct Gesture {
    double At;
    InputScriptTarget From;
    std::optional<InputScriptTarget> To;
};

// Plays the gestures as SDL finger events, one step a frame, and sleeps an uneven share of each
// frame so that no two neighbouring frames last alike.
class WindowFinger {
public:
    explicit WindowFinger(std::vector<Gesture> gestures) : _gestures(std::move(gestures)) {}

    void BeforeFrame(content::GameContent& game, engine::Engine& engine, long frame) {
        static constexpr int kSleepMs[] = {0, 9, 3, 22, 14, 31};
        std::this_thread::sleep_for(std::chrono::milliseconds(kSleepMs[frame % 6]));
        if (_next >= _gestures.size()) return;
        const Gesture& g = _gestures[_next];
        if (engine.GetTime().GameTime < g.At) return;
        const auto resolve = [&](const InputScriptTarget& t) { return ResolveScreenTarget(game, engine, t); };
        const int drag = g.To ? 8 : 0;  // frames of movement between press and release
        if (_step == 0) {
            const std::optional<engine::Vector2> p = resolve(g.From);
            if (!p) {
                ADD_FAILURE() << "gesture " << _next << ": its target is not on the screen";
                ++_next;
                return;
            }
            _from = _last = *p;
            Push(engine, SDL_FINGERDOWN, _last);
        } else if (_step <= drag) {
            if (const std::optional<engine::Vector2> end = resolve(*g.To))
                _last = _from + (*end - _from) * (static_cast<float>(_step) / static_cast<float>(drag));
            Push(engine, SDL_FINGERMOTION, _last);
        } else if (_step == drag + 2) {  // a tap's release comes a frame after the press is seen
            Push(engine, SDL_FINGERUP, _last);
            ++_next;
            _step = 0;
            return;
        }
        ++_step;
    }
    bool IsDone() const { return _next >= _gestures.size(); }

private:
    // Engine pixels (origin bottom-left) to SDL's touch coordinates (0..1 from the top-left).
    static void Push(engine::Engine& engine, Uint32 type, engine::Vector2 p) {
        const float w = static_cast<float>(engine.App().GetScreenWidth());
        const float h = static_cast<float>(engine.App().GetScreenHeight());
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 7;
        e.tfinger.x = p.x / w;
        e.tfinger.y = (h - p.y) / h;
        e.tfinger.pressure = 1.f;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    std::vector<Gesture> _gestures;
    std::size_t _next = 0;
    int _step = 0;
    engine::Vector2 _from{0.f};
    engine::Vector2 _last{0.f};
};

nlohmann::json Comparable(nlohmann::json report) {
    for (const char* key : {"frameMsP50", "frameMsP99", "drawCalls", "triangles"}) report.erase(key);
    return report;
}

// A returning player with coins to spend, past the lesson.
void SeedPlayer(const std::string& folder) {
    std::ofstream(folder + "/prefs.json") << R"({"int": {"Tutor": 1}, "float": {"TotalCoin": 400}})";
}

}  // namespace

TEST(RecordWindowTest, AGamePlayedInTheWindowAtAnUnevenRateReplaysHeadlessToTheSameFiles) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    harness::TempFolder played, replayed;
    const std::string rec = (played.Path() / "game.rec").string();
    SeedPlayer(played.Path().string());
    SeedPlayer(replayed.Path().string());

    AppOptions options;
    options.DataDir = played.Path().string();
    options.Seed = 3;
    options.Seconds = 6.0;
    options.Width = 360;
    options.Height = 640;
    options.Record = rec;
    options.Report = (played.Path() / "report.json").string();
    // PLAY, connect the hive to the flower beside it, open that flower's panel and level it up,
    // then buy the tile the connection offered through its price label. The touches after PLAY
    // wait for the camera's opening flight to end (2.1 s in): on a slow machine the flight moved
    // the flower between a frame's lookup of it and the next frame's touch, and the drag missed.
    WindowFinger finger({{0.3, Button("StartButton"), {}},
                         {2.4, Tile(0, 0), Tile(1, 0)},
                         {3.4, Tile(1, 0), {}},
                         {4.3, Button("Upgrade"), {}},
                         {5.1, Label(-1, 0), {}}});
    ASSERT_EQ(RunGame(options, [&](content::GameContent& g, engine::Engine& e, long f) { finger.BeforeFrame(g, e, f); }), 0);
    EXPECT_TRUE(finger.IsDone());

    // What the touches did: a connection, a level bought, a tile bought.
    const nlohmann::json report = e2e::ReadJson(options.Report);
    ASSERT_TRUE(report.contains("drawCalls")) << "the game did not run in a window";
    EXPECT_GE(report["connections"].get<int>(), 1);
    EXPECT_EQ(report["hexCounter"], 2);
    EXPECT_EQ(report["nodes"], 4);
    const nlohmann::json save = e2e::ReadJson((played.Path() / "SaveFile.es3").string());
    int levelledUp = 0;
    for (const nlohmann::json& node : save["flowers"]) levelledUp += node["Level"].get<int>() >= 2 ? 1 : 0;
    EXPECT_EQ(levelledUp, 1);
    // The frame steps were uneven: some frames lasted twice as long as others.
    const std::string recording = e2e::ReadFile(rec);
    EXPECT_NE(recording.find("finger down"), std::string::npos);
    double shortest = 1, longest = 0;
    for (size_t at = recording.find("\nframe "); at != std::string::npos; at = recording.find("\nframe ", at + 1)) {
        const double dt = std::atof(recording.c_str() + at + 7);
        shortest = std::min(shortest, dt);
        longest = std::max(longest, dt);
    }
    EXPECT_GT(longest, shortest * 1.8);

    const std::string r = replayed.Path().string();
    auto run = e2e::RunHexhive("--headless --script '" + rec + "' --data-dir '" + r + "' --report '" + r + "/report.json'");
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(Comparable(report), Comparable(e2e::ReadJson(r + "/report.json")));
    EXPECT_EQ(e2e::ReadFile((played.Path() / "SaveFile.es3").string()), e2e::ReadFile(r + "/SaveFile.es3"));
    EXPECT_EQ(e2e::ReadFile((played.Path() / "prefs.json").string()), e2e::ReadFile(r + "/prefs.json"));
}
