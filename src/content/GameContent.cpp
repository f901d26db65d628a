/*
 * Turns a content folder into the assets and templates the game runs on, then builds the opening
 * scene from them. Load runs in a fixed order: tuning, input, sounds and level fill _assets,
 * _tuning and _level, and the templates are made last because they use all of these. BuildScene
 * expects a successful Load; it creates the camera, the input rig and the interface, and finally
 * wakes the start-up object. Templates and components receive addresses of this object's members
 * rather than copies, so it must stay in place and outlive whatever it built.
 */
#include "content/GameContent.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "content/FlowerTemplates.h"
#include "content/HexTemplates.h"
#include "content/InputTemplates.h"
#include "content/Palette.h"
#include "content/PanelTemplates.h"
#include "content/TutorialTemplates.h"
#include "content/ScreenLayout.h"
#include "content/Tuning.h"
#include "content/UiBuild.h"
#include "content/WavFile.h"
#include "economy/CoinView.h"
#include "economy/UpgradeButton.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/Ui.h"
#include "frame/LevelSetting.h"
#include "input/PlayerInput.h"
#include "frame/MenuUI.h"
#include "frame/PlayUI.h"
#include "frame/SettingsUI.h"
#include "persistence/FlowerSave.h"
#include "persistence/HexSave.h"
#include "persistence/MapJSON.h"
#include "pooling/AudioObj.h"

#ifndef HEXHIVE_SOURCE_DIR
// Without a source directory from the build, the default content folder is ./content, relative to
// the working directory.
#define HEXHIVE_SOURCE_DIR "."
#endif

namespace content {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr Color kPanel = palette::Panel;
constexpr Color kHoney = palette::Honey;
constexpr Color kLeaf = palette::Leaf;
constexpr Color kWhite = palette::White;
constexpr Color kInk = palette::Ink;

// Sits on the level's root: when the level starts it marks out the map's region for the bees.
class LevelStart : public engine::Component {
public:
    // Awake and Start both dereference this, so the level builder assigns it as soon as it adds
    // the component.
    GameAssets* Assets = nullptr;

    void ListRequired(engine::RequiredRefs& refs) const override { refs.Need("Assets", Assets); }
    // The bounds live in the shared assets, not in the level. Without this reset the positions of
    // an earlier level would still widen the region of the next one. It is done in Awake so that
    // it precedes the filling in Start.
    void Awake() override { Assets->MapBounds.Clear(); }
    // Takes the positions of the map root's direct children as they are at this moment; deeper
    // objects are not visited, and tiles added later do not widen the region here. With no map
    // root or no children the bounds stay as Awake left them.
    void Start() override {
        if (engine::Transform* map = FindMapRoot(GetGameObject()))
            for (int i = 0; i < map->GetChildCount(); ++i)
                Assets->MapBounds.Encapsulate(map->GetChild(i)->GetPosition());
    }
};

}  // namespace

// The builder keeps the factory's address, so the factory must live as long as the template can
// still build. The two components are wired to each other inside the builder, which gives each
// sound player its own audio source.
std::unique_ptr<engine::Template> MakeSoundPlayerTemplate(::PoolObject& factory) {
    return std::make_unique<engine::Template>("AudioObj", [factory = &factory](engine::Scene& s) {
        engine::GameObject* go = s.CreateObject("AudioObj");
        auto* audio = go->AddComponent<AudioObj>();
        audio->_poolObject = factory;
        audio->_audioSource = go->AddComponent<engine::AudioSource>();
        return go;
    });
}

// Borrows addresses inside the given assets; nothing is copied or owned, so the assets must
// outlive the templates that are wired with the result.
FlowerAssets FlowerAssetsOf(GameAssets& a) {
    FlowerAssets f;
    f.PoolObject = &a.PoolObject;
    f.CoinData = &a.CoinData;
    f.PriceData = &a.PriceData;
    f.UpgradeData = &a.UpgradeData;
    f.TutorData = &a.TutorData;
    f.SaveData = &a.SaveData;
    f.UiData = &a.UiData;
    f.MapBounds = &a.MapBounds;
    return f;
}

// Fills in only the asset pointers. MakeTemplates adds the tuned values, the label rotation and
// the keep-out area before the setup is used.
HexTileSetup HexTileSetupOf(GameAssets& a) {
    HexTileSetup tile;
    tile.PoolObject = &a.PoolObject;
    tile.PriceData = &a.PriceData;
    tile.CoinData = &a.CoinData;
    tile.MapData = &a.MapData;
    tile.SaveData = &a.SaveData;
    return tile;
}

