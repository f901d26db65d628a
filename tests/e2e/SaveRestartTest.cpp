// The built game run twice on one data folder: the map in the save file survives the restart, a
// hand-written save file is played from, and a damaged one is kept aside.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/HexTemplates.h"
#include "e2e/RunBinary.h"
#include "harness/GameHarness.h"

namespace {

using nlohmann::json;
using engine::Vector3;

json Pos(const Vector3& p) { return json{{"x", p.x}, {"y", p.y}, {"z", p.z}}; }
// A node stands 0.1 above its tile's root.
Vector3 NodeOn(int q, int r) { return content::AxialToWorld({q, r}) + Vector3(0.f, 0.1f, 0.f); }

struct GameRun {
    e2e::RunResult Result;
    json Report;
};

GameRun Play(const std::string& dir, double seconds) {
    const std::string report = dir + "/report.json";
    GameRun run;
    run.Result = e2e::RunHexhive("--headless --seed 3 --seconds " + std::to_string(seconds) + " --data-dir '" + dir +
                                 "' --report '" + report + "'");
    if (std::filesystem::exists(report)) run.Report = e2e::ReadJson(report);
    return run;
}

json Save(const std::string& dir) { return e2e::ReadJson(dir + "/SaveFile.es3"); }

std::vector<std::filesystem::path> KeptAside(const std::string& dir) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().rfind("SaveFile.es3.corrupt-", 0) == 0) found.push_back(entry.path());
    return found;
}

TEST(SaveRestartTest, RunThatConnectsNothingIsRestoredAsTheSameMap) {
    harness::TempFolder data;
    const std::string d = data.Path().string();
    const GameRun first = Play(d, 5.0);
    ASSERT_EQ(first.Result.ExitCode, 0) << first.Result.Stderr;
    const json saved = Save(d);
    // The meadow's fresh map: the hive and two flowers on their opened tiles.
    EXPECT_EQ(saved["hexes"].size(), 3u);
    ASSERT_EQ(saved["flowers"].size(), 3u);
    EXPECT_EQ(first.Report["nodes"], 3);
    EXPECT_EQ(first.Report["connections"], 0);

    const GameRun second = Play(d, 5.0);
    ASSERT_EQ(second.Result.ExitCode, 0) << second.Result.Stderr;
    EXPECT_EQ(Save(d), saved);
    for (const char* key : {"tilesOpened", "tilesWaiting", "nodes", "connections"})
        EXPECT_EQ(second.Report[key], first.Report[key]) << key;
    EXPECT_TRUE(second.Result.Stderr.empty()) << second.Result.Stderr;
}

TEST(SaveRestartTest, HandWrittenSaveWithAConnectedHiveAndFlowerEarnsCoinsWithNoInput) {
    harness::TempFolder data;
    const std::string d = data.Path().string();
    const Vector3 hive = NodeOn(0, 0);
    const Vector3 flower = NodeOn(1, 0);
    const json file = {
        {"hexes",
         {{{"Position", Pos(content::AxialToWorld({0, 0}))}, {"IsOpen", true}, {"IsWait", false}, {"Price", 0}},
          {{"Position", Pos(content::AxialToWorld({1, 0}))}, {"IsOpen", true}, {"IsWait", false}, {"Price", 0}}}},
        {"flowers",
         {{{"Position", Pos(hive)}, {"IsHive", true}, {"Level", 1}, {"PriceUpLevel", 10}, {"AllConnects", {Pos(flower)}}},
          {{"Position", Pos(flower)}, {"IsHive", false}, {"Level", 1}, {"PriceUpLevel", 10}, {"AllConnects", {Pos(hive)}}}}}};
    std::ofstream(d + "/SaveFile.es3") << file.dump(2);

    const json tuning = e2e::ReadJson(std::string(HEXHIVE_SOURCE_DIR) + "/content/tuning.json");
    const double startCoins = tuning["CoinData"]["_defaultValue"].get<double>();
    const GameRun run = Play(d, 30.0);
    ASSERT_EQ(run.Result.ExitCode, 0) << run.Result.Stderr;
    EXPECT_EQ(run.Report["nodes"], 2);
    EXPECT_EQ(run.Report["connections"], 1);
    EXPECT_GT(run.Report["beesPaid"].get<int>(), 0);
    EXPECT_GT(run.Report["coins"].get<double>(), startCoins);
    // Written back with the connection in both records.
    const json saved = Save(d);
    ASSERT_EQ(saved["flowers"].size(), 2u);
    EXPECT_EQ(saved["flowers"][0]["AllConnects"].size(), 1u);
    EXPECT_EQ(saved["flowers"][1]["AllConnects"].size(), 1u);
}

