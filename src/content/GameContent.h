#pragma once
// The "editor" of the game: the data assets (one instance each per run, surviving a scene
// reload), the values set in the editor (content/tuning.json), the sounds, the level templates,
// and the game scene built from templates.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/FlowerTemplates.h"
#include "content/HealthBarTemplate.h"
#include "content/HexTemplates.h"
#include "content/InputTemplates.h"
#include "content/LevelFile.h"
#include "content/PanelTemplates.h"
#include "content/PriceLabelPlacement.h"
#include "content/TutorialTemplates.h"
#include "economy/CoinData.h"
#include "economy/PriceData.h"
#include "economy/UpgradeData.h"
#include "engine/Audio.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "flowers/MapBounds.h"
#include "frame/LevelsData.h"
#include "frame/StatusGame.h"
#include "hexmap/HexData.h"
#include "hexmap/MapData.h"
#include "panels/UiData.h"
#include "persistence/SaveData.h"
#include "pooling/AudioData.h"
#include "pooling/PoolObject.h"
#include "tutorial/TutorData.h"

namespace engine {
class Camera;
class Engine;
class Text;
class Button;
}  // namespace engine

namespace content {

class ScreenLayout;

// One instance of every data asset.
struct GameAssets {
    ::PoolObject PoolObject;
    Coins::CoinData CoinData;
    Price::PriceData PriceData;
    Coins::UpgradeData UpgradeData;
    ::StatusGame StatusGame;
    ::LevelsData LevelsData;
    ::AudioData AudioData;
    Tutor::TutorData TutorData;
    Map::SaveData SaveData;
    ::UiData UiData;
    Hex::MapData MapData;
    Hex::HexData HexData;
    // The region the nodes stand in; a bee far outside it is retired.
    Bees::MapBounds MapBounds;
};

// A one-shot sound player that goes back to `factory` when its clip ends.
std::unique_ptr<engine::Template> MakeSoundPlayerTemplate(::PoolObject& factory);
// The run's data assets as the node, road and bee templates reach them.
FlowerAssets FlowerAssetsOf(GameAssets& assets);
// The run's data assets as the tile template reaches them; its tuned values are left as they are.
HexTileSetup HexTileSetupOf(GameAssets& assets);
// The level as the game plays it, from the template of its tiles: the region of the map for the
// bees, the lesson's starter on a tutorial level, and the save file's two collectors and map owner,
// which restore the map (or show the fresh one) as they wake. `level` must outlive the template.
engine::Template MakeLevelTemplate(const engine::Template& tiles, GameAssets& assets, const LevelFile& level,
                                   int maxFlowerLvl, int maxHiveLvl);

// Editor-set values of scene components (the data assets keep their own).
struct SceneTuning {
    struct Upgrade {
        float DefaultPrice = 0, IncreasePrice = 0, IncreaseValue = 0;
    };
    Upgrade Income, Speed;
    TutorialTuning Tutorial;
    HealthBarTuning HealthBar;
    engine::Vector3 CameraPosition{0.f, 14.f, -8.f};
    engine::Vector3 CameraEuler{60.f, 0.f, 0.f};
    float CameraFieldOfView = 50.f;
    std::string PrivacyAddress;
    // Tiles: Hex's editor values.
    float HexSpeedTime = 0.4f, HexRadius = 1.7f, HexTimeSpeedFlowers = 0.4f;
    int HexLayer = 6;
    InputTuning Input;
    PanelTuning Panels;
};

// What the scene holds that the app and the tests look at.
struct SceneParts {
    engine::GameObject* MainCanvas = nullptr;
    engine::GameObject* Menu = nullptr;
    engine::GameObject* Play = nullptr;
    engine::GameObject* Settings = nullptr;
    engine::Text* CoinLabel = nullptr;
    engine::Button* StartButton = nullptr;
    engine::Button* IncomeButton = nullptr;
    engine::Button* SpeedButton = nullptr;
    engine::Camera* Camera = nullptr;
    ScreenLayout* Layout = nullptr;
    InputRig Input;
    FlowerSettingsView* FlowerPanel = nullptr;
    PriceConnect* PriceTag = nullptr;
    ExitUI* ExitPrompt = nullptr;
    // The opening flight on the camera, and the lesson's hints.
    Tutor::CameraPreview* Flight = nullptr;
    TutorialHints Hints;
};

class GameContent {
public:
    GameContent();
    ~GameContent();
    GameContent(const GameContent&) = delete;
    GameContent& operator=(const GameContent&) = delete;

    // Reads tuning.json, the sounds and the levels from `contentDir`; with `levelFile` set that
    // level is played in test mode. False with a one-line error naming the file and the key.
    bool Load(const std::filesystem::path& contentDir, const std::string& levelFile, std::string* error);

    // Builds the game scene in the engine's scene; start-up runs as its last object wakes.
    void BuildScene(engine::Engine& engine);

    GameAssets& Assets() { return *_assets; }
    const SceneTuning& GetSceneTuning() const { return _tuning; }
    const SceneParts& Parts() const { return _parts; }
    // The level being played (the shipped one, or --level's).
    const LevelFile& GetLevel() const { return _level; }
    // A bar for anything that takes damage; nothing in the game places one.
    const engine::Template& GetHealthBarTemplate() const { return *_healthBar; }

    // The shipped content folder: $HEXHIVE_CONTENT, else the one beside the sources.
    static std::filesystem::path DefaultContentDir();

private:
    bool LoadTuning(const std::filesystem::path& file, std::string* error);
    bool LoadInput(const std::filesystem::path& file, std::string* error);
    bool LoadSounds(const std::filesystem::path& dir, std::string* error);
    bool LoadLevels(const std::filesystem::path& contentDir, const std::string& levelFile, std::string* error);
    void MakeTemplates();
    engine::GameObject* BuildInterface(engine::Scene& scene);

    std::unique_ptr<GameAssets> _assets;
    SceneTuning _tuning;
    SceneParts _parts;
    LabelKeepOut _labelKeepOut;
    std::vector<std::shared_ptr<const engine::AudioClip>> _clips;
    std::vector<std::unique_ptr<engine::Template>> _templates;
    std::unique_ptr<FlowerTuning> _flowerTuning;
    std::unique_ptr<FlowerTemplates> _flowerTemplates;
    std::unique_ptr<engine::Template> _hexTile;
    std::unique_ptr<engine::Template> _healthBar;
    LevelFile _level;
    engine::Material _lineMaterial;
};

}  // namespace content
