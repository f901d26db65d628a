/*
 * Turns a level description into live map objects in two stages: one template builds a single tile
 * with its mesh, collider, decoration and price label, and a second instantiates that tile once
 * per level entry and places it by its axial coordinates. The meshes are made once and shared by
 * the tiles, while objects and components are created and wired anew for each. The template code
 * runs at instantiation and reads the shared assets through the setup's pointers at that moment.
 * Tiles are found again by object name, so building and lookup must agree on the naming.
 */
#include "content/HexTemplates.h"

#include <cmath>
#include <vector>

#include "content/Icons.h"
#include "content/PriceLabelPlacement.h"
#include "content/UiBuild.h"
#include "engine/Callback.h"
#include "engine/Collider.h"
#include "engine/Meshes.h"
#include "engine/Render.h"
#include "engine/Ui.h"
#include "hexmap/Hex.h"
#include "hexmap/HexChecker.h"
#include "hexmap/HexGenerator.h"
#include "hexmap/HexPriceUpdater.h"
#include "hexmap/MapData.h"
#include "hexmap/MapGenerator.h"

namespace content {

namespace ms = engine::meshes;
using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

const float kSqrt3 = 1.7320508f;

// The price label, in its own units (world units: the canvas is not scaled).
const Vector2 kLabelSize{2.2f, 0.7f};
const float kLabelHeight = 2.f;  // above the root; a waiting tile's root sits 1 below the map
const Color kLabelBack{0.12f, 0.10f, 0.08f, 0.85f};
const Color kCoinColor{1.f, 0.80f, 0.15f, 1.f};
const Color kTextColor{1.f, 1.f, 1.f, 1.f};

struct TileMeshes {
    std::shared_ptr<const engine::Mesh> Prism;
    std::shared_ptr<const engine::Mesh> Grass;
    std::shared_ptr<const engine::Mesh> Stones;
    std::shared_ptr<const engine::Mesh> Bloom;
};

// Small art for the decorative group, kept near the rim so the node in the middle stays clear.
TileMeshes MakeTileMeshes() {
    // The decorations are placed 0.64 to 0.73 from the centre. The sides of a hexagon of
    // circumradius 1 are 0.866 away, so the pieces stay on the tile.
    TileMeshes m;
    // The prism's centre goes to 0.05 - 0.6 / 2 = -0.25, so it spans -0.55 to 0.05. The collider
    // in MakeHexTileTemplate uses the same offset; the two must change together or rays no longer
    // hit what is drawn.
    m.Prism = ms::Share(ms::Transformed(ms::HexPrism(HexTileRadius, HexTileHeight),
                                        ms::Trs(Vector3(0.f, HexTileTop - HexTileHeight * 0.5f, 0.f))),
                        "HexTile");
    const Color grass{0.30f, 0.62f, 0.22f, 1.f};
    engine::Mesh tufts;
    for (const Vector3& at : {Vector3(0.62f, 0.f, 0.18f), Vector3(0.70f, 0.f, 0.02f), Vector3(-0.30f, 0.f, -0.62f),
                              Vector3(-0.18f, 0.f, -0.70f), Vector3(-0.66f, 0.f, 0.30f)})
        ms::Append(tufts, ms::Cone(6), ms::Trs(at + Vector3(0.f, 0.09f, 0.f), Vector3(0.f), Vector3(0.09f, 0.18f, 0.09f)),
                   grass);
    m.Grass = ms::Share(std::move(tufts), "HexGrass");
    const Color stone{0.62f, 0.60f, 0.56f, 1.f};
    engine::Mesh stones;
    ms::Append(stones, ms::Sphere(8, 5), ms::Trs(Vector3(0.30f, 0.03f, -0.62f), Vector3(0.f), Vector3(0.16f, 0.08f, 0.12f)),
               stone);
    ms::Append(stones, ms::Sphere(8, 5), ms::Trs(Vector3(0.42f, 0.02f, -0.52f), Vector3(0.f), Vector3(0.09f, 0.05f, 0.08f)),
               stone);
    m.Stones = ms::Share(std::move(stones), "HexStones");
    // Stem and head go into one mesh, each with its own colour, so the flower needs just one
    // renderer and a plain material.
    engine::Mesh bloom;
    ms::Append(bloom, ms::Cylinder(6), ms::Trs(Vector3(-0.15f, 0.08f, 0.66f), Vector3(0.f), Vector3(0.02f, 0.16f, 0.02f)),
               grass);
    ms::Append(bloom, ms::Sphere(8, 5), ms::Trs(Vector3(-0.15f, 0.18f, 0.66f), Vector3(0.f), Vector3(0.09f)),
               Color{0.95f, 0.85f, 0.30f, 1.f});
    m.Bloom = ms::Share(std::move(bloom), "HexBloom");
    return m;
}

GameObject* MeshChild(engine::Scene& scene, const char* name, engine::Transform* parent,
                      std::shared_ptr<const engine::Mesh> mesh, const engine::Material& material) {
    GameObject* obj = scene.CreateObject(name, parent);
    obj->AddComponent<engine::MeshRenderer>(std::move(mesh), material);
    return obj;
}

// The waiting tile's label: [lock] [coin] [price] on a rounded button that buys the tile.
void BuildPriceCanvas(engine::Scene& scene, GameObject& root, Hex::Hex& hex, const HexTileSetup& setup) {
    GameObject* canvasObj = scene.CreateObject("PriceCanvas", &root.GetTransform());
    canvasObj->GetTransform().SetLocalPosition(Vector3(0.f, kLabelHeight, 0.f));
    canvasObj->GetTransform().SetLocalEulerAngles(setup.LabelEuler);
    canvasObj->AddComponent<engine::Canvas>(engine::CanvasRenderMode::WorldSpace)->SetSize(kLabelSize);
    auto* updater = canvasObj->AddComponent<Hex::HexPriceUpdater>();
    auto* placement = canvasObj->AddComponent<PriceLabelPlacement>();
    placement->_keepOut = setup.KeepOut;
    // Repeats the local position given to the canvas above; the two must stay equal.
    placement->_home = Vector3(0.f, kLabelHeight, 0.f);
    placement->_size = kLabelSize;

    engine::Button* button = UiButton(scene, "Button", &canvasObj->GetTransform(), Fill(), kLabelBack, 0.3f);
    // The listener keeps a bare pointer to this tile's Hex. That component sits on the root and
    // the button hangs below the same root.
    button->OnClick().AddPersistentListener(engine::Callback::Of<&Hex::Hex::Buy>(&hex));
    engine::Transform* face = &button->GetTransform();
    const Vector2 left{0.f, 0.5f};
    const Vector2 icon{0.42f, 0.42f};
    // From the left edge, the icons take 0.10 to 0.52 and 0.60 to 1.02, and the price 1.05 to
    // 2.15, inside a label 2.2 wide. Both locks use the first slot, so they overlap if both are
    // active.
    engine::Image* lockClose =
        UiImage(scene, "LockClose", face, At(left, icon, Vector2(0.10f, 0.f)), Icons().LockClosed, kTextColor);
    engine::Image* lockOpen =
        UiImage(scene, "LockOpen", face, At(left, icon, Vector2(0.10f, 0.f)), Icons().LockOpen, kTextColor);
    engine::Image* coin = UiImage(scene, "Coin", face, At(left, icon, Vector2(0.60f, 0.f)), Icons().Coin, kCoinColor);
    engine::Text* price = UiText(scene, "Price", face, At(left, Vector2(1.10f, 0.6f), Vector2(1.05f, 0.f)), "0", 0.42f,
                                 kTextColor, true, engine::TextAlignment::Left);

    // The whole visible label, the button's background included. A graphic added to the label has
    // to be added here too.
    placement->_graphics = {button->GetTargetGraphic(), lockClose, lockOpen, coin, price};

    updater->_coinData = setup.CoinData;
    updater->_hex = &hex;
    updater->_lockClose = &lockClose->GetGameObject();
    updater->_lockOpen = &lockOpen->GetGameObject();
    updater->_text = price;
    updater->_coinImg = coin;

    hex._canvas = canvasObj;
    hex._price = price;
    canvasObj->SetActive(false);
}

}  // namespace

