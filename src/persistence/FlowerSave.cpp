#include "persistence/FlowerSave.h"

#include <algorithm>

#include "flowers/Flower.h"
#include "flowers/FlowerSettings.h"
#include "persistence/MapJSON.h"
#include "persistence/SaveData.h"

namespace Map {

void FlowerSave::Awake() {
    if (_saveData) _saveData->FlowerSave = this;
}

void FlowerSave::OnDestroy() {
    if (_saveData && _saveData->FlowerSave == this) _saveData->FlowerSave = nullptr;
}

void FlowerSave::AddFlower(engine::GameObject* flower) {
    if (!flower || std::find(_allObjs.begin(), _allObjs.end(), flower) != _allObjs.end()) return;
    _allObjs.push_back(flower);
}

void FlowerSave::Enter(engine::GameObject* obj, const FlowerJSON& flowerJson) {
    auto it = _index.find(obj);
    if (it != _index.end()) {
        _flowerJsons[it->second].second = flowerJson;
        return;
    }
    _index.emplace(obj, _flowerJsons.size());
    _flowerJsons.emplace_back(obj, flowerJson);
}

std::vector<FlowerJSON> FlowerSave::GetFlowerJsons() const {
    std::vector<FlowerJSON> list;
    list.reserve(_flowerJsons.size());
    for (const auto& entry : _flowerJsons) list.push_back(entry.second);
    return list;
}

// Records are values here, so "the same record" is one equal in every field.
void FlowerSave::AddFlowerJSON(engine::GameObject* obj, const FlowerJSON& flowerJson) {
    if (!obj || std::find(_allFlowersJSON.begin(), _allFlowersJSON.end(), flowerJson) != _allFlowersJSON.end()) return;
    Enter(obj, flowerJson);
    _allFlowersJSON.push_back(flowerJson);
    if (_mapJson) _mapJson->Save(GetFlowerJsons());
}

void FlowerSave::Rewrite(engine::GameObject* obj, const FlowerJSON& flowerJson) {
    if (!obj) return;
    Enter(obj, flowerJson);
    if (_mapJson) _mapJson->Save(GetFlowerJsons());
}

FlowerJSON FlowerSave::MakeRecord(const engine::GameObject& obj) {
    FlowerJSON record;
    record.Position = obj.GetTransform().GetPosition();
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
    if (_mapJson) _mapJson->Save(_allFlowers);
}

void FlowerSave::HandOverMissing() {
    bool entered = false;
    for (engine::GameObject* obj : _allObjs) {
        if (HasRecord(obj)) continue;
        Enter(obj, MakeRecord(*obj));
        entered = true;
    }
    if (entered && _mapJson) _mapJson->Save(GetFlowerJsons());
}

}  // namespace Map
