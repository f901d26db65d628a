// The two collectors and the write timing: which tiles are written and when, the debounced
// flower write, and what quitting writes.

#include "persistence/SaveFixture.h"

namespace savetest {
namespace {

// A played fresh map: the hive and the flower at (1, 0) have handed over their records, and the
// file holds them.
class SaveCollectorTest : public SaveFixture {
protected:
    void StartSettled() {
        Start();
        Seconds(3.);
        hive = NodeNear(Authored(0, 0) + kNodeOnTile);
        flower = NodeNear(Authored(1, 0) + kNodeOnTile);
        ASSERT_TRUE(hive && flower);
        ASSERT_EQ(ReadSave()["flowers"].size(), 2u);
        writes = std::make_unique<SaveWrites>(Dir());
    }

    // Steps `frames` frames and notes the game time of each change of the file's flower list.
    std::vector<std::pair<double, json>> WatchFlowers(int frames) {
        std::vector<std::pair<double, json>> changes;
        json last = ReadSave()["flowers"];
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            json now = ReadSave()["flowers"];
            if (now != last) changes.emplace_back(Now(), now);
            last = std::move(now);
        }
        return changes;
    }

    // The records the tile list should hold: opened or waiting tiles, in map order (the order
    // in which a fresh map registers them).
    json ExpectedHexes() {
        json list = json::array();
        for (const content::LevelTile& t : level.Tiles) {
            Hex::Hex& hex = Tile(t.Coord.Q, t.Coord.R);
            if (hex.IsOpened() || hex.IsWait())
                list.push_back(HexRecord(hex.GetTransform().GetPosition(), hex.IsOpened(), hex.IsWait(), hex.GetPrice()));
        }
        return list;
    }

    static std::vector<Map::FlowerJSON> ListOfLevel(int level) {
        Map::FlowerJSON record;
        record.Position = Vector3(static_cast<float>(level), 0.f, 0.f);
        record.Level = level;
        return {record};
    }

    Flowers::Flower* hive = nullptr;
    Flowers::Flower* flower = nullptr;
    std::unique_ptr<SaveWrites> writes;
};

void ExpectRecordsEqual(const json& actual, const json& expected) {
    ASSERT_EQ(actual.size(), expected.size()) << actual.dump();
    for (size_t i = 0; i < actual.size(); ++i) {
        ExpectNear(ToVector(actual[i]["Position"]), ToVector(expected[i]["Position"]));
        EXPECT_EQ(actual[i]["IsOpen"], expected[i]["IsOpen"]) << i;
        EXPECT_EQ(actual[i]["IsWait"], expected[i]["IsWait"]) << i;
        EXPECT_FLOAT_EQ(actual[i]["Price"].get<float>(), expected[i]["Price"].get<float>()) << i;
    }
}

TEST_F(SaveCollectorTest, QuitWritesOpenedAndWaitingTilesInRegistrationOrder) {
    StartSettled();
    Tile(0, 1).TurnOpen();
    Frames(1);
    const json expected = ExpectedHexes();
    ASSERT_EQ(expected.size(), 3u);  // the hive and the flower opened, (0, 1) waiting
    Quit();
    ExpectRecordsEqual(ReadSave()["hexes"], expected);
}

TEST_F(SaveCollectorTest, QuitWritesTheTileListOfAnUnchangedMap) {
    StartSettled();
    EXPECT_EQ(ReadSave()["hexes"], json::array());
    const json expected = ExpectedHexes();
    Quit();
    ExpectRecordsEqual(ReadSave()["hexes"], expected);
    EXPECT_EQ(expected.size(), 2u);
}

// Without this a crash after a purchase brings back a node on a tile that is closed again.
TEST_F(SaveCollectorTest, TileListIsWrittenAtTheEndOfEveryFrameInWhichATileChanges) {
    StartSettled();
    EXPECT_EQ(ReadSave()["hexes"], json::array());

    // Two tiles start waiting in one frame: one write, holding both.
    Tile(0, 1).TurnOpen();
    Tile(-1, 0).TurnOpen();
    Frames(1);
    EXPECT_EQ(writes->Take(), 1);
    ExpectRecordsEqual(ReadSave()["hexes"], ExpectedHexes());
    EXPECT_EQ(ReadSave()["hexes"].size(), 4u);

    Frames(10);
    EXPECT_EQ(writes->Take(), 0);

    // Bought: opened and still waiting, at the price it asked.
    coins.IncreaseCoins(1000.f);
    const float price = Tile(0, 1).GetPrice();
    Tile(0, 1).Buy();
    Frames(1);
    EXPECT_EQ(writes->Take(), 1);
    json record;
    const json hexes = ReadSave()["hexes"];
    for (const json& r : hexes)
        if (glm::length(ToVector(r["Position"]) - Tile(0, 1).GetTransform().GetPosition()) < 1e-3f) record = r;
    ASSERT_FALSE(record.is_null());
    EXPECT_EQ(record["IsOpen"], true);
    EXPECT_EQ(record["IsWait"], true);
    EXPECT_FLOAT_EQ(record["Price"].get<float>(), price);

    // A plain tile that opens free is a change too.
    Tile(0, -1).TurnOpen();
    Frames(1);
    EXPECT_EQ(writes->Take(), 1);
    ExpectRecordsEqual(ReadSave()["hexes"], ExpectedHexes());
}

struct FocusCase {
    const char* Name;
    bool Android;
    bool Focus;
    bool Writes;
};
// Named by its case, so the test runner lists the same names on every run.
void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.Name; }

