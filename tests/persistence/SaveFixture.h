#pragma once
// A real engine over a data folder that a test may fill before the start, the game's own data
// assets, hex tile and flower templates, and a small level built as the game builds its level
// (the two collectors and the map owner on its root). Restart() quits and starts again on the
// same folder.
//
// The level: a round map two rings around the hive at (0, 0), which is opened; a flower at (1, 0)
// opened, flowers at (0, 1), (-1, 0) and (2, -1) closed, plain tiles everywhere else.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/FlowerTemplates.h"
#include "content/GameContent.h"
#include "content/HexTemplates.h"
#include "content/LevelFile.h"
#include "economy/CoinData.h"
#include "economy/PriceData.h"
#include "economy/UpgradeData.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "flowers/Flower.h"
#include "flowers/FlowerSettings.h"
#include "flowers/FlowerSpawner.h"
#include "flowers/MapBounds.h"
#include "hexmap/Hex.h"
#include "hexmap/MapData.h"
#include "persistence/FlowerSave.h"
#include "persistence/HexSave.h"
#include "persistence/MapJSON.h"
#include "persistence/SaveData.h"
#include "pooling/AudioData.h"
#include "pooling/PoolObject.h"
#include "tutorial/TutorData.h"

namespace savetest {

using engine::Vector3;
using nlohmann::json;

inline const Vector3 kUp{0.f, 1.f, 0.f};
// Where a node stands on an opened tile, and where a tile that is not opened sits.
inline const Vector3 kNodeOnTile{0.f, 0.1f, 0.f};

inline Vector3 Authored(int q, int r) { return content::AxialToWorld({q, r}); }
inline Vector3 Lowered(int q, int r) { return Authored(q, r) - kUp; }

// Records written by hand, as any other tool would write them.
inline json Pos(const Vector3& p) { return json{{"x", p.x}, {"y", p.y}, {"z", p.z}}; }
inline json HexRecord(const Vector3& p, bool isOpen, bool isWait, float price) {
    return json{{"Position", Pos(p)}, {"IsOpen", isOpen}, {"IsWait", isWait}, {"Price", price}};
}
inline json FlowerRecord(const Vector3& p, bool isHive, int level, float priceUp, const std::vector<Vector3>& connects) {
    json list = json::array();
    for (const Vector3& c : connects) list.push_back(Pos(c));
    return json{{"Position", Pos(p)}, {"IsHive", isHive}, {"Level", level}, {"PriceUpLevel", priceUp}, {"AllConnects", list}};
}
inline Vector3 ToVector(const json& p) { return Vector3(p.at("x").get<float>(), p.at("y").get<float>(), p.at("z").get<float>()); }

inline void ExpectNear(const Vector3& actual, const Vector3& expected, float eps = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// Counts the save file's writes: every write renames a finished temp file over it. Watching the
// temp file's side of the rename too keeps two writes from merging into one event while unread.
class SaveWrites {
public:
    explicit SaveWrites(const std::filesystem::path& dir) {
        _fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        EXPECT_GE(_fd, 0);
        inotify_add_watch(_fd, dir.c_str(), IN_MOVED_FROM | IN_MOVED_TO);
    }
    ~SaveWrites() {
        if (_fd >= 0) ::close(_fd);
    }
    SaveWrites(const SaveWrites&) = delete;
    SaveWrites& operator=(const SaveWrites&) = delete;
    // Writes since the last call.
    int Take() {
        int count = 0;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(_fd, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_MOVED_TO) && event->len > 0 && std::string(event->name) == "SaveFile.es3") ++count;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return count;
    }

private:
    int _fd = -1;
};

inline content::LevelFile TestLevel() {
    content::LevelFile level;
    level.Name = "Save";
    const int rings = 2;
    for (int q = -rings; q <= rings; ++q)
        for (int r = -rings; r <= rings; ++r)
            if (std::abs(q + r) <= rings) level.Tiles.push_back({{q, r}, Hex::HexType::Null, false});
    auto set = [&](int q, int r, Hex::HexType type, bool opened) {
        for (content::LevelTile& t : level.Tiles)
            if (t.Coord == content::AxialCoord{q, r}) t = {{q, r}, type, opened};
    };
    set(0, 0, Hex::HexType::Hive, true);
    set(1, 0, Hex::HexType::Flower, true);
    set(0, 1, Hex::HexType::Flower, false);
    set(-1, 0, Hex::HexType::Flower, false);
    set(2, -1, Hex::HexType::Flower, false);
    return level;
}

class SaveFixture : public ::testing::Test {
protected:
    static constexpr int kMaxLvl = 6;

    SaveFixture() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        _dir = std::filesystem::temp_directory_path() / ("hexhive-save-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir);

        prices._defaultPriceHex = 100.f;
        prices._increasePercentPriceHex = 0.5f;
        prices._defaultPriceFlower = 5.f;
        prices._increasePercentPriceFlower = 0.f;
        prices._increasePercentPriceFlowerLvl = 10.f;
        mapData.ClosedHex = engine::Color{0.2f, 0.2f, 0.2f, 1.f};
        mapData.OpenedHex = engine::Color{0.3f, 0.9f, 0.3f, 1.f};
        level = TestLevel();
    }

    ~SaveFixture() override {
        Stop();
        std::filesystem::remove_all(_dir);
    }

