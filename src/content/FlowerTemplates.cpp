/*
 * Builds in code the objects the flower game spawns: nodes, roads, bees, the aim marker and the
 * income sign. ReadFlowerTuning first collects the numbers; the constructor then makes the shared
 * meshes and wraps each builder in a template, and WireFactory hands the templates to the pool's
 * factory. A builder creates its objects and components first and fills in their fields
 * afterwards, because the components refer to one another. The templates and meshes belong to
 * FlowerTemplates, which must therefore outlive their use by the factory.
 */
#include "content/FlowerTemplates.h"

#include <algorithm>

#include "content/Icons.h"
#include "content/Models.h"
#include "content/StateCues.h"
#include "content/Tuning.h"
#include "content/UiBuild.h"
#include "effects/IncomeUI.h"
#include "effects/PunchScaleFX.h"
#include "effects/RotateCanvas.h"
#include "engine/Collider.h"
#include "engine/Meshes.h"
#include "engine/Ui.h"
#include "flowers/AimFX.h"
#include "flowers/Bee.h"
#include "flowers/BeeAnimation.h"
#include "flowers/Flower.h"
#include "flowers/FlowerConnection.h"
#include "flowers/FlowerPrices.h"
#include "flowers/FlowerSettings.h"
#include "flowers/FlowerSpawner.h"
#include "flowers/FlowerView.h"
#include "flowers/Road.h"
#include "pooling/PoolObject.h"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Scene;
using engine::Vector3;
namespace meshes = engine::meshes;

namespace {

constexpr float kNodeRadius = 0.6f;
// With the radius and height around it, this centre puts the capsule between -0.65 and 1.55; the
// round caps take 0.6 at each end, which leaves -0.05 to 0.95 straight. Changing one of the three
// moves that range.
constexpr float kNodeCenterY = 0.45f;
constexpr float kNodeHeight = 2.2f;  // its straight part runs from just below the root to 0.95 above
// Shared by a node's Connection point and its Roads object, which keeps the two level with each
// other.
constexpr float kRoadY = 0.3f;
// Roads start on the node's centre line, so both halves of a connection lie on one line.
constexpr Vector3 kSpawnPosOffset{0.f, 0.f, 0.f};
// From a node's centre to where its roads are drawn: its model's reach at road height.
constexpr float kHiveRoadClearance = 0.5f;
constexpr float kFlowerRoadClearance = 0.22f;
// Width and thickness size both the road's mesh and its collider, so the two stay equal.
constexpr float kRoadWidth = 0.16f;
constexpr float kRoadThickness = 0.03f;
// Measured from the road's root, not from the ground.
constexpr float kBeeAboveRoad = 0.2f;
constexpr float kBeeRadius = 0.15f;
constexpr float kCoinPointY = 1.3f;

const Color kWhite{1.f, 1.f, 1.f, 1.f};
const Color kRoadColor{0.96f, 0.82f, 0.42f, 1.f};
const Color kAimColor{1.f, 0.95f, 0.65f, 1.f};
const Color kCoinColor{1.f, 0.78f, 0.18f, 1.f};

// The position is local to the parent, so the child moves, turns and scales with it.
GameObject* Child(Scene& scene, const std::string& name, engine::Transform* parent, const Vector3& position) {
    GameObject* go = scene.CreateObject(name, parent);
    go->GetTransform().SetLocalPosition(position);
    return go;
}

// Both kinds of node use the same components, so only the end of the section name differs: "Hive"
// reads Flower.Hive, FlowerSettings.Hive and FlowerSpawner.Hive.
NodeTuning ReadNode(Tuning& t, const std::string& which) {
    NodeTuning n;
    n.IsConnectWithHive = t.Bool("Flower." + which, "_isConnectWithHive");
    const std::string settings = "FlowerSettings." + which;
    n.Lvl = t.Int(settings, "_lvl", 1, 100);
    n.MaxLvl = t.Int(settings, "_maxLvl", 1, 100);
    n.Name = t.String(settings, "_name");
    n.PriceUpLvl = t.Float(settings, "_priceUpLvl", 0.f, 1e12f);
    const std::string spawner = "FlowerSpawner." + which;
    n.CoolDown = t.Float(spawner, "_coolDown", 0.f, 3600.f);
    n.DecreasingCooldown = t.Float(spawner, "_decreasingCooldown", 0.f, 1.f);
    // The spawner's starting level is a value of its own, read apart from the _lvl of the
    // settings; nothing here ties the two together.
    n.SpawnerLvl = t.Int(spawner, "_lvl", 1, 100);
    return n;
}

}  // namespace