// Axial steps to a pointy-top grid: a step in R also moves half a tile in x. (1, 0) gives (2, 0,
// 0) and (0, 1) gives (1, 0, 1.732), both 2 from the origin. Tiles are 1.732 wide across their
// sides, so a gap of about 0.27 remains.
Vector3 AxialToWorld(AxialCoord c) {
    const float q = static_cast<float>(c.Q);
    const float r = static_cast<float>(c.R);
    return Vector3(HexTileSpacing * (q + r * 0.5f), 0.f, HexTileSpacing * kSqrt3 * 0.5f * r);
}

std::unique_ptr<engine::Template> MakeHexTileTemplate(const HexTileSetup& setup) {
    const TileMeshes meshes = MakeTileMeshes();
    // The setup is copied into the builder, but the assets it points to are not. The mesh handles
    // are copied too and keep the shared meshes alive as long as the template.
    return std::make_unique<engine::Template>("Hex", [setup, meshes](engine::Scene& scene) {
        GameObject* root = scene.CreateObject("Hex");
        auto* hex = root->AddComponent<Hex::Hex>();
        auto* checker = root->AddComponent<Hex::HexChecker>();
        auto* collider = root->AddComponent<engine::HexPrismCollider>(HexTileRadius, HexTileHeight);
        collider->SetCenter(Vector3(0.f, HexTileTop - HexTileHeight * 0.5f, 0.f));
        root->AddComponent<Hex::HexGenerator>();

        // The material is read for each new tile, so a later change to the map data reaches tiles
        // made after it. Without map data the tile gets a default material.
        const engine::Material tileMaterial = setup.MapData ? setup.MapData->HexMaterial : engine::Material();
        GameObject* model = MeshChild(scene, "Model", &root->GetTransform(), meshes.Prism, tileMaterial);
        BuildPriceCanvas(scene, *root, *hex, setup);

        // Hidden until the tile is shown opened, which grows it in: a tile that is never shown
        // (a closed tile of a restored map) looks the same as a closed tile of a fresh one.
        GameObject* decor = scene.CreateObject("Decor", &root->GetTransform());
        const engine::Material plain;
        MeshChild(scene, "Grass", &decor->GetTransform(), meshes.Grass, plain);
        MeshChild(scene, "Stones", &decor->GetTransform(), meshes.Stones, plain);
        MeshChild(scene, "Bloom", &decor->GetTransform(), meshes.Bloom, plain);
        decor->SetActive(false);

        // Centre of the neighbour search. The worst case is a lowered tile beside a raised one:
        // the neighbour's near side is 2 - 0.866 = 1.134 away and its underside 0.95 up, about
        // 1.48 in all, within the default radius of 1.7. The next ring starts at 3.464 - 1 =
        // 2.464, out of reach.
        GameObject* sphere = scene.CreateObject("SphereCentre", &root->GetTransform());
        sphere->GetTransform().SetLocalPosition(Vector3(0.f, -HexSphereDepth, 0.f));

        checker->_hex = hex;
        hex->_saveData = setup.SaveData;
        hex->_poolObject = setup.PoolObject;
        hex->_priceData = setup.PriceData;
        hex->_coinData = setup.CoinData;
        hex->_mapData = setup.MapData;
        hex->_meshRenderer = model->GetComponent<engine::MeshRenderer>();
        hex->_speedTime = setup.SpeedTime;
        hex->_radius = setup.Radius;
        hex->_timeSpeedFlowers = setup.TimeSpeedFlowers;
        // This is the decorative group, inactive at this point, and not the nodes.
        hex->_allFlowers = &decor->GetTransform();
        hex->_layerHex = setup.LayerHex;
        hex->_hexChecker = checker;
        hex->_spherePos = &sphere->GetTransform();
        return root;
    });
}

