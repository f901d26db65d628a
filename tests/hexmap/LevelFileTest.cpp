// The level file loader: every value read, and every broken file refused with the file and the
// problem named.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "content/LevelFile.h"

using content::AxialCoord;
using content::LevelFile;
using Hex::HexType;
using nlohmann::json;

namespace {

// Builds a new document on every call, so a test may edit its copy freely. The broken cases below
// reach tiles by index, so the order matters: tile 0 is the only hive, tiles 1 and 2 are the
// opened flowers that tutorialFlowers names, and tile 3 is closed and plain. Reordering or adding
// tiles here shifts the indices and coordinates those cases expect in their messages.
json ValidLevel() {
    return json::parse(R"({
      "name": "Pond",
      "tutorial": true,
      "tutorialFlowers": [[1, 0], [0, 1]],
      "camera": {"position": [0, 20, -12], "rotation": [60, 0, 0], "flightTarget": [0, 14, -8.5],
                 "flightOffset": [4, 1, 0], "flightSpeed": 0.5},
      "panBounds": {"minX": -6, "maxX": 6.5, "minZ": -15, "maxZ": 1},
      "zoom": {"min": 8, "max": 20},
      "tiles": [
        {"q": 0, "r": 0, "type": "Hive", "opened": true},
        {"q": 1, "r": 0, "type": "Flower", "opened": true},
        {"q": 0, "r": 1, "type": "Flower", "opened": true},
        {"q": -1, "r": 0, "type": "Null", "opened": false}
      ]
    })");
}

// The document goes through dump(), so the parser gets text, as it would from disk. Comparing
// floats for equality works because the fractions used, 0.5, 6.5 and -8.5, are exact in binary; a
// value such as 0.1 would need care with float against double.
TEST(LevelFileTest, AValidFileYieldsEveryValue) {
    LevelFile level;
    std::string error;
    ASSERT_TRUE(content::ParseLevelFile(ValidLevel().dump(), "pond.json", level, &error)) << error;
    EXPECT_EQ(level.Name, "Pond");
    // Must stop the test on failure: the lines below index up to Tiles[3] and would read past the
    // end of a shorter list.
    ASSERT_EQ(level.Tiles.size(), 4u);
    EXPECT_EQ(level.Tiles[0].Coord, (AxialCoord{0, 0}));
    EXPECT_EQ(level.Tiles[0].Type, HexType::Hive);
    EXPECT_TRUE(level.Tiles[0].Opened);
    // The last entry checks a negative coordinate, and that tiles keep the order of the file.
    EXPECT_EQ(level.Tiles[3].Coord, (AxialCoord{-1, 0}));
    EXPECT_EQ(level.Tiles[3].Type, HexType::Null);
    EXPECT_FALSE(level.Tiles[3].Opened);
    EXPECT_EQ(level.CameraPosition, engine::Vector3(0, 20, -12));
    EXPECT_EQ(level.CameraRotation, engine::Vector3(60, 0, 0));
    EXPECT_EQ(level.FlightTarget, engine::Vector3(0, 14, -8.5f));
    EXPECT_EQ(level.FlightOffset, engine::Vector3(4, 1, 0));
    EXPECT_EQ(level.FlightSpeed, 0.5f);
    EXPECT_EQ(level.MinX, -6.f);
    EXPECT_EQ(level.MaxX, 6.5f);
    EXPECT_EQ(level.MinZ, -15.f);
    EXPECT_EQ(level.MaxZ, 1.f);
    EXPECT_EQ(level.ZoomOutMin, 8.f);
    EXPECT_EQ(level.ZoomOutMax, 20.f);
    EXPECT_TRUE(level.IsTutor);
    EXPECT_EQ(level.TutorFlowers[0], (AxialCoord{1, 0}));
    EXPECT_EQ(level.TutorFlowers[1], (AxialCoord{0, 1}));
    // Asserted, since the next line dereferences the result; a coordinate without a tile, such as
    // (5, 5), gives null.
    ASSERT_NE(level.FindTile({0, 1}), nullptr);
    EXPECT_EQ(level.FindTile({0, 1})->Type, HexType::Flower);
    EXPECT_EQ(level.FindTile({5, 5}), nullptr);
}

// The list is required only while the flag is true: the same erase with the flag left on is the
// TutorialWithoutFlowers case below, which is refused.
TEST(LevelFileTest, ALevelThatIsNoTutorialNeedsNoTutorialFlowers) {
    json doc = ValidLevel();
    doc["tutorial"] = false;
    doc.erase("tutorialFlowers");
    LevelFile level;
    std::string error;
    EXPECT_TRUE(content::ParseLevelFile(doc.dump(), "pond.json", level, &error)) << error;
    EXPECT_FALSE(level.IsTutor);
}

