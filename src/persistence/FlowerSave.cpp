/*
 * Keeps two separate collections: the nodes registered by AddFlower, from which SaveFlowers builds
 * fresh records, and the latest record of each node that has one. The records stand in order in
 * _flowerJsons, while _index maps a node to its slot there, so the two must change together.
 * Changes to the records raise _writeRequested, which LateUpdate turns into a single Save.
 */
#include "persistence/FlowerSave.h"

#include <algorithm>

#include "flowers/Flower.h"
#include "flowers/FlowerSettings.h"
#include "persistence/MapJSON.h"
#include "persistence/SaveData.h"

namespace Map {

void FlowerSave::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_saveData", _saveData);
    refs.Need("_mapJson", _mapJson);
}

void FlowerSave::Awake() { _saveData->FlowerSave = this; }

void FlowerSave::OnDestroy() {
    if (_saveData->FlowerSave == this) _saveData->FlowerSave = nullptr;
}

void FlowerSave::LateUpdate() {
    if (!_writeRequested) return;
    // Lowered before the call, so a request raised while Save runs is kept for the next pass.
    _writeRequested = false;
    _mapJson->Save(GetFlowerJsons());
}

void FlowerSave::AddFlower(engine::GameObject* flower) {
    // The set rejects duplicates quickly, while the vector keeps the order of registration.
    if (!flower || !_allObjsSet.insert(flower).second) return;
    _allObjs.push_back(flower);
}

void FlowerSave::Enter(engine::GameObject* obj, const FlowerJSON& flowerJson) {
    auto it = _index.find(obj);
    if (it != _index.end()) {
        _flowerJsons[it->second].second = flowerJson;
        return;
    }
    // The size before the append is the new slot: with three records present the node gets index
    // 3. Appending first would make it one too high.
    _index.emplace(obj, _flowerJsons.size());
    _flowerJsons.emplace_back(obj, flowerJson);
}

std::vector<FlowerJSON> FlowerSave::GetFlowerJsons() const {
    std::vector<FlowerJSON> list;
    list.reserve(_flowerJsons.size());
    for (const auto& entry : _flowerJsons) list.push_back(entry.second);
    return list;
}

// A node builds every record anew in the same place, so the same record is the same object
// still holding the same values; records of other objects never count, however equal.
void FlowerSave::AddFlowerJSON(engine::GameObject* obj, const FlowerJSON& flowerJson) {
    if (!obj) return;
    auto handed = _allFlowersJSON.find(&flowerJson);
    if (handed != _allFlowersJSON.end() && handed->second == flowerJson) return;
    Enter(obj, flowerJson);
    // Keeps a copy of the values and not just the address, because the node refills the same
    // object and the test above needs the old values.
    _allFlowersJSON[&flowerJson] = flowerJson;
    RequestWrite();
}

void FlowerSave::Rewrite(engine::GameObject* obj, const FlowerJSON& flowerJson) {
    if (!obj) return;
    // There is no sameness test here, so even an equal record asks for a write.
    Enter(obj, flowerJson);
    RequestWrite();
}

FlowerJSON FlowerSave::MakeRecord(const engine::GameObject& obj) {
    FlowerJSON record;
    record.Position = RecordedPosition(obj.GetTransform());
    if (auto* flower = obj.GetComponent<Flowers::Flower>()) {
        record.IsHive = flower->IsHive();
        record.AllConnects = flower->GetListConnects();
    }
    if (auto* settings = obj.GetComponent<Flowers::FlowerSettings>()) {
        record.Level = settings->GetLvl();
        record.PriceUpLevel = settings->GetPriceUpLvl();
    }
    return record;
}

void FlowerSave::SaveFlowers() {
    _allFlowers.clear();
    for (engine::GameObject* obj : _allObjs) _allFlowers.push_back(MakeRecord(*obj));
    // Goes straight to the map owner, without waiting for LateUpdate, and leaves a pending request
    // standing.
    _mapJson->Save(_allFlowers);
}

// Nothing is let go one by one when the collector goes in the same teardown.
void FlowerSave::Forget(const engine::GameObject* obj, const FlowerJSON* handed) {
    if (GetGameObject().IsDestroyed()) return;
    _allFlowersJSON.erase(handed);
    if (_allObjsSet.erase(obj) != 0) std::erase(_allObjs, obj);
    auto it = _index.find(obj);
    // A node without a record changes nothing in the list, so no write is asked for.
    if (it == _index.end()) return;
    const size_t at = it->second;
    _index.erase(it);
    _flowerJsons.erase(_flowerJsons.begin() + static_cast<std::ptrdiff_t>(at));
    // Entries behind the gap moved down by one. If B leaves A, B, C, then C goes from slot 2 to 1,
    // and a stale index would make Enter write to the wrong place.
    for (size_t i = at; i < _flowerJsons.size(); ++i) _index[_flowerJsons[i].first] = i;
    RequestWrite();
}

void FlowerSave::HandOverMissing(const std::vector<engine::GameObject*>& nodes) {
    for (engine::GameObject* obj : nodes) {
        if (!obj || HasRecord(obj) || !obj->IsActiveInHierarchy() || !obj->GetComponent<Flowers::Flower>()) continue;
        // Bypasses _allFlowersJSON, so the node's own first hand-over is not mistaken for a repeat
        // later.
        Enter(obj, MakeRecord(*obj));
        _writeRequested = true;
    }
    // Also lowers the flag, so the regular call in this frame does not send the same list again;
    // with no request pending it does nothing.
    LateUpdate();
}

}  // namespace Map