namespace {

// The key shared by BuildLevelTemplate and FindHexTile: (2, -1) becomes "Hex 2 -1". Renaming a
// tile object makes it impossible to look up.
std::string TileName(AxialCoord c) { return "Hex " + std::to_string(c.Q) + " " + std::to_string(c.R); }

void Mark(engine::Scene& scene, const char* name, engine::Transform* parent, const Vector3& at) {
    scene.CreateObject(name, parent)->GetTransform().SetLocalPosition(at);
}

}  // namespace

engine::Template BuildLevelTemplate(const LevelFile& level, const engine::Template& hexTile) {
    const std::string name = "Level " + level.Name;
    // The level is copied, so the caller's may go away; the tile template is held by address only.
    return engine::Template(name, [level, name, tile = &hexTile](engine::Scene& scene) {
        GameObject* root = scene.CreateObject(name);
        GameObject* map = scene.CreateObject("Map", &root->GetTransform());
        map->AddComponent<Hex::MapGenerator>();
        for (const LevelTile& t : level.Tiles) {
            GameObject* obj = scene.Instantiate(*tile, &map->GetTransform());
            obj->SetName(TileName(t.Coord));
            obj->GetTransform().SetLocalPosition(AxialToWorld(t.Coord));
            // Type and opened flag belong to the single instance, so they are written after
            // instantiation and not into the shared template. An object without a Hex is still
            // placed and named.
            if (auto* hex = obj->GetComponent<Hex::Hex>()) {
                hex->_hexType = t.Type;
                hex->_isOpened = t.Opened;
            }
        }
        engine::Transform* r = &root->GetTransform();
        Mark(scene, "FlightTarget", r, level.FlightTarget);
        // Each bound mark carries its value on one axis and zero on the others, so a reader must
        // take x from the first pair and z from the second.
        Mark(scene, "MinX", r, Vector3(level.MinX, 0.f, 0.f));
        Mark(scene, "MaxX", r, Vector3(level.MaxX, 0.f, 0.f));
        Mark(scene, "MinZ", r, Vector3(0.f, 0.f, level.MinZ));
        Mark(scene, "MaxZ", r, Vector3(0.f, 0.f, level.MaxZ));
        return root;
    });
}

engine::Transform* FindMapRoot(const engine::GameObject& level) { return level.GetTransform().Find("Map"); }

// Walks the map's children and compares names, so the cost grows with the number of tiles. If two
// tiles share coordinates the first one wins. The result is null when the map or the name is not
// found, or when the named object has no Hex.
Hex::Hex* FindHexTile(const engine::GameObject& level, AxialCoord coord) {
    engine::Transform* map = FindMapRoot(level);
    if (!map) return nullptr;
    const std::string name = TileName(coord);
    for (int i = 0; i < map->GetChildCount(); ++i)
        if (map->GetChild(i)->GetGameObject().GetName() == name) return map->GetChild(i)->GetGameObject().GetComponent<Hex::Hex>();
    return nullptr;
}

}  // namespace content
