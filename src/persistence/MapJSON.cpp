#include "persistence/MapJSON.h"

#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/Collider.h"
#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/SaveStore.h"
#include "flowers/Flower.h"
#include "flowers/FlowerSettings.h"
#include "hexmap/Hex.h"
#include "persistence/FlowerSave.h"
#include "persistence/HexSave.h"
#include "persistence/SaveData.h"
#include "pooling/PoolObject.h"

namespace Map {

namespace {

constexpr float kRestoreRadius = 1.f;
constexpr float kConnectDelay = 0.25f;
constexpr float kSaveWait = 0.25f;
constexpr float kSavingHold = 1.f;
// How far below a node the tile under it is looked for (as a node looks for its own tile).
constexpr float kTileBelowDistance = 5.f;
constexpr float kLookFromAbove = 2.f;

engine::Engine& Current() { return engine::Engine::Current(); }

// One of the file's lists, every record checked; the reason names the key and the record.
template <class Record, class Reader>
bool ReadList(const engine::SaveStore& store, const std::string& key, Reader read, std::vector<Record>& out,
              std::string* why) {
    std::optional<nlohmann::json> value = store.LoadJson(key);
    if (!value) {
        *why = "\"" + key + "\" is missing";
        return false;
    }
    if (!value->is_array()) {
        *why = "\"" + key + "\": expected a list, found " + value->type_name();
        return false;
    }
    out.clear();
    out.reserve(value->size());
    for (size_t i = 0; i < value->size(); ++i) {
        Record record;
        std::string problem;
        if (!read((*value)[i], record, &problem)) {
            *why = key + "[" + std::to_string(i) + "]: " + problem;
            return false;
        }
        out.push_back(std::move(record));
    }
    return true;
}

}  // namespace

void MapJSON::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_poolObject", _poolObject);
    refs.Need("_saveData", _saveData);
    refs.Need("_map", _map);
    refs.Need("_hexSave", _hexSave);
    refs.Need("_flowerSave", _flowerSave);
}

void MapJSON::Awake() {
    _saveData->MapJson = this;
    _map->SetActive(false);
    Load();
}

// The restore's pending re-link calls back into this component; the locator must not outlive it.
void MapJSON::OnDestroy() {
    Current().Tweens().Kill(_connectCall);
    _connectCall = {};
    if (_saveData->MapJson == this) _saveData->MapJson = nullptr;
}

void MapJSON::Forget(const Flowers::Flower* flower) {
    if (GetGameObject().IsDestroyed()) return;
    std::erase_if(_restored, [flower](const auto& entry) { return entry.first == flower; });
}

void MapJSON::Load() {
    engine::SaveStore& store = Current().Save();
    // Keys of other tools or older versions are neither restored nor written back.
    store.KeepOnly({_nameHex, _nameFlowers});
    if (store.FileExists()) {
        std::string why;
        if (!ReadFile(&why)) {
            // Moved aside, never overwritten: the player can still recover it by hand.
            store.MarkCorrupt(why);
            _allHexDatas.clear();
            _loadedFlowers.clear();
        }
    }
    if (!store.FileExists()) Save();
    if (_allHexDatas.empty()) {
        _map->SetActive(true);
        _hexSave->InitManual();
    } else {
        InitHexes();
        InitFlowers();
    }
    _allHexDatas.clear();
}

bool MapJSON::ReadFile(std::string* why) {
    const engine::SaveStore& store = Current().Save();
    if (!ReadList(store, _nameHex, ReadHexJSON, _allHexDatas, why) ||
        !ReadList(store, _nameFlowers, ReadFlowerJSON, _loadedFlowers, why))
        return false;
    // A level past the node's maximum would replay that many level steps on every start.
    for (size_t i = 0; i < _loadedFlowers.size(); ++i) {
        const FlowerJSON& record = _loadedFlowers[i];
        const int maxLvl = record.IsHive ? _maxHiveLvl : _maxFlowerLvl;
        if (record.Level < 1 || record.Level > maxLvl) {
            *why = _nameFlowers + "[" + std::to_string(i) + "]: Level " + std::to_string(record.Level) +
                   " is outside 1 to " + std::to_string(maxLvl);
            return false;
        }
    }
    return true;
}

void MapJSON::InitHexes() {
    _map->SetActive(true);
    engine::PhysicsWorld& physics = Current().Physics();
    std::vector<engine::Collider*> found;
    for (const HexJSON& record : _allHexDatas) {
        physics.OverlapSphere(record.Position, kRestoreRadius, found);
        for (engine::Collider* collider : found) {
            Hex::Hex* hex = collider->GetGameObject().GetComponent<Hex::Hex>();
            if (!hex) continue;
            hex->SetState(record.IsOpen, record.IsWait, record.Price);
            _hexSave->AddHex(&collider->GetGameObject());
            _restoredTiles.push_back(&collider->GetGameObject());
            break;
        }
    }
}

void MapJSON::InitFlowers() {
    _allFlowersDatas = std::move(_loadedFlowers);
    _loadedFlowers.clear();
    _restored.clear();
    for (size_t k = 0; k < _allFlowersDatas.size(); ++k) {
        const FlowerJSON& record = _allFlowersDatas[k];
        engine::GameObject* node = _poolObject->AddFlowerTemplate(!record.IsHive);
        if (!node) continue;
        node->GetTransform().SetPosition(record.Position);
        if (auto* flower = node->GetComponent<Flowers::Flower>()) {
            flower->Connect();
            _restored.emplace_back(flower, k);
        }
        if (auto* settings = node->GetComponent<Flowers::FlowerSettings>()) {
            settings->SetLevel(record.Level);
            settings->SetPriceUpLevel(record.PriceUpLevel);
        }
        _flowerSave->AddFlower(node);
    }
    GrowMissingNodes();
    _connectCall = Current().Tweens().DelayedCall(kConnectDelay, [this] {
        _connectCall = {};
        ConnectRestored();
    });
}