// Wraps the bare tile template: the builder first lets it create the tiles, then adds the game's
// components to the same root. The tile template, the assets and the level are captured by address
// and must outlive the returned template, while the two maximum levels are copied. The tiles must
// contain a map root, because the builder dereferences it unchecked.
engine::Template MakeLevelTemplate(const engine::Template& tiles, GameAssets& a, const LevelFile& level,
                                   int maxFlowerLvl, int maxHiveLvl) {
    auto build = [tiles = &tiles, &a, &level, maxFlowerLvl, maxHiveLvl](engine::Scene& scene) {
        engine::GameObject* root = tiles->Build(scene);
        root->AddComponent<LevelStart>()->Assets = &a;
        AddTutorStarter(scene, *root, &a.TutorData, level);

        // The save file: the two collectors, then the map owner, which restores the map (or shows
        // the fresh one) as it wakes; tiles find the hex collector before their first frame.
        engine::GameObject* map = &FindMapRoot(*root)->GetGameObject();
        // All three components are created before any is wired, because they refer to each other:
        // both collectors point at the map owner, and the owner points back at both.
        auto* hexSave = root->AddComponent<Map::HexSave>();
        auto* flowerSave = root->AddComponent<Map::FlowerSave>();
        auto* mapJson = root->AddComponent<Map::MapJSON>();
        hexSave->_saveData = &a.SaveData;
        hexSave->_mapJson = mapJson;
        hexSave->_parentHexes = &map->GetTransform();
        flowerSave->_saveData = &a.SaveData;
        flowerSave->_mapJson = mapJson;
        mapJson->_poolObject = &a.PoolObject;
        mapJson->_saveData = &a.SaveData;
        mapJson->_map = map;
        mapJson->_hexSave = hexSave;
        mapJson->_flowerSave = flowerSave;
        mapJson->_maxFlowerLvl = maxFlowerLvl;
        mapJson->_maxHiveLvl = maxHiveLvl;
        return root;
    };
    return engine::Template(tiles.GetName(), build);
}

GameContent::GameContent() : _assets(std::make_unique<GameAssets>()) {
    // The connection line: chevrons that scroll from the start node toward the pointer.
    _lineMaterial.SetTexture("Arrow");
}
GameContent::~GameContent() = default;

// The environment variable wins and is used exactly as given, with no "content" appended. Set but
// empty, it counts as unset.
std::filesystem::path GameContent::DefaultContentDir() {
    if (const char* env = std::getenv("HEXHIVE_CONTENT"); env && *env) return env;
    return std::filesystem::path(HEXHIVE_SOURCE_DIR) / "content";
}

// Stops at the first step that fails and leaves the reason to that step's error text. Values
// already stored by earlier steps remain, but the templates are rebuilt only when every step has
// succeeded. MakeTemplates has to come last: it needs the maximum levels from the tuning and the
// camera rotation from the level file.
bool GameContent::Load(const std::filesystem::path& contentDir, const std::string& levelFile, std::string* error) {
    if (!LoadTuning(contentDir / "tuning.json", error)) return false;
    if (!LoadInput(contentDir / "PlayerInput.json", error)) return false;
    if (!LoadSounds(contentDir / "sounds", error)) return false;
    if (!LoadLevels(contentDir, levelFile, error)) return false;
    MakeTemplates();
    return true;
}

