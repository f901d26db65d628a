#pragma once
// The save record of one flower or hive node. Once handed to the flower collector it is never
// changed: a node builds a new record for every write.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Math.h"

namespace engine {
class Transform;
}

namespace Map {

struct FlowerJSON {
    engine::Vector3 Position{0, 0, 0};
    bool IsHive = false;
    int Level = 0;
    float PriceUpLevel = 0;
    // World positions of the neighbours, in the order they were connected.
    std::vector<engine::Vector3> AllConnects;
    friend bool operator==(const FlowerJSON&, const FlowerJSON&) = default;
};

// Where a node is recorded: where it stands, or, on a tile still rising, where it will stand
// (a record made right after a purchase or a start must not put the node inside its tile).
engine::Vector3 RecordedPosition(const engine::Transform& node);

// {"Position": {"x", "y", "z"}, "IsHive", "Level", "PriceUpLevel", "AllConnects": [{…}, …]}.
void to_json(nlohmann::json& out, const FlowerJSON& record);
// Reads a record written by to_json. False, with the reason, when a field is missing, of another
// type, a level is not a 32-bit whole number, or a number is not finite in single precision.
bool ReadFlowerJSON(const nlohmann::json& in, FlowerJSON& record, std::string* why);

}  // namespace Map