// Only the two ReadNode calls tell flowers and hives apart; the values below them, such as the
// punch and the view's time, apply to both kinds.
FlowerTuning ReadFlowerTuning(Tuning& t) {
    FlowerTuning f;
    f.Flower = ReadNode(t, "Flower");
    f.Hive = ReadNode(t, "Hive");
    f.RoadSpeedTime = t.Float("FlowerConnection", "_speedTime", 0.f, 60.f);
    f.ViewSpeedTime = t.Float("FlowerView", "_speedTime", 0.f, 60.f);
    f.PunchIncreasePercent = t.Float("PunchScaleFX.Node", "_increasePercent", 0.f, 10.f);
    f.PunchSpeedTime = t.Float("PunchScaleFX.Node", "_speedTime", 0.f, 60.f);
    f.AimError = t.Color("AimFX", "_error");
    f.AimConnect = t.Color("AimFX", "_connect");
    f.AimSpeedTime = t.Float("AimFX", "_speedTime", 0.f, 60.f);
    f.BeeTimeScale = t.Float("Bee", "_timeScale", 0.f, 60.f);
    f.BeeMinScale = t.Float("Bee", "_minScale", 0.f, 100.f);
    f.BeeMaxScale = t.Float("Bee", "_maxScale", 0.f, 100.f);
    f.MinLeftY = t.Float("BeeAnimation", "_minLeftY", -360.f, 360.f);
    f.MaxLeftY = t.Float("BeeAnimation", "_maxLeftY", -360.f, 360.f);
    f.MinRightY = t.Float("BeeAnimation", "_minRightY", -360.f, 360.f);
    f.MaxRightY = t.Float("BeeAnimation", "_maxRightY", -360.f, 360.f);
    // The two animation speeds have a lower bound of 0.001 where the other times here have 0,
    // which puts zero outside their range.
    f.SpeedWings = t.Float("BeeAnimation", "_speedWings", 0.001f, 60.f);
    f.TargetMoveY = t.Float("BeeAnimation", "_targetMoveY", -10.f, 10.f);
    f.SpeedMove = t.Float("BeeAnimation", "_speedMove", 0.001f, 60.f);
    f.IncomeSpeedUp = t.Float("IncomeUI", "_speedUp", 0.f, 100.f);
    f.IncomeTimeSpeed = t.Float("IncomeUI", "_timeSpeed", 0.f, 60.f);
    f.IncomeDelay = t.Float("IncomeUI", "_delay", 0.f, 60.f);
    f.IncomeTargetColor = t.Color("IncomeUI", "_targetColor");
    return f;
}

// The geometry, made once in the constructor and shared by the objects built from it, so a new bee
// or road needs no mesh of its own.
struct FlowerTemplates::Meshes {
    std::shared_ptr<const engine::Mesh> Placeholder;
    std::shared_ptr<const engine::Mesh> Road;
    std::shared_ptr<const engine::Mesh> BeeBody;
    std::shared_ptr<const engine::Mesh> WingLeft;
    std::shared_ptr<const engine::Mesh> WingRight;
    std::vector<std::shared_ptr<const engine::Mesh>> Models;  // kept alive for the model templates
};

