#pragma once
// The tiles' shared look (a data asset, set in the editor). The three templates are kept for map
// authoring only: the running game spawns nodes through the object factory's own.

#include "engine/Math.h"
#include "engine/Render.h"
#include "engine/Scene.h"

namespace Hex {

class MapData {
public:
    const engine::Template* Hex = nullptr;
    const engine::Template* Flower = nullptr;
    const engine::Template* Hive = nullptr;
    engine::Color ClosedHex{0.35f, 0.42f, 0.30f, 1.f};
    engine::Color OpenedHex{0.55f, 0.80f, 0.35f, 1.f};
    // The material every tile starts from; each tile tints its own copy.
    engine::Material HexMaterial;
};

}  // namespace Hex
