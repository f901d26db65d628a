#include "persistence/MapJSON.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/Collider.h"
#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/SaveStore.h"
#include "engine/Scheduler.h"
#include "flowers/Flower.h"
#include "flowers/FlowerSettings.h"
#include "hexmap/Hex.h"
#include "persistence/FlowerSave.h"
#include "persistence/HexSave.h"
#include "persistence/SaveData.h"
#include "pooling/PoolObject.h"

namespace Map {

struct MapJSON::WriteGate {
    std::mutex Mutex;
    std::condition_variable Wake;
    bool Quitting = false;

    // The worker's sleep before a write, cut short by Open.
    void Sleep(int milliseconds) {
        std::unique_lock lock(Mutex);
        Wake.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return Quitting; });
    }
    void Open() {
        {
            std::lock_guard lock(Mutex);
            Quitting = true;
        }
        Wake.notify_all();
    }
};

namespace {

constexpr float kRestoreRadius = 1.f;
constexpr float kConnectDelay = 0.25f;
constexpr float kSaveWait = 0.25f;
constexpr float kSavingHold = 1.f;
// The flower list's key, for a write that cannot carry the component's own copy.
constexpr const char* kFlowersKey = "flowers";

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

void MapJSON::Awake() {
    if (_saveData) _saveData->MapJson = this;
    if (_map) _map->SetActive(false);
    Load();
}

// The restore's pending re-link calls back into this component; the locator must not outlive it.
void MapJSON::OnDestroy() {
    Current().Tweens().Kill(_connectCall);
    _connectCall = {};
    if (_saveData && _saveData->MapJson == this) _saveData->MapJson = nullptr;
}

void MapJSON::Load() {
    engine::SaveStore& store = Current().Save();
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
        if (_map) _map->SetActive(true);
        if (_hexSave) _hexSave->InitManual();
    } else {
        InitHexes();
        InitFlowers();
    }
    _allHexDatas.clear();
}

bool MapJSON::ReadFile(std::string* why) {
    const engine::SaveStore& store = Current().Save();
    return ReadList(store, _nameHex, ReadHexJSON, _allHexDatas, why) &&
           ReadList(store, _nameFlowers, ReadFlowerJSON, _loadedFlowers, why);
}

void MapJSON::InitHexes() {
    if (_map) _map->SetActive(true);
    engine::PhysicsWorld& physics = Current().Physics();
    std::vector<engine::Collider*> found;
    for (const HexJSON& record : _allHexDatas) {
        physics.OverlapSphere(record.Position, kRestoreRadius, found);
        for (engine::Collider* collider : found) {
            Hex::Hex* hex = collider->GetGameObject().GetComponent<Hex::Hex>();
            if (!hex) continue;
            hex->SetState(record.IsOpen, record.IsWait, record.Price);
            if (_hexSave) _hexSave->AddHex(&collider->GetGameObject());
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
        engine::GameObject* node = _poolObject ? _poolObject->AddFlowerTemplate(!record.IsHive) : nullptr;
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
        if (_flowerSave) _flowerSave->AddFlower(node);
    }
    _connectCall = Current().Tweens().DelayedCall(kConnectDelay, [this] {
        _connectCall = {};
        ConnectRestored();
    });
}

void MapJSON::ConnectRestored() {
    for (auto& [flower, k] : _restored) flower->Connect(_allFlowersDatas[k].AllConnects);
    _restored.clear();
    _allFlowersDatas.clear();
}

void MapJSON::Save(const std::vector<HexJSON>& allHexes) { Current().Save().Save(_nameHex, allHexes); }

void MapJSON::Save() {
    engine::SaveStore& store = Current().Save();
    store.Save(_nameHex, _allHexDatas);
    store.Save(_nameFlowers, _allFlowersDatas);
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

// The worker owns the list it is given; nothing on the main thread touches it again. The save
// store's lock keeps this write and a main-thread tile write from interleaving.
void MapJSON::Test(std::shared_ptr<const std::vector<FlowerJSON>> allFlowers) {
    engine::Engine& engine = Current();
    engine::SaveStore* store = &engine.Save();
    const std::string key = _nameFlowers;
    if (engine.Jobs().IsThreaded()) {
        const int delay = _writeDelayMilliseconds;
        if (!_writeGate) _writeGate = std::make_shared<WriteGate>();
        engine.Jobs().Run(
            [store, key, allFlowers, delay, gate = _writeGate] {
                gate->Sleep(delay);
                store->Save(key, *allFlowers);
            },
            [] {});
        return;
    }
    // Jobs run in place: the worker's sleep becomes a wait on the frame clock, so the write lands
    // at the same game time without holding up the frame.
    std::erase_if(_delayedWrites, [&](const DelayedWrite& w) { return !engine.Tweens().IsActive(w.Call); });
    const engine::TweenHandle call =
        engine.Tweens().DelayedCall(static_cast<float>(_writeDelayMilliseconds) / 1000.f, [store, allFlowers] {
            engine::Engine::Current().Jobs().Run([store, allFlowers] { store->Save(kFlowersKey, *allFlowers); }, [] {});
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
    // A restored node hands over its record a second after it was made; a list written before
    // that would leave it out, so it is handed over now.
    if (_flowerSave) _flowerSave->HandOverMissing();
    FlushFlowers();
}

// Oldest first: writes under way, then lists still in their wait, so the newest list lands last.
void MapJSON::FlushFlowers() {
    engine::Engine& engine = Current();
    engine::SaveStore& store = engine.Save();
    // Queued writes go at once, oldest first, so the newest list still lands last.
    if (_writeGate) _writeGate->Open();
    engine.Jobs().WaitAll();
    for (DelayedWrite& w : _delayedWrites) {
        if (!engine.Tweens().IsActive(w.Call)) continue;
        engine.Tweens().Kill(w.Call);
        store.Save(_nameFlowers, *w.List);
    }
    _delayedWrites.clear();
    if (_pendingFlowers) {
        engine.Routines().StopAll(*this);
        store.Save(_nameFlowers, *_pendingFlowers);
        _pendingFlowers.reset();
    }
    _isSaving = false;
}

}  // namespace Map