FlowerTemplates::FlowerTemplates(const FlowerAssets& assets, const FlowerTuning& tuning)
    : _assets(assets), _tuning(tuning), _meshes(std::make_unique<Meshes>()) {
    Meshes& m = *_meshes;
    m.Placeholder = meshes::Share(meshes::Disc(12), "NodePlaceholder");
    // Unit length along z from the pivot, so the piece's z scale is the road's length.
    m.Road = meshes::Share(
        meshes::Transformed(meshes::Box(), meshes::Trs(Vector3(0, 0, 0.5f), Vector3(0.f),
                                                       Vector3(kRoadWidth, kRoadThickness, 1.f))),
        "Road");
    m.BeeBody = meshes::Share(models::BeeBody(), "BeeBody");
    // The wings hang from mounts turned +90 about x (see BuildBee); turned back here, they lie flat.
    m.WingLeft = meshes::Share(meshes::Transformed(models::BeeWing(), meshes::Trs(Vector3(0.f), Vector3(-90.f, 0, 0))),
                               "BeeWingLeft");
    // The x scale of -1 mirrors the wing, so one shape serves both sides.
    m.WingRight = meshes::Share(meshes::Transformed(models::BeeWing(), meshes::Trs(Vector3(0.f), Vector3(-90.f, 0, 0),
                                                                                   Vector3(-1.f, 1.f, 1.f))),
                                "BeeWingRight");

    // The builders capture this object and read its meshes, assets and tuning when they run. Those
    // must be ready first, and the object must stay at its address for as long as the templates
    // are used.
    _flower = std::make_unique<engine::Template>("Flower", [this](Scene& s) { return BuildNode(s, false); });
    _hive = std::make_unique<engine::Template>("Hive", [this](Scene& s) { return BuildNode(s, true); });
    _road = std::make_unique<engine::Template>("Road", [this](Scene& s) { return BuildRoad(s); });
    _bee = std::make_unique<engine::Template>("Bee", [this](Scene& s) { return BuildBee(s); });
    _aim = std::make_unique<engine::Template>("AimFX", [this](Scene& s) { return BuildAim(s); });
    _income = std::make_unique<engine::Template>("IncomeUI", [this](Scene& s) { return BuildIncome(s); });
    // The larger of the two levels counts, so a node tuned to start above its maximum still has a
    // model: a maximum of 5 and a start of 7 give models 1 to 7.
    MakeModels(false, std::max(_tuning.Flower.MaxLvl, _tuning.Flower.Lvl));
    MakeModels(true, std::max(_tuning.Hive.MaxLvl, _tuning.Hive.Lvl));
}

// Defined here, where Meshes is a complete type, as the unique_ptr needs in order to delete it.
FlowerTemplates::~FlowerTemplates() = default;

// Makes one mesh and one template for each level from 1 to maxLvl. The list for the kind holds
// plain pointers to them, while _models owns the templates of both kinds.
void FlowerTemplates::MakeModels(bool isHive, int maxLvl) {
    std::vector<FlowerModels>& list = isHive ? _hiveModels : _flowerModels;
    list.clear();
    for (int lvl = 1; lvl <= maxLvl; ++lvl) {
        auto mesh = meshes::Share(isHive ? models::HiveModel(lvl) : models::FlowerModel(lvl),
                                  (isHive ? "HiveModel" : "FlowerModel") + std::to_string(lvl));
        _meshes->Models.push_back(mesh);
        const std::string name = (isHive ? "HiveModel" : "FlowerModel") + std::to_string(lvl);
        // Mesh and name are captured by value, because the loop's own variables are gone by the
        // time a later spawn runs this.
        _models.push_back(std::make_unique<engine::Template>(name, [mesh, name](Scene& s) {
            GameObject* go = s.CreateObject(name);
            go->AddComponent<engine::MeshRenderer>(mesh, engine::Material(kWhite));
            return go;
        }));
        // The pointer stays valid as _models grows: the vector moves its unique_ptrs, not the
        // templates they own.
        list.push_back(FlowerModels{lvl, _models.back().get()});
    }
}

// Hands over plain pointers, so the factory owns nothing here. The node models travel as lists in
// level order, which the constructor has already filled.
void FlowerTemplates::WireFactory(::PoolObject& factory) const {
    factory._lineConnect = _road.get();
    factory._bee = _bee.get();
    factory._incomeUI = _income.get();
    factory._flower = _flower.get();
    factory._hive = _hive.get();
    factory._aimFX = _aim.get();
    factory._allFlowerModels = _flowerModels;
    factory._allHivesModels = _hiveModels;
}