// The individual reads are not checked; the tuning remembers a problem and is asked once at the
// end. Values therefore go into the assets before the outcome is known, and after a false return
// they must not be relied on. The error pointer may be null, in which case only the result tells
// of the failure.
bool GameContent::LoadTuning(const std::filesystem::path& file, std::string* error) {
    Tuning t;
    if (!t.Load(file, error)) return false;
    GameAssets& a = *_assets;
    // The last two arguments are the accepted range. Where a range below starts at 0.01 or 0.001
    // instead of 0, a zero in the file is refused.
    a.CoinData._defaultValue = t.Float("CoinData", "_defaultValue", 0.f, 1e12f);
    a.PriceData._defaultPriceHex = t.Float("PriceData", "_defaultPriceHex", 0.f, 1e12f);
    a.PriceData._increasePercentPriceHex = t.Float("PriceData", "_increasePercentPriceHex", 0.f, 100.f);
    a.PriceData._defaultPriceFlower = t.Float("PriceData", "_defaultPriceFlower", 0.f, 1e12f);
    a.PriceData._increasePercentPriceFlower = t.Float("PriceData", "_increasePercentPriceFlower", 0.f, 1e12f);
    a.PriceData._increasePercentPriceFlowerLvl = t.Float("PriceData", "_increasePercentPriceFlowerLvl", 0.f, 1e6f);
    a.UpgradeData._defaultValueIncome = t.Float("UpgradeData", "_defaultValueIncome", 0.f, 1e9f);
    a.UpgradeData._defaultValueSpeed = t.Float("UpgradeData", "_defaultValueSpeed", 0.f, 1e4f);
    a.TutorData._targetCount = t.Int("TutorData", "_targetCount", 1, 1000);
    a.LevelsData._gameSceneName = t.String("LevelsData", "_gameSceneName");
    // Both buttons read the same three keys, each from its own class. The first entry spells out
    // std::pair so that the list gets an element type; the second, a plain brace pair, is
    // converted to it.
    for (auto [cls, up] : {std::pair{"UpgradeButton.Income", &_tuning.Income}, {"UpgradeButton.Speed", &_tuning.Speed}}) {
        up->DefaultPrice = t.Float(cls, "_defaultPrice", 0.f, 1e12f);
        up->IncreasePrice = t.Float(cls, "_increasePrice", 0.f, 100.f);
        up->IncreaseValue = t.Float(cls, "_increaseValue", 0.f, 100.f);
    }
    _tuning.Tutorial.MoveTimeSpeed = t.Float("TutorMove", "_timeSpeed", 0.01f, 60.f);
    _tuning.Tutorial.ClickerTimeSpeed = t.Float("TutorClicker", "_timeSpeed", 0.01f, 60.f);
    _tuning.HealthBar.TotalHP = t.Float("HealthBar", "_totalHP", 0.001f, 1e9f);
    _tuning.HealthBar.SpeedDecrease = t.Float("ViewHealthBar", "_speedDecrease", 0.f, 100.f);
    _tuning.HealthBar.SpeedColor = t.Float("ViewHealthBar", "_speedColor", 0.f, 100.f);
    _tuning.PrivacyAddress = t.String("SettingsUI", "_privacyAddress");
    _tuning.HexSpeedTime = t.Float("Hex", "_speedTime", 0.01f, 10.f);
    _tuning.HexRadius = t.Float("Hex", "_radius", 1.5f, 2.4f);
    _tuning.HexTimeSpeedFlowers = t.Float("Hex", "_timeSpeedFlowers", 0.01f, 10.f);
    _tuning.HexLayer = t.Int("Hex", "_layerHex", 0, 31);
    InputTuning& in = _tuning.Input;
    in.LineDefault = t.Color("DrawingLine", "_default");
    in.LineError = t.Color("DrawingLine", "_error");
    in.LineConnect = t.Color("DrawingLine", "_connect");
    in.LineScrollSpeed = t.Float("DrawingLine", "_scrollSpeed", -100.f, 100.f);
    in.SizeBoxCast = t.Vector3("CheckConnection", "_sizeBoxCast");
    in.Smooth = t.Float("InputMap", "_smooth", 0.f, 10.f);
    in.SpeedZoomAndroid = t.Float("InputMap", "_speedZoomAndroid", 0.f, 10.f);
    _tuning.Panels.FlowerPanelSpeedTime = t.Float("FlowerSettingsView", "_speedTime", 0.f, 10.f);
    _tuning.Panels.PriceTagSpeedTime = t.Float("PriceConnect", "_speedTime", 0.f, 10.f);
    // The result is discarded on purpose: a layer of 2 lies outside 0 to 1, so this second read
    // makes the tuning record a range error for the key, and the check below then fails the load.
    // Other layers never get here, and an error found earlier is left as it is.
    if (!t.HasError() && _tuning.HexLayer == 2) t.Float("Hex", "_layerHex", 0.f, 1.f);  // layer 2 is ignored by rays
    a.MapData.ClosedHex = t.Color("MapData", "ClosedHex");
    a.MapData.OpenedHex = t.Color("MapData", "OpenedHex");
    a.MapData.HexMaterial.SetColor(t.Color("MapData", "HexMaterial"));
    // Read through the same tuning object, so a mistake in the flower values is caught by the
    // check that follows. MakeTemplates dereferences this pointer and so depends on this step
    // having run.
    _flowerTuning = std::make_unique<FlowerTuning>(ReadFlowerTuning(t));
    if (t.HasError()) {
        if (error) *error = t.GetError();
        return false;
    }
    return true;
}

