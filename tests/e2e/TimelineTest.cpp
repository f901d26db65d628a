// The balance timeline of a short demo run: one CSV row per game second with the columns a
// designer reads, and tools/plot_timeline.py draws it as a chart of the expected size that
// shows something (not one flat colour).

#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/RunBinary.h"
#include "harness/GameHarness.h"

namespace {

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream s(line);
    for (std::string cell; std::getline(s, cell, ',');) cells.push_back(cell);
    return cells;
}

}  // namespace

TEST(TimelineTest, AShortDemoRunWritesARowPerSecondAndItsChart) {
    harness::TempFolder data;
    const std::string d = data.Path().string();
    const std::string csv = d + "/timeline.csv", png = d + "/timeline.png";
    auto run = e2e::RunHexhive("--headless --autoplay --seconds 40 --seed 2 --data-dir '" + d + "' --timeline '" + csv + "'");
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;

    std::stringstream text(e2e::ReadFile(csv));
    std::string line;
    ASSERT_TRUE(std::getline(text, line));
    const std::vector<std::string> header = Split(line);
    EXPECT_EQ(header, (std::vector<std::string>{"time", "coins", "earnedLastMinute", "tilesOpened", "tilesWaiting", "nodes",
                                                "connections", "nodeLevels", "incomeLevel", "speedLevel", "beesInFlight",
                                                "logicMsMean", "logicMsMax"}));
    int rows = 0;
    double earned = 0, connections = 0;
    while (std::getline(text, line)) {
        const std::vector<std::string> cells = Split(line);
        ASSERT_EQ(cells.size(), header.size()) << line;
        ++rows;
        EXPECT_EQ(std::stoi(cells[0]), rows);
        earned = std::stod(cells[2]);
        connections = std::stod(cells[6]);
    }
    EXPECT_EQ(rows, 40);
    EXPECT_GT(earned, 0);  // bees paid within the last minute
    EXPECT_GE(connections, 1);

    // Debian's python3 carries matplotlib (tools/setup.sh lists it).
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string cmd = python + " '" + HEXHIVE_SOURCE_DIR + "/tools/plot_timeline.py' '" + csv + "' '" + png + "' 2>'" +
                            d + "/plot.err'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << e2e::ReadFile(d + "/plot.err");
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << "no PNG at " << png;
    EXPECT_EQ(w, 1200);
    EXPECT_EQ(h, 900);
    // Lines and labels: many pixels differ from the background of the top-left corner.
    long differing = 0;
    for (long i = 0; i < static_cast<long>(w) * h; ++i)
        differing += pixels[3 * i] != pixels[0] || pixels[3 * i + 1] != pixels[1] || pixels[3 * i + 2] != pixels[2];
    stbi_image_free(pixels);
    EXPECT_GT(differing, static_cast<long>(w) * h / 50);
}
