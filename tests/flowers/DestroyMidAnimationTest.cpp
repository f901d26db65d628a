// Objects destroyed in the middle of what they started: every tween, delayed call and routine of
// nodes, a bee, a tile and a coin icon stops with them, and everything that held them (the save
// collectors, the factory's records and pools, the neighbours, the tile trackers, the emitters,
// the bees they sent) lets go, so nothing writes into or reads freed memory later, the quit
// writes a save without them, and that save starts a playable game.
// Run under the asan preset, a call left running or a holder left holding shows as a use-after-free.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/HexTemplates.h"
#include "economy/CoinData.h"
#include "effects/IncomeUI.h"
#include "flowers/Bee.h"
#include "flowers/Flower.h"
#include "flowers/FlowerConnection.h"
#include "flowers/FlowerPrices.h"
#include "flowers/FlowerSettings.h"
#include "flowers/FlowerSpawner.h"
#include "flowers/Road.h"
#include "harness/GameHarness.h"
#include "hexmap/Hex.h"
#include "persistence/FlowerSave.h"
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

Hex::Hex* TileAt(harness::GameHarness& game, const engine::Vector3& at) {
    for (engine::GameObject* go : game.Assets().SaveData.HexSave->GetAllObjs()) {
        const engine::Vector3 p = go->GetTransform().GetPosition();
        if (std::abs(p.x - at.x) < 0.1f && std::abs(p.z - at.z) < 0.1f) return go->GetComponent<Hex::Hex>();
    }
    return nullptr;
}

// The instance ids of what a list holds: reading them reads every object it holds.
std::vector<int> IdsOf(const std::vector<engine::GameObject*>& objects) {
    std::vector<int> ids;
    for (const engine::GameObject* go : objects) ids.push_back(go->GetInstanceID());
    return ids;
}

bool Holds(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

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
    const engine::Vector3 tileAt = tile->GetTransform().GetPosition();
    // Held by the save collectors, the factory and the hive's neighbour list until they go.
    const std::vector<int> gone = {bee->GetGameObject().GetInstanceID(), node->GetGameObject().GetInstanceID(),
                                   other->GetGameObject().GetInstanceID(), tile->GetGameObject().GetInstanceID(),
                                   coin->GetInstanceID()};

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

    // Nothing holds what went.
    const PoolObject& factory = game.Assets().PoolObject;
    const Map::FlowerSave& flowerSave = *game.Assets().SaveData.FlowerSave;
    for (const auto* list :
         {&factory.GetAllFlowers(), &factory.GetAllBees(), &factory.GetAllExtensions(), &factory.GetAllHexes(),
          &game.Assets().SaveData.HexSave->GetAllObjs(), &flowerSave.GetAllObjs()}) {
        const std::vector<int> held = IdsOf(*list);
        for (int id : gone) EXPECT_FALSE(Holds(held, id)) << "object " << id << " is still held";
    }
    EXPECT_TRUE(hive->GetAllConnectedFlowers().empty());
    for (const Map::FlowerJSON& record : flowerSave.GetFlowerJsons()) EXPECT_TRUE(record.AllConnects.empty());

    // The quit writes the save as the player's quit does, and a new start plays from it.
    game.Quit();
    harness::GameHarness again({}, game.Data());
    again.Seconds(2);
    Flowers::Flower* restoredHive = NodeAt(again, {0, 0});
    ASSERT_NE(restoredHive, nullptr);
    EXPECT_TRUE(restoredHive->GetAllConnectedFlowers().empty()) << "the hive's neighbours went before the quit";
    // The destroyed tile is not in the save: it comes back as the level has it, with nothing on it.
    Hex::Hex* tileAgain = TileAt(again, tileAt);
    ASSERT_NE(tileAgain, nullptr);
    EXPECT_FALSE(tileAgain->IsOpened());
    // The destroyed nodes' opened tiles grow level-1 nodes again, as a bought tile does.
    Flowers::Flower* grown = NodeAt(again, {1, 0});
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->_flowerSettings->GetLvl(), 1);

    // And the hive, connected again, sends bees; also once its tile and one of its roads are
    // destroyed (a restored node does not stand under its tile: the tile's tracker lets go of it,
    // and the emitter of the road).
    again.Assets().CoinData.IncreaseCoins(1e6f);
    Flowers::Flower* second = NodeAt(again, {0, 1});
    ASSERT_NE(second, nullptr);
    Connect(restoredHive, grown);
    Connect(restoredHive, second);
    ASSERT_NE(restoredHive->GetHexChecker(), nullptr);
    again.Seconds(1.5);
    auto* hiveSpawner = restoredHive->_flowerConnection->_flowerSpawner;
    ASSERT_EQ(hiveSpawner->GetAllRoads().size(), 2u);
    Hex::Hex* hiveTile = TileAt(again, restoredHive->GetTransform().GetPosition());
    ASSERT_NE(hiveTile, nullptr);
    again.Engine().GetScene().Destroy(&hiveTile->GetGameObject());
    again.Engine().GetScene().Destroy(&hiveSpawner->GetAllRoads()[0]->GetGameObject());
    again.Frames(1);
    EXPECT_EQ(restoredHive->GetHexChecker(), nullptr);
    EXPECT_EQ(hiveSpawner->GetAllRoads().size(), 1u);
    Connect(restoredHive, grown);  // a connection made after its tile went
    const long restartedBees = again.Assets().PoolObject.GetBeesSpawned();
    again.Seconds(4);
    EXPECT_GT(again.Assets().PoolObject.GetBeesSpawned(), restartedBees);
}
