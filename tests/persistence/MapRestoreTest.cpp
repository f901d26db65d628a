// The map restore: the first start, saved tiles, saved nodes with their levels and connections,
// and a whole round trip through a restart.

#include "economy/CoinTranslate.h"
#include "engine/Ui.h"
#include "flowers/FlowerPrices.h"
#include "persistence/SaveFixture.h"

namespace savetest {
namespace {

using MapRestoreTest = SaveFixture;

bool LabelShown(Hex::Hex& hex) { return hex._canvas && hex._canvas->IsActiveInHierarchy(); }
std::string LabelText(Hex::Hex& hex) { return hex._price ? hex._price->GetText() : std::string(); }

TEST_F(MapRestoreTest, FirstStartCreatesTheFileWithTwoEmptyListsAndShowsTheTemplateMap) {
    ASSERT_FALSE(std::filesystem::exists(SaveFile()));
    Start();
    EXPECT_EQ(ReadSave(), (json{{"hexes", json::array()}, {"flowers", json::array()}}));

    Seconds(0.5);
    EXPECT_TRUE(Tile(0, 0).IsOpened());
    EXPECT_TRUE(Tile(1, 0).IsOpened());
    ExpectNear(Tile(0, 0).GetTransform().GetPosition(), Authored(0, 0));
    ExpectNear(Tile(1, 0).GetTransform().GetPosition(), Authored(1, 0));
    for (auto [q, r] : {std::pair{0, 1}, {-1, 0}, {2, -1}, {0, -1}}) {
        EXPECT_FALSE(Tile(q, r).IsOpened()) << q << "," << r;
        EXPECT_FALSE(Tile(q, r).IsWait()) << q << "," << r;
        ExpectNear(Tile(q, r).GetTransform().GetPosition(), Lowered(q, r));
    }
    // The template's opened flower and hive tiles carry their nodes, and nothing else does.
    ASSERT_EQ(Nodes().size(), 2u);
    ASSERT_NE(NodeNear(Authored(0, 0) + kNodeOnTile), nullptr);
    EXPECT_TRUE(NodeNear(Authored(0, 0) + kNodeOnTile)->IsHive());
    ASSERT_NE(NodeNear(Authored(1, 0) + kNodeOnTile), nullptr);
    EXPECT_FALSE(NodeNear(Authored(1, 0) + kNodeOnTile)->IsHive());

    // Once the nodes have handed over their records they are in the file; the tile list stays
    // empty while no tile has changed, so the next start is the template's map again.
    Seconds(2.5);
    const json save = ReadSave();
    EXPECT_EQ(save["hexes"], json::array());
    EXPECT_EQ(save["flowers"].size(), 2u);
}

TEST_F(MapRestoreTest, SavedTilesRestoreExactlyThoseWithTheirSavedStateAndPrice) {
    WriteSave(json::array({HexRecord(Authored(0, 0), true, false, 0.f), HexRecord(Lowered(0, 1), false, true, 250.f),
                           HexRecord(Authored(-1, 0), true, true, 150.f)}),
              json::array({FlowerRecord(Authored(0, 0) + kNodeOnTile, true, 1, 5.f, {})}));
    Start();
    Seconds(0.6);

    EXPECT_TRUE(Tile(0, 0).IsOpened());
    ExpectNear(Tile(0, 0).GetTransform().GetPosition(), Authored(0, 0));
    EXPECT_EQ(Tile(0, 0)._meshRenderer->GetMaterial().GetColor(), mapData.OpenedHex);

    // The waiting tile asks its saved price, not the 100 the price rules would ask today.
    Hex::Hex& waiting = Tile(0, 1);
    EXPECT_FALSE(waiting.IsOpened());
    EXPECT_TRUE(waiting.IsWait());
    EXPECT_FLOAT_EQ(waiting.GetPrice(), 250.f);
    EXPECT_TRUE(LabelShown(waiting));
    EXPECT_EQ(LabelText(waiting), Coins::CoinTranslate::GetTranslateCoin(250.f));
    ExpectNear(waiting.GetTransform().GetPosition(), Lowered(0, 1));

    EXPECT_TRUE(Tile(-1, 0).IsOpened());
    EXPECT_TRUE(Tile(-1, 0).IsWait());
    EXPECT_FLOAT_EQ(Tile(-1, 0).GetPrice(), 150.f);
    ExpectNear(Tile(-1, 0).GetTransform().GetPosition(), Authored(-1, 0));

    // Every other tile keeps the look it took on creation, also (1, 0), which the template opens.
    for (const content::LevelTile& t : level.Tiles) {
        const auto [q, r] = t.Coord;
        if ((q == 0 && r == 0) || (q == 0 && r == 1) || (q == -1 && r == 0)) continue;
        ExpectNear(Tile(q, r).GetTransform().GetPosition(), Lowered(q, r));
        EXPECT_EQ(Tile(q, r)._meshRenderer->GetMaterial().GetColor(), mapData.ClosedHex) << q << "," << r;
        EXPECT_FALSE(LabelShown(Tile(q, r))) << q << "," << r;
    }
    // The saved node, and a level-1 node grown on the bought flower tile that no record names
    // (a run killed before the new node handed over its record); none on the waiting tile.
    ASSERT_EQ(Nodes().size(), 2u);
    ASSERT_NE(NodeNear(Authored(0, 0) + kNodeOnTile), nullptr);
    Flowers::Flower* grown = NodeNear(Authored(-1, 0) + kNodeOnTile);
    ASSERT_NE(grown, nullptr);
    EXPECT_FALSE(grown->IsHive());
    EXPECT_EQ(grown->_flowerSettings->GetLvl(), 1);
}

struct OffsetCase {
    const char* Name;
    bool Waiting;  // else an opened record
    Vector3 Offset;
    bool Restores;
};
// Named by its case, so the test runner lists the same names on every run.
void PrintTo(const OffsetCase& c, std::ostream* os) { *os << c.Name; }

class MapRestoreOffsetTest : public SaveFixture, public ::testing::WithParamInterface<OffsetCase> {};

// A waiting tile is saved where it sits, lowered; an opened one raised. The 1-unit sphere around
// the saved point must still find the tile when the point is a little off, and no neighbour.
TEST_P(MapRestoreOffsetTest, RecordNearATileRestoresThatTile) {
    const OffsetCase c = GetParam();
    const Vector3 saved = (c.Waiting ? Lowered(0, 1) : Authored(0, 1)) + c.Offset;
    WriteSave(json::array({HexRecord(Authored(0, 0), true, false, 0.f), HexRecord(saved, !c.Waiting, c.Waiting, 300.f)}),
              json::array());
    Start();
    Seconds(0.5);
    EXPECT_EQ(Tile(0, 1).IsOpened() || Tile(0, 1).IsWait(), c.Restores);
    if (c.Restores) {
        EXPECT_EQ(Tile(0, 1).IsOpened(), !c.Waiting);
        EXPECT_FLOAT_EQ(Tile(0, 1).GetPrice(), 300.f);
    }
    // No neighbour took the record (a record's price would have stuck to it).
    for (auto [q, r] : {std::pair{1, 0}, {-1, 1}, {1, 1}, {-1, 2}, {0, 2}}) {
        EXPECT_FALSE(Tile(q, r).IsWait()) << q << "," << r;
        EXPECT_EQ(Tile(q, r).GetPrice(), 0.f) << q << "," << r;
    }
}

INSTANTIATE_TEST_SUITE_P(Offsets, MapRestoreOffsetTest,
                         ::testing::Values(OffsetCase{"WaitingSideways", true, {0.6f, 0.f, 0.f}, true},
                                           OffsetCase{"WaitingForward", true, {0.f, 0.f, 0.6f}, true},
                                           OffsetCase{"OpenedSideways", false, {-0.6f, 0.f, 0.f}, true},
                                           OffsetCase{"OpenedForward", false, {0.f, 0.f, 0.6f}, true},
                                           OffsetCase{"OpenedBelow", false, {0.f, -0.6f, 0.f}, true},
                                           OffsetCase{"FarAway", true, {20.f, 0.f, 20.f}, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MapRestoreTest, HiveRecordAndLevelThreeRecordKeepTheirKindLevelAndUpgradePrice) {
    const Vector3 hivePos = Authored(0, 0) + kNodeOnTile;
    const Vector3 flowerPos = Authored(1, 0) + kNodeOnTile;
    WriteSave(json::array({HexRecord(Authored(0, 0), true, false, 0.f), HexRecord(Authored(1, 0), true, false, 0.f)}),
              json::array({FlowerRecord(hivePos, true, 1, 5.f, {}), FlowerRecord(flowerPos, false, 3, 777.f, {})}));
    Start();

    ASSERT_EQ(Nodes().size(), 2u);
    Flowers::Flower* hive = NodeNear(hivePos);
    Flowers::Flower* flower = NodeNear(flowerPos);
    ASSERT_NE(hive, nullptr);
    ASSERT_NE(flower, nullptr);
    EXPECT_TRUE(hive->IsHive());
    EXPECT_FALSE(flower->IsHive());
    EXPECT_EQ(flower->_flowerSettings->GetLvl(), 3);
    EXPECT_FLOAT_EQ(flower->_flowerSettings->GetPriceUpLvl(), 777.f);
    EXPECT_EQ(hive->_flowerSettings->GetLvl(), 1);
    EXPECT_FLOAT_EQ(hive->_flowerSettings->GetPriceUpLvl(), 5.f);
    // Every restored node counts as linked to the hive.
    EXPECT_TRUE(hive->IsConnectWithHive());
    EXPECT_TRUE(flower->IsConnectWithHive());
    // Restored nodes stand on their own, not under a tile.
    EXPECT_EQ(flower->GetTransform().GetParent(), nullptr);

    // The nodes hand their records over a second after their first frame, and they reach the file.
    Seconds(3.);
    const json flowers = ReadSave()["flowers"];
    ASSERT_EQ(flowers.size(), 2u);
    EXPECT_EQ(flowers[1]["Level"], 3);
    EXPECT_FLOAT_EQ(flowers[1]["PriceUpLevel"].get<float>(), 777.f);
    EXPECT_TRUE(flowers[0]["IsHive"].get<bool>());
}

TEST_F(MapRestoreTest, TwoSavedFlowersListingEachOtherAreConnectedOnceWithOneRoadEachWay) {
    const Vector3 hivePos = Authored(0, 0) + kNodeOnTile;
    const Vector3 flowerPos = Authored(1, 0) + kNodeOnTile;
    WriteSave(json::array({HexRecord(Authored(0, 0), true, false, 0.f), HexRecord(Authored(1, 0), true, false, 0.f)}),
              json::array({FlowerRecord(hivePos, true, 1, 5.f, {flowerPos}), FlowerRecord(flowerPos, false, 1, 5.f, {hivePos})}));
    Start();
    Flowers::Flower* hive = NodeNear(hivePos);
    Flowers::Flower* flower = NodeNear(flowerPos);
    ASSERT_TRUE(hive && flower);

    Frames(12);  // 0.2 s
    EXPECT_FALSE(hive->IsConnected(flower));
    EXPECT_EQ(RoadCount(hive), 0);

    Frames(6);  // 0.3 s
    EXPECT_TRUE(hive->IsConnected(flower));
    EXPECT_TRUE(flower->IsConnected(hive));
    EXPECT_EQ(hive->GetAllConnectedFlowers().size(), 1u);
    EXPECT_EQ(flower->GetAllConnectedFlowers().size(), 1u);
    EXPECT_EQ(RoadCount(hive), 1);
    EXPECT_EQ(RoadCount(flower), 1);

    // The second meeting of the pair adds nothing later either, and the restored connection
    // offered the closed neighbours of both tiles.
    Seconds(2.);
    EXPECT_EQ(RoadCount(hive), 1);
    EXPECT_EQ(RoadCount(flower), 1);
    EXPECT_TRUE(Tile(0, 1).IsWait());
    EXPECT_TRUE(Tile(2, -1).IsWait());
    EXPECT_TRUE(Tile(0, -1).IsOpened());
}

// The whole way round: a played map is written, and a restart rebuilds it as it stood.
TEST_F(MapRestoreTest, PlayedMapComesBackAfterARestart) {
    Start();
    Seconds(2.);
    Flowers::Flower* hive = NodeNear(Authored(0, 0) + kNodeOnTile);
    Flowers::Flower* flower = NodeNear(Authored(1, 0) + kNodeOnTile);
    ASSERT_TRUE(hive && flower);
    ConnectAsValidator(hive, flower);
    Frames(1);
    ASSERT_TRUE(Tile(0, 1).IsWait());
    const float price = Tile(0, 1).GetPrice();
    coins.IncreaseCoins(10000.f);
    Tile(0, 1).Buy();
    Seconds(2.);
    flower->_flowerSettings->Upgrade();
    const float upgradePrice = flower->_flowerSettings->GetPriceUpLvl();
    Seconds(3.);
    const float waitingPrice = Tile(-1, 0).GetPrice();
    ASSERT_TRUE(Tile(-1, 0).IsWait());

    Restart();
    Seconds(0.5);
    EXPECT_TRUE(Tile(0, 0).IsOpened());
    EXPECT_TRUE(Tile(1, 0).IsOpened());
    EXPECT_TRUE(Tile(0, 1).IsOpened());
    EXPECT_TRUE(Tile(0, 1).IsWait());
    EXPECT_FLOAT_EQ(Tile(0, 1).GetPrice(), price);
    EXPECT_TRUE(Tile(-1, 0).IsWait());
    EXPECT_FLOAT_EQ(Tile(-1, 0).GetPrice(), waitingPrice);
    EXPECT_TRUE(Tile(0, -1).IsOpened());
    EXPECT_FALSE(Tile(-2, 0).IsOpened() || Tile(-2, 0).IsWait());

    ASSERT_EQ(Nodes().size(), 3u);
    Flowers::Flower* hive2 = NodeNear(Authored(0, 0) + kNodeOnTile);
    Flowers::Flower* flower2 = NodeNear(Authored(1, 0) + kNodeOnTile);
    Flowers::Flower* bought = NodeNear(Authored(0, 1) + kNodeOnTile);
    ASSERT_TRUE(hive2 && flower2 && bought);
    EXPECT_TRUE(hive2->IsHive());
    EXPECT_EQ(flower2->_flowerSettings->GetLvl(), 2);
    EXPECT_FLOAT_EQ(flower2->_flowerSettings->GetPriceUpLvl(), upgradePrice);
    EXPECT_TRUE(hive2->IsConnected(flower2));
    EXPECT_FALSE(bought->IsConnected(hive2));
    EXPECT_EQ(RoadCount(hive2), 1);
    EXPECT_EQ(RoadCount(bought), 0);
}

}  // namespace
}  // namespace savetest
