// The built game played headless through input scripts, as a finger plays it: a drag from the
// hive connects and charges the connection, a tap opens a flower's panel and its button levels the
// flower up, drags the rules refuse connect and charge nothing, the exit prompt's Exit ends the run
// with the save written, and the demo player grows the shipped level the same way on every run.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/HexTemplates.h"
#include "e2e/RunBinary.h"
#include "harness/GameHarness.h"

namespace {

using nlohmann::json;

const std::string kSource = HEXHIVE_SOURCE_DIR;

const json& Tuning() {
    static const json tuning = e2e::ReadJson(kSource + "/content/tuning.json");
    return tuning;
}

// A flower level's price while no tile has been bought (hex counter 1), by the price rules:
// base = flower price × counter, surcharge = base × (level surcharge + level) / 100, rounded.
float LevelPrice(int level) {
    const json& p = Tuning()["PriceData"];
    const float base = p["_defaultPriceFlower"].get<float>() * 1.f;
    const float surcharge = base * (p["_increasePercentPriceFlowerLvl"].get<float>() + static_cast<float>(level)) / 100.f;
    return std::nearbyint(p["_increasePercentPriceFlower"].get<float>() + (base + surcharge));
}
// What a connection to a fresh level-1 node charges: half its connection price, rounded.
float ConnectionCharge() { return std::nearbyint(LevelPrice(1) / 2.f); }
float StartCoins() { return Tuning()["CoinData"]["_defaultValue"].get<float>(); }
float IncomePerBee() { return Tuning()["UpgradeData"]["_defaultValueIncome"].get<float>(); }

struct Played {
    e2e::RunResult Result;
    json Report;
    json Save;
};

// One headless run of `script` over the data folder `dir`.
Played Play(const std::string& dir, const std::string& script, double seconds, const std::string& extra = "") {
    const std::string scriptFile = dir + "/script.txt";
    const std::string report = dir + "/report.json";
    std::ofstream(scriptFile, std::ios::trunc) << script;
    Played run;
    run.Result = e2e::RunHexhive("--headless --seed 4 --seconds " + std::to_string(seconds) + " --data-dir '" + dir +
                                 "' --script '" + scriptFile + "' --report '" + report + "' " + extra);
    if (std::filesystem::exists(report)) run.Report = e2e::ReadJson(report);
    if (std::filesystem::exists(dir + "/SaveFile.es3")) run.Save = e2e::ReadJson(dir + "/SaveFile.es3");
    return run;
}

void PresetCoins(const std::string& dir, float coins) {
    std::ofstream(dir + "/prefs.json") << json{{"int", {{"Tutor", 1}}}, {"float", {{"TotalCoin", coins}}}}.dump();
}

// The save record of the node on tile (q, r), or none.
const json* NodeRecord(const json& save, int q, int r) {
    const engine::Vector3 at = content::AxialToWorld({q, r});
    if (!save.contains("flowers")) return nullptr;
    for (const json& f : save["flowers"])
        if (std::abs(f["Position"]["x"].get<float>() - at.x) < 0.01f && std::abs(f["Position"]["z"].get<float>() - at.z) < 0.01f)
            return &f;
    return nullptr;
}

bool ListsNeighbour(const json& record, int q, int r) {
    const engine::Vector3 at = content::AxialToWorld({q, r});
    for (const json& p : record["AllConnects"])
        if (std::abs(p["x"].get<float>() - at.x) < 0.01f && std::abs(p["z"].get<float>() - at.z) < 0.01f) return true;
    return false;
}

size_t SavedLinks(const json& save) {
    size_t links = 0;
    for (const json& f : save["flowers"]) links += f["AllConnects"].size();
    return links;
}

// Both nodes saved, each listing the other.
void ExpectConnectedInSave(const json& save, int q1, int r1, int q2, int r2) {
    const json* a = NodeRecord(save, q1, r1);
    const json* b = NodeRecord(save, q2, r2);
    ASSERT_TRUE(a && b) << save.dump();
    EXPECT_TRUE(ListsNeighbour(*a, q2, r2)) << a->dump();
    EXPECT_TRUE(ListsNeighbour(*b, q1, r1)) << b->dump();
}

constexpr const char* kPressPlay = "0.5 tap button StartButton\n";

// A small level in test mode: the hive at (0, 0), flowers on (1, 0) and (0, 1) beside it and on
// (0, -2) two tiles away, with the plain tile (0, -1) between the hive and that one, closed or
// opened. All in view of the level's camera.
std::string WriteLevel(const std::string& dir, bool middleOpened) {
    json level = e2e::ReadJson(kSource + "/content/levels/meadow.json");
    level["name"] = "Touch";
    level["tutorial"] = false;
    level.erase("tutorialFlowers");
    level["tiles"] = json::array({
        {{"q", 0}, {"r", 0}, {"type", "Hive"}, {"opened", true}},
        {{"q", 1}, {"r", 0}, {"type", "Flower"}, {"opened", true}},
        {{"q", 0}, {"r", 1}, {"type", "Flower"}, {"opened", true}},
        {{"q", 0}, {"r", -1}, {"type", "Null"}, {"opened", middleOpened}},
        {{"q", 0}, {"r", -2}, {"type", "Flower"}, {"opened", true}},
    });
    const std::string file = dir + "/touch-level.json";
    std::ofstream(file, std::ios::trunc) << level.dump(2);
    return file;
}

// Script lines of drags, the first at 1 s and each 0.7 s after the last (a drag lasts 0.5 s).
struct Drag {
    int Q1, R1, Q2, R2;
};
std::string DragLines(const std::vector<Drag>& drags, double* end) {
    std::string lines;
    double t = 1.0;
    for (const Drag& d : drags) {
        lines += std::to_string(t) + " drag tile " + std::to_string(d.Q1) + " " + std::to_string(d.R1) + " tile " +
                 std::to_string(d.Q2) + " " + std::to_string(d.R2) + "\n";
        *end = t + 0.5;
        t += 0.7;
    }
    return lines;
}

TEST(TouchScriptTest, OnTheShippedLevelADragFromTheHiveConnectsAndTheFlowersPanelLevelsItUp) {
    const float charge = ConnectionCharge();
    const float shownPrice = LevelPrice(1);  // a fresh level-1 flower's level-up price
    ASSERT_GT(charge, 0.f);
    ASSERT_GE(StartCoins(), charge + shownPrice) << "the test needs a wallet that pays both";
    struct Case {
        const char* name;
        std::string after;  // lines after the drag from the hive to the flower on (1, 0)
        int level;          // of that flower in the save
        float spent;
    };
    const Case cases[] = {
        {"tap the flower, then its panel's button", "1.8 tap tile 1 0\n2.2 tap button Upgrade\n", 2, charge + shownPrice},
        // Without the tap no panel is open, so there is no button to press.
        {"the button without the tap", "2.2 tap button Upgrade\n", 1, charge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness::TempFolder data;
        const std::string d = data.Path().string();
        const Played run = Play(d, std::string(kPressPlay) + "1.0 drag tile 0 0 tile 1 0\n" + c.after, 2.5);
        ASSERT_EQ(run.Result.ExitCode, 0) << run.Result.Stderr;
        EXPECT_EQ(run.Report["connections"], 1);
        // Bees paid before the end would add their income; a run this short has rarely any.
        const float income = run.Report["beesPaid"].get<float>() * IncomePerBee();
        EXPECT_FLOAT_EQ(run.Report["coins"].get<float>(), StartCoins() - c.spent + income);
        ExpectConnectedInSave(run.Save, 0, 0, 1, 0);
        const json* flower = NodeRecord(run.Save, 1, 0);
        ASSERT_NE(flower, nullptr);
        EXPECT_EQ((*flower)["Level"], c.level);
        const bool skipped = run.Result.Stderr.find("button \"Upgrade\"") != std::string::npos;
        EXPECT_EQ(skipped, c.level == 1) << run.Result.Stderr;
    }
}

TEST(TouchScriptTest, DragsTheRulesRefuseConnectNothingAndChargeNothing) {
    const float charge = ConnectionCharge();
    struct Case {
        const char* name;
        bool middleOpened;
        std::optional<float> coins;  // preset wallet; none: a fresh install's
        std::vector<Drag> drags;
        int connections;  // each one charged once
    };
    const Case cases[] = {
        {"the hive to its neighbour", true, {}, {{0, 0, 1, 0}}, 1},
        {"onto a node already a neighbour, both ways", true, {}, {{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}}, 1},
        {"across a closed tile", false, {}, {{0, 0, 0, -2}}, 0},
        {"across the same tile opened", true, {}, {{0, 0, 0, -2}}, 1},
        {"between two flowers, neither hive-connected", true, {}, {{1, 0, 0, 1}}, 0},
        {"the same two once one is hive-connected", true, {}, {{0, 0, 1, 0}, {1, 0, 0, 1}}, 2},
        {"a wallet one coin short", true, charge - 1.f, {{0, 0, 1, 0}}, 0},
        {"a wallet of exactly the price", true, charge, {{0, 0, 1, 0}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness::TempFolder data;
        const std::string d = data.Path().string();
        const std::string level = WriteLevel(d, c.middleOpened);
        if (c.coins) PresetCoins(d, *c.coins);
        double end = 0;
        const std::string drags = DragLines(c.drags, &end);
        const Played run = Play(d, kPressPlay + drags, end + 0.3, "--level '" + level + "'");
        ASSERT_EQ(run.Result.ExitCode, 0) << run.Result.Stderr;
        EXPECT_TRUE(run.Result.Stderr.empty()) << run.Result.Stderr;  // every drag was played
        EXPECT_EQ(run.Report["connections"], c.connections);
        EXPECT_EQ(SavedLinks(run.Save), 2u * static_cast<size_t>(c.connections)) << run.Save.dump();
        const float start = c.coins.value_or(StartCoins());
        const float income = run.Report["beesPaid"].get<float>() * IncomePerBee();
        EXPECT_FLOAT_EQ(run.Report["coins"].get<float>(), start - charge * static_cast<float>(c.connections) + income);
    }
}

TEST(TouchScriptTest, EscapeOpensTheExitPromptAndItsExitEndsTheRunWithTheSaveWritten) {
    constexpr double kSeconds = 6.0;
    struct Case {
        const char* name;
        std::string lines;  // after a drag that connects the hive and the flower on (1, 0) at 1.5 s
        bool endsEarly;
    };
    const Case cases[] = {
        {"escape, then Exit", "1.7 key escape\n2.1 tap button Exit\n", true},
        {"escape twice, then Exit", "1.7 key escape\n1.9 key escape\n2.1 tap button Exit\n", true},
        {"escape, Continue, then Exit", "1.7 key escape\n1.9 tap button Continue\n2.1 tap button Exit\n", false},
        {"Exit with no prompt open", "2.1 tap button Exit\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness::TempFolder data;
        const std::string d = data.Path().string();
        const Played run = Play(d, std::string(kPressPlay) + "1.0 drag tile 0 0 tile 1 0\n" + c.lines, kSeconds);
        ASSERT_EQ(run.Result.ExitCode, 0) << run.Result.Stderr;
        const double played = run.Report["gameSeconds"].get<double>();
        if (c.endsEarly) {
            EXPECT_LT(played, 2.5);
            EXPECT_TRUE(run.Result.Stderr.empty()) << run.Result.Stderr;
        } else {
            EXPECT_NEAR(played, kSeconds, 1e-6);
            EXPECT_NE(run.Result.Stderr.find("button \"Exit\""), std::string::npos) << run.Result.Stderr;
        }
        // The connection made just before is in the file, though its write was still waiting
        // when Exit was pressed, and so are the tiles it opened.
        ExpectConnectedInSave(run.Save, 0, 0, 1, 0);
        size_t openedTiles = 0;
        for (const json& h : run.Save["hexes"]) openedTiles += h["IsOpen"].get<bool>();
        EXPECT_EQ(openedTiles, run.Report["tilesOpened"].get<size_t>());
        EXPECT_GT(openedTiles, 3u);  // more than the fresh map's three
        EXPECT_FLOAT_EQ(e2e::ReadJson(d + "/prefs.json")["float"]["TotalCoin"].get<float>(),
                        run.Report["coins"].get<float>());
    }
}

TEST(TouchScriptTest, TheDemoGrowsTheShippedLevelByTouchAndPlaysTheSameOnEveryRunWithASeed) {
    const std::string seconds = "600";
    std::string saves[2];
    json reports[2];
    for (int i = 0; i < 2; ++i) {
        harness::TempFolder data;
        const std::string d = data.Path().string();
        const auto run = e2e::RunHexhive("--headless --autoplay --seconds " + seconds + " --seed 21 --data-dir '" + d +
                                         "' --report '" + d + "/report.json'");
        ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
        saves[i] = e2e::ReadFile(d + "/SaveFile.es3");
        reports[i] = e2e::ReadJson(d + "/report.json");
    }
    const json& r = reports[0];
    // The fresh meadow: three opened tiles, no connection, every node at level 1.
    EXPECT_GE(r["connections"].get<int>(), 3);
    EXPECT_GT(r["tilesOpened"].get<int>(), 3);
    EXPECT_GT(r["hexCounter"].get<int>(), 1);  // tiles were bought, not only opened
    const json save = json::parse(saves[0]);
    int levelledUp = 0;
    for (const json& f : save["flowers"]) levelledUp += f["Level"].get<int>() > 1;
    EXPECT_GE(levelledUp, 1) << save["flowers"].dump();
    EXPECT_EQ(SavedLinks(save), 2u * r["connections"].get<size_t>());

    EXPECT_EQ(saves[0], saves[1]);
    for (const char* key : {"coins", "connections", "tilesOpened", "hexCounter", "nodes", "beesSpawned", "beesPaid", "frames"})
        EXPECT_EQ(reports[0][key], reports[1][key]) << key;
}

}  // namespace