// Flower and hive share this one layout and differ in name, tuning, the _isHive flag and road
// clearance. Under the root sit Connection, Roads with the spawn points, Punch with the visible
// parts, and CoinPoint.
GameObject* FlowerTemplates::BuildNode(Scene& scene, bool isHive) const {
    const NodeTuning& tune = isHive ? _tuning.Hive : _tuning.Flower;
    GameObject* root = scene.CreateObject(isHive ? "Hive" : "Flower");
    engine::Transform* r = &root->GetTransform();
    auto* flower = root->AddComponent<Flowers::Flower>();
    // The level component first: the prices copy its upgrade price when they wake.
    auto* settings = root->AddComponent<Flowers::FlowerSettings>();
    auto* prices = root->AddComponent<Flowers::FlowerPrices>();
    auto* view = root->AddComponent<Flowers::FlowerView>();
    // Upright, so that it encloses the root: a drag's level ray from one node's root toward any
    // point of another node's collider meets that collider.
    auto* collider = root->AddComponent<engine::CapsuleCollider>(kNodeRadius, kNodeHeight);
    // Lifts the capsule so that its straight part, not the rounded lower cap, surrounds the height
    // at which roads are drawn.
    collider->SetCenter(Vector3(0, kNodeCenterY, 0));

    GameObject* connection = Child(scene, "Connection", r, Vector3(0, kRoadY, 0));
    GameObject* roads = Child(scene, "Roads", r, Vector3(0, kRoadY, 0));
    // SpawnPos hangs below SpawnRoad, so turning or moving SpawnRoad carries the spawn point
    // along. The connection component receives both.
    GameObject* spawnRoad = Child(scene, "SpawnRoad", &roads->GetTransform(), Vector3(0.f));
    GameObject* spawnPos = Child(scene, "SpawnPos", &spawnRoad->GetTransform(), kSpawnPosOffset);
    auto* builder = roads->AddComponent<Roads::FlowerConnection>();
    auto* spawner = roads->AddComponent<Flowers::FlowerSpawner>();
    // A separate level for the punch effect: it is given this object as its _model, so scaling it
    // changes the placeholder and the model but leaves the root's collider and the roads alone.
    GameObject* punch = Child(scene, "Punch", r, Vector3(0.f));
    auto* placeholder = punch->AddComponent<engine::MeshRenderer>(_meshes->Placeholder, engine::Material(kWhite));
    auto* punchFx = punch->AddComponent<Extension::PunchScaleFX>();
    // Empty at first. The view receives it together with the placeholder's renderer and the pool,
    // which holds the models by level.
    GameObject* model = Child(scene, "Model", &punch->GetTransform(), Vector3(0.f));
    GameObject* coinPoint = Child(scene, "CoinPoint", r, Vector3(0, kCoinPointY, 0));

    const FlowerAssets& a = _assets;
    // From here on only fields are set. Settings, prices, view and spawner refer to each other or
    // to the flower, so all of them had to exist before the first assignment. A new component
    // needs its links added here as well, since nothing else in this builder connects them.
    flower->_tutorData = a.TutorData;
    flower->_poolObject = a.PoolObject;
    flower->_saveData = a.SaveData;
    flower->_isHive = isHive;
    flower->_isConnectWithHive = tune.IsConnectWithHive;
    flower->_flowerConnection = builder;
    flower->Connection = &connection->GetTransform();
    flower->_flowerSettings = settings;
    flower->_mapBounds = a.MapBounds;

    settings->_poolObject = a.PoolObject;
    settings->_flower = flower;
    settings->_priceData = a.PriceData;
    settings->_flowerView = view;
    settings->_flowerPrices = prices;
    settings->_flowerSpawner = spawner;
    settings->_lvl = tune.Lvl;
    settings->_maxLvl = tune.MaxLvl;
    settings->_name = tune.Name;
    settings->_priceUpLvl = tune.PriceUpLvl;

    prices->_upgradeData = a.UpgradeData;
    prices->_poolObject = a.PoolObject;
    prices->_coinData = a.CoinData;
    prices->_uiData = a.UiData;
    prices->_priceData = a.PriceData;
    prices->_flowerSettings = settings;
    // The point 1.3 above the root; as a child of the root, not of Punch, it stays put while the
    // node is punched.
    prices->_spawnCoinFX = &coinPoint->GetTransform();
    prices->_punchScaleFX = punchFx;

    view->_poolObject = a.PoolObject;
    view->_flower = flower;
    view->_model = &model->GetTransform();
    view->_meshRenderer = placeholder;
    view->_speedTime = _tuning.ViewSpeedTime;

    builder->_poolObject = a.PoolObject;
    builder->_flowerSpawner = spawner;
    builder->_speedTime = _tuning.RoadSpeedTime;
    builder->_spawnRoad = &spawnRoad->GetTransform();
    builder->_spawnPos = &spawnPos->GetTransform();
    // Hives reach further out at road height, so their roads start being drawn 0.5 from the
    // centre, against 0.22 for a flower.
    builder->_roadClearance = isHive ? kHiveRoadClearance : kFlowerRoadClearance;

    spawner->_poolObject = a.PoolObject;
    spawner->_flower = flower;
    spawner->_coolDown = tune.CoolDown;
    spawner->_decreasingCooldown = tune.DecreasingCooldown;
    spawner->_lvl = tune.SpawnerLvl;

    punchFx->_increasePercent = _tuning.PunchIncreasePercent;
    punchFx->_speedTime = _tuning.PunchSpeedTime;
    punchFx->_model = &punch->GetTransform();
    return root;
}

