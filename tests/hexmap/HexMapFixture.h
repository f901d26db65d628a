#pragma once
// A real engine over a fresh data folder with a small map built from the real hex tile and level
// templates. The flower and hive nodes are stand-ins: a real `Flower` with a collider around its
// root point, wired to the data assets and to no component of its own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/DataFiles.h"
#include "content/GameContent.h"
#include "content/HexTemplates.h"
#include "content/LevelFile.h"
#include "economy/CoinData.h"
#include "economy/PriceData.h"
#include "engine/Audio.h"
#include "engine/Collider.h"
#include "engine/Engine.h"
#include "engine/Haptics.h"
#include "engine/PrefsStore.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "flowers/Flower.h"
#include "hexmap/Hex.h"
#include "hexmap/HexChecker.h"
#include "hexmap/MapData.h"
#include "pooling/AudioData.h"
#include "pooling/AudioObj.h"
#include "pooling/PoolObject.h"

namespace hexmaptest {

inline const engine::Vector3 kNodeScale{0.8f, 0.8f, 0.8f};

// Every tile of a round map `rings` tiles around (0, 0), closed and plain, with the hive opened in
// the middle; `changes` then replace tiles of the same coordinates.
inline content::LevelFile RoundLevel(int rings, const std::vector<content::LevelTile>& changes) {
    content::LevelFile level;
    level.Name = "Test";
    for (int q = -rings; q <= rings; ++q)
        for (int r = -rings; r <= rings; ++r)
            if (std::abs(q) <= rings && std::abs(r) <= rings && std::abs(q + r) <= rings)
                level.Tiles.push_back({{q, r}, Hex::HexType::Null, false});
    for (content::LevelTile& tile : level.Tiles)
        if (tile.Coord == content::AxialCoord{0, 0}) tile = {{0, 0}, Hex::HexType::Hive, true};
    for (const content::LevelTile& change : changes)
        for (content::LevelTile& tile : level.Tiles)
            if (tile.Coord == change.Coord) tile = change;
    return level;
}

class HexMapFixture : public ::testing::Test {
protected:
    HexMapFixture() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _dir = std::filesystem::temp_directory_path() / ("hexhive-hexmap-" + std::string(info->test_suite_name()) +
                                                         "-" + info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir);
        engine::EngineOptions options;
        options.DataFolder = _dir;
        content::NameDataFiles(options);
        options.ThreadedJobs = false;
        _engine = std::make_unique<engine::Engine>(options);
        _engine->MakeCurrent();
        engine::Audio().ClearPlayed();

        prices._defaultPriceHex = 10.f;
        prices._increasePercentPriceHex = 0.5f;
        mapData.ClosedHex = engine::Color{0.2f, 0.2f, 0.2f, 1.f};
        mapData.OpenedHex = engine::Color{0.3f, 0.9f, 0.3f, 1.f};
        mapData.HexMaterial = engine::Material(engine::Color{0.5f, 0.5f, 0.6f, 1.f});

        flowerNode = NodeTemplate("FlowerNode", false);
        hiveNode = NodeTemplate("HiveNode", true);
        audioPlayer = content::MakeSoundPlayerTemplate(factory);
        auto clip = std::make_shared<engine::AudioClip>();
        clip->Name = "open";
        clip->Length = 0.3f;
        audio._allSettings = {AudioSettings{TypeAudio::OpenHex, {clip}}};
        factory._audioData = &audio;
        factory._audioObj = audioPlayer.get();
        factory._flower = flowerNode.get();
        factory._hive = hiveNode.get();
        factory.Init();

        hexTile = content::MakeHexTileTemplate(content::HexTileSetupOf(assets));
    }

    ~HexMapFixture() override {
        _engine.reset();
        engine::Audio().ClearPlayed();
        std::filesystem::remove_all(_dir);
    }

    engine::GameObject* Build(const content::LevelFile& file) {
        levelTemplate = std::make_unique<engine::Template>(content::BuildLevelTemplate(file, *hexTile));
        level = GetScene().Instantiate(*levelTemplate);
        return level;
    }

