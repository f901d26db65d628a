// The lesson through the built binary, headless, on a fresh data folder with an input script:
// shown after the opening flight, finished by the drag and the tap it teaches, and never again;
// a level that is not a tutorial level marks it finished at the flight's end.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/RunBinary.h"
#include "harness/GameHarness.h"

namespace {

// The analytics file's lines.
std::vector<nlohmann::json> Reports(const std::filesystem::path& folder) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(e2e::ReadFile((folder / "analytics.jsonl").string()));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

int Count(const std::vector<nlohmann::json>& lines, const std::string& event) {
    int n = 0;
    for (const nlohmann::json& l : lines) n += l["event"] == event;
    return n;
}

// "Tutor" in the folder's prefs.json; -1 when absent (or no file).
int StoredTutor(const std::filesystem::path& folder) {
    if (!std::filesystem::exists(folder / "prefs.json")) return -1;
    const nlohmann::json prefs = e2e::ReadJson((folder / "prefs.json").string());
    return prefs.contains("int") && prefs["int"].contains("Tutor") ? prefs["int"]["Tutor"].get<int>() : -1;
}

// PLAY, then the lesson's drag from the hive to the flower beside it, then a tap on the hive.
const char* kLessonScript =
    "0.5 tap button StartButton\n"
    "2.6 drag tile 0 0 tile 1 0\n"
    "3.6 tap tile 0 0\n";

e2e::RunResult RunScript(const std::filesystem::path& data, const std::string& script, double seconds,
                         const std::string& extra = "") {
    const std::filesystem::path file = data / "script.txt";
    std::ofstream(file) << script;
    return e2e::RunHexhive("--headless --seed 7 --seconds " + std::to_string(seconds) + " --data-dir '" +
                           data.string() + "' --script '" + file.string() + "'" + extra);
}

}  // namespace

TEST(TutorialRun, TheLessonShowsAfterTheFlightEndsByItsDragAndTapAndNeverReturns) {
    // The flight lasts two seconds: a run that ends before reports no lesson and stores nothing.
    harness::TempFolder early;
    auto run = RunScript(early.Path(), kLessonScript, 1.8);
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(Count(Reports(early.Path()), "tutorial_step_started"), 0);
    EXPECT_EQ(StoredTutor(early.Path()), -1);

    harness::TempFolder data;
    run = RunScript(data.Path(), kLessonScript, 5.0, " --report '" + (data.Path() / "report.json").string() + "'");
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(e2e::ReadJson((data.Path() / "report.json").string())["connections"], 1);
    EXPECT_EQ(StoredTutor(data.Path()), 1);
    std::vector<nlohmann::json> lines = Reports(data.Path());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "gameplay_started");
    EXPECT_EQ(lines[1]["event"], "tutorial_step_started");
    EXPECT_EQ(lines[1]["step"], "Tutorial connect");
    EXPECT_EQ(lines[2]["event"], "tutorial_step_completed");
    EXPECT_FALSE(lines[2].contains("step"));

    // The same player again: gameplay starts, the lesson is not reported again.
    run = RunScript(data.Path(), kLessonScript, 5.0);
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    lines = Reports(data.Path());
    EXPECT_EQ(Count(lines, "gameplay_started"), 2);
    EXPECT_EQ(Count(lines, "tutorial_step_started"), 1);
    EXPECT_EQ(Count(lines, "tutorial_step_completed"), 1);
    EXPECT_EQ(StoredTutor(data.Path()), 1);
}

TEST(TutorialRun, ALevelThatIsNoTutorialStoresTheFinishedFlagAtTheFlightsEnd) {
    harness::TempFolder data;
    nlohmann::json level =
        e2e::ReadJson((std::filesystem::path(HEXHIVE_SOURCE_DIR) / "content/levels/meadow.json").string());
    level["tutorial"] = false;
    const std::filesystem::path file = data.Path() / "plain.json";
    std::ofstream(file) << level.dump();
    const std::string extra = " --level '" + file.string() + "'";

    auto run = RunScript(data.Path(), "0.5 tap button StartButton\n", 1.8, extra);
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(StoredTutor(data.Path()), -1);
    run = RunScript(data.Path(), "0.5 tap button StartButton\n", 2.5, extra);
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(StoredTutor(data.Path()), 1);
    const std::vector<nlohmann::json> lines = Reports(data.Path());
    EXPECT_EQ(Count(lines, "gameplay_started"), 2);
    EXPECT_EQ(Count(lines, "tutorial_step_started"), 0);
    EXPECT_EQ(Count(lines, "tutorial_step_completed"), 0);
}
