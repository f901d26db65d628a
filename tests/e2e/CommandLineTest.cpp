/*
 * Runs the built game as a separate process through RunHexhive and judges it by what it leaves
 * behind: the exit code, the text on stderr, and the report, preferences and analytics files.
 * Tests that write files do so in a temporary folder of their own, and runs within one test may
 * share a data folder, so their order matters. Tests that change tuning first copy the whole
 * content folder and pass the copy with --content, which leaves the source tree untouched.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/RunBinary.h"
#include "harness/GameHarness.h"

using e2e::RunHexhive;

namespace {

// Counts occurrences of the needle, not lines: two on one line count as 2. The result equals a
// line count only while each matching line holds the needle once.
int CountLines(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(WholeProgram, HeadlessRunReportsAndASecondRunKeepsTheStoredValues) {
    harness::TempFolder data;
    const std::string d = data.Path().string();
    const std::string report = d + "/report.json";
    auto run = RunHexhive("--headless --frames 120 --seed 5 --data-dir '" + d + "' --report '" + report + "'");
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    nlohmann::json r = e2e::ReadJson(report);
    EXPECT_EQ(r["frames"], 120);
    ASSERT_TRUE(r.contains("coins"));
    // Headless time advances by a fixed step, not by the clock: 120 frames at 1/60 s give 2.0 s.
    EXPECT_NEAR(r["gameSeconds"].get<double>(), 2.0, 1e-6);
    EXPECT_EQ(CountLines(e2e::ReadFile(d + "/analytics.jsonl"), "gameplay_started"), 1);

    // Coins the player had are kept across a restart.
    std::ofstream(d + "/prefs.json") << R"({"int": {"Tutor": 1}, "float": {"TotalCoin": 1234.5}})";
    // The preferences were just overwritten, so this run starts from 1234.5 coins whatever the
    // first run earned. Play may add to them, hence the lower bounds below.
    run = RunHexhive("--headless --frames 60 --data-dir '" + d + "' --report '" + report + "'");
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_GE(e2e::ReadJson(report)["coins"].get<double>(), 1234.5);
    // One from each run: the second run adds to the analytics file instead of starting it afresh.
    EXPECT_EQ(CountLines(e2e::ReadFile(d + "/analytics.jsonl"), "gameplay_started"), 2);
    const nlohmann::json prefs = e2e::ReadJson(d + "/prefs.json");
    EXPECT_EQ(prefs["int"]["Tutor"], 1);
    EXPECT_GE(prefs["float"]["TotalCoin"].get<double>(), 1234.5);
}

TEST(WholeProgram, BadCommandLinesExitWithStatusTwoAndAUsageLine) {
    const char* cases[] = {"--bogus", "--seconds abc", "--seconds -1", "--frames 1.5", "--seconds 1 --frames 2",
                           "--platform ios", "--width 3"};
    // EXPECT rather than ASSERT in the loop lets the remaining cases run after one fails.
    for (const char* args : cases) {
        auto run = RunHexhive(std::string("--headless ") + args);
        EXPECT_EQ(run.ExitCode, 2) << args;
        EXPECT_NE(run.Stderr.find("usage: hexhive"), std::string::npos) << args << ": " << run.Stderr;
    }
}

TEST(WholeProgram, BadTuningExitsWithStatusTwoNamingTheFileAndTheKey) {
    harness::TempFolder folder;
    const auto content = folder.Path() / "content";
    std::filesystem::copy(std::filesystem::path(HEXHIVE_SOURCE_DIR) / "content", content,
                          std::filesystem::copy_options::recursive);
    const std::string tuningText = e2e::ReadFile((content / "tuning.json").string());
    struct Case {
        std::string edit;  // what the hand-edited file does
        std::string from, to;
        std::string key;
    };
    // Both edits keep the file valid JSON, so the refusal has to come from checking keys and
    // types, not from parsing.
    const Case cases[] = {
        {"a missing key", "\"_defaultPriceHex\"", "\"_renamedPriceHex\"", "PriceData._defaultPriceHex"},
        {"a string for a number", "\"_defaultValue\": 10", "\"_defaultValue\": \"ten\"", "CoinData._defaultValue"},
    };
    for (const Case& c : cases) {
        // Each case starts from the original text, so one case's edit does not carry into the
        // next.
        std::string text = tuningText;
        const size_t at = text.find(c.from);
        // If the tuning file no longer holds the searched text, the test stops here instead of
        // running the game on an unedited file.
        ASSERT_NE(at, std::string::npos) << c.edit;
        text.replace(at, c.from.size(), c.to);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the game reads it.
        std::ofstream(content / "tuning.json", std::ios::trunc) << text;
        auto run = RunHexhive("--headless --frames 5 --content '" + content.string() + "' --data-dir '" +
                              (folder.Path() / "data").string() + "'");
        EXPECT_EQ(run.ExitCode, 2) << c.edit;
        EXPECT_NE(run.Stderr.find("tuning.json"), std::string::npos) << run.Stderr;
        EXPECT_NE(run.Stderr.find(c.key), std::string::npos) << run.Stderr;
        // Exactly one newline: the error is a single line, without the usage text.
        EXPECT_EQ(std::count(run.Stderr.begin(), run.Stderr.end(), '\n'), 1) << run.Stderr;
    }
}

TEST(WholeProgram, ALevelFilePlaysInTestModeAndABrokenOneExitsWithStatusTwo) {
    harness::TempFolder data;
    const std::string d = data.Path().string();
    const std::string report = d + "/report.json";
    auto run = RunHexhive("--headless --level '" + std::string(HEXHIVE_SOURCE_DIR) +
                          "/content/levels/meadow.json' --frames 60 --data-dir '" + d + "' --report '" + report + "'");
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(e2e::ReadJson(report)["tilesOpened"], 3);  // the hive and its two flowers

    // Valid JSON again, but with a string for the tiles.
    std::ofstream(d + "/broken.json") << R"({"name": "Broken", "tiles": "none"})";
    run = RunHexhive("--headless --level '" + d + "/broken.json' --frames 5 --data-dir '" + d + "'");
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_NE(run.Stderr.find("broken.json"), std::string::npos) << run.Stderr;
}

TEST(WholeProgram, TheAutoplayDemoConnectsNodesAndEarns) {
    harness::TempFolder data;
    const std::string d = data.Path().string();
    const std::string report = d + "/report.json";
    auto run = RunHexhive("--headless --autoplay --seconds 40 --seed 11 --data-dir '" + d + "' --report '" + report + "'");
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    const nlohmann::json r = e2e::ReadJson(report);
    // Lower bounds, not exact figures, leave room for tuning changes; payments are also checked
    // against the number of bees spawned.
    EXPECT_GE(r["connections"].get<int>(), 2);
    EXPECT_GT(r["beesPaid"].get<int>(), 10);
    EXPECT_LE(r["beesPaid"].get<int>(), r["beesSpawned"].get<int>());
}

TEST(WholeProgram, AnInputScriptPressesPlayAndBuysAnUpgrade) {
    harness::TempFolder folder;
    const auto content = folder.Path() / "content";
    std::filesystem::copy(std::filesystem::path(HEXHIVE_SOURCE_DIR) / "content", content,
                          std::filesystem::copy_options::recursive);
    nlohmann::json tuning = e2e::ReadJson((content / "tuning.json").string());
    // The data folder holds no preferences yet, so the starting coins come from this value; 100 is
    // meant to cover the upgrade's price.
    tuning["CoinData"]["_defaultValue"] = 100;
    std::ofstream(content / "tuning.json", std::ios::trunc) << tuning.dump(2);
    // Read from the tuning, so the expected balance follows a change of price.
    const double incomePrice = tuning["UpgradeButton.Income"]["_defaultPrice"].get<double>();
    // Screen pixels from the top-left of the 720 x 1280 window: PLAY, then the income button.
    const auto script = folder.Path() / "play.txt";
    std::ofstream(script) << "# press play, then buy the income upgrade\n"
                             "0.5 down 360 900\n0.6 up 360 900\n"
                             "1.0 down 195 1170\n1.1 up 195 1170\n";
    const std::string d = (folder.Path() / "data").string();
    const std::string report = d + "/report.json";
    auto run = RunHexhive("--headless --seconds 2 --content '" + content.string() + "' --script '" + script.string() +
                          "' --data-dir '" + d + "' --report '" + report + "'");
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    // Exact equality also shows that nothing else earned or spent coins in the two seconds.
    EXPECT_DOUBLE_EQ(e2e::ReadJson(report)["coins"].get<double>(), 100.0 - incomePrice);
    EXPECT_EQ(e2e::ReadJson(d + "/prefs.json")["int"]["LvlIncome"], 2);

    // The press lacks its y coordinate, and the error must give the script's name and line number.
    std::ofstream(script) << "0.5 down 360\n";
    run = RunHexhive("--headless --seconds 1 --script '" + script.string() + "' --data-dir '" + d + "'");
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_NE(run.Stderr.find("play.txt:1"), std::string::npos) << run.Stderr;
}
