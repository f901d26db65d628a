// The game's nodes standing on the game's tiles: a connection opens the tiles around both ends,
// and the bees of a two-tile road pay.

#include <gtest/gtest.h>

#include "FlowerFixture.h"
#include "content/HexTemplates.h"
#include "content/LevelFile.h"
#include "hexmap/Hex.h"
#include "hexmap/HexChecker.h"
#include "hexmap/MapData.h"

namespace {

using content::AxialCoord;
using Hex::HexType;

class FlowersOnMapTest : public flowertest::FlowerFixture {
protected:
    void SetUp() override {
        prices._defaultPriceHex = 10.f;
        hexTile = content::MakeHexTileTemplate(content::HexTileSetupOf(assets));
        // Two rings around the hive, with the first flower opened beside it and a flower tile
        // beside that one.
        content::LevelFile file;
        file.Name = "Test";
        for (int q = -2; q <= 2; ++q)
            for (int r = -2; r <= 2; ++r)
                if (std::abs(q + r) <= 2) file.Tiles.push_back({{q, r}, HexType::Null, false});
        for (content::LevelTile& t : file.Tiles) {
            if (t.Coord == AxialCoord{0, 0}) t = {{0, 0}, HexType::Hive, true};
            if (t.Coord == AxialCoord{1, 0}) t = {{1, 0}, HexType::Flower, true};
            if (t.Coord == AxialCoord{2, 0}) t = {{2, 0}, HexType::Flower, false};
        }
        levelTemplate = std::make_unique<engine::Template>(content::BuildLevelTemplate(file, *hexTile));
        level = engine.GetScene().Instantiate(*levelTemplate);
        engine::Transform* map = content::FindMapRoot(*level);
        for (int i = 0; i < map->GetChildCount(); ++i) {
            Hex::Hex* hex = map->GetChild(i)->GetGameObject().GetComponent<Hex::Hex>();
            hex->Init();
            hex->CreateFlower();
        }
        Seconds(1.6);  // the nodes grow in
    }

    Hex::Hex& Tile(int q, int r) { return *content::FindHexTile(*level, {q, r}); }
    Flowers::Flower* NodeOn(int q, int r) {
        return Tile(q, r).GetGameObject().GetComponentInChildren<Flowers::Flower>();
    }

    std::unique_ptr<engine::Template> hexTile, levelTemplate;
    engine::GameObject* level = nullptr;
};

TEST_F(FlowersOnMapTest, ConnectingTheHiveAndAFlowerOffersTheTilesAroundBothAndTheirBeesPay) {
    Flowers::Flower* hive = NodeOn(0, 0);
    Flowers::Flower* flower = NodeOn(1, 0);
    ASSERT_NE(hive, nullptr);
    ASSERT_NE(flower, nullptr);
    ASSERT_TRUE(hive->IsHive());
    EXPECT_FALSE(Tile(-1, 0).IsOpened());

    ConnectAsValidator(hive, flower);
    EXPECT_EQ(flower->GetHexChecker(), Tile(1, 0).GetGameObject().GetComponent<Hex::HexChecker>());
    // Plain tiles around either end open free; the flower tile beyond waits with a price.
    for (AxialCoord c : {AxialCoord{-1, 0}, AxialCoord{0, 1}, AxialCoord{0, -1}, AxialCoord{1, 1}, AxialCoord{1, -1}})
        EXPECT_TRUE(Tile(c.Q, c.R).IsOpened()) << c.Q << ", " << c.R;
    EXPECT_FALSE(Tile(2, 0).IsOpened());
    EXPECT_TRUE(Tile(2, 0).IsWait());
    EXPECT_FALSE(Tile(-2, 0).IsOpened()) << "two tiles away: not offered";

    Seconds(20);
    const int paid = IconsShown();
    EXPECT_GE(paid, 10);
    EXPECT_FLOAT_EQ(coins.GetCoin(), static_cast<float>(paid));
    // The road is a tile's spacing long.
    EXPECT_NEAR(SpawnerOf(hive)->GetAllRoads()[0]->GetLength(), content::HexTileSpacing, 1e-3f);
}

}  // namespace
