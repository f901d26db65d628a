#pragma once
// The templates of the flower side of the game, as the editor would author them: the flower and
// hive nodes, the road piece, the bee, the aim marker, the floating income icon, and a model for
// every flower and hive level from 1 to the maximum. Built in code from the engine's meshes.
//
// Node layout (local to the node's root, which stands on its tile's top face):
//   root        Flower, FlowerSettings, FlowerPrices, FlowerView, a solid sphere (radius 0.6 at
//               height 0.45) that encloses the root point, so rays cast from it miss the node
//   Connection  height 0.3: where other nodes' roads aim
//   Roads       height 0.3: FlowerConnection and FlowerSpawner; the road length is measured
//               from here. SpawnRoad (the pivot turned toward a new neighbour) holds SpawnPos,
//               0.3 ahead and 0.12 to the right, so the two roads of a connection run side by side
//   Punch       PunchScaleFX, and the hidden placeholder mesh
//     Model     FlowerView's model container; the level model hangs here
//   CoinPoint   height 1.3: where the income icon rises
// A road piece runs along its local z from its pivot (z scale = length, from 0 when laid), with
// a thin solid box and the bee spawn point 0.2 above it facing along the road. A bee is a small
// trigger sphere that flies on the height of the spawn point, straight through the target's
// sphere.

#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "pooling/FlowerModels.h"

class PoolObject;
class Tuning;
class UiData;

namespace Coins {
class CoinData;
class UpgradeData;
}  // namespace Coins
namespace Price {
class PriceData;
}
namespace Tutor {
class TutorData;
}
namespace Map {
class SaveData;
}
namespace Bees {
class MapBounds;
}

namespace content {

// The data assets the templates are wired to. Any may be left empty; what needs it then does
// nothing (a node without a wallet pays nobody).
struct FlowerAssets {
    ::PoolObject* PoolObject = nullptr;
    Coins::CoinData* CoinData = nullptr;
    Price::PriceData* PriceData = nullptr;
    Coins::UpgradeData* UpgradeData = nullptr;
    Tutor::TutorData* TutorData = nullptr;
    Map::SaveData* SaveData = nullptr;
    ::UiData* UiData = nullptr;
    Bees::MapBounds* MapBounds = nullptr;
};

// The editor values of one node template (the flower or the hive).
struct NodeTuning {
    bool IsConnectWithHive = false;  // Flower._isConnectWithHive
    int Lvl = 1;                     // FlowerSettings._lvl
    int MaxLvl = 8;                  // FlowerSettings._maxLvl
    std::string Name = "Flower";     // FlowerSettings._name
    float PriceUpLvl = 0;            // FlowerSettings._priceUpLvl (replaced on creation)
    float CoolDown = 2.f;            // FlowerSpawner._coolDown
    float DecreasingCooldown = 0.9f; // FlowerSpawner._decreasingCooldown
    int SpawnerLvl = 1;              // FlowerSpawner._lvl
};

struct FlowerTuning {
    NodeTuning Flower;
    NodeTuning Hive{true, 1, 10, "Hive", 0, 2.f, 0.9f, 1};
    float RoadSpeedTime = 1.f;            // FlowerConnection._speedTime
    float ViewSpeedTime = 0.25f;          // FlowerView._speedTime
    float PunchIncreasePercent = 0.2f;    // PunchScaleFX._increasePercent (node)
    float PunchSpeedTime = 0.1f;          // PunchScaleFX._speedTime (node)
    engine::Color AimError{1.f, 0.3f, 0.25f, 1.f};    // AimFX._error
    engine::Color AimConnect{0.4f, 1.f, 0.4f, 1.f};   // AimFX._connect
    float AimSpeedTime = 0.2f;                        // AimFX._speedTime
    float BeeTimeScale = 0.25f;   // Bee._timeScale
    float BeeMinScale = 0.85f;    // Bee._minScale
    float BeeMaxScale = 1.15f;    // Bee._maxScale
    float MinLeftY = -30.f;       // BeeAnimation._minLeftY
    float MaxLeftY = 30.f;        // BeeAnimation._maxLeftY
    float MinRightY = 30.f;       // BeeAnimation._minRightY
    float MaxRightY = -30.f;      // BeeAnimation._maxRightY
    float SpeedWings = 0.06f;     // BeeAnimation._speedWings
    float TargetMoveY = 0.04f;    // BeeAnimation._targetMoveY
    float SpeedMove = 0.35f;      // BeeAnimation._speedMove
    float IncomeSpeedUp = 0.8f;   // IncomeUI._speedUp
    float IncomeTimeSpeed = 0.2f; // IncomeUI._timeSpeed
    float IncomeDelay = 0.6f;     // IncomeUI._delay
    engine::Color IncomeTargetColor{1.f, 0.85f, 0.2f, 0.f};  // IncomeUI._targetColor
};

// Reads every value above from the tuning file: classes "Flower.Flower" / "Flower.Hive",
// "FlowerSettings.Flower" / ".Hive", "FlowerSpawner.Flower" / ".Hive", "FlowerConnection",
// "FlowerView", "PunchScaleFX.Node", "AimFX", "Bee", "BeeAnimation", "IncomeUI", one key per
// field named as the field. A missing or ill-typed value is left to the tuning's error.
FlowerTuning ReadFlowerTuning(Tuning& tuning);

class FlowerTemplates {
public:
    FlowerTemplates(const FlowerAssets& assets, const FlowerTuning& tuning);
    ~FlowerTemplates();
    FlowerTemplates(const FlowerTemplates&) = delete;
    FlowerTemplates& operator=(const FlowerTemplates&) = delete;

    // Hands the factory its road, bee, income, flower, hive and aim templates and both model
    // lists. The templates must outlive the factory's use of them.
    void WireFactory(::PoolObject& factory) const;

    const engine::Template& GetFlower() const { return *_flower; }
    const engine::Template& GetHive() const { return *_hive; }
    const engine::Template& GetRoad() const { return *_road; }
    const engine::Template& GetBee() const { return *_bee; }
    const engine::Template& GetAim() const { return *_aim; }
    const engine::Template& GetIncome() const { return *_income; }
    // One entry per level from 1 to the template's maximum level.
    const std::vector<FlowerModels>& GetFlowerModels() const { return _flowerModels; }
    const std::vector<FlowerModels>& GetHiveModels() const { return _hiveModels; }

private:
    engine::GameObject* BuildNode(engine::Scene& scene, bool isHive) const;
    engine::GameObject* BuildRoad(engine::Scene& scene) const;
    engine::GameObject* BuildBee(engine::Scene& scene) const;
    engine::GameObject* BuildAim(engine::Scene& scene) const;
    engine::GameObject* BuildIncome(engine::Scene& scene) const;
    void MakeModels(bool isHive, int maxLvl);

    FlowerAssets _assets;
    FlowerTuning _tuning;
    struct Meshes;
    std::unique_ptr<Meshes> _meshes;
    std::unique_ptr<engine::Template> _flower, _hive, _road, _bee, _aim, _income;
    std::vector<std::unique_ptr<engine::Template>> _models;
    std::vector<FlowerModels> _flowerModels, _hiveModels;
};

}  // namespace content