class SaveFocusTest : public SaveFixture, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(SaveFocusTest, FocusLossWritesTheTileListOnAndroidOnly) {
    const FocusCase c = GetParam();
    pretendAndroid = c.Android;
    Start();
    Seconds(3.);
    SaveWrites writes(Dir());
    Engine().SetFocus(c.Focus);
    EXPECT_EQ(writes.Take(), c.Writes ? 1 : 0);
    EXPECT_EQ(ReadSave()["hexes"].size(), c.Writes ? 2u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Platforms, SaveFocusTest,
                         ::testing::Values(FocusCase{"AndroidLoss", true, false, true},
                                           FocusCase{"AndroidReturn", true, true, false},
                                           FocusCase{"DesktopLoss", false, false, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SaveCollectorTest, AConnectionReplacesBothRecordsInOneWrite) {
    StartSettled();
    const double at = Now();
    ConnectAsValidator(hive, flower);
    const auto changes = WatchFlowers(120);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_NEAR(changes[0].first - at, 1.25, 0.05);
    const json list = changes[0].second;
    ASSERT_EQ(list.size(), 2u);
    ASSERT_EQ(list[0]["AllConnects"].size(), 1u);
    ASSERT_EQ(list[1]["AllConnects"].size(), 1u);
    EXPECT_TRUE(list[0]["IsHive"].get<bool>());
    ExpectNear(ToVector(list[0]["AllConnects"][0]), flower->GetTransform().GetPosition());
    ExpectNear(ToVector(list[1]["AllConnects"][0]), hive->GetTransform().GetPosition());
    // One write for the offered tiles in the frame of the connection, one for the flowers.
    EXPECT_EQ(writes->Take(), 2);
}

TEST_F(SaveCollectorTest, FiveRequestsATenthOfASecondApartGiveOneWriteOfTheLast) {
    StartSettled();
    for (int i = 1; i <= 5; ++i) {
        if (i > 1) Frames(6);
        mapJson->Save(ListOfLevel(i));
    }
    const double last = Now();
    const auto changes = WatchFlowers(150);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_NEAR(changes[0].first - last, 1.25, 0.05);
    ASSERT_EQ(changes[0].second.size(), 1u);
    EXPECT_EQ(changes[0].second[0]["Level"], 5);
    EXPECT_EQ(writes->Take(), 1);
}

// A request after the job has started does not stop it: both lists are written, in order.
TEST_F(SaveCollectorTest, RequestAfterTheJobStartedIsWrittenByASecondJob) {
    StartSettled();
    const double first = Now();
    mapJson->Save(ListOfLevel(1));
    Seconds(0.5);
    EXPECT_TRUE(mapJson->IsSaving());
    const double second = Now();
    mapJson->Save(ListOfLevel(2));
    const auto changes = WatchFlowers(150);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_NEAR(changes[0].first - first, 1.25, 0.05);
    EXPECT_EQ(changes[0].second[0]["Level"], 1);
    EXPECT_NEAR(changes[1].first - second, 1.25, 0.05);
    EXPECT_EQ(changes[1].second[0]["Level"], 2);
    EXPECT_FALSE(mapJson->IsSaving());
}

// A node connected within its first second ends with the record it handed over last.
TEST_F(SaveCollectorTest, NodeConnectedBeforeItsRegistrationKeepsItsLatestRecord) {
    Start();
    Frames(20);  // the tiles have risen
    Flowers::Flower* h = NodeNear(Authored(0, 0) + kNodeOnTile);
    Flowers::Flower* f = NodeNear(Authored(1, 0) + kNodeOnTile);
    ASSERT_TRUE(h && f);
    ConnectAsValidator(h, f);
    Seconds(4.);
    const json list = ReadSave()["flowers"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["AllConnects"].size(), 1u);
    EXPECT_EQ(list[1]["AllConnects"].size(), 1u);
    EXPECT_EQ(flowerSave->GetFlowerJsons().size(), 2u);
}

// A node bought after the first writes joins the list, and the earlier connection stays.
TEST_F(SaveCollectorTest, NodeOfABoughtTileJoinsTheListKeepingEarlierConnections) {
    StartSettled();
    ConnectAsValidator(hive, flower);
    Seconds(2.);
    coins.IncreaseCoins(1000.f);
    ASSERT_TRUE(Tile(0, 1).IsWait());
    Tile(0, 1).Buy();
    Seconds(3.);
    const json list = ReadSave()["flowers"];
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["AllConnects"].size(), 1u);
    EXPECT_EQ(list[1]["AllConnects"].size(), 1u);
    ExpectNear(ToVector(list[2]["Position"]), Authored(0, 1) + kNodeOnTile);
    EXPECT_EQ(list[2]["AllConnects"], json::array());
}

TEST_F(SaveCollectorTest, RecordHandedOverTwiceIsIgnoredWithoutAWrite) {
    StartSettled();
    // The node's own record object, the one it handed over a second after it appeared.
    const Map::FlowerJSON& same = hive->GetFlowerJson();
    flowerSave->AddFlowerJSON(&hive->GetGameObject(), same);
    EXPECT_EQ(WatchFlowers(120).size(), 0u);
    EXPECT_EQ(writes->Take(), 0);
    EXPECT_FALSE(mapJson->IsSaving());
}

// Another record that merely holds the same values is a record of its own: it is entered for
// its node and written.
TEST_F(SaveCollectorTest, EqualRecordOfAnotherObjectIsNotTakenForTheSameRecord) {
    StartSettled();
    engine::GameObject* other = Engine().GetScene().CreateObject("other node");
    const Map::FlowerJSON copy = hive->GetFlowerJson();
    flowerSave->AddFlowerJSON(other, copy);
    const auto changes = WatchFlowers(120);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].second.size(), 3u);
    EXPECT_TRUE(flowerSave->HasRecord(other));
}

