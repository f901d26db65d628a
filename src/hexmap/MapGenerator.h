#pragma once
// A marker the map editor's tools hang on a map root; it carries no data and does nothing while
// the game runs.

#include "engine/Scene.h"

namespace Hex {

class MapGenerator : public engine::Component {};

}  // namespace Hex