// One way to spoil the valid document and the complaint it must bring. Name becomes part of the
// test's name, so it has to be unique and made of letters and digits.
struct BrokenCase {
    const char* Name;
    // Edits the document in place, and may replace it whole, as NotAnObject does.
    std::function<void(json&)> Break;
    const char* Error;  // what follows "pond.json: "
};

class LevelFileErrorTest : public testing::TestWithParam<BrokenCase> {};

// Parsing must leave the caller's level alone on failure. The level starts with a marker name and
// no tiles, so a parser that stored values while still checking would show up as "Pond" or as a
// filled tile list.
TEST_P(LevelFileErrorTest, ABrokenFileIsRefusedNamingTheFileAndTheProblemAndChangesNothing) {
    const BrokenCase& c = GetParam();
    json doc = ValidLevel();
    c.Break(doc);
    LevelFile level;
    level.Name = "untouched";
    std::string error;
    EXPECT_FALSE(content::ParseLevelFile(doc.dump(), "pond.json", level, &error));
    // Compares only the start, so a message may go on with further detail. For "zoom: missing"
    // that is 11 characters of file prefix plus 13, the first 24. An error shorter than that is no
    // problem: substr cuts the count to what is there, and the comparison fails.
    EXPECT_EQ(error.substr(0, std::string("pond.json: ").size() + std::string(c.Error).size()),
              std::string("pond.json: ") + c.Error);
    EXPECT_EQ(level.Name, "untouched");
    EXPECT_TRUE(level.Tiles.empty());
}

