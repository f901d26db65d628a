#pragma once
// Where the targets of an input script are on the screen now: a tile's centre, a tile's price
// label, or a button of the interface by its object name. The autoplay demo aims its touches
// the same way.

#include <optional>

#include "engine/InputScript.h"
#include "engine/Math.h"

namespace content {
class GameContent;
}
namespace engine {
class Engine;
}
namespace Hex {
class Hex;
}

// Engine screen pixels (bottom-left origin), or nothing when the target is not on the screen.
std::optional<engine::Vector2> ResolveScreenTarget(content::GameContent& game, engine::Engine& engine,
                                                   const engine::InputScriptTarget& target);
// The tile of the built level at axial coordinates, or none.
Hex::Hex* FindTile(content::GameContent& game, int q, int r);
