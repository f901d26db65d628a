#pragma once
// The flower collector: keeps the latest save record of every flower and hive node and asks for
// the whole flower list to be written each time a node hands over a first or a replacement
// record. The write itself is delayed and done in the background by the map owner.

#include <unordered_map>
#include <unordered_set>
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

    void ListRequired(engine::RequiredRefs& refs) const override;
    void Awake() override;
    // Empties the locator, so a later level never reaches a collector that is gone.
    void OnDestroy() override;
    // Hands the map owner one list for all the requests of the frame: requests that close
    // together end in one write of the last list anyway, and a list per request would make a
    // frame in which thousands of nodes register cost thousands of lists.
    void LateUpdate() override;

    // Registers a node made by the restore, once.
    void AddFlower(engine::GameObject* flower);
    // A node's first record; the very record handed over again (the same object, unchanged) is
    // ignored, with no write. An equal record of another node is that node's own.
    void AddFlowerJSON(engine::GameObject* obj, const FlowerJSON& flowerJson);
    // A node's newer record; it keeps the node's place in the list.
    void Rewrite(engine::GameObject* obj, const FlowerJSON& flowerJson);
    // Builds fresh records of the nodes registered by AddFlower and writes only those.
    void SaveFlowers();
    // For a list written early (at quit): every one of `nodes` (active, carrying a Flower) that
    // has not yet handed over its first record gets one built from it now, and a write still
    // asked for in this frame is handed over at once, with one list for all of them.
    void HandOverMissing(const std::vector<engine::GameObject*>& nodes);
    // A node that is being destroyed: its record leaves the list (the rest keep their order) and
    // the list is written without it. `handed` is where the node built its records.
    void Forget(const engine::GameObject* obj, const FlowerJSON* handed);

    bool HasRecord(const engine::GameObject* obj) const { return _index.count(obj) != 0; }
    const std::vector<engine::GameObject*>& GetAllObjs() const { return _allObjs; }
    // The latest record of every node, in the order the nodes first handed one over.
    std::vector<FlowerJSON> GetFlowerJsons() const;

private:
    void Enter(engine::GameObject* obj, const FlowerJSON& flowerJson);
    // A record built from the node as it stands; fields it has no source for keep their defaults.
    static FlowerJSON MakeRecord(const engine::GameObject& obj);

    void RequestWrite() { _writeRequested = true; }

    std::vector<engine::GameObject*> _allObjs;
    std::unordered_set<const engine::GameObject*> _allObjsSet;
    std::vector<FlowerJSON> _allFlowers;
    // The records handed over by AddFlowerJSON, by the object that holds them: one per node.
    std::unordered_map<const FlowerJSON*, FlowerJSON> _allFlowersJSON;
    bool _writeRequested = false;
    // The map from node to its latest record, kept in first-entry order.
    std::vector<std::pair<engine::GameObject*, FlowerJSON>> _flowerJsons;
    std::unordered_map<const engine::GameObject*, size_t> _index;
    Flowers::Flower* _flower = nullptr;  // read by nothing
};

}  // namespace Map
