// The built game in an offscreen window over a large connected map with thousands of bees in the
// air at once: repeated meshes are drawn together, so the frame's draw calls stay few however many
// bees fly, and every bee is still drawn.
//
// The map comes from tools/make_stress_level.py: a hexagonal map with a node on every tile, all
// restored from the save file at a high level and connected to their neighbours. The bees are
// slowed almost to a standstill and the nodes send them without a pause between bursts, so none
// arrives and the air fills in a few seconds.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/Models.h"
#include "e2e/RunBinary.h"
#include "engine/Meshes.h"
#include "harness/GameHarness.h"

namespace fs = std::filesystem;

namespace {

constexpr int Radius = 16;
// Game seconds of the full run: the first bees leave about 1.25 s in, once the restored roads
// have grown.
constexpr double Seconds = 10.0;
// Ends before the first bee leaves: the same map and interface, no bees.
constexpr double BeforeBees = 1.0;
constexpr float BeeSpeed = 0.05f;

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Tiles of a hexagonal map, and the pairs of neighbours among them.
constexpr int TileCount(int r) { return 3 * r * (r + 1) + 1; }
constexpr int NeighbourPairs(int r) { return 3 * r * (3 * r + 1); }

class RenderStressTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path source = HEXHIVE_SOURCE_DIR;
        _level = _temp.Path() / "stress.json";
        const fs::path data = _temp.Path() / "data";
        const std::string make = "python3 " + Quoted(source / "tools" / "make_stress_level.py") + " --radius " +
                                 std::to_string(Radius) + " " + Quoted(_level) + " " + Quoted(data) + " 2>/dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0) << "could not run " << make;
        // Each run rewrites its save file at quit; each starts from its own copy of the generated one.
        for (const char* run : {"before", "full"}) fs::copy(data, _temp.Path() / run, fs::copy_options::recursive);

        _content = _temp.Path() / "content";
        fs::copy(source / "content", _content, fs::copy_options::recursive);
        nlohmann::json tuning = e2e::ReadJson((_content / "tuning.json").string());
        tuning["UpgradeData"]["_defaultValueSpeed"] = BeeSpeed;
        tuning["FlowerSpawner.Flower"]["_coolDown"] = 0;
        tuning["FlowerSpawner.Hive"]["_coolDown"] = 0;
        std::ofstream(_content / "tuning.json") << tuning.dump(2);
    }

    nlohmann::json Run(const char* data, double seconds) {
        const fs::path folder = _temp.Path() / data;
        const fs::path report = folder / "report.json";
        auto run = e2e::RunHexhive("--content " + Quoted(_content) + " --level " + Quoted(_level) + " --data-dir " +
                                       Quoted(folder) + " --seconds " + std::to_string(seconds) +
                                       " --seed 7 --width 360 --height 640 --report " + Quoted(report),
                                   "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
        EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
        if (!fs::exists(report)) return nlohmann::json::object();
        return e2e::ReadJson(report.string());
    }

    harness::TempFolder _temp;
    fs::path _level;
    fs::path _content;
};

TEST_F(RenderStressTest, FiveThousandBeesInFlightTakeFewDrawCallsAndAreAllDrawn) {
    const nlohmann::json before = Run("before", BeforeBees);
    ASSERT_TRUE(before.contains("triangles")) << before.dump();
    // The whole map came back from the save file: every node, every road.
    ASSERT_EQ(before["nodes"], TileCount(Radius));
    ASSERT_EQ(before["connections"], NeighbourPairs(Radius));
    ASSERT_EQ(before["beesSpawned"], 0);

    const nlohmann::json full = Run("full", Seconds);
    ASSERT_TRUE(full.contains("drawCalls")) << full.dump();
    ASSERT_EQ(full["nodes"], TileCount(Radius));
    ASSERT_EQ(full["connections"], NeighbourPairs(Radius));
    const int inFlight = full["beesInFlight"].get<int>();
    EXPECT_GE(inFlight, 5000);
    EXPECT_EQ(full["beesPaid"], 0);  // still on their roads
    EXPECT_LT(full["drawCalls"].get<int>(), 100);

    // The camera shows the whole map, so every bee in the air is drawn: the frame holds a bee's
    // body and wings for each of them on top of what it held before the first bee left.
    namespace ms = engine::meshes;
    namespace models = content::models;
    const long long perBee = ms::TriangleCount(models::BeeBody()) + 2LL * ms::TriangleCount(models::BeeWing());
    const long long added = full["triangles"].get<long long>() - before["triangles"].get<long long>();
    EXPECT_GE(added, perBee * inFlight) << "a bee is " << perBee << " triangles";
    std::printf("%d bees in flight, %d draw calls, %lld triangles (%lld before the first bee)\n", inFlight,
                full["drawCalls"].get<int>(), full["triangles"].get<long long>(), before["triangles"].get<long long>());
}

}  // namespace
