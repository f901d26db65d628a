// Save files the game cannot use: each is kept aside with a one-line message, never overwritten,
// and the game starts from the level's fresh map.

#include <algorithm>

#include "persistence/SaveFixture.h"

namespace savetest {
namespace {

const json kHive = HexRecord(Authored(0, 0), true, false, 0.f);
const json kNode = FlowerRecord(Authored(0, 0) + kNodeOnTile, true, 1, 5.f, {});

std::string Whole(json hexes, json flowers) { return json{{"hexes", hexes}, {"flowers", flowers}}.dump(1); }

// A good record with one field replaced, or removed.
json With(json record, const std::string& field, const json& value) {
    record[field] = value;
    return record;
}
json Without(json record, const std::string& field) {
    record.erase(field);
    return record;
}

struct BadFile {
    const char* Name;
    std::string Text;
};
// Named by its case, so the test runner lists the same names on every run.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.Name; }

std::vector<BadFile> BadFiles() {
    const std::string good = Whole(json::array({kHive}), json::array({kNode}));
    return {
        {"Truncated", good.substr(0, good.size() / 2)},
        {"NotJson", "this is not a save file"},
        {"Empty", ""},
        {"TopLevelList", "[1, 2, 3]"},
        {"HexesMissing", json{{"flowers", json::array({kNode})}}.dump()},
        {"FlowersMissing", json{{"hexes", json::array({kHive})}}.dump()},
        {"HexesNotAList", Whole(json::object(), json::array({kNode}))},
        {"FlowersNotAList", Whole(json::array({kHive}), 5)},
        {"TileRecordNotAnObject", Whole(json::array({7}), json::array({kNode}))},
        {"PriceMissing", Whole(json::array({Without(kHive, "Price")}), json::array({kNode}))},
        {"FlagNotABool", Whole(json::array({With(kHive, "IsOpen", "yes")}), json::array({kNode}))},
        // What a NaN becomes when a JSON writer meets it.
        {"PriceNull", Whole(json::array({With(kHive, "Price", json())}), json::array({kNode}))},
        {"PriceBeyondFloat", Whole(json::array({With(kHive, "Price", 1e39)}), json::array({kNode}))},
        {"PositionBeyondFloat", Whole(json::array({With(kHive, "Position", json{{"x", 0}, {"y", 3e38 * 10}, {"z", 0}})}),
                                      json::array({kNode}))},
        {"PositionMissingZ", Whole(json::array({With(kHive, "Position", json{{"x", 0}, {"y", 0}})}), json::array({kNode}))},
        {"LevelNotWhole", Whole(json::array({kHive}), json::array({With(kNode, "Level", 2.5)}))},
        {"LevelTooLarge", Whole(json::array({kHive}), json::array({With(kNode, "Level", 1e12)}))},
        {"ConnectsNotAList", Whole(json::array({kHive}), json::array({With(kNode, "AllConnects", json::object())}))},
        {"ConnectNotAPoint", Whole(json::array({kHive}), json::array({With(kNode, "AllConnects", json::array({3}))}))},
        {"FlowerPriceNonFinite", Whole(json::array({kHive}), json::array({With(kNode, "PriceUpLevel", -1e40)}))},
        // A bad flower list is bad even when the tile list is empty and would not read it.
        {"FlowersBadOnAFreshMap", Whole(json::array(), json::array({With(kNode, "IsHive", 1)}))},
    };
}

class SaveBadFileTest : public SaveFixture, public ::testing::WithParamInterface<BadFile> {};

TEST_P(SaveBadFileTest, IsKeptAsideWithOneLineAndTheFreshMapIsUsed) {
    const std::string text = GetParam().Text;
    WriteSaveText(text);
    ::testing::internal::CaptureStderr();
    Start();
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("SaveFile.es3"), std::string::npos) << err;
    EXPECT_NE(err.find("SaveFile.es3.corrupt-"), std::string::npos) << err;

    // The unreadable bytes are kept as they were.
    const auto aside = KeptAside();
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream in(aside[0], std::ios::binary);
    std::ostringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), text);
    const std::string suffix = aside[0].filename().string().substr(std::string("SaveFile.es3.corrupt-").size());
    EXPECT_FALSE(suffix.empty());
    EXPECT_TRUE(std::all_of(suffix.begin(), suffix.end(), [](char c) { return c >= '0' && c <= '9'; })) << suffix;

    // A fresh file, and the level template's map.
    EXPECT_EQ(ReadSave(), (json{{"hexes", json::array()}, {"flowers", json::array()}}));
    Seconds(0.5);
    EXPECT_TRUE(Tile(0, 0).IsOpened());
    EXPECT_TRUE(Tile(1, 0).IsOpened());
    ExpectNear(Tile(1, 0).GetTransform().GetPosition(), Authored(1, 0));
    EXPECT_EQ(Nodes().size(), 2u);

    // Play goes on into the new file; the kept file is not touched.
    Seconds(3.);
    Quit();
    EXPECT_EQ(ReadSave()["flowers"].size(), 2u);
    EXPECT_EQ(KeptAside().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, SaveBadFileTest, ::testing::ValuesIn(BadFiles()),
                         [](const auto& info) { return std::string(info.param.Name); });

// A save file that cannot be read at all (here a folder stands in its place).
using SaveUnreadableFileTest = SaveFixture;

TEST_F(SaveUnreadableFileTest, IsKeptAsideAndTheFreshMapIsUsed) {
    std::filesystem::create_directories(SaveFile());
    ::testing::internal::CaptureStderr();
    Start();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    ASSERT_EQ(KeptAside().size(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(KeptAside()[0]));
    EXPECT_EQ(ReadSave(), (json{{"hexes", json::array()}, {"flowers", json::array()}}));
    Seconds(0.5);
    EXPECT_TRUE(Tile(0, 0).IsOpened());
    EXPECT_EQ(Nodes().size(), 2u);
}

// The records the game writes are the records it reads back, with extra keys ignored.
TEST(SaveRecordTest, WrittenRecordsReadBack) {
    Map::HexJSON hex{Vector3(1.5f, -1.f, 2.25f), true, true, 312.5f};
    Map::FlowerJSON flower{Vector3(-2.f, 0.1f, 3.5f), true, 4, 88.75f, {Vector3(1, 2, 3), Vector3(-4, 5, -6)}};
    json hexJson = hex;
    json flowerJson = flower;
    EXPECT_EQ(hexJson, HexRecord(hex.Position, true, true, 312.5f));
    EXPECT_EQ(flowerJson, FlowerRecord(flower.Position, true, 4, 88.75f, flower.AllConnects));
    hexJson["Note"] = "kept by another tool";
    Map::HexJSON hexBack;
    Map::FlowerJSON flowerBack;
    std::string why;
    ASSERT_TRUE(Map::ReadHexJSON(json::parse(hexJson.dump()), hexBack, &why)) << why;
    ASSERT_TRUE(Map::ReadFlowerJSON(json::parse(flowerJson.dump()), flowerBack, &why)) << why;
    EXPECT_EQ(hexBack, hex);
    EXPECT_EQ(flowerBack, flower);
}

}  // namespace
}  // namespace savetest