TEST_F(SaveCollectorTest, SaveFlowersWritesOnlyTheNodesOfARestore) {
    StartSettled();
    flowerSave->SaveFlowers();  // a fresh map registered nobody by AddFlower
    const auto changes = WatchFlowers(120);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].second, json::array());
}

struct QuitCase {
    const char* Name;
    double After;  // seconds between the request and the quit
};
// Named by its case, so the test runner lists the same names on every run.
void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.Name; }

class SaveQuitTest : public SaveCollectorTest, public ::testing::WithParamInterface<QuitCase> {};

// Both a list still in its 0.25 s wait and one whose write is under way reach the file.
TEST_P(SaveQuitTest, QuitWritesAPendingFlowerList) {
    StartSettled();
    mapJson->Save(ListOfLevel(7));
    Seconds(GetParam().After);
    ASSERT_NE(ReadSave()["flowers"].size(), 1u);
    Quit();
    const json list = ReadSave()["flowers"];
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["Level"], 7);
}

INSTANTIATE_TEST_SUITE_P(Moments, SaveQuitTest,
                         ::testing::Values(QuitCase{"InItsWait", 0.1}, QuitCase{"UnderWay", 0.6}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A write under way and a newer list in its wait: the newer one is written last.
TEST_F(SaveCollectorTest, QuitWritesTheNewestListLast) {
    StartSettled();
    mapJson->Save(ListOfLevel(1));
    Seconds(0.5);
    mapJson->Save(ListOfLevel(2));
    Frames(3);
    Quit();
    EXPECT_EQ(ReadSave()["flowers"][0]["Level"], 2);
}

// A restored node hands over its record a second after the start; a list written at a quit
// before that must not leave it out.
TEST_F(SaveCollectorTest, QuitSoonAfterARestoreKeepsEveryNode) {
    const Vector3 hivePos = Authored(0, 0) + kNodeOnTile;
    const Vector3 flowerPos = Authored(1, 0) + kNodeOnTile;
    const Vector3 otherPos = Authored(-1, 0) + kNodeOnTile;
    WriteSave(json::array({HexRecord(Authored(0, 0), true, false, 0.f), HexRecord(Authored(1, 0), true, false, 0.f),
                           HexRecord(Authored(-1, 0), true, true, 100.f)}),
              json::array({FlowerRecord(hivePos, true, 1, 5.f, {flowerPos}), FlowerRecord(flowerPos, false, 2, 9.f, {hivePos}),
                           FlowerRecord(otherPos, false, 1, 5.f, {})}));
    Start();
    Seconds(0.4);
    ConnectAsValidator(NodeNear(hivePos), NodeNear(otherPos));
    Frames(3);
    Quit();
    const json list = ReadSave()["flowers"];
    ASSERT_EQ(list.size(), 3u);
    std::vector<Vector3> positions;
    for (const json& r : list) positions.push_back(ToVector(r["Position"]));
    for (const Vector3& p : {hivePos, flowerPos, otherPos})
        EXPECT_TRUE(std::any_of(positions.begin(), positions.end(), [&](const Vector3& q) { return glm::length(p - q) < 1e-3f; }));
    for (const json& r : list) {
        if (r["IsHive"].get<bool>()) {
            EXPECT_EQ(r["AllConnects"].size(), 2u);
        }
        if (glm::length(ToVector(r["Position"]) - flowerPos) < 1e-3f) {
            EXPECT_EQ(r["Level"], 2);
        }
    }
}

// The node of a tile bought just before the quit has not yet handed over its record; the quit
// hands it over, so the file names it and the next start needs no repair. The same for every
// node of a new game quit in its first second.
TEST_F(SaveCollectorTest, QuitJustAfterAPurchaseOrANewGameKeepsEveryNodesRecord) {
    Start();
    Frames(10);
    Quit();
    EXPECT_EQ(ReadSave()["flowers"].size(), 2u);

    Start();
    Seconds(3.);
    Flowers::Flower* h = NodeNear(Authored(0, 0) + kNodeOnTile);
    Flowers::Flower* f = NodeNear(Authored(1, 0) + kNodeOnTile);
    ASSERT_TRUE(h && f);
    ConnectAsValidator(h, f);
    Seconds(2.);
    coins.IncreaseCoins(1000.f);
    ASSERT_TRUE(Tile(0, 1).IsWait());
    Tile(0, 1).Buy();
    Frames(3);
    Quit();
    const json list = ReadSave()["flowers"];
    ASSERT_EQ(list.size(), 3u);
    ExpectNear(ToVector(list[2]["Position"]), Authored(0, 1) + kNodeOnTile);
    EXPECT_EQ(list[2]["Level"], 1);
    EXPECT_EQ(list[0]["AllConnects"].size(), 1u);
}

// Quitting before the restore has re-linked the connections keeps them in the file.
TEST_F(SaveCollectorTest, QuitBeforeTheConnectionsAreRelinkedKeepsThem) {
    const Vector3 hivePos = Authored(0, 0) + kNodeOnTile;
    const Vector3 flowerPos = Authored(1, 0) + kNodeOnTile;
    WriteSave(json::array({HexRecord(Authored(0, 0), true, false, 0.f), HexRecord(Authored(1, 0), true, false, 0.f)}),
              json::array({FlowerRecord(hivePos, true, 1, 5.f, {flowerPos}), FlowerRecord(flowerPos, false, 1, 5.f, {hivePos})}));
    Start();
    Frames(3);
    Quit();
    const json list = ReadSave()["flowers"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["AllConnects"].size(), 1u);
    EXPECT_EQ(list[1]["AllConnects"].size(), 1u);
    EXPECT_EQ(ReadSave()["hexes"].size(), 2u);
}

}  // namespace
}  // namespace savetest