// A run killed within a second of buying a tile (or of its first start) wrote the tile opened
// before its node handed over a record. The node is grown again, at level 1 as after a purchase.
void MapJSON::GrowMissingNodes() {
    engine::PhysicsWorld& physics = Current().Physics();
    std::unordered_set<const Hex::Hex*> standing;
    std::vector<engine::RaycastHit> hits;
    for (const auto& [flower, k] : _restored) {
        // From above the node: one recorded a little low by an older build still finds its tile.
        const engine::Vector3 above = flower->GetTransform().GetPosition() + engine::Vector3(0, kLookFromAbove, 0);
        physics.RaycastAll(above, engine::Vector3(0, -1, 0), hits, kLookFromAbove + kTileBelowDistance);
        for (const engine::RaycastHit& hit : hits)
            if (const Hex::Hex* hex = hit.Collider->GetGameObject().GetComponent<Hex::Hex>()) {
                standing.insert(hex);
                break;
            }
    }
    for (engine::GameObject* tile : _restoredTiles) {
        Hex::Hex* hex = tile->GetComponent<Hex::Hex>();
        if (!hex || !hex->IsOpened() || hex->GetHexType() == Hex::HexType::Null || standing.count(hex)) continue;
        standing.insert(hex);
        hex->CreateFlower();
    }
    _restoredTiles.clear();
}

void MapJSON::ConnectRestored() {
    for (auto& [flower, k] : _restored) flower->Connect(_allFlowersDatas[k].AllConnects);
    _restored.clear();
    _allFlowersDatas.clear();
}

// A copy of the records is all the main thread pays: the writer thread turns them into text.
void MapJSON::Save(const std::vector<HexJSON>& allHexes) {
    Current().Save().SaveShared(_nameHex, std::make_shared<const std::vector<HexJSON>>(allHexes));
}

// One write holding both lists: a file with only one of them would be refused on the next start.
void MapJSON::Save() {
    Current().Save().SaveJson({{_nameHex, nlohmann::json(_allHexDatas)}, {_nameFlowers, nlohmann::json(_allFlowersDatas)}});
}

void MapJSON::Save(std::vector<FlowerJSON> allFlowers) {
    if (_isSaving) Current().Routines().StopAll(*this);
    Current().Routines().Start(*this, WaitSaving(std::move(allFlowers)));
}

engine::Routine MapJSON::WaitSaving(std::vector<FlowerJSON> allFlowers) {
    _isSaving = true;
    _pendingFlowers = std::make_shared<const std::vector<FlowerJSON>>(std::move(allFlowers));
    co_await engine::WaitSeconds{kSaveWait};
    Test(std::move(_pendingFlowers));
    _pendingFlowers.reset();
    co_await engine::WaitSeconds{kSavingHold};
    _isSaving = false;
}

// The list waits its second on the unscaled clock (the real one in a window, the stepped one in a
// headless run) and then goes to the save store, whose writer thread does the disk work. The
// list belongs to this write from here on; nothing changes it.
void MapJSON::Test(std::shared_ptr<const std::vector<FlowerJSON>> allFlowers) {
    engine::Engine& engine = Current();
    std::erase_if(_delayedWrites, [&](const DelayedWrite& w) { return !engine.Tweens().IsActive(w.Call); });
    const std::string key = _nameFlowers;
    const engine::TweenHandle call =
        engine.Tweens().DelayedCall(static_cast<float>(_writeDelayMilliseconds) / 1000.f, [key, allFlowers] {
            engine::Engine::Current().Save().SaveShared(key, allFlowers);
        });
    _delayedWrites.push_back({call, std::move(allFlowers)});
}

void MapJSON::OnApplicationQuit() {
    // Connections still to be re-linked are re-linked first, so no record written now lacks them.
    if (_connectCall && Current().Tweens().IsActive(_connectCall)) {
        Current().Tweens().Kill(_connectCall);
        _connectCall = {};
        ConnectRestored();
    }
    // Every node hands over its record a second after it was made; a list written before that
    // would leave it out (a node of a tile bought just now, or every node of a new game), so the
    // records of all nodes that have not yet are handed over now.
    _flowerSave->HandOverMissing(_poolObject->GetAllFlowers());
    FlushFlowers();
}

// Only the newest list matters: the one still in its 0.25 s wait, else the last handed on.
void MapJSON::FlushFlowers() {
    engine::Engine& engine = Current();
    std::shared_ptr<const std::vector<FlowerJSON>> newest;
    for (DelayedWrite& w : _delayedWrites) {
        if (!engine.Tweens().IsActive(w.Call)) continue;
        engine.Tweens().Kill(w.Call);
        newest = w.List;  // later entries are newer
    }
    _delayedWrites.clear();
    if (_pendingFlowers) {
        engine.Routines().StopAll(*this);
        newest = std::move(_pendingFlowers);
        _pendingFlowers.reset();
    }
    if (newest) engine.Save().SaveShared(_nameFlowers, newest);
    _isSaving = false;
}

}  // namespace Map
