// The game killed at every point of every write where a crash matters (before the temp file is
// synced, before the rename, before and after the folder is synced) during a fresh start, a
// connection and a tile purchase. Each run is a child process that ends itself at its point, as
// a SIGKILL would end it; every folder it leaves must start into a playable map in which every
// opened flower or hive tile carries its node, without a file kept aside.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "content/HexTemplates.h"
#include "economy/CoinData.h"
#include "engine/AtomicFile.h"
#include "flowers/Flower.h"
#include "harness/GameHarness.h"
#include "hexmap/Hex.h"

namespace {

constexpr int kCrashed = 77;
constexpr int kScenarioBroken = 3;

std::vector<Hex::Hex*> Tiles(harness::GameHarness& game) {
    std::vector<Hex::Hex*> tiles;
    engine::GameObject* level = game.Assets().LevelsData.GetBuiltLevel();
    engine::Transform* map = level ? content::FindMapRoot(*level) : nullptr;
    if (!map) return tiles;
    for (int i = 0; i < map->GetChildCount(); ++i)
        if (auto* hex = map->GetChild(i)->GetGameObject().GetComponent<Hex::Hex>()) tiles.push_back(hex);
    return tiles;
}

std::vector<Flowers::Flower*> Nodes(harness::GameHarness& game) {
    std::vector<Flowers::Flower*> nodes;
    for (engine::GameObject* go : game.Assets().PoolObject.GetAllFlowers())
        if (auto* f = go->GetComponent<Flowers::Flower>(); f && go->IsActiveInHierarchy())
            if (std::find(nodes.begin(), nodes.end(), f) == nodes.end()) nodes.push_back(f);
    return nodes;
}

Flowers::Flower* NodeOn(harness::GameHarness& game, const Hex::Hex& tile) {
    const engine::Vector3 at = tile.GetTransform().GetPosition();
    for (Flowers::Flower* f : Nodes(game)) {
        const engine::Vector3 p = f->GetTransform().GetPosition();
        if (std::abs(p.x - at.x) < 0.1f && std::abs(p.z - at.z) < 0.1f) return f;
    }
    return nullptr;
}

// A new game: the first second, the hive connected to a flower, then a flower tile bought.
// Returns false when the level does not offer what the scenario needs.
bool PlayFreshStartConnectionAndPurchase(const std::filesystem::path& data) {
    harness::HarnessOptions options;
    harness::GameHarness game(options, data);
    game.Seconds(1.5);
    Flowers::Flower* hive = nullptr;
    Flowers::Flower* flower = nullptr;
    for (Hex::Hex* tile : Tiles(game)) {
        if (!tile->IsOpened()) continue;
        Flowers::Flower* node = NodeOn(game, *tile);
        if (!node) continue;
        if (node->IsHive() && !hive) hive = node;
        if (!node->IsHive() && !flower) flower = node;
    }
    if (!hive || !flower) return false;
    flower->Init(hive);
    hive->Init(flower);
    flower->Connect(hive, true);
    hive->Connect(flower, true);
    game.Assets().CoinData.IncreaseCoins(1.0e6f);
    game.Seconds(1.5);
    Hex::Hex* forSale = nullptr;
    for (Hex::Hex* tile : Tiles(game))
        if (tile->IsWait() && !tile->IsOpened() && tile->GetHexType() != Hex::HexType::Null) forSale = tile;
    if (!forSale) return false;
    forSale->Buy();
    game.Seconds(0.5);
    game.Quit();
    return true;
}

void CheckPlayable(const std::filesystem::path& data, int point) {
    ::testing::internal::CaptureStderr();
    harness::HarnessOptions options;
    harness::GameHarness game(options, data);
    game.Seconds(1.0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("unusable"), std::string::npos) << "crash point " << point << ": " << err;
    int hives = 0;
    for (Flowers::Flower* f : Nodes(game)) hives += f->IsHive();
    EXPECT_GE(hives, 1) << "crash point " << point << ": no hive";
    for (Hex::Hex* tile : Tiles(game)) {
        if (!tile->IsOpened() || tile->GetHexType() == Hex::HexType::Null) continue;
        EXPECT_NE(NodeOn(game, *tile), nullptr)
            << "crash point " << point << ": an opened tile without its node at "
            << tile->GetTransform().GetPosition().x << ", " << tile->GetTransform().GetPosition().z;
    }
    for (const auto& entry : std::filesystem::directory_iterator(data))
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos)
            << "crash point " << point << ": " << entry.path();
    game.Quit();
}

TEST(CrashConsistencyTest, EveryFolderLeftByAKillAtAnyWritePointStartsIntoAPlayableMap) {
    harness::TempFolder root;
    int point = 1;
    for (;; ++point) {
        ASSERT_LT(point, 400) << "the scenario never ran to its end";
        const std::filesystem::path data = root.Path() / std::to_string(point);
        std::filesystem::create_directories(data);
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            engine::testhooks::SetCrashPoint(point, [] { ::_exit(kCrashed); });
            const bool played = PlayFreshStartConnectionAndPurchase(data);
            ::_exit(played ? 0 : kScenarioBroken);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "crash point " << point;
        const int code = WEXITSTATUS(status);
        ASSERT_NE(code, kScenarioBroken) << "the level offers no connection or no flower tile for sale";
        CheckPlayable(data, point);
        std::filesystem::remove_all(data);
        if (code == 0) break;
        ASSERT_EQ(code, kCrashed) << "crash point " << point;
    }
    // The fresh start, the connection and the purchase each wrote; every one of their points was tried.
    EXPECT_GT(point, 12);
}

}  // namespace