// Builds a road whose root scale is its length. The collider on the root covers the whole of it,
// while the drawn part is a child that can be fitted on its own.
GameObject* FlowerTemplates::BuildRoad(Scene& scene) const {
    GameObject* root = scene.CreateObject("Road");
    // Laid from nothing: the builder grows its z scale to the road's length.
    root->GetTransform().SetLocalScale(Vector3(1.f, 1.f, 0.f));
    auto* box = root->AddComponent<engine::BoxCollider>(Vector3(kRoadWidth, kRoadThickness, 1.f));
    // Centred at half its unit length, the box covers z from 0 to 1, as the mesh does. A z scale
    // of 3 thus stretches it from the pivot to 3, with no part behind the pivot.
    box->SetCenter(Vector3(0, 0, 0.5f));
    // The drawn half; the road fits it between the node's edge and the middle once it knows its length.
    GameObject* view = Child(scene, "View", &root->GetTransform(), Vector3(0.f));
    view->AddComponent<engine::MeshRenderer>(_meshes->Road, engine::Material(kRoadColor));
    // Lies at z 0, so the growing z scale does not shift it from the start of the road; the y
    // scale stays 1, which keeps the height at 0.2.
    GameObject* spawn = Child(scene, "SpawnPosBee", &root->GetTransform(), Vector3(0, kBeeAboveRoad, 0));
    auto* road = root->AddComponent<Roads::Road>();
    road->_spawnPosBee = &spawn->GetTransform();
    road->_view = &view->GetTransform();
    return root;
}

// Nests Model, Body and the wings so that each motion has its own transform: the bee gets Model
// along with its scale limits, the animation gets Body and the two wings. Merging two of these
// levels would let one component overwrite the other's changes.
GameObject* FlowerTemplates::BuildBee(Scene& scene) const {
    GameObject* root = scene.CreateObject("Bee");
    engine::Transform* r = &root->GetTransform();
    auto* bee = root->AddComponent<Bees::Bee>();
    auto* animation = root->AddComponent<Bees::BeeAnimation>();
    root->AddComponent<engine::SphereCollider>(kBeeRadius)->SetTrigger(true);

    GameObject* model = Child(scene, "Model", r, Vector3(0.f));
    GameObject* body = Child(scene, "Body", &model->GetTransform(), Vector3(0.f));
    body->AddComponent<engine::MeshRenderer>(_meshes->BeeBody, engine::Material(kWhite));
    // Each wing hangs from a mount whose y axis runs along the bee, so that turning the wing's
    // local y flaps it up and down.
    auto wing = [&](const char* name, float side, const std::shared_ptr<const engine::Mesh>& mesh) {
        // The side mirrors the mount: 1 puts it at x 0.04 and -1 at x -0.04.
        GameObject* mount =
            Child(scene, std::string(name) + "Mount", &body->GetTransform(), Vector3(0.04f * side, 0.06f, 0.02f));
        mount->GetTransform().SetLocalEulerAngles(Vector3(90.f, 0, 0));
        GameObject* w = Child(scene, name, &mount->GetTransform(), Vector3(0.f));
        // An alpha of 0.6 makes the wings partly see-through.
        w->AddComponent<engine::MeshRenderer>(mesh, engine::Material(Color{1.f, 1.f, 1.f, 0.6f}));
        return &w->GetTransform();
    };
    engine::Transform* left = wing("WingLeft", 1.f, _meshes->WingLeft);
    engine::Transform* right = wing("WingRight", -1.f, _meshes->WingRight);

    bee->_upgradeData = _assets.UpgradeData;
    bee->_poolObject = _assets.PoolObject;
    bee->_timeScale = _tuning.BeeTimeScale;
    bee->_model = &model->GetTransform();
    bee->_minScale = _tuning.BeeMinScale;
    bee->_maxScale = _tuning.BeeMaxScale;
    bee->_mapBounds = _assets.MapBounds;

    animation->_wingLeft = left;
    animation->_wingRight = right;
    animation->_body = &body->GetTransform();
    // Each wing has its own range. Both mounts are turned the same way while the wings point to
    // opposite sides, so one and the same angle would lift one wing and lower the other.
    animation->_minLeftY = _tuning.MinLeftY;
    animation->_maxLeftY = _tuning.MaxLeftY;
    animation->_minRightY = _tuning.MinRightY;
    animation->_maxRightY = _tuning.MaxRightY;
    animation->_speedWings = _tuning.SpeedWings;
    animation->_targetMoveY = _tuning.TargetMoveY;
    animation->_speedMove = _tuning.SpeedMove;
    return root;
}

