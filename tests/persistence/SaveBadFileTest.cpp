// Save files the game cannot use: each is kept aside with a one-line message, never overwritten,
// and the game starts from the level's fresh map.

#include <sys/stat.h>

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
        // A level replays one level step per level at every start: past the template's maximum
        // (6 here) or below 1 it is no level of that node.
        {"LevelPastTheMaximum", Whole(json::array({kHive}), json::array({With(kNode, "Level", 10000000)}))},
        {"LevelZero", Whole(json::array({kHive}), json::array({With(kNode, "Level", 0)}))},
        // The JSON library recurses once per level: deep nesting anywhere, also in a key the game
        // does not read, is refused before it is parsed.
        {"DeepNestingInAnUnknownKey", "{\"hexes\": [], \"flowers\": [], \"extra\": " + std::string(100000, '[') +
                                          std::string(100000, ']') + "}"},
        {"NestingJustPastTheBound", Whole(json::array({With(kHive, "Price", 0)}), json::array()).insert(1, "\"x\": " + std::string(70, '[') + std::string(70, ']') + ", ")},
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

// A save file that cannot be read as a file: a folder, a FIFO (which would hang a plain read) or
// a link to an endless device stands in its place.
struct OddFile {
    const char* Name;
    void (*Make)(const std::filesystem::path& file);
};
void PrintTo(const OddFile& c, std::ostream* os) { *os << c.Name; }

class SaveUnreadableFileTest : public SaveFixture, public ::testing::WithParamInterface<OddFile> {};

TEST_P(SaveUnreadableFileTest, IsKeptAsideAndTheFreshMapIsUsed) {
    GetParam().Make(SaveFile());
    ::testing::internal::CaptureStderr();
    Start();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    ASSERT_EQ(KeptAside().size(), 1u);
    EXPECT_EQ(ReadSave(), (json{{"hexes", json::array()}, {"flowers", json::array()}}));
    Seconds(0.5);
    EXPECT_TRUE(Tile(0, 0).IsOpened());
    EXPECT_EQ(Nodes().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SaveUnreadableFileTest,
    ::testing::Values(OddFile{"Folder", [](const std::filesystem::path& f) { std::filesystem::create_directories(f); }},
                      OddFile{"Fifo", [](const std::filesystem::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }},
                      OddFile{"LinkToDevZero",
                              [](const std::filesystem::path& f) { std::filesystem::create_symlink("/dev/zero", f); }}),
    [](const auto& info) { return std::string(info.param.Name); });

// Keys the game does not know are neither kept nor written back; the two lists are restored.
using SaveUnknownKeyTest = SaveFixture;

TEST_F(SaveUnknownKeyTest, IsDroppedAndTheMapIsRestored) {
    json file = {{"hexes", json::array({kHive})}, {"flowers", json::array({kNode})}, {"extra", json::array({1, 2, 3})}};
    WriteSaveText(file.dump());
    Start();
    Seconds(2.);
    Quit();
    const json save = ReadSave();
    EXPECT_EQ(save.size(), 2u) << save.dump();
    EXPECT_FALSE(save.contains("extra"));
    EXPECT_EQ(save["flowers"].size(), 1u);
    EXPECT_TRUE(KeptAside().empty());
}

}  // namespace
}  // namespace savetest
