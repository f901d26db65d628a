/*
 * Converts a node's record to and from JSON and works out the position it is recorded under.
 * Writing builds the whole object at once; reading goes field by field and gives up at the first
 * failure.
 */
#include "persistence/FlowerJSON.h"

#include <nlohmann/json.hpp>

#include "hexmap/Hex.h"
#include "persistence/RecordFields.h"

namespace Map {

engine::Vector3 RecordedPosition(const engine::Transform& node) {
    // Only the direct parent is asked for a tile; without one, the node's current position is
    // used.
    if (const engine::Transform* parent = node.GetParent())
        if (const Hex::Hex* tile = parent->GetGameObject().GetComponent<Hex::Hex>()) return tile->SettledPositionOf(node);
    return node.GetPosition();
}

void to_json(nlohmann::json& out, const FlowerJSON& record) {
    // Starting from an explicit array makes a node without neighbours write an empty list; a
    // default json value would be null, which ReadFlowerJSON rejects.
    nlohmann::json connects = nlohmann::json::array();
    for (const engine::Vector3& p : record.AllConnects) connects.push_back(Vector3ToJson(p));
    out = nlohmann::json{{"Position", Vector3ToJson(record.Position)},
                         {"IsHive", record.IsHive},
                         {"Level", record.Level},
                         {"PriceUpLevel", FiniteForFile(record.PriceUpLevel)},
                         {"AllConnects", std::move(connects)}};
}

bool ReadFlowerJSON(const nlohmann::json& in, FlowerJSON& record, std::string* why) {
    const nlohmann::json* position = Member(in, "Position", why);
    // The chain stops at the first failure, so the pointer is dereferenced only when the member
    // was found.
    if (!position || !ReadVector3(*position, record.Position, "Position", why) ||
        !ReadBool(in, "IsHive", record.IsHive, why) || !ReadInt(in, "Level", record.Level, why) ||
        !ReadFloat(in, "PriceUpLevel", record.PriceUpLevel, why))
        return false;
    const nlohmann::json* connects = Member(in, "AllConnects", why);
    if (!connects) return false;
    if (!connects->is_array()) {
        if (why) *why = "AllConnects: expected a list";
        return false;
    }
    // A record that is being reused would otherwise keep its old neighbours in front of the new
    // ones.
    record.AllConnects.clear();
    record.AllConnects.reserve(connects->size());
    for (size_t i = 0; i < connects->size(); ++i) {
        engine::Vector3 p;
        // The index goes into the reported name, so the third entry is AllConnects[2]. Failing
        // here leaves the record partly filled.
        if (!ReadVector3((*connects)[i], p, "AllConnects[" + std::to_string(i) + "]", why)) return false;
        record.AllConnects.push_back(p);
    }
    return true;
}

}  // namespace Map
