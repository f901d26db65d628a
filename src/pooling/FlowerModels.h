#pragma once
// Which model a flower or the hive shows at one level (set in the editor).

#include "engine/Scene.h"

struct FlowerModels {
    int Lvl = 0;
    const engine::Template* Model = nullptr;
};