    // Builds the engine (which opens the stores) and instantiates the level.
    void Start() {
        engine::EngineOptions options;
        options.DataFolder = _dir;
        options.ThreadedJobs = threadedJobs;
        options.Seed = 5;
        options.TouchFromMouse = false;
        _engine = std::make_unique<engine::Engine>(options);
        _engine->MakeCurrent();
        _engine->App().SetPretendAndroid(pretendAndroid);

        upgrades.SetIncome(1.f);
        upgrades.SetSpeed(2.f);
        if (!_flowerTemplates) {
            content::FlowerTuning tuning;
            tuning.Flower.MaxLvl = kMaxLvl;
            tuning.Hive.MaxLvl = kMaxLvl;
            _flowerTemplates = std::make_unique<content::FlowerTemplates>(content::FlowerAssetsOf(assets), tuning);
            _hexTile = content::MakeHexTileTemplate(content::HexTileSetupOf(assets));
        }
        factory._audioData = &audio;
        _flowerTemplates->WireFactory(factory);
        factory.Init();
        coins.Init();
        saveData = {};

        _tilesTemplate = std::make_unique<engine::Template>(content::BuildLevelTemplate(level, *_hexTile));
        const engine::Template game = content::MakeLevelTemplate(*_tilesTemplate, assets, level, kMaxLvl, kMaxLvl);
        _levelTemplate = std::make_unique<engine::Template>("Level", [this, game](engine::Scene& scene) {
            engine::GameObject* root = game.Build(scene);
            hexSave = root->GetComponent<Map::HexSave>();
            flowerSave = root->GetComponent<Map::FlowerSave>();
            mapJson = root->GetComponent<Map::MapJSON>();
            if (writeDelayMilliseconds >= 0) mapJson->_writeDelayMilliseconds = writeDelayMilliseconds;
            return root;
        });
        levelRoot = _engine->GetScene().Instantiate(*_levelTemplate);
    }

    // The player's quit, then a fresh start on the same data folder.
    void Restart() {
        Quit();
        Start();
    }
    void Quit() {
        if (!_engine) return;
        _engine->Quit();
        Stop();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) _engine->StepFrame(1.0 / 60.0);
    }
    void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
    double Now() const { return _engine->GetTime().GameTime; }

    std::filesystem::path SaveFile() const { return _dir / "SaveFile.es3"; }
    void WriteSaveText(const std::string& text) {
        std::ofstream out(SaveFile(), std::ios::binary | std::ios::trunc);
        out << text;
    }
    void WriteSave(const json& hexes, const json& flowers) {
        WriteSaveText(json{{"hexes", hexes}, {"flowers", flowers}}.dump(1));
    }
    std::string ReadSaveText() const {
        std::ifstream in(SaveFile(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    json ReadSave() const { return json::parse(ReadSaveText()); }
    std::vector<std::filesystem::path> KeptAside() const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(_dir))
            if (entry.path().filename().string().rfind("SaveFile.es3.corrupt-", 0) == 0) found.push_back(entry.path());
        return found;
    }

    Hex::Hex& Tile(int q, int r) {
        Hex::Hex* hex = content::FindHexTile(*levelRoot, {q, r});
        EXPECT_NE(hex, nullptr) << "no tile at " << q << ", " << r;
        return *hex;
    }
    // Every node the factory has made, in the order it made them.
    std::vector<Flowers::Flower*> Nodes() const {
        std::vector<Flowers::Flower*> out;
        for (engine::GameObject* go : factory.GetAllFlowers())
            if (auto* f = go->GetComponent<Flowers::Flower>())
                if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
        return out;
    }
    Flowers::Flower* NodeNear(const Vector3& at) const {
        for (Flowers::Flower* f : Nodes())
            if (glm::length(f->GetTransform().GetPosition() - at) < 0.05f) return f;
        return nullptr;
    }
    static int RoadCount(Flowers::Flower* f) {
        auto* spawner = f->GetGameObject().GetComponentInChildren<Flowers::FlowerSpawner>();
        return spawner ? static_cast<int>(spawner->GetAllRoads().size()) : -1;
    }
    // What the drag validator does on a valid release from `start` over `finish`.
    static void ConnectAsValidator(Flowers::Flower* start, Flowers::Flower* finish) {
        finish->Init(start);
        start->Init(finish);
        finish->Connect(start, true);
        start->Connect(finish, true);
    }

    engine::Engine& Engine() { return *_engine; }
    const std::filesystem::path& Dir() const { return _dir; }

    // Options read by Start.
    bool threadedJobs = false;
    bool pretendAndroid = false;
    int writeDelayMilliseconds = -1;  // -1: the component's own
    content::LevelFile level;

    content::GameAssets assets;
    Coins::CoinData& coins = assets.CoinData;
    Price::PriceData& prices = assets.PriceData;
    Coins::UpgradeData& upgrades = assets.UpgradeData;
    Tutor::TutorData& tutor = assets.TutorData;
    Hex::MapData& mapData = assets.MapData;
    Map::SaveData& saveData = assets.SaveData;
    Bees::MapBounds& bounds = assets.MapBounds;
    AudioData& audio = assets.AudioData;
    PoolObject& factory = assets.PoolObject;

    engine::GameObject* levelRoot = nullptr;
    Map::HexSave* hexSave = nullptr;
    Map::FlowerSave* flowerSave = nullptr;
    Map::MapJSON* mapJson = nullptr;

private:
    // Ends the run without the quit hooks: the scene goes while the data assets still stand.
    void Stop() {
        if (!_engine) return;
        _engine->MakeCurrent();
        _engine->ClearScene();
        _engine.reset();
        levelRoot = nullptr;
        hexSave = nullptr;
        flowerSave = nullptr;
        mapJson = nullptr;
    }

    std::filesystem::path _dir;
    std::unique_ptr<content::FlowerTemplates> _flowerTemplates;
    std::unique_ptr<engine::Template> _hexTile;
    std::unique_ptr<engine::Template> _tilesTemplate;
    std::unique_ptr<engine::Template> _levelTemplate;
    std::unique_ptr<engine::Engine> _engine;
};

}  // namespace savetest
