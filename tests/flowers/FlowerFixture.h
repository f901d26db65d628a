#pragma once
// A real engine stepped at 60 frames a second, the game's data assets, its own flower templates
// wired into the factory as the game wires them, and helpers to place nodes and connect them as the
// drag validator does.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/FlowerTemplates.h"
#include "content/GameContent.h"
#include "economy/CoinData.h"
#include "economy/PriceData.h"
#include "economy/UpgradeData.h"
#include "effects/IncomeUI.h"
#include "engine/Engine.h"
#include "engine/PrefsStore.h"
#include "engine/Scene.h"
#include "flowers/Bee.h"
#include "flowers/Flower.h"
#include "flowers/FlowerConnection.h"
#include "flowers/FlowerPrices.h"
#include "flowers/FlowerSettings.h"
#include "flowers/FlowerSpawner.h"
#include "flowers/MapBounds.h"
#include "flowers/Road.h"
#include "frame/SettingsData.h"
#include "persistence/SaveData.h"
#include "pooling/Pool.h"
#include "pooling/PoolObject.h"
#include "tutorial/TutorData.h"

namespace flowertest {

inline engine::EngineOptions TestOptions() {
    engine::EngineOptions options;
    options.ThreadedJobs = false;
    options.Seed = 11;
    return options;
}

// Round numbers that make the timings easy to follow: roads grow in 1 s, bees fly 2 units a
// second and take 0.25 s to shrink, each node waits 2 s between bursts, income is 1 a bee.
inline content::FlowerTuning TestTuning() {
    content::FlowerTuning t;
    t.RoadSpeedTime = 1.f;
    t.ViewSpeedTime = 0.25f;
    t.BeeTimeScale = 0.25f;
    t.Flower.CoolDown = 2.f;
    t.Hive.CoolDown = 2.f;
    t.Flower.DecreasingCooldown = 0.8f;
    t.Hive.DecreasingCooldown = 0.8f;
    t.Flower.MaxLvl = 7;
    t.Hive.MaxLvl = 7;
    return t;
}

class FlowerFixture : public ::testing::Test {
protected:
    explicit FlowerFixture(const content::FlowerTuning& tuning = TestTuning()) : engine(TestOptions()) {
        engine.MakeCurrent();
        prices._defaultPriceFlower = 5;
        prices._increasePercentPriceFlower = 0;
        prices._increasePercentPriceFlowerLvl = 10;
        upgrades.SetIncome(1.f);
        upgrades.SetSpeed(2.f);
        templates = std::make_unique<content::FlowerTemplates>(content::FlowerAssetsOf(assets), tuning);
        templates->WireFactory(factory);
        factory.Init();
        coins.Init();
    }

    // The scene goes first, while the data assets its components reach still stand.
    ~FlowerFixture() override {
        engine.MakeCurrent();
        engine.ClearScene();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.StepFrame(1.0 / 60.0);
    }
    void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }

    // A node from the factory, placed as a tile places it (its root on the ground at `at`).
    Flowers::Flower* Node(bool isHive, const engine::Vector3& at) {
        engine::GameObject* go = factory.AddFlowerTemplate(!isHive);
        EXPECT_NE(go, nullptr);
        go->GetTransform().SetPosition(at);
        return go->GetComponent<Flowers::Flower>();
    }

    // What the drag validator does on a valid release from `start` over `finish`.
    static void ConnectAsValidator(Flowers::Flower* start, Flowers::Flower* finish) {
        finish->Init(start);
        start->Init(finish);
        finish->Connect(start, true);
        start->Connect(finish, true);
    }

    static Flowers::FlowerSpawner* SpawnerOf(Flowers::Flower* f) {
        return f->GetGameObject().GetComponentInChildren<Flowers::FlowerSpawner>();
    }
    static Roads::FlowerConnection* BuilderOf(Flowers::Flower* f) { return f->_flowerConnection; }
    static Flowers::FlowerPrices* PricesOf(Flowers::Flower* f) {
        return f->GetGameObject().GetComponent<Flowers::FlowerPrices>();
    }
    static Flowers::FlowerSettings* SettingsOf(Flowers::Flower* f) { return f->_flowerSettings; }

    // Income icons shown so far: one per paying bee.
    int IconsShown() const {
        int n = 0;
        for (engine::GameObject* go : factory.GetAllExtensions())
            if (go->GetComponent<Extension::IncomeUI>()) ++n;
        return n;
    }
    int BeesSpawned() const { return static_cast<int>(factory.GetAllBees().size()); }
    Pool& BeePool() { return *factory.GetManagerPool().GetPool(PoolType::Bee); }
    // Bees out of the pool right now.
    int BeesOut() {
        int n = 0;
        for (engine::GameObject* go : DistinctBees())
            if (!BeePool().IsIdle(*go)) ++n;
        return n;
    }
    std::vector<engine::GameObject*> DistinctBees() const {
        std::vector<engine::GameObject*> out;
        for (engine::GameObject* go : factory.GetAllBees())
            if (std::find(out.begin(), out.end(), go) == out.end()) out.push_back(go);
        return out;
    }

    engine::Engine engine;
    content::GameAssets assets;
    PoolObject& factory = assets.PoolObject;
    Coins::CoinData& coins = assets.CoinData;
    Price::PriceData& prices = assets.PriceData;
    Coins::UpgradeData& upgrades = assets.UpgradeData;
    Tutor::TutorData& tutor = assets.TutorData;
    Map::SaveData& save = assets.SaveData;
    Bees::MapBounds& bounds = assets.MapBounds;
    std::unique_ptr<content::FlowerTemplates> templates;
};

inline void ExpectNear(const engine::Vector3& actual, const engine::Vector3& expected, float eps = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

}  // namespace flowertest
