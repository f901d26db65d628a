// The shipped level: its file loads, its map is laid out as the game expects, and every tile's
// neighbour sphere holds exactly the tiles next to it, as the real collision query sees them.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "HexMapFixture.h"
#include "engine/Physics.h"

using content::AxialCoord;
using content::LevelFile;
using Hex::HexType;

namespace {

const std::string kMeadow = std::string(HEXHIVE_SOURCE_DIR) + "/content/levels/meadow.json";

LevelFile LoadMeadow() {
    LevelFile level;
    std::string error;
    EXPECT_TRUE(content::LoadLevelFile(kMeadow, level, &error)) << error;
    return level;
}

bool Adjacent(AxialCoord a, AxialCoord b) {
    for (AxialCoord n : content::AxialNeighbours(a))
        if (n == b) return true;
    return false;
}

TEST(ShippedLevelTest, TheMeadowOpensWithTheHiveInTheMiddleAndItsTutorialPairIsTheHiveAndAFlowerBesideIt) {
    const LevelFile level = LoadMeadow();
    EXPECT_GE(level.Tiles.size(), 60u);
    EXPECT_LE(level.Tiles.size(), 90u);
    const content::LevelTile* hive = level.FindTile({0, 0});
    ASSERT_NE(hive, nullptr);
    EXPECT_EQ(hive->Type, HexType::Hive);
    EXPECT_TRUE(hive->Opened);

    // The lesson's first drag must be a connection the rules accept: one end is the hive.
    ASSERT_TRUE(level.IsTutor);
    EXPECT_EQ(level.TutorFlowers[0], (AxialCoord{0, 0}));
    const content::LevelTile* flower = level.FindTile(level.TutorFlowers[1]);
    ASSERT_NE(flower, nullptr);
    EXPECT_EQ(flower->Type, HexType::Flower);
    EXPECT_TRUE(flower->Opened);
    EXPECT_TRUE(Adjacent(level.TutorFlowers[1], {0, 0}));
    int opened = 0, hives = 0, flowers = 0, plain = 0;
    for (const content::LevelTile& tile : level.Tiles) {
        opened += tile.Opened ? 1 : 0;
        hives += tile.Type == HexType::Hive ? 1 : 0;
        flowers += tile.Type == HexType::Flower ? 1 : 0;
        plain += tile.Type == HexType::Null ? 1 : 0;
    }
    EXPECT_EQ(opened, 3);  // the hive and the two flowers; everything else waits to be opened
    EXPECT_GE(hives, 2);
    EXPECT_LE(hives, 3);
    EXPECT_GT(flowers, 10);
    EXPECT_GT(plain, flowers);
    // The hive's first connection must offer something to buy at once and something free.
    int toBuy = 0, free = 0;
    for (AxialCoord n : content::AxialNeighbours({0, 0}))
        if (const content::LevelTile* tile = level.FindTile(n); tile && !tile->Opened)
            (tile->Type == HexType::Null ? free : toBuy) += 1;
    EXPECT_GE(toBuy, 1);
    EXPECT_GE(free, 1);
}

class ShippedLevelSphereTest : public hexmaptest::HexMapFixture {
protected:
    // For every tile: the tiles whose colliders the tile's own neighbour sphere touches.
    void ExpectEverySphereHoldsExactlyTheNeighbours(const LevelFile& level, const char* state) {
        SCOPED_TRACE(state);
        std::vector<engine::Collider*> found;
        for (const content::LevelTile& tile : level.Tiles) {
            Hex::Hex& hex = Tile(tile.Coord.Q, tile.Coord.R);
            GetEngine().Physics().OverlapSphere(hex._spherePos->GetPosition(), hex._radius, found);
            std::set<std::pair<int, int>> inSphere;
            for (engine::Collider* collider : found) {
                const Hex::Hex* other = collider->GetGameObject().GetComponent<Hex::Hex>();
                if (!other || other == &hex) continue;
                const std::string& name = other->GetGameObject().GetName();  // "Hex q r"
                int q = 0, r = 0;
                ASSERT_EQ(std::sscanf(name.c_str(), "Hex %d %d", &q, &r), 2) << name;
                inSphere.insert({q, r});
            }
            std::set<std::pair<int, int>> expected;
            for (AxialCoord n : content::AxialNeighbours(tile.Coord))
                if (level.FindTile(n)) expected.insert({n.Q, n.R});
            EXPECT_EQ(inSphere, expected) << "tile " << tile.Coord.Q << ", " << tile.Coord.R;
        }
    }
};

TEST_F(ShippedLevelSphereTest, EveryTileOffersExactlyItsNeighboursLoweredRaisedOrMixed) {
    const LevelFile level = LoadMeadow();
    Build(level);
    Frames(1);
    ExpectEverySphereHoldsExactlyTheNeighbours(level, "all lowered, as built");
    ShowFreshMap();
    Frames(60);
    ExpectEverySphereHoldsExactlyTheNeighbours(level, "a fresh map: three raised among lowered tiles");
    for (const content::LevelTile& tile : level.Tiles) Tile(tile.Coord.Q, tile.Coord.R).SetState(true, false, 0.f);
    Frames(60);
    ExpectEverySphereHoldsExactlyTheNeighbours(level, "all raised");
    // Half way up: a tile offers while its neighbours may still be rising.
    for (size_t i = 0; i < level.Tiles.size(); i += 2) {
        const content::LevelTile& tile = level.Tiles[i];
        Tile(tile.Coord.Q, tile.Coord.R).GetTransform().SetPosition(content::AxialToWorld(tile.Coord) -
                                                                  engine::Vector3(0.f, 0.5f, 0.f));
    }
    ExpectEverySphereHoldsExactlyTheNeighbours(level, "every other tile half way");
}

TEST_F(ShippedLevelSphereTest, ConnectingTheHiveOnTheFreshMeadowOffersItsClosedNeighbours) {
    const LevelFile level = LoadMeadow();
    Build(level);
    ShowFreshMap();
    Frames(60);
    Checker(0, 0).Connected(nullptr);
    int offered = 0, closedBeside = 0;
    for (const content::LevelTile& tile : level.Tiles) {
        const Hex::Hex& hex = Tile(tile.Coord.Q, tile.Coord.R);
        const bool changed = !tile.Opened && (hex.IsOpened() || hex.IsWait());
        const bool beside = Adjacent(tile.Coord, {0, 0});
        closedBeside += beside && !tile.Opened ? 1 : 0;
        EXPECT_EQ(changed, beside && !tile.Opened) << tile.Coord.Q << ", " << tile.Coord.R;
        if (changed) {
            ++offered;
            EXPECT_EQ(hex.IsOpened(), tile.Type == HexType::Null);
            EXPECT_EQ(hex.IsWait(), tile.Type != HexType::Null);
        }
    }
    EXPECT_EQ(offered, closedBeside);
    EXPECT_GT(offered, 0);
}

}  // namespace
