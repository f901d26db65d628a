#pragma once
// The hex collector: keeps the level's tile objects and writes the state of every opened or
// waiting tile as the save file's tile list. It writes when the application quits, when it loses
// focus on Android, and at the end of any frame in which a tile started waiting, opened or was
// bought, so a crash never brings back nodes standing on tiles that are closed again. With no
// saved map it shows the level template's own map.

#include <unordered_set>
#include <vector>

#include "engine/Scene.h"
#include "persistence/HexJSON.h"

namespace Hex {
class Hex;
}

namespace Map {

class MapJSON;
class SaveData;

class HexSave : public engine::Component {
public:
    // Set in the editor.
    SaveData* _saveData = nullptr;
    MapJSON* _mapJson = nullptr;
    // Its direct children are the level's tiles.
    engine::Transform* _parentHexes = nullptr;

    void ListRequired(engine::RequiredRefs& refs) const override;
    void Awake() override;
    // Empties the locator, so a later level never reaches a collector that is gone.
    void OnDestroy() override;
    // Writes the tile list when a registered tile's saved state differs from the one it had when
    // it registered or was last written. Looks only in a frame in which a tile told of a change.
    void LateUpdate() override;
    // Called by a tile whose opened or waiting state or price may have changed.
    void HexChanged() { _changed = true; }
    void OnApplicationQuit() override;
    void OnApplicationFocus(bool focus) override;

    // Registers a tile once; its state now is the one later changes are measured from.
    void AddHex(engine::GameObject* hex);
    void SaveHexes();
    // A tile that is being destroyed leaves the collector, and the tile list is written without it
    // at the end of the frame.
    void Forget(const engine::GameObject* hex);
    // A fresh map: every tile in its level-template state, the nodes of its opened tiles placed.
    void InitManual();

    const std::vector<engine::GameObject*>& GetAllObjs() const { return _allObjs; }

private:
    // What the save file knows of one registered tile.
    struct Seen {
        Hex::Hex* Hex = nullptr;
        bool IsOpen = false;
        bool IsWait = false;
        float Price = 0;
    };
    static void Remember(Seen& seen);

    std::vector<HexJSON> _allHexes;
    std::vector<engine::GameObject*> _allObjs;
    std::unordered_set<const engine::GameObject*> _registered;  // the same, for a lookup per tile
    std::vector<Seen> _seen;  // beside _allObjs
    bool _changed = false;
    bool _forgot = false;  // a tile left: the list is written whatever the others' states
};

}  // namespace Map
