#pragma once
// The object factory (a data asset): every short-lived or swappable object of the game comes from
// here and goes back here. It owns one pool per PoolType, holds the templates, and keeps a record
// of each spawn in spawn order (a reused object is recorded again; only Init empties the records).
//
// The records of what is spawned all through play (bees, income icons and road pieces, aim
// markers, sound players) keep only their latest spawns, `RecordWindow` at the most: the game
// reads a record's last entry, and a day of play must not grow them. The records of tiles and
// nodes (flowers, hives and their models) are bounded by the map and keep every spawn. Counters
// tell how many bees and income icons were ever spawned.
//
// Every spawn is placed without a parent, at a world position and rotation; callers that need a
// parent re-parent the object themselves. A template left unset spawns nothing.
//
// An object destroyed during play (the game itself only pools them) leaves the records and its
// pool when it goes: a `PoolWatcher` on the pools' root tells the factory.

#include <vector>

#include "engine/Math.h"
#include "engine/Scene.h"
#include "pooling/AudioData.h"
#include "pooling/FlowerModels.h"
#include "pooling/ManagerPool.h"
#include "pooling/PoolType.h"
#include "pooling/TypeAudio.h"

namespace Flowers {
class Flower;
}

class PoolObject {
public:
    // Set in the editor.
    AudioData* _audioData = nullptr;
    const engine::Template* _lineConnect = nullptr;
    const engine::Template* _bee = nullptr;
    const engine::Template* _incomeUI = nullptr;
    const engine::Template* _hex = nullptr;
    const engine::Template* _flower = nullptr;
    const engine::Template* _hive = nullptr;
    const engine::Template* _aimFX = nullptr;
    const engine::Template* _audioObj = nullptr;
    std::vector<FlowerModels> _allFlowerModels;
    std::vector<FlowerModels> _allHivesModels;

    // At every start of the game scene, before anything is spawned: fresh pools with their
    // holders under "[POOLS]", empty records.
    void Init();
    // Plays nothing while sound is switched off or the type has no clip.
    void AddAudio(TypeAudio typeAudio);
    void InitUI(engine::Transform* canvas, const engine::Vector3& targetPosCrystalUI);
    engine::GameObject* AddAim(const engine::Vector3& pos);
    engine::GameObject* AddFlowerTemplate(bool isFlower);
    // The first model entry for `lvl` in the flower or hive list; none when the level has none.
    engine::GameObject* AddFlower(int lvl, bool isFlower);
    engine::GameObject* AddHex();
    // Returns the spawned icon, none if nothing was spawned.
    engine::GameObject* AddIncome(const engine::Vector3& pos);
    // Returns the spawned bee, none if nothing was spawned.
    engine::GameObject* AddBee(const engine::Vector3& pos, const engine::Quaternion& rotation, Flowers::Flower* fromFlower);
    engine::Transform* AddLineConnect(const engine::Vector3& position);
    void RemoveObject(PoolType type, engine::GameObject* obj);
    // Lets go of an object that is being destroyed: out of its pool and every record.
    void Forget(const engine::GameObject& obj);
    // A node that is being destroyed: the bees it sent keep flying, with no node of their own.
    void ForgetOrigin(const Flowers::Flower* flower);

    const std::vector<engine::GameObject*>& GetAllExtensions() const { return _allExtensions; }
    const std::vector<engine::GameObject*>& GetAllFx() const { return _allFx; }
    const std::vector<engine::GameObject*>& GetAllBees() const { return _allBees; }
    const std::vector<engine::GameObject*>& GetAllHexes() const { return _allHexes; }
    const std::vector<engine::GameObject*>& GetAllFlowers() const { return _allFlowers; }
    const std::vector<engine::GameObject*>& GetAllSounds() const { return _allSounds; }
    // Since the last Init: bees spawned, bees returned, income icons spawned (one per paid bee).
    long GetBeesSpawned() const { return _beesSpawned; }
    long GetBeesReturned() const { return _beesReturned; }
    long GetIncomesSpawned() const { return _incomesSpawned; }
    static constexpr size_t RecordWindow = 1024;
    engine::Transform* GetCanvas() const { return _canvas; }
    engine::Vector3 GetTargetPositionCrystalUI() const { return _targetPositionCrystalUI; }
    ManagerPool& GetManagerPool() { return _managerPool; }

private:
    // Spawns at the world position with no parent and appends to `record`; none when the
    // template is unset or the pool yields nothing.
    engine::GameObject* SpawnInto(PoolType type, const engine::Template* tmpl, const engine::Vector3& position,
                                  const engine::Quaternion& rotation, std::vector<engine::GameObject*>& record);
    bool IsWindowed(const std::vector<engine::GameObject*>& record) const {
        return &record != &_allHexes && &record != &_allFlowers;
    }

    engine::Transform* _canvas = nullptr;
    engine::Vector3 _targetPositionCrystalUI{0, 0, 0};
    ManagerPool _managerPool;
    std::vector<engine::GameObject*> _allExtensions;
    std::vector<engine::GameObject*> _allFx;
    std::vector<engine::GameObject*> _allBees;
    std::vector<engine::GameObject*> _allHexes;
    std::vector<engine::GameObject*> _allFlowers;
    std::vector<engine::GameObject*> _allSounds;
    long _beesSpawned = 0;
    long _beesReturned = 0;
    long _incomesSpawned = 0;
};
