// The game's sound, recorded: the built game runs in a window on SDL's offscreen video driver
// with SDL's disk audio driver, which writes everything the mixer plays to a file. A connection,
// a tile purchase and a global upgrade each put sound into the recording; the same start with
// no action, and the same actions with the sound switched off, record silence.
//
// The map is restored from a save (the hive connected to one flower, a waiting flower tile beside
// them, coins to spend), so that each run makes exactly the one sound it is about. Where the
// price label and the upgrade card are on screen comes from a headless run of the same start.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "content/HexTemplates.h"
#include "e2e/RunBinary.h"
#include "engine/Camera.h"
#include "engine/Ui.h"
#include "harness/GameHarness.h"
#include "hexmap/Hex.h"

using namespace engine;

namespace {

constexpr int Width = 720, Height = 1280;
constexpr float PlayX = 360.f, PlayY = 445.f;  // the menu's PLAY button, engine pixels
constexpr double ActAt = 4.0;                  // after the opening flight
constexpr double RunSeconds = 7.0;

void WriteStart(const std::filesystem::path& folder, bool soundOn) {
    using nlohmann::json;
    auto pos = [](const Vector3& p) { return json{{"x", p.x}, {"y", p.y}, {"z", p.z}}; };
    auto node = [](int q, int r) { return content::AxialToWorld({q, r}) + Vector3(0.f, 0.1f, 0.f); };
    auto hex = [&](int q, int r, bool open) {
        return json{{"Position", pos(content::AxialToWorld({q, r}))},
                    {"IsOpen", open},
                    {"IsWait", !open},
                    {"Price", 25}};
    };
    auto flower = [&](const Vector3& at, bool isHive, json connects) {
        return json{{"Position", pos(at)},
                    {"IsHive", isHive},
                    {"Level", 1},
                    {"PriceUpLevel", 10},
                    {"AllConnects", connects}};
    };
    const json save = {
        {"hexes", {hex(0, 0, true), hex(1, 0, true), hex(0, 1, true), hex(1, 1, false)}},
        {"flowers",
         {flower(node(0, 0), true, {pos(node(1, 0))}), flower(node(1, 0), false, {pos(node(0, 0))}),
          flower(node(0, 1), false, json::array())}}};
    std::ofstream(folder / "SaveFile.es3") << save.dump(2);
    const json prefs = {{"int", {{"Tutor", 1}, {"audio", soundOn ? 0 : 1}}},
                        {"float", {{"TotalCoin", 1000.f}}}};
    std::ofstream(folder / "prefs.json") << prefs.dump();
}

Hex::Hex* TileAt(Scene& scene, content::AxialCoord coord) {
    const Vector3 at = content::AxialToWorld(coord);
    std::vector<Hex::Hex*> tiles;
    for (GameObject* root : scene.GetRootObjects()) root->GetComponentsInChildren<Hex::Hex>(tiles, true);
    for (Hex::Hex* t : tiles) {
        const Vector3 p = t->GetTransform().GetPosition();
        if (std::abs(p.x - at.x) < 0.1f && std::abs(p.z - at.z) < 0.1f) return t;
    }
    return nullptr;
}

struct Recording {
    nlohmann::json Report;
    int IncomeLevel = 0;       // from the preferences written at quit
    int64_t LoudSamples = -1;  // samples above a whisper; -1 when nothing was recorded
    int ExitCode = -1;
    std::string Stderr;
};

// Script lines: press and release at a point given in engine pixels (origin bottom-left).
std::string Tap(double at, Vector2 p) {
    const float y = Height - p.y;
    return std::to_string(at) + " down " + std::to_string(p.x) + " " + std::to_string(y) + "\n" +
           std::to_string(at + 0.3) + " up " + std::to_string(p.x) + " " + std::to_string(y) + "\n";
}

}  // namespace