// Some cases sit on a limit: ZoomCrossed sets min to 20, equal to max, and a flight speed of
// exactly 0 is refused. BoundsCrossed puts minX at 7, above the 6.5 of maxX. TwoTilesInOnePlace
// moves tile 3 onto tile 1, and the later index is the one reported. DeepNesting puts 101 lists
// inside the top object, and the depth is reported rather than the wrong type of name.
INSTANTIATE_TEST_SUITE_P(
    Files, LevelFileErrorTest,
    testing::Values(
        BrokenCase{"NoTiles", [](json& d) { d.erase("tiles"); }, "tiles: missing"},
        BrokenCase{"EmptyTiles", [](json& d) { d["tiles"] = json::array(); },
                   "tiles: expected a list of at least one tile, found an empty list"},
        BrokenCase{"TilesNotAList", [](json& d) { d["tiles"] = 3; }, "tiles: expected a list of at least one tile, found an integer"},
        BrokenCase{"UnknownType", [](json& d) { d["tiles"][1]["type"] = "Tree"; },
                   "tiles[1].type: expected one of \"Null\", \"Flower\", \"Hive\", found \"Tree\""},
        BrokenCase{"FractionalCoordinate", [](json& d) { d["tiles"][2]["q"] = 1.5; },
                   "tiles[2].q: expected an integer, found a number"},
        BrokenCase{"MissingCoordinate", [](json& d) { d["tiles"][3].erase("r"); }, "tiles[3].r: missing"},
        BrokenCase{"OpenedNotABool", [](json& d) { d["tiles"][0]["opened"] = "yes"; },
                   "tiles[0].opened: expected a bool, found a string"},
        BrokenCase{"MisspeltTileKey", [](json& d) { d["tiles"][3]["openned"] = true; }, "tiles[3].openned: unknown key"},
        BrokenCase{"TwoTilesInOnePlace", [](json& d) { d["tiles"][3]["q"] = 1; d["tiles"][3]["r"] = 0; },
                   "tiles[3]: a second tile at [1, 0]"},
        BrokenCase{"NoOpenedHive", [](json& d) { d["tiles"][0]["opened"] = false; },
                   "tiles: no opened tile of type \"Hive\""},
        BrokenCase{"CameraPositionOfTwo", [](json& d) { d["camera"]["position"] = {1, 2}; },
                   "camera.position: expected a list of three numbers [x, y, z]"},
        BrokenCase{"CameraRotationOfText", [](json& d) { d["camera"]["rotation"] = {60, "0", 0}; },
                   "camera.rotation[1]: expected a number, found a string"},
        BrokenCase{"NoFlightTarget", [](json& d) { d["camera"].erase("flightTarget"); }, "camera.flightTarget: missing"},
        BrokenCase{"FlightStandingStill", [](json& d) { d["camera"]["flightSpeed"] = 0; },
                   "camera.flightSpeed: expected a number above 0"},
        BrokenCase{"BoundsCrossed", [](json& d) { d["panBounds"]["minX"] = 7; }, "panBounds: minX is above maxX"},
        BrokenCase{"NoZoom", [](json& d) { d.erase("zoom"); }, "zoom: missing"},
        BrokenCase{"ZoomCrossed", [](json& d) { d["zoom"]["min"] = 20; }, "zoom: min is not below max"},
        BrokenCase{"TutorialFlagMissing", [](json& d) { d.erase("tutorial"); }, "tutorial: missing"},
        BrokenCase{"TutorialWithoutFlowers", [](json& d) { d.erase("tutorialFlowers"); }, "tutorialFlowers: missing"},
        BrokenCase{"OneTutorialFlower", [](json& d) { d["tutorialFlowers"] = {{1, 0}}; },
                   "tutorialFlowers: expected a list of two axial coordinates, found a list of 1"},
        BrokenCase{"TutorialFlowerOffTheMap", [](json& d) { d["tutorialFlowers"][1] = {5, 5}; },
                   "tutorialFlowers[1]: no tile at [5, 5]"},
        BrokenCase{"TutorialFlowerOnAPlainTile", [](json& d) { d["tutorialFlowers"][0] = {-1, 0}; },
                   "tutorialFlowers[0]: the tile at [-1, 0] is not an opened flower or hive"},
        BrokenCase{"TutorialFlowerTwice", [](json& d) { d["tutorialFlowers"][1] = {1, 0}; },
                   "tutorialFlowers: both name the tile at [1, 0]"},
        BrokenCase{"MisspeltTopKey", [](json& d) { d["tilez"] = json::array(); }, "tilez: unknown key"},
        // The key is shown with its control characters escaped, never raw on the terminal.
        BrokenCase{"KeyWithControlCharacters", [](json& d) { d["ti\x1b[2Jles"] = 1; }, "ti\\x1B[2Jles: unknown key"},
        // Past the largest float these would be infinite; far short of it they are typos.
        BrokenCase{"CameraBeyondFloat", [](json& d) { d["camera"]["position"][1] = 1e39; },
                   "camera.position[1]: expected a number between -1000000 and 1000000"},
        BrokenCase{"BoundsBeyondFloat", [](json& d) { d["panBounds"]["maxZ"] = 1e39; },
                   "panBounds.maxZ: expected a number between -1000000 and 1000000"},
        BrokenCase{"ZoomBeyondFloat", [](json& d) { d["zoom"]["max"] = 1e39; },
                   "zoom.max: expected a number between -1000000 and 1000000"},
        BrokenCase{"DeepNesting", [](json& d) { d["name"] = json::array(); json* at = &d["name"]; for (int i = 0; i < 100; ++i) { (*at).push_back(json::array()); at = &(*at)[0]; } },
                   "it nests lists and objects deeper than 64 levels"},
        BrokenCase{"NotAnObject", [](json& d) { d = json::array({1, 2}); }, "expected an object at the top, found a list"}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return info.param.Name; });

TEST(LevelFileTest, TextThatIsNotJsonIsRefusedWithWhereItBreaks) {
    LevelFile level;
    std::string error;
    EXPECT_FALSE(content::ParseLevelFile("{\n  \"name\": \"Pond\",\n}", "pond.json", level, &error));
    // rfind from position 0 can match only at the start, so this is a prefix test; the column and
    // the library's own wording stay unchecked.
    EXPECT_EQ(error.rfind("pond.json: not valid JSON: parse error at line 3", 0), 0u) << error;
}

// The path leads the message here, in the place of the name passed to ParseLevelFile. The ending
// of the first message is the system's own text for a missing file.
TEST(LevelFileTest, AMissingFileIsRefusedByItsPath) {
    LevelFile level;
    std::string error;
    EXPECT_FALSE(content::LoadLevelFile("/nonexistent/levels/none.json", level, &error));
    EXPECT_EQ(error, "/nonexistent/levels/none.json: cannot be read: No such file or directory");
    // This device opens normally but never reaches an end, so it has to be refused by its kind
    // before any attempt to read it whole.
    EXPECT_FALSE(content::LoadLevelFile("/dev/zero", level, &error));
    EXPECT_EQ(error, "/dev/zero: is not a regular file");
}

}  // namespace