TEST(SaveRestartTest, TruncatedSaveGivesTheFreshMapAMessageAndTheKeptAsideFile) {
    harness::TempFolder fresh;
    const std::string f = fresh.Path().string();
    ASSERT_EQ(Play(f, 3.0).Result.ExitCode, 0);
    const json freshSave = Save(f);

    harness::TempFolder data;
    const std::string d = data.Path().string();
    const std::string whole = e2e::ReadFile(f + "/SaveFile.es3");
    const std::string cut = whole.substr(0, whole.size() / 2);
    std::ofstream(d + "/SaveFile.es3") << cut;

    const GameRun run = Play(d, 3.0);
    ASSERT_EQ(run.Result.ExitCode, 0) << run.Result.Stderr;
    EXPECT_EQ(std::count(run.Result.Stderr.begin(), run.Result.Stderr.end(), '\n'), 1) << run.Result.Stderr;
    EXPECT_NE(run.Result.Stderr.find("SaveFile.es3.corrupt-"), std::string::npos) << run.Result.Stderr;
    const auto aside = KeptAside(d);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(e2e::ReadFile(aside[0].string()), cut);
    EXPECT_EQ(Save(d), freshSave);
}

// A quit (or a SIGTERM) in the first second of a new game, before any node has handed over its
// record, keeps every node: the next start is the same map, not one without a hive.
TEST(SaveRestartTest, QuitInTheFirstSecondOfANewGameKeepsEveryNode) {
    harness::TempFolder data;
    const std::string d = data.Path().string();
    const GameRun first = Play(d, 0.5);
    ASSERT_EQ(first.Result.ExitCode, 0) << first.Result.Stderr;
    const int nodes = first.Report["nodes"].get<int>();
    ASSERT_GT(nodes, 0);
    EXPECT_EQ(Save(d)["flowers"].size(), static_cast<size_t>(nodes));
    const GameRun second = Play(d, 0.5);
    ASSERT_EQ(second.Result.ExitCode, 0) << second.Result.Stderr;
    EXPECT_EQ(second.Report["nodes"], nodes);

    // A SIGTERM while playing ends the run as the player's quit does.
    harness::TempFolder other;
    const std::string o = other.Path().string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::execl(HEXHIVE_BINARY, HEXHIVE_BINARY, "--headless", "--realtime", "--seconds", "30", "--data-dir", o.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    for (int i = 0; i < 200 && !std::filesystem::exists(o + "/SaveFile.es3"); ++i) ::usleep(10000);
    ::usleep(200000);
    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Save(o)["flowers"].size(), static_cast<size_t>(nodes));
}

// Another copy holding the folder (here the test holds its lock) keeps this one out: one line,
// status 1, and nothing in the folder is read or written.
TEST(SaveRestartTest, ASecondCopyOnTheSameFolderSaysSoAndExitsWithOne) {
    harness::TempFolder data;
    const std::string d = data.Path().string();
    const int fd = ::open((d + "/hexhive.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const GameRun run = Play(d, 1.0);
    EXPECT_EQ(run.Result.ExitCode, 1);
    EXPECT_EQ(std::count(run.Result.Stderr.begin(), run.Result.Stderr.end(), '\n'), 1) << run.Result.Stderr;
    EXPECT_NE(run.Result.Stderr.find("in use by another running copy"), std::string::npos) << run.Result.Stderr;
    EXPECT_FALSE(std::filesystem::exists(d + "/SaveFile.es3"));
    EXPECT_FALSE(std::filesystem::exists(d + "/prefs.json"));
    ::close(fd);
    EXPECT_EQ(Play(d, 1.0).Result.ExitCode, 0);
}

// Stores the player keeps elsewhere through links stay links, and their targets are updated.
TEST(SaveRestartTest, LinkedStoresAreWrittenWhereTheLinksPoint) {
    harness::TempFolder data;
    harness::TempFolder elsewhere;
    const std::string d = data.Path().string();
    const std::string e = elsewhere.Path().string();
    // One link to a file not made yet, one to a file with the player's settings.
    std::filesystem::create_symlink(e + "/save.json", d + "/SaveFile.es3");
    std::ofstream(e + "/prefs.json") << R"({"int": {"vibro": 1}, "float": {}})";
    std::filesystem::create_symlink(e + "/prefs.json", d + "/prefs.json");
    const GameRun run = Play(d, 3.0);
    ASSERT_EQ(run.Result.ExitCode, 0) << run.Result.Stderr;
    EXPECT_TRUE(std::filesystem::is_symlink(d + "/SaveFile.es3"));
    EXPECT_TRUE(std::filesystem::is_symlink(d + "/prefs.json"));
    EXPECT_EQ(e2e::ReadJson(e + "/save.json")["flowers"].size(), static_cast<size_t>(run.Report["nodes"].get<int>()));
    EXPECT_EQ(e2e::ReadJson(e + "/prefs.json")["int"]["vibro"], 1);
    EXPECT_TRUE(KeptAside(d).empty());
}

}  // namespace