    Hex::Hex& Tile(int q, int r) {
        Hex::Hex* hex = content::FindHexTile(*level, {q, r});
        EXPECT_NE(hex, nullptr) << "no tile at " << q << ", " << r;
        return *hex;
    }
    Hex::HexChecker& Checker(int q, int r) { return *Tile(q, r).GetGameObject().GetComponent<Hex::HexChecker>(); }
    // The world position the level placed the tile at: its opened height.
    static engine::Vector3 Authored(int q, int r) { return content::AxialToWorld({q, r}); }
    engine::Vector3 Position(int q, int r) { return Tile(q, r).GetTransform().GetPosition(); }
    engine::Color TileColor(int q, int r) { return Tile(q, r)._meshRenderer->GetMaterial().GetColor(); }
    engine::Button* BuyButton(int q, int r) {
        engine::Transform* button = Tile(q, r)._canvas->GetTransform().Find("Button");
        return button ? button->GetGameObject().GetComponent<engine::Button>() : nullptr;
    }
    bool LabelShown(int q, int r) { return Tile(q, r)._canvas->IsActiveInHierarchy(); }
    // Nodes the factory has handed out.
    int NodeCount() const { return static_cast<int>(factory.GetAllFlowers().size()); }
    // Shows every tile as a fresh map does: its template state, and the node of each opened one.
    void ShowFreshMap() {
        engine::Transform* map = content::FindMapRoot(*level);
        for (int i = 0; i < map->GetChildCount(); ++i) {
            Hex::Hex* hex = map->GetChild(i)->GetGameObject().GetComponent<Hex::Hex>();
            hex->Init();
            hex->CreateFlower();
        }
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) _engine->StepFrame(1.0 / 60.0);
    }
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.f + 0.5f)); }

    engine::Engine& GetEngine() { return *_engine; }
    engine::Scene& GetScene() { return _engine->GetScene(); }
    engine::PrefsStore& Prefs() { return _engine->Prefs(); }
    int HexCounter() { return Prefs().GetInt("PriceHexLvl", 1); }
    int Pulses() { return _engine->GetHaptics().GetPulseCount(); }
    int Sounds() { return engine::Audio().GetPlayCount(); }

    content::GameAssets assets;
    Coins::CoinData& coins = assets.CoinData;
    Price::PriceData& prices = assets.PriceData;
    Hex::MapData& mapData = assets.MapData;
    AudioData& audio = assets.AudioData;
    PoolObject& factory = assets.PoolObject;
    std::unique_ptr<engine::Template> flowerNode, hiveNode, audioPlayer, hexTile, levelTemplate;
    engine::GameObject* level = nullptr;
    // A connection's far end that was never placed; like a placed node it outlives the scene, so
    // the nodes connected to it can let go of it when they go.
    Flowers::Flower bareNode;

private:
    std::unique_ptr<engine::Template> NodeTemplate(const std::string& name, bool isHive) {
        return std::make_unique<engine::Template>(name, [this, name, isHive](engine::Scene& scene) {
            engine::GameObject* obj = scene.CreateObject(name);
            obj->GetTransform().SetLocalScale(kNodeScale);
            auto* node = obj->AddComponent<Flowers::Flower>();
            node->_isHive = isHive;
            node->_tutorData = &assets.TutorData;
            node->_poolObject = &assets.PoolObject;
            node->_saveData = &assets.SaveData;
            node->_mapBounds = &assets.MapBounds;
            obj->AddComponent<engine::SphereCollider>(0.4f)->SetCenter(engine::Vector3(0.f, 0.3f, 0.f));
            return obj;
        });
    }

    std::filesystem::path _dir;
    std::unique_ptr<engine::Engine> _engine;  // last: it goes first, while the assets still stand
};

inline void ExpectNear(const engine::Vector3& actual, const engine::Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectColor(const engine::Color& actual, const engine::Color& expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-4f);
    EXPECT_NEAR(actual.g, expected.g, 1e-4f);
    EXPECT_NEAR(actual.b, expected.b, 1e-4f);
    EXPECT_NEAR(actual.a, expected.a, 1e-4f);
}

}  // namespace hexmaptest
