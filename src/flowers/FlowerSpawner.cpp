/*
 * Sends bees from a node in bursts, each along one randomly picked road, with a cooldown between
 * bursts. The first road starts the cycle, and each finished burst schedules the next StartSpawn.
 * `_burstRoad` is the index of the road in use, which RemoveRoad keeps valid while the burst
 * routine waits between bees.
 */
#include "flowers/FlowerSpawner.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "flowers/Bee.h"
#include "flowers/Road.h"
#include "pooling/PoolObject.h"

namespace Flowers {

void FlowerSpawner::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_poolObject", _poolObject);
    refs.Need("_flower", _flower);
}

void FlowerSpawner::AddRoad(Roads::Road* road, float delay) {
    if (!road || std::find(_allRoads.begin(), _allRoads.end(), road) != _allRoads.end()) return;
    _allRoads.push_back(road);
    road->SetSpawner(this);
    // Later roads join the running cycle through the random pick; starting again for each would
    // run several cycles side by side.
    if (_allRoads.size() != 1) return;
    engine::TweenService& tweens = engine::Engine::Current().Tweens();
    _tweens.Add(tweens, tweens.DelayedCall(delay, [this] { StartSpawn(); }));
}

void FlowerSpawner::RemoveRoad(const Roads::Road* road) {
    const auto it = std::find(_allRoads.begin(), _allRoads.end(), road);
    if (it == _allRoads.end()) return;
    const size_t at = static_cast<size_t>(it - _allRoads.begin());
    _allRoads.erase(it);
    // With a burst on index 2, removing road 0 moves it to 1, removing road 2 ends the burst, and
    // removing road 3 changes nothing.
    if (_burstRoad == at)
        _burstRoad = kNoRoad;
    else if (_burstRoad != kNoRoad && _burstRoad > at)
        --_burstRoad;
}

void FlowerSpawner::Upgrade() {
    _coolDown = _coolDown * _decreasingCooldown;
    _lvl = _lvl + 1;
}

// A start that falls due while the node is inactive is dropped: the cycle stays stopped, as it
// does when the node is deactivated during a burst.
void FlowerSpawner::StartSpawn() {
    if (!IsActiveAndEnabled() || _allRoads.empty()) return;
    const int n = static_cast<int>(_allRoads.size());
    const int id = n >= 2 ? engine::Engine::Current().GetRandom().Range(0, n) : 0;
    engine::Engine::Current().Routines().Start(*this, WaitSpawning(id));
}

engine::Routine FlowerSpawner::WaitSpawning(int id) {
    engine::Engine& services = engine::Engine::Current();
    // Level 1 gives 1.5 and so one bee, level 2 gives 2 and two bees, level 3 gives 2.5 and still
    // two.
    const float count = static_cast<float>(_lvl) * 0.5f + 1.f;
    _burstRoad = static_cast<size_t>(id);
    for (int i = 1; static_cast<float>(i) <= count && _burstRoad != kNoRoad; ++i) {
        // Looked up afresh for each bee, since roads may have been removed during the wait.
        Roads::Road* road = _allRoads[_burstRoad];
        engine::Transform* spawn = road->GetSpawn();
        engine::GameObject* bee = _poolObject->AddBee(spawn->GetPosition(), spawn->GetRotation(), _flower);
        if (Bees::Bee* b = bee ? bee->GetComponent<Bees::Bee>() : nullptr) b->SetRoadLength(road->GetLength());
        co_await engine::WaitSeconds{services.GetRandom().Range(_minDelayLvl, _maxDelayLvl)};
    }
    _burstRoad = kNoRoad;
    // Also reached when the burst's road was removed, so the cycle goes on with the remaining
    // roads.
    _tweens.Add(services.Tweens(), services.Tweens().DelayedCall(_coolDown, [this] { StartSpawn(); }));
}

// Stops a running burst but not a pending cooldown call, which still continues the cycle if the
// node is active again when it falls due.
void FlowerSpawner::OnDisable() { engine::Engine::Current().Routines().StopAll(*this); }

void FlowerSpawner::OnDestroy() {
    engine::Engine::Current().Routines().StopAll(*this);
    _tweens.KillAll();
}

}  // namespace Flowers
