// Objects destroyed in the middle of what they started: every tween, delayed call and routine of
// nodes, a bee, a tile and a coin icon stops with them, so nothing writes into or calls freed memory later.
// Run under the asan preset, a call left running shows as a use-after-free.

#include <gtest/gtest.h>

#include <cmath>

#include "content/HexTemplates.h"
#include "economy/CoinData.h"
#include "effects/IncomeUI.h"
#include "flowers/Bee.h"
#include "flowers/Flower.h"
#include "flowers/FlowerPrices.h"
#include "flowers/FlowerSettings.h"
#include "flowers/FlowerConnection.h"
#include "flowers/FlowerSpawner.h"
#include "harness/GameHarness.h"
#include "hexmap/Hex.h"
#include "persistence/HexSave.h"

namespace {

Flowers::Flower* NodeAt(harness::GameHarness& game, content::AxialCoord coord) {
    const engine::Vector3 at = content::AxialToWorld(coord);
    for (engine::GameObject* go : game.Assets().PoolObject.GetAllFlowers())
        if (auto* f = go->GetComponent<Flowers::Flower>()) {
            const engine::Vector3 p = go->GetTransform().GetPosition();
            if (std::abs(p.x - at.x) < 0.1f && std::abs(p.z - at.z) < 0.1f && go->IsActiveInHierarchy()) return f;
        }
    return nullptr;
}

// The validator's calls for a drag from `from` to `to`, and the charge.
void Connect(Flowers::Flower* from, Flowers::Flower* to) {
    to->Init(from);
    from->Init(to);
    to->Connect(from, true);
    from->Connect(to, true);
    to->GetGameObject().GetComponent<Flowers::FlowerPrices>()->Bought();
}

// A bee of `from` that is still popping in (its scale tween runs).
Bees::Bee* PoppingBeeOf(harness::GameHarness& game, const Flowers::Flower* from) {
    for (engine::GameObject* go : game.Assets().PoolObject.GetAllBees()) {
        auto* bee = go->GetComponent<Bees::Bee>();
        if (!bee || !go->IsActiveInHierarchy() || bee->GetFirstFlower() != from || bee->IsDespawning()) continue;
        const float s = go->GetTransform().GetLocalScale().x;
        if (s > 0.f && s < 0.9f * bee->GetFirstScale().x) return bee;
    }
    return nullptr;
}

Hex::Hex* WaitingTile(harness::GameHarness& game) {
    for (engine::GameObject* go : game.Assets().SaveData.HexSave->GetAllObjs())
        if (auto* hex = go->GetComponent<Hex::Hex>(); hex && hex->IsWait() && !hex->IsOpened()) return hex;
    return nullptr;
}

}  // namespace

TEST(DestroyMidAnimation, NodesABeeATileAndACoinDestroyedMidwayLeaveNothingRunningIntoThem) {
    harness::GameHarness game;
    game.Seconds(2);  // the opened tiles have risen and their nodes have grown
    Flowers::Flower* hive = NodeAt(game, {0, 0});
    Flowers::Flower* node = NodeAt(game, {1, 0});
    Flowers::Flower* other = NodeAt(game, {0, 1});
    ASSERT_TRUE(hive && node && other);
    game.Assets().CoinData.IncreaseCoins(1e6f);
    Connect(hive, node);

    // Wait until the node is in a burst and one of its bees is popping in.
    auto* spawner = node->_flowerConnection->_flowerSpawner;
    Bees::Bee* bee = nullptr;
    for (int frame = 0; frame < 600 && !(bee && spawner->GetRoutineCount() > 0); ++frame) {
        game.Frames(1);
        bee = PoppingBeeOf(game, node);
    }
    ASSERT_NE(bee, nullptr) << "no bee of the node popped in within ten seconds";
    ASSERT_GT(spawner->GetRoutineCount(), 0) << "the node is between bursts";

    // More under way on the node: a bee's payment (its pulse, and the coin rising over it), a
    // level-up swapping its model, a road growing toward another node; on that other node its own
    // road growing and its first burst waiting; and a tile being bought, its node growing out of it.
    node->GetGameObject().GetComponent<Flowers::FlowerPrices>()->GetIncome();
    engine::GameObject* coin = game.Assets().PoolObject.GetAllExtensions().back();
    ASSERT_NE(coin->GetComponent<Extension::IncomeUI>(), nullptr);
    node->_flowerSettings->Upgrade();
    Connect(node, other);
    Hex::Hex* tile = WaitingTile(game);
    ASSERT_NE(tile, nullptr) << "the connection offers no tile to buy";
    tile->Buy();
    ASSERT_TRUE(tile->IsOpened());
    game.Frames(3);
    ASSERT_LT(bee->GetTransform().GetLocalScale().x, bee->GetFirstScale().x) << "the bee is still popping in";
    ASSERT_GT(spawner->GetRoutineCount(), 0) << "the burst is still under way";
    const long beesBefore = game.Assets().PoolObject.GetBeesSpawned();

    engine::Scene& scene = game.Engine().GetScene();
    scene.Destroy(&bee->GetGameObject());
    scene.Destroy(&node->GetGameObject());
    scene.Destroy(&other->GetGameObject());
    scene.Destroy(&tile->GetGameObject());
    scene.Destroy(coin);
    game.Frames(1);  // the destruction happens at the end of the frame

    // Long enough for every pending call (the tile's opening, its node's record, the swap, the
    // emitters' next bursts, the bee's and the coin's returns to their pools) to have fallen due.
    game.Seconds(5);

    // The rest of the game plays on: the hive's emitter still sends bees along its road.
    EXPECT_GT(game.Assets().PoolObject.GetBeesSpawned(), beesBefore);
    EXPECT_EQ(hive->_flowerConnection->_flowerSpawner->GetAllRoads().size(), 1u);
    EXPECT_TRUE(hive->GetGameObject().IsActiveInHierarchy());

    // The save collectors, the factory's records and the hive's neighbour list still hold the
    // destroyed nodes and tile (the game never destroys either during play; it pools them), so
    // the test ends the scene before the quit that would write them.
    game.Engine().ClearScene();
}