TEST(DiskAudioTest, AConnectionAPurchaseAndAnUpgradeEachSoundAndTheSwitchKeepsThemSilent) {
    // Where the waiting tile's label and the income card are once the flight is over.
    Vector2 label, card;
    {
        harness::TempFolder data;
        WriteStart(data.Path(), true);
        harness::HarnessOptions o;
        o.StartNow = false;
        harness::GameHarness game(o, data.Path());
        game.Start();
        game.Seconds(0.5);
        game.Tap(Vector2(PlayX, PlayY));
        game.Seconds(ActAt - 0.5 - 2.0 / 60.0);
        game.Game().Parts().Camera->SetPixelSize(Width, Height);
        Hex::Hex* waiting = TileAt(game.Engine().GetScene(), {1, 1});
        ASSERT_NE(waiting, nullptr);
        ASSERT_TRUE(waiting->IsWait() && !waiting->IsOpened());
        Transform* button = waiting->GetTransform().Find("PriceCanvas")->Find("Button");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->GetGameObject().IsActiveInHierarchy());
        label = button->GetGameObject().GetComponent<UiRect>()->GetScreenRect().Center();
        card = game.Game()
                   .Parts()
                   .IncomeButton->GetGameObject()
                   .GetComponent<UiRect>()
                   ->GetScreenRect()
                   .Center();
    }

    const std::string play = Tap(0.5, Vector2(PlayX, PlayY));
    const std::string connect = std::to_string(ActAt) + " drag tile 0 0 tile 0 1\n";
    const std::string buy = Tap(ActAt, label);
    const std::string upgrade = Tap(ActAt, card);
    struct Run {
        const char* Name;
        bool SoundOn;
        std::string Script;
        Recording Out;
    };
    std::vector<Run> runs = {
        {"nothing", true, play, {}},
        {"connection", true, play + connect, {}},
        {"purchase", true, play + buy, {}},
        {"upgrade", true, play + upgrade, {}},
        {"purchase and upgrade, sound off", false, play + buy + Tap(ActAt + 1.0, card), {}},
        {"connection, sound off", false, play + connect, {}},
    };
    std::vector<harness::TempFolder> folders(runs.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < runs.size(); ++i)
        threads.emplace_back([&run = runs[i], &folder = folders[i]] {
            const std::filesystem::path dir = folder.Path();
            WriteStart(dir, run.SoundOn);
            std::ofstream(dir / "play.txt") << run.Script;
            const std::string raw = (dir / "sound.raw").string();
            const e2e::RunResult r = e2e::RunHexhive(
                "--width " + std::to_string(Width) + " --height " + std::to_string(Height) + " --seconds " +
                    std::to_string(RunSeconds) + " --seed 7 --data-dir '" + dir.string() + "' --script '" +
                    (dir / "play.txt").string() + "' --report '" + (dir / "report.json").string() + "'",
                "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + raw + "'");
            run.Out.ExitCode = r.ExitCode;
            run.Out.Stderr = r.Stderr;
            if (std::filesystem::exists(dir / "report.json"))
                run.Out.Report = e2e::ReadJson((dir / "report.json").string());
            const nlohmann::json prefs = e2e::ReadJson((dir / "prefs.json").string());
            run.Out.IncomeLevel = prefs["int"].value("LvlIncome", 1);
            std::ifstream in(raw, std::ios::binary);
            if (!in) return;
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
            run.Out.LoudSamples = 0;
            for (size_t k = 0; k + 1 < bytes.size(); k += 2) {
                const auto s = static_cast<int16_t>(
                    static_cast<uint16_t>(static_cast<unsigned char>(bytes[k])) |
                    static_cast<uint16_t>(static_cast<unsigned char>(bytes[k + 1]) << 8));
                run.Out.LoudSamples += s > 200 || s < -200;
            }
        });
    for (std::thread& t : threads) t.join();

    for (const Run& run : runs) {
        SCOPED_TRACE(run.Name);
        ASSERT_EQ(run.Out.ExitCode, 0) << run.Out.Stderr;
        ASSERT_GE(run.Out.LoudSamples, 0) << "nothing was recorded: " << run.Out.Stderr;
    }
    const nlohmann::json& idle = runs[0].Out.Report;
    // The mixer writes 44100 stereo frames a second; a clip of a fifth of a second or more.
    const int64_t audible = 44100 / 10;
    EXPECT_EQ(runs[0].Out.LoudSamples, 0) << "a start without an action is silent";
    EXPECT_EQ(runs[1].Out.Report["connections"], idle["connections"].get<int>() + 1);
    EXPECT_GT(runs[1].Out.LoudSamples, audible) << "the connection's build sound";
    EXPECT_EQ(runs[2].Out.Report["hexCounter"], idle["hexCounter"].get<int>() + 1) << "the tile was bought";
    EXPECT_GT(runs[2].Out.LoudSamples, audible) << "the tile's open sound";
    EXPECT_EQ(runs[3].Out.IncomeLevel, 2) << "the upgrade was bought";
    EXPECT_GT(runs[3].Out.LoudSamples, audible) << "the upgrade sound";
    for (const Run* off : {&runs[4], &runs[5]}) {
        SCOPED_TRACE(off->Name);
        EXPECT_EQ(off->Out.LoudSamples, 0) << "the sound switch is off";
    }
    EXPECT_EQ(runs[4].Out.Report["hexCounter"], idle["hexCounter"].get<int>() + 1) << "the tile was bought";
    EXPECT_EQ(runs[4].Out.IncomeLevel, 2) << "the upgrade was bought";
    EXPECT_EQ(runs[5].Out.Report["connections"], idle["connections"].get<int>() + 1);
}