bool GameContent::LoadInput(const std::filesystem::path& file, std::string* error) {
    std::optional<engine::InputActionAsset> asset = engine::InputActionAsset::LoadFromFile(file.string(), error);
    if (!asset) return false;
    // Every reader finds the Player map's five actions.
    const engine::InputActionMapData* map = asset->FindMap("Player");
    // If the Player map itself is absent, map is null and the first name already counts as not
    // found, so the message then names TouchPosition.
    for (const char* action : {"TouchPosition", "TouchDelta", "Touch", "Move", "Back"}) {
        const bool found = map && std::any_of(map->Actions.begin(), map->Actions.end(),
                                              [action](const engine::InputActionData& a) { return a.Name == action; });
        if (!found) {
            if (error) *error = file.string() + ": the map \"Player\" has no action \"" + action + "\"";
            return false;
        }
    }
    // Handed over only after every action was found, so a rejected file does not replace the asset
    // already in use. The move comes after the last use of map, which points into the asset.
    PlayerInput::UseAsset(std::make_shared<const engine::InputActionAsset>(std::move(*asset)));
    return true;
}

bool GameContent::LoadSounds(const std::filesystem::path& dir, std::string* error) {
    // One clip per sound type, named after it; a missing folder plays nothing.
    _clips.clear();
    _assets->AudioData._allSettings.clear();
    const std::pair<TypeAudio, const char*> kinds[] = {
        {TypeAudio::OpenHex, "OpenHex"}, {TypeAudio::Upgrade, "Upgrade"}, {TypeAudio::NewBuild, "NewBuild"}};
    for (auto [type, name] : kinds) {
        AudioSettings settings;
        settings.TypeAudio = type;
        const std::filesystem::path file = dir / (std::string(name) + ".wav");
        // A file that is absent is skipped without an error, but one that exists and cannot be
        // read as a sound fails the whole load.
        if (std::filesystem::exists(file)) {
            auto clip = std::make_shared<engine::AudioClip>();
            if (!LoadWav(file, *clip, error)) return false;
            settings.AudioClip.push_back(clip);
            // A second share of the clip, which keeps it alive as long as this list does, whatever
            // the settings do with theirs.
            _clips.push_back(clip);
        }
        // Added even when no file was found, so there is an entry for each of the three types,
        // possibly with an empty clip list.
        _assets->AudioData._allSettings.push_back(std::move(settings));
    }
    return true;
}

void GameContent::MakeTemplates() {
    // Destroys the templates of an earlier load. The pointers to them in the factory and the level
    // data dangle until they are set again below, so nothing may build from them in between.
    _templates.clear();
    PoolObject* factory = &_assets->PoolObject;
    _templates.push_back(MakeSoundPlayerTemplate(*factory));
    // The borrowed pointer survives later growth of _templates: the vector moves its unique_ptrs,
    // while the templates they own stay where they are.
    factory->_audioObj = _templates.back().get();
    factory->_audioData = &_assets->AudioData;

    GameAssets& a = *_assets;
    _flowerTemplates = std::make_unique<FlowerTemplates>(FlowerAssetsOf(a), *_flowerTuning);
    _flowerTemplates->WireFactory(*factory);

    HexTileSetup tile = HexTileSetupOf(a);
    tile.SpeedTime = _tuning.HexSpeedTime;
    tile.Radius = _tuning.HexRadius;
    tile.TimeSpeedFlowers = _tuning.HexTimeSpeedFlowers;
    tile.LayerHex = _tuning.HexLayer;
    // Labels take the camera's starting rotation, which is why the level file has to be read
    // before the tile template is made.
    tile.LabelEuler = _level.CameraRotation;
    // Passed by address because the rectangles do not exist yet; BuildInterface fills them in once
    // the wallet and the upgrade cards have been created.
    tile.KeepOut = &_labelKeepOut;
    _hexTile = MakeHexTileTemplate(tile);
    // The map data and the factory share one tile template, owned by _hexTile, so a tile has the
    // same setup whichever of them it is built through.
    a.MapData.Hex = _hexTile.get();
    a.MapData.Flower = &_flowerTemplates->GetFlower();
    a.MapData.Hive = &_flowerTemplates->GetHive();
    factory->_hex = _hexTile.get();
    _healthBar = MakeHealthBarTemplate(_tuning.HealthBar);

    // The level: its tiles from the level file, played as the only level, or in test mode when
    // it came from --level.
    _templates.push_back(std::make_unique<engine::Template>(BuildLevelTemplate(_level, *_hexTile)));
    // The level template made next keeps this address and calls it for each build, so the bare
    // tile template has to stay in _templates beside it even though no level list names it.
    const engine::Template* tiles = _templates.back().get();
    _templates.push_back(std::make_unique<engine::Template>(
        MakeLevelTemplate(*tiles, a, _level, _flowerTuning->Flower.MaxLvl, _flowerTuning->Hive.MaxLvl)));
    LevelsData& levels = a.LevelsData;
    levels._allTutorLevels.clear();
    // The ordinary list and the test slot hold the same template, so the test flag set in
    // LoadLevels cannot lead to different tiles.
    levels._allLevels = {_templates.back().get()};
    levels._testLevel = _templates.back().get();
}