// Builds the marker from two particle layers, dots and rings. AimFX receives both, and AimStateCue
// works on the material of the rings.
GameObject* FlowerTemplates::BuildAim(Scene& scene) const {
    GameObject* root = scene.CreateObject("AimFX");
    auto* aim = root->AddComponent<Flowers::AimFX>();
    // The node turns the marker by -90 about x; each layer turns back so it lies on the ground.
    auto layer = [&](const char* name) {
        GameObject* go = Child(scene, name, &root->GetTransform(), Vector3(0.f));
        go->GetTransform().SetLocalEulerAngles(Vector3(90.f, 0, 0));
        auto* particles = go->AddComponent<engine::ParticleLayer>();
        particles->SetMaterial(engine::Material(kAimColor));
        return particles;
    };
    engine::ParticleLayer* dots = layer("Dots");
    // A reference into the layer, so the assignments below change the layer itself.
    engine::ParticleSettings& d = dots->GetSettings();
    // Rate times lifetime gives the number alive in a steady state: 24 x 0.8 is about 19 dots.
    d.Rate = 24.f;
    d.Lifetime = 0.8f;
    d.StartSize = 0.16f;
    d.EndSize = 0.05f;
    d.Speed = 0.35f;
    d.Radius = 0.7f;
    d.Spread = 0.1f;
    engine::ParticleLayer* rings = layer("Rings");
    rings->GetMaterial().SetTexture("Ring");
    engine::ParticleSettings& g = rings->GetSettings();
    // Here 2.5 x 0.9 gives two or three rings at a time, well under the limit of 8 even with the
    // burst.
    g.Rate = 2.5f;
    g.Burst = 1;
    g.Lifetime = 0.9f;
    g.StartSize = 1.1f;
    g.EndSize = 1.7f;
    g.StartAlpha = 0.8f;
    g.MaxParticles = 8;

    aim->_particleSystem = dots;
    aim->_particleSystemSecond = rings;
    auto* cue = root->AddComponent<AimStateCue>();
    cue->_aim = aim;
    // Points into the ring layer, so it is valid only as long as that layer exists; both belong to
    // the same marker.
    cue->_ring = &rings->GetMaterial();
    aim->_error = _tuning.AimError;
    aim->_connect = _tuning.AimConnect;
    aim->_speedTime = _tuning.AimSpeedTime;
    return root;
}

// Builds the sign on a world-space canvas of its own below the root, so the canvas's small scale
// does not touch the root.
GameObject* FlowerTemplates::BuildIncome(Scene& scene) const {
    GameObject* root = scene.CreateObject("IncomeUI");
    auto* income = root->AddComponent<Extension::IncomeUI>();
    GameObject* canvasObject = Child(scene, "Canvas", &root->GetTransform(), Vector3(0.f));
    // A hundred canvas units to the world unit.
    canvasObject->GetTransform().SetLocalScale(Vector3(0.01f));
    auto* canvas = canvasObject->AddComponent<engine::Canvas>(engine::CanvasRenderMode::WorldSpace);
    // At the scale of 0.01 this is 1.1 by 0.6 world units.
    canvas->SetSize({110.f, 60.f});
    canvasObject->AddComponent<Extension::RotateCanvas>();
    engine::Transform* c = &canvasObject->GetTransform();
    // The coin, 52 wide and centred at 14, covers x from -12 to 40; the plus, 40 wide and centred
    // at -30, covers -50 to -10. Both fit in the canvas, which reaches from -55 to 55, so a larger
    // coin or offset needs a wider canvas.
    engine::Image* coin =
        UiImage(scene, "Coin", c, At({0.5f, 0.5f}, {52.f, 52.f}, {14.f, 0.f}), Icons().Coin, kCoinColor);
    UiText(scene, "Plus", c, At({0.5f, 0.5f}, {40.f, 56.f}, {-30.f, 0.f}), "+", 48.f, kCoinColor, true);

    income->_poolObject = _assets.PoolObject;
    income->_speedUp = _tuning.IncomeSpeedUp;
    income->_timeSpeed = _tuning.IncomeTimeSpeed;
    income->_delay = _tuning.IncomeDelay;
    // Only the coin is handed over as the icon; the plus can be reached only through the canvas.
    income->_icon = coin;
    income->_targetColor = _tuning.IncomeTargetColor;
    income->_canvas = c;
    return root;
}

}  // namespace content
