#pragma once
// The save record of one flower or hive node. Once handed to the flower collector it is never
// changed: a node builds a new record for every write.

#include <vector>

#include "engine/Math.h"

namespace Map {

struct FlowerJSON {
    engine::Vector3 Position{0, 0, 0};
    bool IsHive = false;
    int Level = 1;
    float PriceUpLevel = 0;
    std::vector<engine::Vector3> AllConnects;
};

}  // namespace Map