// An empty levelFile selects levels/meadow.json inside the content folder and turns test mode off.
// Any other value is used as a path of its own, not looked up under contentDir, and turns test
// mode on.
bool GameContent::LoadLevels(const std::filesystem::path& contentDir, const std::string& levelFile,
                             std::string* error) {
    const std::filesystem::path file =
        levelFile.empty() ? contentDir / "levels" / "meadow.json" : std::filesystem::path(levelFile);
    if (!LoadLevelFile(file, _level, error)) return false;
    _assets->LevelsData._isTestMode = !levelFile.empty();
    // The camera starts where the level places it; the opening flight takes it to its target.
    _tuning.CameraPosition = _level.CameraPosition;
    _tuning.CameraEuler = _level.CameraRotation;
    return true;
}

// The order matters: BuildInterface passes the camera on to the screen layout, so the camera must
// already be in _parts, and the start-up object needs the finished canvas.
void GameContent::BuildScene(engine::Engine& engine) {
    engine::Scene& scene = engine.GetScene();
    // Forgets the objects of an earlier scene, so no stale pointer remains if a part is not set
    // again.
    _parts = {};

    engine::GameObject* cameraObject = scene.CreateObject("Main Camera");
    engine::Camera* camera = cameraObject->AddComponent<engine::Camera>();
    cameraObject->GetTransform().SetPosition(_tuning.CameraPosition);
    cameraObject->GetTransform().SetEulerAngles(_tuning.CameraEuler);
    camera->SetFieldOfView(_tuning.CameraFieldOfView);
    engine.SetMainCamera(camera);
    _parts.Camera = camera;
    _parts.Flight = AddCameraPreview(scene, *cameraObject, &_assets->TutorData, _level);

    scene.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();

    GameAssets& assets = *_assets;
    InputAssets inputAssets;
    inputAssets.TutorData = &assets.TutorData;
    inputAssets.UiData = &assets.UiData;
    inputAssets.LineMaterial = &_lineMaterial;
    _parts.Input = BuildInputRig(scene, inputAssets, _tuning.Input, _level);

    engine::GameObject* canvas = BuildInterface(scene);

    // Start-up last: it resets the assets, then wakes the interface and builds the level. Its
    // references are wired before it wakes.
    GameAssets& a = *_assets;
    engine::GameObject* start = scene.CreateObject("LevelSetting");
    start->SetActive(false);
    auto* setting = start->AddComponent<LevelSetting>();
    setting->_levelsData = &a.LevelsData;
    setting->_poolObject = &a.PoolObject;
    setting->_statusGame = &a.StatusGame;
    setting->_coinData = &a.CoinData;
    setting->_mainCanvas = canvas;
    setting->_tutorData = &a.TutorData;
    // Activation is what wakes LevelSetting; a field assigned after this line would come too late
    // for its waking code.
    start->SetActive(true);
}

