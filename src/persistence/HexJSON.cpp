/*
 * Converts a tile's record to and from JSON; both directions spell out the same four keys, so a
 * change to one must be matched in the other.
 */
#include "persistence/HexJSON.h"

#include <nlohmann/json.hpp>

#include "persistence/RecordFields.h"

namespace Map {

void to_json(nlohmann::json& out, const HexJSON& record) {
    out = nlohmann::json{{"Position", Vector3ToJson(record.Position)},
                         {"IsOpen", record.IsOpen},
                         {"IsWait", record.IsWait},
                         {"Price", FiniteForFile(record.Price)}};
}

bool ReadHexJSON(const nlohmann::json& in, HexJSON& record, std::string* why) {
    const nlohmann::json* position = Member(in, "Position", why);
    // The chain stops at the first failure, so position is dereferenced only when it was found.
    return position && ReadVector3(*position, record.Position, "Position", why) &&
           ReadBool(in, "IsOpen", record.IsOpen, why) && ReadBool(in, "IsWait", record.IsWait, why) &&
           ReadFloat(in, "Price", record.Price, why);
}

}  // namespace Map
