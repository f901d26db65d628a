#pragma once
// The flower collector: keeps the latest save record of every flower and hive node and asks for
// the whole flower list to be written each time a node hands over a first or a replacement
// record. The write itself is delayed and done in the background by the map owner.

#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Scene.h"
#include "persistence/FlowerJSON.h"

namespace Flowers {
class Flower;
}

namespace Map {

class MapJSON;
class SaveData;

class FlowerSave : public engine::Component {
public:
    // Set in the editor.
    SaveData* _saveData = nullptr;
    MapJSON* _mapJson = nullptr;

    void Awake() override;
    // Empties the locator, so a later level never reaches a collector that is gone.
    void OnDestroy() override;

    // Registers a node made by the restore, once.
    void AddFlower(engine::GameObject* flower);
    // A node's first record; the same record handed over again is ignored, with no write.
    void AddFlowerJSON(engine::GameObject* obj, const FlowerJSON& flowerJson);
    // A node's newer record; it keeps the node's place in the list.
    void Rewrite(engine::GameObject* obj, const FlowerJSON& flowerJson);
    // Builds fresh records of the nodes registered by AddFlower and writes only those.
    void SaveFlowers();
    // For a list written early (at quit): every node registered by the restore that has not yet
    // handed over its first record gets one built from it now, with one write for all of them.
    void HandOverMissing();

    bool HasRecord(const engine::GameObject* obj) const { return _index.count(obj) != 0; }
    const std::vector<engine::GameObject*>& GetAllObjs() const { return _allObjs; }
    // The latest record of every node, in the order the nodes first handed one over.
    std::vector<FlowerJSON> GetFlowerJsons() const;

private:
    void Enter(engine::GameObject* obj, const FlowerJSON& flowerJson);
    // A record built from the node as it stands; fields it has no source for keep their defaults.
    static FlowerJSON MakeRecord(const engine::GameObject& obj);

    std::vector<engine::GameObject*> _allObjs;
    std::vector<FlowerJSON> _allFlowers;
    std::vector<FlowerJSON> _allFlowersJSON;
    // The map from node to its latest record, kept in first-entry order.
    std::vector<std::pair<engine::GameObject*, FlowerJSON>> _flowerJsons;
    std::unordered_map<const engine::GameObject*, size_t> _index;
    Flowers::Flower* _flower = nullptr;  // read by nothing
};

}  // namespace Map
