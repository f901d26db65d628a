/*
 * Hands out the game's pooled objects by kind and takes them back. The Add methods pick a template
 * and go through SpawnInto, which asks the manager pool for a copy and appends it to the record of
 * its kind; some then initialise a component on that copy. RemoveObject returns a copy to its pool
 * but leaves its record entries in place, while Forget takes it out of both. Init builds the pools
 * that all of this relies on.
 */
#include "pooling/PoolObject.h"

#include "effects/IncomeUI.h"
#include "flowers/Bee.h"
#include "frame/SettingsData.h"
#include "pooling/AudioObj.h"
#include "pooling/PoolWatcher.h"

namespace {
const engine::Vector3 kOrigin(0, 0, 0);
const engine::Quaternion kIdentity(1, 0, 0, 0);
}  // namespace

void PoolObject::Init() {
    _managerPool.Dispose();
    for (PoolType type : {PoolType::Fx, PoolType::Extension, PoolType::Bee, PoolType::Hex, PoolType::Flower, PoolType::Sound})
        _managerPool.AddPool(type, true);
    // The root is found by climbing from the Fx pool's holder to its parent, so the pools must
    // have been added first. A watcher already on that root is kept and only pointed at this
    // factory again, which avoids a second listener.
    engine::GameObject& root = _managerPool.GetPool(PoolType::Fx)->GetParentPool()->GetParent()->GetGameObject();
    auto* watcher = root.GetComponent<PoolWatcher>();
    if (!watcher) watcher = root.AddComponent<PoolWatcher>();
    watcher->Watch(this);
    _allExtensions.clear();
    _allBees.clear();
    _allHexes.clear();
    _allFlowers.clear();
    _allFx.clear();
    _allSounds.clear();
    // Room for a full window at once, so that steady play never grows a record.
    for (auto* record : {&_allExtensions, &_allBees, &_allFx, &_allSounds}) record->reserve(RecordWindow);
    _beesSpawned = _beesReturned = _incomesSpawned = 0;
}

engine::GameObject* PoolObject::SpawnInto(PoolType type, const engine::Template* tmpl, const engine::Vector3& position,
                                          const engine::Quaternion& rotation, std::vector<engine::GameObject*>& record) {
    if (!tmpl) return nullptr;
    engine::GameObject* obj = _managerPool.Spawn(type, *tmpl, position, rotation, nullptr);
    if (!obj) return nullptr;
    // A full window drops its older half at once: amortised constant time, storage kept.
    if (record.size() >= RecordWindow && IsWindowed(record))
        record.erase(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(RecordWindow / 2));
    // A windowed record that held 1024 entries has just lost its oldest 512, so this append makes
    // 513 and stays within the storage reserved in Init.
    record.push_back(obj);
    return record.back();
}

// The setting and the clip are checked before spawning, so a silent call takes no player from the
// pool and adds nothing to the record.
void PoolObject::AddAudio(TypeAudio typeAudio) {
    if (!SettingsData::IsEnableAudio()) return;
    if (!_audioData) return;
    const engine::AudioClip* clip = _audioData->GetAudio(typeAudio);
    if (!clip) return;
    engine::GameObject* player = SpawnInto(PoolType::Sound, _audioObj, kOrigin, kIdentity, _allSounds);
    if (!player) return;
    if (auto* audio = player->GetComponent<AudioObj>()) audio->Init(*clip);
}

void PoolObject::InitUI(engine::Transform* canvas, const engine::Vector3& targetPosCrystalUI) {
    _canvas = canvas;
    _targetPositionCrystalUI = targetPosCrystalUI;
}

engine::GameObject* PoolObject::AddAim(const engine::Vector3& pos) {
    return SpawnInto(PoolType::Fx, _aimFX, pos, kIdentity, _allFx);
}

engine::GameObject* PoolObject::AddFlowerTemplate(bool isFlower) {
    return SpawnInto(PoolType::Flower, isFlower ? _flower : _hive, kOrigin, kIdentity, _allFlowers);
}

engine::GameObject* PoolObject::AddFlower(int lvl, bool isFlower) {
    const std::vector<FlowerModels>& models = isFlower ? _allFlowerModels : _allHivesModels;
    // The first entry with a matching level decides: if its model is unset, SpawnInto gives null
    // and later entries for that level are not tried.
    for (const FlowerModels& entry : models)
        if (entry.Lvl == lvl) return SpawnInto(PoolType::Flower, entry.Model, kOrigin, kIdentity, _allFlowers);
    return nullptr;
}

engine::GameObject* PoolObject::AddHex() { return SpawnInto(PoolType::Hex, _hex, kOrigin, kIdentity, _allHexes); }

engine::GameObject* PoolObject::AddIncome(const engine::Vector3& pos) {
    // Pieces from AddLineConnect go into this record too, so its last entry need not be an income
    // icon; _incomesSpawned counts the icons alone.
    engine::GameObject* icon = SpawnInto(PoolType::Extension, _incomeUI, pos, kIdentity, _allExtensions);
    if (icon) ++_incomesSpawned;
    if (icon)
        if (auto* income = icon->GetComponent<Extension::IncomeUI>()) income->Init();
    return icon;
}

engine::GameObject* PoolObject::AddBee(const engine::Vector3& pos, const engine::Quaternion& rotation,
                                       Flowers::Flower* fromFlower) {
    engine::GameObject* bee = SpawnInto(PoolType::Bee, _bee, pos, rotation, _allBees);
    if (bee) ++_beesSpawned;
    if (bee)
        if (auto* b = bee->GetComponent<Bees::Bee>()) b->Init(fromFlower);
    return bee;
}

engine::Transform* PoolObject::AddLineConnect(const engine::Vector3& position) {
    engine::GameObject* piece = SpawnInto(PoolType::Extension, _lineConnect, position, kIdentity, _allExtensions);
    return piece ? &piece->GetTransform() : nullptr;
}

void PoolObject::RemoveObject(PoolType type, engine::GameObject* obj) {
    if (type == PoolType::Bee && obj) ++_beesReturned;
    _managerPool.Despawn(type, obj);
}

// Asks the pools in turn and stops at the first that made the object, as a copy belongs to one
// pool. An object from elsewhere, or one already forgotten, matches none and changes nothing.
void PoolObject::Forget(const engine::GameObject& obj) {
    const struct {
        PoolType Type;
        std::vector<engine::GameObject*>* Record;
    } kinds[] = {{PoolType::Extension, &_allExtensions},
                 {PoolType::Fx, &_allFx},
                 {PoolType::Bee, &_allBees},
                 {PoolType::Hex, &_allHexes},
                 {PoolType::Flower, &_allFlowers},
                 {PoolType::Sound, &_allSounds}};
    for (const auto& kind : kinds) {
        Pool* pool = _managerPool.GetPool(kind.Type);
        if (!pool || !pool->Forget(obj)) continue;
        // Removes every occurrence, because a copy spawned three times can stand in the record
        // three times.
        std::erase(*kind.Record, &obj);
        return;
    }
}

// Every bee copy is looked at, idle or flying: the records keep only the latest spawns. Nothing
// to do when the pools go as well.
void PoolObject::ForgetOrigin(const Flowers::Flower* flower) {
    Pool* bees = _managerPool.GetPool(PoolType::Bee);
    if (!flower || !bees || !bees->GetParentPool() || bees->GetParentPool()->GetGameObject().IsDestroyed()) return;
    for (engine::GameObject* copy : bees->GetCopies())
        if (auto* bee = copy->GetComponent<Bees::Bee>()) bee->ForgetFirstFlower(flower);
}
