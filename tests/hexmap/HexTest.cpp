// The tile rules: the look on creation and after Init, offering neighbours, buying, restored
// states, type tints and node growth.

#include <gtest/gtest.h>

#include "HexMapFixture.h"
#include "economy/CoinTranslate.h"

using content::LevelTile;
using engine::Vector3;
using Hex::HexType;
using hexmaptest::ExpectColor;
using hexmaptest::ExpectNear;
using hexmaptest::RoundLevel;

namespace {

const int kLayerHex = 6;

// Around the opened hive at (0, 0): two flower tiles and a hive tile to buy, three plain ones;
// (2, 0) is a flower two steps away, beside the flower at (1, 0).
std::vector<LevelTile> RingOne() {
    return {{{1, 0}, HexType::Flower, false},  {{0, 1}, HexType::Flower, false}, {{-1, 0}, HexType::Hive, false},
            {{1, -1}, HexType::Null, false},   {{0, -1}, HexType::Null, false},  {{-1, 1}, HexType::Null, false},
            {{2, 0}, HexType::Flower, false}};
}

class HexTest : public hexmaptest::HexMapFixture {
protected:
    void SetUp() override {
        Build(RoundLevel(2, RingOne()));
        ShowFreshMap();
        Frames(60);
    }
    // What the hive's first connection does to its tile.
    void ConnectHive() { Checker(0, 0).Connected(nullptr); }
};

// ---- creation and Init ----

class HexLookTest : public hexmaptest::HexMapFixture {};

TEST_F(HexLookTest, EveryTileStartsLoweredAndClosedColouredAndInitRaisesOnlyTheOpenedOnes) {
    // Built but not shown: every tile, the opened hive too, sits 1 below where the level put it.
    const content::LevelFile file = RoundLevel(1, {{{1, 0}, HexType::Flower, false}});
    Build(file);
    for (const LevelTile& tile : file.Tiles) {
        const int q = tile.Coord.Q, r = tile.Coord.R;
        ExpectNear(Position(q, r), Authored(q, r) - Vector3(0, 1, 0));
        ExpectColor(TileColor(q, r), mapData.ClosedHex);
        EXPECT_FALSE(LabelShown(q, r));
    }
    ShowFreshMap();
    Frames(60);
    ExpectNear(Position(0, 0), Authored(0, 0));
    ExpectColor(TileColor(0, 0), mapData.OpenedHex);
    EXPECT_EQ(Tile(0, 0).GetGameObject().GetLayer(), kLayerHex);
    EXPECT_TRUE(Tile(0, 0)._allFlowers->GetGameObject().IsActiveSelf());
    ExpectNear(Position(1, 0), Authored(1, 0) - Vector3(0, 1, 0));
    ExpectColor(TileColor(1, 0), mapData.ClosedHex);
    EXPECT_EQ(Tile(1, 0).GetGameObject().GetLayer(), 0);
    EXPECT_FALSE(Tile(1, 0)._allFlowers->GetGameObject().IsActiveSelf());
    EXPECT_FALSE(LabelShown(1, 0));  // a closed tile that is not waiting shows no label
}

TEST_F(HexTest, AFreshMapGrowsTheNodeOfItsOpenedHiveOnly) {
    Frames(60);  // the node grows over 1.5 s
    ASSERT_EQ(NodeCount(), 1);
    engine::GameObject* node = factory.GetAllFlowers()[0];
    EXPECT_EQ(node->GetName(), "HiveNode");
    EXPECT_EQ(node->GetTransform().GetParent(), &Tile(0, 0).GetTransform());
    ExpectNear(node->GetTransform().GetLocalPosition(), Vector3(0.f, 0.1f, 0.f));
    ExpectNear(node->GetTransform().GetLocalScale(), hexmaptest::kNodeScale);
    EXPECT_EQ(node->GetComponent<Flowers::Flower>()->GetHexChecker(), &Checker(0, 0));
}

// ---- offering neighbours ----

TEST_F(HexTest, OfferedNeighboursOpenFreeWhenPlainAndWaitAtTheCurrentPriceOtherwise) {
    prices.IncreaseLvlPriceHex();  // the price of this moment: 15
    ConnectHive();

    for (auto [q, r] : {std::pair{1, -1}, {0, -1}, {-1, 1}}) {
        SCOPED_TRACE(testing::Message() << "plain tile " << q << ", " << r);
        EXPECT_TRUE(Tile(q, r).IsOpened());
        EXPECT_FALSE(Tile(q, r).IsWait());
        EXPECT_FALSE(LabelShown(q, r));
    }
    for (auto [q, r] : {std::pair{1, 0}, {0, 1}, {-1, 0}}) {
        SCOPED_TRACE(testing::Message() << "tile to buy " << q << ", " << r);
        EXPECT_FALSE(Tile(q, r).IsOpened());
        EXPECT_TRUE(Tile(q, r).IsWait());
        EXPECT_EQ(Tile(q, r).GetPrice(), 15.f);
        EXPECT_TRUE(LabelShown(q, r));
        EXPECT_EQ(Tile(q, r)._price->GetText(), "15");
        ExpectNear(Tile(q, r)._canvas->GetTransform().GetLocalScale(), Vector3(0.f));  // grows from nothing
    }
    Frames(60);
    for (auto [q, r] : {std::pair{1, -1}, {0, -1}, {-1, 1}}) {
        ExpectNear(Position(q, r), Authored(q, r));
        ExpectColor(TileColor(q, r), mapData.OpenedHex);
        EXPECT_EQ(Tile(q, r).GetGameObject().GetLayer(), kLayerHex);
        EXPECT_TRUE(Tile(q, r)._allFlowers->GetGameObject().IsActiveSelf());
    }
    for (auto [q, r] : {std::pair{1, 0}, {0, 1}, {-1, 0}}) {
        ExpectNear(Position(q, r), Authored(q, r) - Vector3(0, 1, 0));  // waits lowered
        ExpectColor(TileColor(q, r), mapData.ClosedHex);
        ExpectNear(Tile(q, r)._canvas->GetTransform().GetLocalScale(), Vector3(1.f));
    }
    // Free tiles grow no node, and a plain tile that opened offers none of its own neighbours.
    EXPECT_EQ(NodeCount(), 1);
    for (auto [q, r] : {std::pair{2, -2}, {2, -1}, {1, -2}, {0, -2}, {-1, -1}, {-2, 1}, {-2, 2}, {-1, 2}, {2, 0}}) {
        EXPECT_FALSE(Tile(q, r).IsOpened()) << q << ", " << r;
        EXPECT_FALSE(Tile(q, r).IsWait()) << q << ", " << r;
    }
}

TEST_F(HexTest, AFreeTileRevealsItsDecorationsFromNothing) {
    engine::Transform* grass = Tile(1, -1)._allFlowers->GetChild(0);
    const Vector3 authored = grass->GetLocalScale();
    ConnectHive();
    ExpectNear(grass->GetLocalScale(), Vector3(0.f));
    Frames(60);
    ExpectNear(grass->GetLocalScale(), authored);
}

TEST_F(HexTest, OfferingAgainChangesNothingForTilesAlreadyWaitingOrOpened) {
    ConnectHive();
    prices.IncreaseLvlPriceHex();
    prices.IncreaseLvlPriceHex();
    ConnectHive();
    // A second flower on the same tile calls the same tracker.
    Checker(0, 0).Connected(nullptr);
    EXPECT_EQ(Tile(1, 0).GetPrice(), 10.f);
    EXPECT_EQ(Tile(1, 0)._price->GetText(), "10");
    EXPECT_TRUE(Tile(1, -1).IsOpened());
    EXPECT_FALSE(Tile(1, -1).IsWait());
    EXPECT_EQ(NodeCount(), 1);
}

TEST_F(HexTest, ARealFlowerConnectionOpensTheNeighboursOfTheTileUnderIt) {
    auto* hive = factory.GetAllFlowers()[0]->GetComponent<Flowers::Flower>();
    hive->Connect(&bareNode, false);
    EXPECT_TRUE(Tile(1, -1).IsOpened());
    EXPECT_TRUE(Tile(1, 0).IsWait());
}

// A node restored without its tile's tracker finds it by the ray straight down from its root,
// which the tile's collider must leave clear.
TEST_F(HexTest, ANodePlacedOverAnOpenedTileFindsItsTrackerBelow) {
    engine::GameObject* node = GetScene().Instantiate(*flowerNode);
    node->GetTransform().SetPosition(Authored(0, 0) + Vector3(0.f, 0.1f, 0.f));
    auto* flower = node->GetComponent<Flowers::Flower>();
    flower->Connect(&bareNode, false);
    EXPECT_EQ(flower->GetHexChecker(), &Checker(0, 0));
    EXPECT_TRUE(Tile(0, -1).IsOpened());
}

// ---- buying ----

struct BuyCase {
    const char* Name;
    float Coins;
    bool Bought;
    float CoinsAfter;
};

class HexBuyTest : public HexTest, public testing::WithParamInterface<BuyCase> {};

TEST_P(HexBuyTest, APressOnTheLabelBuysOnlyWithEnoughCoins) {
    const BuyCase& c = GetParam();
    ConnectHive();
    Frames(60);
    coins.IncreaseCoins(c.Coins);
    const int sounds = Sounds();
    const int pulses = Pulses();

    BuyButton(1, 0)->Click();

    EXPECT_EQ(coins.GetCoin(), c.CoinsAfter);
    EXPECT_EQ(Tile(1, 0).IsOpened(), c.Bought);
    EXPECT_TRUE(Tile(1, 0).IsWait());  // a bought tile is opened and waiting at once
    EXPECT_EQ(HexCounter(), c.Bought ? 2 : 1);
    EXPECT_EQ(NodeCount(), c.Bought ? 2 : 1);
    EXPECT_EQ(Sounds() - sounds, c.Bought ? 1 : 0);
    EXPECT_EQ(Pulses() - pulses, c.Bought ? 1 : 0);
    Seconds(0.4f);
    EXPECT_TRUE(LabelShown(1, 0));  // the label shrinks for half a second, then the tile opens
    Frames(60);
    EXPECT_EQ(LabelShown(1, 0), !c.Bought);
    ExpectNear(Position(1, 0), Authored(1, 0) - Vector3(0.f, c.Bought ? 0.f : 1.f, 0.f));
    ExpectColor(TileColor(1, 0), c.Bought ? mapData.OpenedHex : mapData.ClosedHex);
    EXPECT_EQ(Tile(1, 0).GetPrice(), 10.f);
}

INSTANTIATE_TEST_SUITE_P(Coins, HexBuyTest,
                         testing::Values(BuyCase{"ExactlyThePrice", 10.f, true, 0.f},
                                         BuyCase{"MoreThanThePrice", 25.f, true, 15.f},
                                         BuyCase{"OneCoinShort", 9.f, false, 9.f},
                                         BuyCase{"NoCoins", 0.f, false, 0.f}),
                         [](const testing::TestParamInfo<BuyCase>& info) { return info.param.Name; });

TEST_F(HexTest, ABoughtTileGrowsItsNodeInPlaceAndLinksItToItsTracker) {
    ConnectHive();
    coins.IncreaseCoins(100.f);
    Tile(-1, 0).Buy();
    ASSERT_EQ(NodeCount(), 2);
    engine::GameObject* node = factory.GetAllFlowers()[1];
    EXPECT_EQ(node->GetName(), "HiveNode");  // the tile's type picks the node
    EXPECT_EQ(node->GetTransform().GetParent(), &Tile(-1, 0).GetTransform());
    ExpectNear(node->GetTransform().GetLocalPosition(), Vector3(0.f, 0.1f, 0.f));
    ExpectNear(node->GetTransform().GetLocalScale(), Vector3(0.f));
    EXPECT_EQ(node->GetComponent<Flowers::Flower>()->GetHexChecker(), &Checker(-1, 0));
    Seconds(0.75f);
    const float half = node->GetTransform().GetLocalScale().x;
    EXPECT_GT(half, 0.f);
    EXPECT_LT(half, hexmaptest::kNodeScale.x);
    Seconds(1.f);
    ExpectNear(node->GetTransform().GetLocalScale(), hexmaptest::kNodeScale);
    ExpectNear(node->GetTransform().GetPosition(), Authored(-1, 0) + Vector3(0.f, 0.1f, 0.f));  // rose with the tile
}

TEST_F(HexTest, NoPulseWhileVibrationIsOffAndNoSoundWhileSoundIsOff) {
    ConnectHive();
    coins.IncreaseCoins(100.f);
    Prefs().SetInt("vibro", 1);
    Prefs().SetInt("audio", 1);
    const int sounds = Sounds();
    const int pulses = Pulses();
    Tile(1, 0).Buy();
    EXPECT_TRUE(Tile(1, 0).IsOpened());
    EXPECT_EQ(Sounds(), sounds);
    EXPECT_EQ(Pulses(), pulses);
}

// A second press during the label's half-second shrink, with coins enough for a second
// purchase, must neither charge again nor grow a second node.
TEST_F(HexTest, ASecondPressDuringTheShrinkNeitherChargesNorGrowsAgain) {
    ConnectHive();
    Frames(60);
    coins.IncreaseCoins(100.f);
    engine::Button* button = BuyButton(1, 0);
    button->Click();
    Frames(10);
    ASSERT_TRUE(LabelShown(1, 0));
    const int sounds = Sounds();
    const int pulses = Pulses();
    button->Click();
    Tile(1, 0).Buy();
    EXPECT_EQ(coins.GetCoin(), 90.f);
    EXPECT_EQ(HexCounter(), 2);
    EXPECT_EQ(NodeCount(), 2);
    EXPECT_EQ(Sounds(), sounds);
    EXPECT_EQ(Pulses(), pulses);
    Frames(60);
    Tile(1, 0).Buy();  // and after it, on the opened tile
    EXPECT_EQ(coins.GetCoin(), 90.f);
    EXPECT_EQ(NodeCount(), 2);
    EXPECT_EQ(HexCounter(), 2);
}

TEST_F(HexTest, BuyOnATileThatIsNotWaitingDoesNothing) {
    coins.IncreaseCoins(100.f);
    Tile(1, 0).Buy();  // closed, never offered
    Tile(0, 0).Buy();  // opened from the start
    EXPECT_EQ(coins.GetCoin(), 100.f);
    EXPECT_FALSE(Tile(1, 0).IsOpened());
    EXPECT_EQ(NodeCount(), 1);
    EXPECT_EQ(HexCounter(), 1);
}

TEST_F(HexTest, TwoTilesWaitingAtOnePriceKeepItWhenOneIsBoughtAndALaterTileAsksMore) {
    ConnectHive();
    ASSERT_EQ(Tile(1, 0).GetPrice(), 10.f);
    ASSERT_EQ(Tile(0, 1).GetPrice(), 10.f);
    coins.IncreaseCoins(100.f);
    Tile(0, 1).Buy();
    Frames(60);
    EXPECT_EQ(Tile(1, 0).GetPrice(), 10.f);
    EXPECT_EQ(Tile(1, 0)._price->GetText(), "10");
    // The flower on (1, 0) is bought and connected: its neighbour (2, 0) is offered at the next price.
    Tile(1, 0).Buy();
    EXPECT_EQ(coins.GetCoin(), 80.f);
    Checker(1, 0).Connected(nullptr);
    EXPECT_TRUE(Tile(2, 0).IsWait());
    EXPECT_EQ(Tile(2, 0).GetPrice(), 22.f);  // 10 grown twice by half: 22.5, halves to even
}

// ---- restored states ----

struct StateCase {
    const char* Name;
    bool IsOpen;
    bool IsWait;
    float Price;
    float PriceAfter;
    bool Raised;
    bool Label;
    const char* Text;  // the label's text when it shows
};

class HexStateTest : public HexTest, public testing::WithParamInterface<StateCase> {};

TEST_P(HexStateTest, SetStateShowsTheSavedStateWithoutAskingThePriceRules) {
    const StateCase& c = GetParam();
    prices.IncreaseLvlPriceHex();  // the rules would ask 15 now
    Hex::Hex& tile = Tile(1, 0);
    tile.SetState(c.IsOpen, c.IsWait, c.Price);
    Frames(60);
    EXPECT_EQ(tile.IsOpened(), c.IsOpen);
    EXPECT_EQ(tile.IsWait(), c.IsWait);
    EXPECT_EQ(tile.GetPrice(), c.PriceAfter);
    ExpectNear(Position(1, 0), Authored(1, 0) - Vector3(0.f, c.Raised ? 0.f : 1.f, 0.f));
    ExpectColor(TileColor(1, 0), c.IsOpen ? mapData.OpenedHex : mapData.ClosedHex);
    EXPECT_EQ(tile.GetGameObject().GetLayer(), c.IsOpen ? kLayerHex : 0);
    EXPECT_EQ(LabelShown(1, 0), c.Label);
    if (c.Label) {
        EXPECT_EQ(tile._price->GetText(), c.Text);
    }
    EXPECT_EQ(NodeCount(), 1);  // a restored tile grows no node: the restore makes its own
}

INSTANTIATE_TEST_SUITE_P(
    States, HexStateTest,
    testing::Values(StateCase{"OpenedFree", true, false, 0.f, 0.f, true, false, ""},
                    StateCase{"Waiting", false, true, 250.f, 250.f, false, true, "250"},
                    StateCase{"Bought", true, true, 300.f, 300.f, true, false, ""},
                    StateCase{"Closed", false, false, 0.f, 0.f, false, false, ""},
                    StateCase{"WaitingAtALargePrice", false, true, 12345.f, 12345.f, false, true, "12.3K"}),
    [](const testing::TestParamInfo<StateCase>& info) { return info.param.Name; });

TEST_F(HexTest, SetStateWithPriceZeroKeepsThePriceTheTileHad) {
    Tile(1, 0).SetState(false, true, 250.f);
    Tile(1, 0).SetState(false, true, 0.f);
    EXPECT_EQ(Tile(1, 0).GetPrice(), 250.f);
    EXPECT_EQ(Tile(1, 0)._price->GetText(), "250");
}

// ---- type tints ----

struct TypeCase {
    const char* Name;
    HexType Authored;
    HexType Set;
    HexType After;
    engine::Color Tint;  // alpha 0: the shared tile material's colour
};

class HexTypeTest : public HexTest, public testing::WithParamInterface<TypeCase> {};

TEST_P(HexTypeTest, SetHexTypeKeepsTheTypeOnNullAndTintsByTheResultingType) {
    const TypeCase& c = GetParam();
    Hex::Hex& tile = Tile(2, -2);
    tile._hexType = c.Authored;
    tile.SetHexType(c.Set);
    EXPECT_EQ(tile.GetHexType(), c.After);
    ExpectColor(TileColor(2, -2), c.Tint.a == 0.f ? mapData.HexMaterial.GetColor() : c.Tint);
}

const engine::Color kRed{1.f, 0.f, 0.f, 1.f};
const engine::Color kYellow{1.f, 235.f / 255.f, 4.f / 255.f, 1.f};
const engine::Color kPlain{0.f, 0.f, 0.f, 0.f};

INSTANTIATE_TEST_SUITE_P(Types, HexTypeTest,
                         testing::Values(TypeCase{"NullOnAFlowerStaysRed", HexType::Flower, HexType::Null, HexType::Flower, kRed},
                                         TypeCase{"NullOnAHiveStaysYellow", HexType::Hive, HexType::Null, HexType::Hive, kYellow},
                                         TypeCase{"NullOnNullIsPlain", HexType::Null, HexType::Null, HexType::Null, kPlain},
                                         TypeCase{"FlowerOnNull", HexType::Null, HexType::Flower, HexType::Flower, kRed},
                                         TypeCase{"HiveOnAFlower", HexType::Flower, HexType::Hive, HexType::Hive, kYellow}),
                         [](const testing::TestParamInfo<TypeCase>& info) { return info.param.Name; });

TEST_F(HexTest, RevertMaterialPutsTheSharedMaterialBack) {
    Tile(1, 0).SetHexType(HexType::Hive);
    Tile(1, 0).RevertMaterial();
    ExpectColor(TileColor(1, 0), mapData.HexMaterial.GetColor());
}

// ---- node growth ----

TEST_F(HexTest, CreateFlowerGrowsNothingOnAClosedOrAPlainTile) {
    Tile(1, 0).CreateFlower();  // a closed flower tile
    Tile(1, -1).SetState(true, false, 0.f);
    Tile(1, -1).CreateFlower();  // an opened plain tile
    EXPECT_EQ(NodeCount(), 1);
    Tile(0, 1).SetState(true, false, 0.f);
    Tile(0, 1).CreateFlower();
    ASSERT_EQ(NodeCount(), 2);
    EXPECT_EQ(factory.GetAllFlowers()[1]->GetName(), "FlowerNode");
}

// ---- the tracker ----

TEST_F(HexTest, TheTrackerRecordsEveryTargetItIsGivenDuplicatesIncluded) {
    Flowers::Flower a, b;
    Hex::HexChecker& checker = Checker(0, 0);
    checker.IncreaseTargetCount(&a);
    checker.IncreaseTargetCount(&b);
    checker.IncreaseTargetCount(&a);
    EXPECT_EQ(checker.GetAllTargets(), (std::vector<Flowers::Flower*>{&a, &b, &a}));
    EXPECT_FALSE(Tile(1, 0).IsWait());  // recording offers nothing
}

}  // namespace
