// The whole game scene through the headless harness: the shipped meadow, its nodes, and the road
// of one connection from the validator's calls to the coins in the wallet.

#include <gtest/gtest.h>

#include "content/HexTemplates.h"
#include "effects/IncomeUI.h"
#include "flowers/Flower.h"
#include "flowers/FlowerPrices.h"
#include "harness/GameHarness.h"

namespace {

// The node standing on a tile of the built level.
Flowers::Flower* NodeAt(harness::GameHarness& game, content::AxialCoord coord) {
    const engine::Vector3 at = content::AxialToWorld(coord);
    for (engine::GameObject* go : game.Assets().PoolObject.GetAllFlowers())
        if (auto* f = go->GetComponent<Flowers::Flower>()) {
            const engine::Vector3 p = go->GetTransform().GetPosition();
            if (std::abs(p.x - at.x) < 0.1f && std::abs(p.z - at.z) < 0.1f && go->IsActiveInHierarchy()) return f;
        }
    return nullptr;
}

int IconsShown(harness::GameHarness& game) {
    int n = 0;
    for (engine::GameObject* go : game.Assets().PoolObject.GetAllExtensions())
        if (go->GetComponent<Extension::IncomeUI>()) ++n;
    return n;
}

}  // namespace

TEST(GameScene, TheFreshMeadowShowsTheHiveAndTheTwoFlowersBesideIt) {
    harness::GameHarness game;
    game.Frames(2);
    Flowers::Flower* hive = NodeAt(game, {0, 0});
    ASSERT_NE(hive, nullptr);
    EXPECT_TRUE(hive->IsHive());
    for (content::AxialCoord c : {content::AxialCoord{1, 0}, content::AxialCoord{0, 1}}) {
        Flowers::Flower* f = NodeAt(game, c);
        ASSERT_NE(f, nullptr) << c.Q << "," << c.R;
        EXPECT_FALSE(f->IsHive());
    }
    int nodes = 0;
    for (engine::GameObject* go : game.Assets().PoolObject.GetAllFlowers()) nodes += go->GetComponent<Flowers::Flower>() != nullptr;
    EXPECT_EQ(nodes, 3);
}

TEST(GameScene, OneConnectionEarnsThePaidBeesTimesTheIncomeOverAMinute) {
    harness::GameHarness game;
    game.Seconds(2);  // the opened tiles have risen and their nodes have grown
    Flowers::Flower* a = NodeAt(game, {0, 0});
    Flowers::Flower* b = NodeAt(game, {1, 0});
    ASSERT_TRUE(a && b);
    Coins::CoinData& coins = game.Assets().CoinData;
    auto* prices = b->GetGameObject().GetComponent<Flowers::FlowerPrices>();
    ASSERT_TRUE(prices->IsEnoughCoins());

    // The validator's calls, then the charge of the target's connection price.
    b->Init(a);
    a->Init(b);
    b->Connect(a, true);
    a->Connect(b, true);
    prices->Bought();
    const float afterCharge = coins.GetCoin();
    EXPECT_LT(afterCharge, game.Assets().CoinData._defaultValue);
    EXPECT_TRUE(a->IsConnected(b) && b->IsConnected(a));

    game.Seconds(60);
    const int paid = IconsShown(game);
    EXPECT_GE(paid, 30);
    EXPECT_FLOAT_EQ(coins.GetCoin(), afterCharge + static_cast<float>(paid) * game.Assets().UpgradeData.GetIncome());
    EXPECT_GT(game.Assets().UpgradeData.GetIncome(), 0.f);
}
