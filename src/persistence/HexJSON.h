#pragma once
// The save record of one tile that was opened or waiting when the tile list was written. Made by
// the hex collector; a bought tile has both flags set.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/Math.h"

namespace Map {

struct HexJSON {
    engine::Vector3 Position{0, 0, 0};
    bool IsOpen = false;
    bool IsWait = false;
    float Price = 0;
    friend bool operator==(const HexJSON&, const HexJSON&) = default;
};

// {"Position": {"x", "y", "z"}, "IsOpen", "IsWait", "Price"}: how the record stands in the save file.
void to_json(nlohmann::json& out, const HexJSON& record);
// Reads a record written by to_json. False, with the reason, when a field is missing, of another
// type, or a number is not finite in single precision; `record` is then unspecified.
bool ReadHexJSON(const nlohmann::json& in, HexJSON& record, std::string* why);

}  // namespace Map
