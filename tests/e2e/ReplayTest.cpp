// Determinism and replay through the built binary: the same build, level, seed and input give
// the same save bytes, preferences bytes and report (frame times aside) on every run, and a
// recording of a run replays headless to the very same files. With HEXHIVE_PEER_BINARY set to
// another build of the same sources (CI sets the debug one for the sanitizer pass), that build
// must give the same bytes as this one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/RunBinary.h"
#include "harness/GameHarness.h"

namespace {

struct RunFiles {
    std::string Save;
    std::string Prefs;
    nlohmann::json Report;
    std::string Recording;
};

// The report without what the clock or the window measures.
nlohmann::json Comparable(nlohmann::json report) {
    for (const char* key : {"frameMsP50", "frameMsP99", "drawCalls", "triangles"}) report.erase(key);
    return report;
}

// Runs `binary` on a fresh data folder and reads what it left.
RunFiles RunOn(const std::string& binary, const std::string& args, bool record = false) {
    harness::TempFolder data;
    const std::string d = data.Path().string();
    const std::string cmd = std::string(binary) + " --headless --data-dir '" + d + "' --report '" + d + "/report.json'" +
                            (record ? " --record '" + d + "/game.rec'" : std::string()) + " " + args +
                            " >/dev/null 2>'" + d + "/stderr.txt'";
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(status, 0) << cmd << "\n" << e2e::ReadFile(d + "/stderr.txt");
    RunFiles files;
    files.Save = e2e::ReadFile(d + "/SaveFile.es3");
    files.Prefs = e2e::ReadFile(d + "/prefs.json");
    files.Report = Comparable(e2e::ReadJson(d + "/report.json"));
    if (record) files.Recording = e2e::ReadFile(d + "/game.rec");
    return files;
}

void ExpectSame(const RunFiles& a, const RunFiles& b, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(a.Save, b.Save);
    EXPECT_EQ(a.Prefs, b.Prefs);
    EXPECT_EQ(a.Report, b.Report);
}

// The demo plays its first two minutes: the lesson's connection, a tile bought, levels and upgrades.
const char* kDemoRun = "--autoplay --seconds 130 --seed 11";

}  // namespace

TEST(ReplayTest, TheSameSeedAndInputGiveTheSameBytesAndARecordingReplaysToThem) {
    const RunFiles first = RunOn(HEXHIVE_BINARY, kDemoRun, true);
    ASSERT_FALSE(first.Save.empty());
    ASSERT_FALSE(first.Prefs.empty());
    // The run must have played, or equal files would prove nothing.
    EXPECT_GE(first.Report["connections"].get<int>(), 2);
    EXPECT_GE(first.Report["hexCounter"].get<int>(), 2);
    EXPECT_GT(first.Report["beesPaid"].get<int>(), 20);

    ExpectSame(first, RunOn(HEXHIVE_BINARY, kDemoRun), "a second run of the demo");

    // The recording alone, with no seed given, plays the same game frame for frame.
    harness::TempFolder folder;
    const std::string rec = (folder.Path() / "game.rec").string();
    std::ofstream(rec, std::ios::binary) << first.Recording;
    const RunFiles replay = RunOn(HEXHIVE_BINARY, "--script '" + rec + "'");
    ExpectSame(first, replay, "the recording replayed");
    EXPECT_EQ(replay.Report["frames"], 7800);

    // A different seed plays a different game: the comparison can tell games apart.
    const RunFiles other = RunOn(HEXHIVE_BINARY, "--autoplay --seconds 130 --seed 12");
    EXPECT_NE(first.Prefs + first.Save, other.Prefs + other.Save);
}

TEST(ReplayTest, AnotherBuildOfTheSameSourcesGivesTheSameBytes) {
    const char* peer = std::getenv("HEXHIVE_PEER_BINARY");
    if (!peer || !*peer) GTEST_SKIP() << "HEXHIVE_PEER_BINARY names no other build";
    ExpectSame(RunOn(HEXHIVE_BINARY, kDemoRun), RunOn(peer, kDemoRun), "this build and the peer build");
}
