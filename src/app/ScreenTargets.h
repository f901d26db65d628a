#pragma once
// Where the targets of an input script are on the screen now: a tile's centre, a tile's price
// label, or a button of the interface by its object name. The autoplay demo aims its touches
// the same way.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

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

// The kinds of target the game's scripts name: "tile Q R" (a tile's centre), "label Q R" (the price
// label of a waiting tile) and "button NAME" (the middle of the running interface button of that
// object name).
enum class ScreenTarget : std::uint8_t { Tile, Label, Button };

// Teaches a script the three kinds; before it reads a file.
inline void AddScreenTargetKinds(engine::InputScript& script) {
    using Args = engine::InputScriptTargetArgs;
    auto kind = [](ScreenTarget t) { return static_cast<std::uint8_t>(t); };
    script.AddTargetKind(kind(ScreenTarget::Tile), "tile", Args::TwoWholeNumbers, "Q R");
    script.AddTargetKind(kind(ScreenTarget::Label), "label", Args::TwoWholeNumbers, "Q R");
    script.AddTargetKind(kind(ScreenTarget::Button), "button", Args::OneName, "NAME");
}

inline engine::InputScriptTarget TileTarget(int q, int r) {
    return {static_cast<std::uint8_t>(ScreenTarget::Tile), q, r, {}};
}
inline engine::InputScriptTarget LabelTarget(int q, int r) {
    return {static_cast<std::uint8_t>(ScreenTarget::Label), q, r, {}};
}
inline engine::InputScriptTarget ButtonTarget(std::string name) {
    return {static_cast<std::uint8_t>(ScreenTarget::Button), 0, 0, std::move(name)};
}

// Engine screen pixels (bottom-left origin), or nothing when the target is not on the screen.
std::optional<engine::Vector2> ResolveScreenTarget(content::GameContent& game, engine::Engine& engine,
                                                   const engine::InputScriptTarget& target);
// The tile of the built level at axial coordinates, or none.
Hex::Hex* FindTile(content::GameContent& game, int q, int r);
