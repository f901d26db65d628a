/*
 * Keeps the registered tiles in _allObjs and, at the same index in _seen, the state last
 * remembered for each. LateUpdate does nothing until _changed is set, and then writes only if a
 * tile differs from its remembered state or one was removed. SaveHexes writes the whole list and
 * refreshes that memory, so the next comparison starts from what was just written.
 */
#include "persistence/HexSave.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "hexmap/Hex.h"
#include "persistence/MapJSON.h"
#include "persistence/SaveData.h"

namespace Map {

void HexSave::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_saveData", _saveData);
    refs.Need("_mapJson", _mapJson);
    refs.Need("_parentHexes", _parentHexes);
}

void HexSave::Awake() { _saveData->HexSave = this; }

void HexSave::OnDestroy() {
    if (_saveData->HexSave == this) _saveData->HexSave = nullptr;
}

void HexSave::Remember(Seen& seen) {
    if (!seen.Hex) return;
    seen.IsOpen = seen.Hex->IsOpened();
    seen.IsWait = seen.Hex->IsWait();
    seen.Price = seen.Hex->GetPrice();
}

void HexSave::AddHex(engine::GameObject* hex) {
    if (!hex || !_registered.insert(hex).second) return;
    _allObjs.push_back(hex);
    Seen seen;
    seen.Hex = hex->GetComponent<Hex::Hex>();
    // The state at registration counts as already seen, so registering alone is no difference. The
    // entry is added even without a tile, to keep both lists aligned.
    Remember(seen);
    _seen.push_back(seen);
}

// A scan of plain fields, only after a tile told of a change.
void HexSave::LateUpdate() {
    if (!_changed) return;
    _changed = false;
    // A removed tile has no entry left to compare, so the scan below could not notice it.
    if (_forgot) {
        _forgot = false;
        SaveHexes();
        return;
    }
    for (const Seen& seen : _seen) {
        if (!seen.Hex) continue;
        if (seen.Hex->IsOpened() != seen.IsOpen || seen.Hex->IsWait() != seen.IsWait ||
            seen.Hex->GetPrice() != seen.Price) {
            // One difference is enough, since the save covers the whole list and refreshes each
            // entry.
            SaveHexes();
            return;
        }
    }
}

// Nothing is let go one by one when the collector goes in the same teardown.
void HexSave::Forget(const engine::GameObject* hex) {
    // The erase is part of the test: an object that was not registered ends here without a write.
    if (GetGameObject().IsDestroyed() || _registered.erase(hex) == 0) return;
    for (size_t i = 0; i < _allObjs.size(); ++i)
        if (_allObjs[i] == hex) {
            _allObjs.erase(_allObjs.begin() + static_cast<std::ptrdiff_t>(i));
            // Both lists lose the same index; otherwise later tiles would be compared with a
            // neighbour's state.
            _seen.erase(_seen.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    _changed = _forgot = true;
}

void HexSave::OnApplicationQuit() { SaveHexes(); }

void HexSave::OnApplicationFocus(bool focus) {
    // Android may end a background process without another callback, so losing focus there can be
    // the last chance to write.
    if (!focus && engine::Engine::Current().App().IsAndroid()) SaveHexes();
}

void HexSave::SaveHexes() {
    _allHexes.clear();
    for (size_t i = 0; i < _allObjs.size(); ++i) {
        // A registered object that no longer carries a tile is skipped.
        Hex::Hex* hex = _allObjs[i]->GetComponent<Hex::Hex>();
        _seen[i].Hex = hex;
        // Done before the skip below, so a tile that is left out of the list is still up to date
        // in the memory and does not look changed next time.
        Remember(_seen[i]);
        if (!hex || (!hex->IsOpened() && !hex->IsWait())) continue;
        HexJSON record;
        record.Position = _allObjs[i]->GetTransform().GetPosition();
        record.IsOpen = hex->IsOpened();
        record.IsWait = hex->IsWait();
        record.Price = hex->GetPrice();
        _allHexes.push_back(record);
    }
    _mapJson->Save(_allHexes);
}

void HexSave::InitManual() {
    for (int i = 0; i < _parentHexes->GetChildCount(); ++i) {
        engine::GameObject& child = _parentHexes->GetChild(i)->GetGameObject();
        // Registered before Init and CreateFlower, so whatever these change in the tile's flags or
        // price shows up as a difference.
        AddHex(&child);
        if (Hex::Hex* hex = child.GetComponent<Hex::Hex>()) {
            hex->Init();
            hex->CreateFlower();
        }
    }
}

}  // namespace Map
