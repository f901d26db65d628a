#pragma once
// The hex tile template and the level template built from a level file.
//
// Tile geometry (world units, the tile's root at the centre of its top face, a hair below it):
// a pointy-top prism of circumradius 1 and height 0.6 whose top face lies 0.05 above the root, so
// a node standing at (0, 0.1, 0) is clear of the tile's collider and its downward ray finds it.
// Neighbouring centres lie `HexTileSpacing` apart; the neighbour sphere sits 0.5 below the root
// and, with the default radius, reaches the six neighbours whether they are raised or lowered,
// and nothing farther.

#include <memory>
#include <string>

#include "content/LevelFile.h"
#include "engine/Math.h"
#include "engine/Scene.h"

class PoolObject;
namespace Coins {
class CoinData;
}
namespace Price {
class PriceData;
}
namespace Hex {
class Hex;
class MapData;
}  // namespace Hex
namespace Map {
class SaveData;
}

namespace content {

struct LabelKeepOut;

inline constexpr float HexTileRadius = 1.f;
inline constexpr float HexTileHeight = 0.6f;
inline constexpr float HexTileTop = 0.05f;  // the top face, above the root
inline constexpr float HexTileSpacing = 2.f;
inline constexpr float HexSphereDepth = 0.5f;  // the neighbour sphere's centre, below the root

// The world position of a tile's root on a map root at the origin.
engine::Vector3 AxialToWorld(AxialCoord coord);

// What every tile of a level is wired to, and the editor values they share.
struct HexTileSetup {
    ::PoolObject* PoolObject = nullptr;
    Price::PriceData* PriceData = nullptr;
    Coins::CoinData* CoinData = nullptr;
    Hex::MapData* MapData = nullptr;
    Map::SaveData* SaveData = nullptr;
    float SpeedTime = 0.4f;         // Hex._speedTime
    float Radius = 1.7f;            // Hex._radius: 1.5 to 2.4 reach the six neighbours only
    float TimeSpeedFlowers = 0.4f;  // Hex._timeSpeedFlowers
    int LayerHex = 6;               // Hex._layerHex: any layer but 2, which rays ignore
    // The price label's rotation: the camera's, so the label faces it.
    engine::Vector3 LabelEuler{60.f, 0.f, 0.f};
    // The controls the price labels keep clear of; none leaves them where they stand.
    const LabelKeepOut* KeepOut = nullptr;
};

// Root "Hex" (Hex, HexChecker, HexPrismCollider) with "Model" (mesh renderer, own material from
// MapData.HexMaterial), "PriceCanvas" (inactive world-space canvas with HexPriceUpdater: "Button"
// bound to Hex.Buy, "Coin", "Price", "LockClose", "LockOpen"), "Decor" (the decorative group) and
// "SphereCentre". The setup's pointers must outlive every tile.
std::unique_ptr<engine::Template> MakeHexTileTemplate(const HexTileSetup& setup);

// Root "Level <name>" with "Map" (the map root at the origin; one tile per level tile, named
// "Hex q r", from `hexTile`, with its type and fresh-map opened flag) and the level's camera
// marks: "FlightTarget" at the flight's end and "MinX", "MaxX", "MinZ", "MaxZ" at the pan
// bounds. Nodes are not built here: a tile grows its own through the factory when it is shown
// opened. `hexTile` must outlive the template.
engine::Template BuildLevelTemplate(const LevelFile& level, const engine::Template& hexTile);

// The tile at axial coordinates under a level built from BuildLevelTemplate, or none.
Hex::Hex* FindHexTile(const engine::GameObject& level, AxialCoord coord);
// The map root of a built level, or none.
engine::Transform* FindMapRoot(const engine::GameObject& level);

}  // namespace content