// Blocks are created from back to front, since later children of the canvas cover earlier ones;
// moving a block changes what hides what. Everything is wired while the canvas is inactive, and
// the canvas is returned still inactive.
engine::GameObject* GameContent::BuildInterface(engine::Scene& scene) {
    GameAssets& a = *_assets;
    // The main canvas stays inactive until start-up wakes it, after the resets.
    engine::GameObject* canvasObject = scene.CreateObject("MainCanvas");
    canvasObject->SetActive(false);
    auto* canvas = canvasObject->AddComponent<engine::Canvas>(engine::CanvasRenderMode::ScreenSpace);
    canvas->SetScaleMode(engine::CanvasScaleMode::ScaleWithScreenSize);
    canvas->SetReferenceResolution({720.f, 1280.f});
    canvas->SetMatchWidthOrHeight(0.5f);
    engine::Transform* root = &canvasObject->GetTransform();
    _parts.MainCanvas = canvasObject;

    // The play screen: the two global upgrades at the bottom.
    // Active from the start, under the menu: the upgrade buttons set the income and the speed
    // when they wake, before the first bee flies.
    engine::GameObject* play = UiObject(scene, "PlayUI", root, Fill());
    play->AddComponent<PlayUI>()->_statusGame = &a.StatusGame;
    _parts.Play = play;
    auto upgradeButton = [&](const char* name, const char* title, Coins::TypeUpgrade type, const SceneTuning::Upgrade& tune,
                             float x, engine::ImageShape icon) {
        engine::Button* button =
            UiButton(scene, name, &play->GetTransform(), At({0.5f, 0.f}, {300.f, 150.f}, {x, 110.f}), kHoney, 30.f);
        engine::Transform* b = &button->GetTransform();
        engine::ProceduralImage* secondBack =
            UiPanel(scene, "SecondBack", b, At({0.5f, 0.5f}, {284.f, 134.f}), kLeaf, 24.f);
        // The plate covers all of the button but an 8 unit rim (284 by 134 inside 300 by 150), so
        // it must let presses through to the button beneath.
        secondBack->SetRaycastTarget(false);
        // Icon on the left; title above the price on the right.
        auto at = [](Vector2 anchor, Vector2 size, Vector2 pos) { return RectSpec{anchor, anchor, {0.5f, 0.5f}, size, pos}; };
        // Positions are those of an element's centre, measured from its anchor. Across the 300
        // wide card the icon spans 28 to 100, the title 100 to 290, the coin 118 to 152 and the
        // price 162 to 282, so a wider icon would run into the title.
        UiImage(scene, "Icon", b, at({0.f, 0.5f}, {72.f, 72.f}, {64.f, 0.f}), icon, kWhite);
        UiText(scene, "Title", b, at({0.f, 1.f}, {190.f, 50.f}, {195.f, -48.f}), title, 36.f, kWhite, true);
        UiImage(scene, "PriceCoin", b, at({0.f, 0.f}, {34.f, 34.f}, {135.f, 46.f}), engine::ImageShape::Coin, kHoney);
        engine::Text* price = UiText(scene, "Price", b, at({0.f, 0.f}, {120.f, 50.f}, {222.f, 46.f}), "0", 34.f,
                                     kWhite, true, engine::TextAlignment::Left);
        // Added under the inactive canvas, so the references and prices below are in place before
        // the button wakes and sets its upgrade.
        auto* upgrade = button->GetGameObject().AddComponent<Coins::UpgradeButton>();
        upgrade->_poolObject = &a.PoolObject;
        upgrade->_typeUpgrade = type;
        upgrade->_upgradeData = &a.UpgradeData;
        upgrade->_coinData = &a.CoinData;
        upgrade->_defaultPrice = tune.DefaultPrice;
        upgrade->_increasePrice = tune.IncreasePrice;
        upgrade->_increaseValue = tune.IncreaseValue;
        upgrade->_price = price;
        upgrade->_btn = button;
        upgrade->_secondBack = secondBack;
        return button;
    };
    // The cards are 300 wide and centred 165 either side of the middle, which leaves a gap of 30
    // between them and 45 to each edge of the 720 wide reference screen.
    _parts.IncomeButton =
        upgradeButton("IncomeButton", "Income", Coins::TypeUpgrade::Income, _tuning.Income, -165.f, engine::ImageShape::Coin);
    _parts.SpeedButton =
        upgradeButton("SpeedButton", "Speed", Coins::TypeUpgrade::Speed, _tuning.Speed, 165.f, engine::ImageShape::Bee);

    // The lesson's hints over the map, under the menu and every panel.
    _parts.Hints = BuildTutorialHints(scene, root, &a.TutorData, _tuning.Tutorial);

    // The menu screen: a title and the start button over the map.
    engine::GameObject* menu = UiObject(scene, "MenuUI", root, Fill());
    auto* menuUI = menu->AddComponent<MenuUI>();
    menuUI->_statusGame = &a.StatusGame;
    menuUI->_playUI = play;
    _parts.Menu = menu;
    // Created before the title and the button so that it darkens the map and the play screen but
    // not the menu's own controls.
    UiPanel(scene, "Shade", &menu->GetTransform(), Fill(), Color{0.05f, 0.08f, 0.02f, 0.35f}, 0.f);
    engine::Text* title = UiText(scene, "Title", &menu->GetTransform(), At({0.5f, 1.f}, {600.f, 120.f}, {0.f, -200.f}),
                                 "Hexhive", 96.f, kHoney, true);
    engine::Button* start =
        UiButton(scene, "StartButton", &menu->GetTransform(), At({0.5f, 0.f}, {360.f, 130.f}, {0.f, 380.f}), kLeaf, 64.f);
    UiImage(scene, "PlayIcon", &start->GetTransform(), At({0.f, 0.5f}, {60.f, 60.f}, {70.f, 0.f}),
            engine::ImageShape::Play, kWhite);
    UiText(scene, "Label", &start->GetTransform(), At({0.5f, 0.5f}, {220.f, 90.f}, {30.f, 0.f}), "PLAY", 60.f, kWhite, true);
    start->OnClick().AddPersistentListener(engine::Callback::Of<&MenuUI::StartGame>(menuUI));
    _parts.StartButton = start;

    // The wallet at the top, over the menu's shade and under the settings screen.
    engine::ProceduralImage* coinPanel =
        UiPanel(scene, "CoinPanel", root, At({0.5f, 1.f}, {300.f, 84.f}, {0.f, -70.f}), kPanel, 42.f);
    coinPanel->SetRaycastTarget(false);
    engine::Transform* coinRoot = &coinPanel->GetTransform();
    UiImage(scene, "CoinIcon", coinRoot, At({0.f, 0.5f}, {60.f, 60.f}, {46.f, 0.f}), engine::ImageShape::Coin, kHoney);
    engine::Text* coinText =
        UiText(scene, "CoinText", coinRoot, At({0.5f, 0.5f}, {170.f, 70.f}, {50.f, 0.f}), "0", 48.f, kWhite, true);
    auto* coinView = coinPanel->GetGameObject().AddComponent<Coins::CoinView>();
    coinView->_coinData = &a.CoinData;
    coinView->_coin = coinText;
    _parts.CoinLabel = coinText;
    // The point is the wallet's own place on the 720 by 1280 reference screen: 360 is half the
    // width, and 1210 is the height less the panel's offset of 70. If the panel moves in the
    // layout above, this has to follow.
    a.PoolObject.InitUI(root, Vector3(360.f, 1210.f, 0.f));

    // The settings screen, opened from the menu.
    engine::GameObject* settings = UiObject(scene, "SettingsUI", root, Fill());
    settings->SetActive(false);
    auto* settingsUI = settings->AddComponent<SettingsUI>();
    _parts.Settings = settings;
    UiPanel(scene, "Shade", &settings->GetTransform(), Fill(), Color{0.f, 0.f, 0.f, 0.45f}, 0.f);
    engine::ProceduralImage* box = UiPanel(scene, "Box", &settings->GetTransform(),
                                           At({0.5f, 0.5f}, {520.f, 560.f}), Color{1.f, 0.96f, 0.86f, 1.f}, 40.f);
    engine::Transform* boxT = &box->GetTransform();
    UiText(scene, "Title", boxT, At({0.5f, 1.f}, {400.f, 80.f}, {0.f, -40.f}), "Settings", 56.f, kInk, true);
    // Builds one switch with its two icons in the same spot, so only one of them can sensibly be
    // visible at a time. The reference parameters write the icon objects straight into the fields
    // of SettingsUI.
    auto toggle = [&](const char* name, float y, engine::ImageShape on, engine::ImageShape off,
                      engine::GameObject*& onObj, engine::GameObject*& offObj) {
        engine::Button* b = UiButton(scene, name, boxT, At({0.5f, 1.f}, {380.f, 110.f}, {0.f, y}), kHoney, 30.f);
        onObj = &UiImage(scene, "On", &b->GetTransform(), At({0.5f, 0.5f}, {80.f, 80.f}), on, kWhite)->GetGameObject();
        offObj = &UiImage(scene, "Off", &b->GetTransform(), At({0.5f, 0.5f}, {80.f, 80.f}), off, kInk)->GetGameObject();
        return b;
    };
    // The switches are 110 high and 130 apart, at -140 and -270, which leaves 20 between them.
    engine::Button* sound = toggle("Sound", -140.f, engine::ImageShape::SoundOn, engine::ImageShape::SoundOff,
                                   settingsUI->_soundON, settingsUI->_soundOFF);
    engine::Button* vibro = toggle("Vibration", -270.f, engine::ImageShape::VibrationOn,
                                   engine::ImageShape::VibrationOff, settingsUI->_vibroON, settingsUI->_vibroOFF);
    sound->OnClick().AddPersistentListener(engine::Callback::Of<&SettingsUI::TurnSound>(settingsUI));
    vibro->OnClick().AddPersistentListener(engine::Callback::Of<&SettingsUI::TurnVibro>(settingsUI));
    engine::Button* back = UiButton(scene, "Back", boxT, At({0.5f, 0.f}, {220.f, 90.f}, {-120.f, 60.f}), kLeaf, 30.f);
    UiText(scene, "Label", &back->GetTransform(), At({0.5f, 0.5f}, {200.f, 80.f}), "Back", 40.f, kWhite, true);
    back->OnClick().AddPersistentListener(engine::Callback::Of<&SettingsUI::Back>(settingsUI));
    engine::Button* privacy =
        UiButton(scene, "Privacy", boxT, At({0.5f, 0.f}, {220.f, 90.f}, {120.f, 60.f}), kHoney, 30.f);
    UiText(scene, "Label", &privacy->GetTransform(), At({0.5f, 0.5f}, {200.f, 80.f}), "Privacy", 36.f, kWhite, true);
    const std::string address = _tuning.PrivacyAddress;
    // The address is captured by value because the listener outlives this function; a reference to
    // the local string would dangle by the first press.
    privacy->OnClick().AddPersistentListener([settingsUI, address] { settingsUI->OpenURL(address); });
    settingsUI->_menuUI = menu;
    engine::Button* gear =
        UiButton(scene, "SettingsButton", &menu->GetTransform(), At({1.f, 1.f}, {96.f, 96.f}, {-70.f, -70.f}), kPanel, 48.f);
    UiImage(scene, "Gear", &gear->GetTransform(), At({0.5f, 0.5f}, {64.f, 64.f}), engine::ImageShape::Gear, kWhite);
    gear->OnClick().AddPersistentListener(engine::Callback::Of<&SettingsUI::ShowSettings>(settingsUI));
    // The gear is a child of the menu and vanishes with it, so it cannot be pressed again while
    // the menu is hidden. SettingsUI was given the menu just above, since this listener only hides
    // it.
    gear->OnClick().AddPersistentListener([menu] { menu->SetActive(false); });

    // The flower panel and the price tag over the hints; the exit prompt over everything.
    PanelAssets panels;
    panels.TutorData = &a.TutorData;
    panels.UiData = &a.UiData;
    panels.CoinData = &a.CoinData;
    _parts.FlowerPanel = BuildFlowerPanel(scene, root, panels, _tuning.Panels);
    _parts.PriceTag = BuildPriceTag(scene, root, panels, _tuning.Panels);
    _parts.ExitPrompt = BuildExitPrompt(scene, root);

    // The fixed controls follow the screen's shape.
    auto* layout = canvasObject->AddComponent<ScreenLayout>();
    // Wired at the end because it needs the finished wallet, cards, title and start button, as
    // well as the camera that BuildScene stored earlier.
    layout->_canvas = canvas;
    layout->_wallet = coinPanel->GetRect();
    layout->_incomeCard = _parts.IncomeButton->GetGameObject().GetComponent<engine::UiRect>();
    layout->_speedCard = _parts.SpeedButton->GetGameObject().GetComponent<engine::UiRect>();
    layout->_title = title->GetRect();
    layout->_play = start->GetGameObject().GetComponent<engine::UiRect>();
    layout->_camera = _parts.Camera;
    // The same value BuildScene gave the camera, so the layout and the camera start from one field
    // of view.
    layout->_fieldOfView = _tuning.CameraFieldOfView;
    _parts.Layout = layout;
    // Completes the area whose address the tile template was given in MakeTemplates. The
    // assignment replaces the rectangles of an earlier scene; the new ones belong to this canvas
    // and are valid only while it exists.
    _labelKeepOut.Rects = {layout->_wallet, layout->_incomeCard, layout->_speedCard};
    return canvasObject;
}

}  // namespace content
