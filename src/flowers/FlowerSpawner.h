#pragma once
// A node's bee emitter. From the moment its first road has grown it sends bees for as long as
// the node lives: each burst takes one of the node's roads at random and releases
// floor(level / 2) + 1 bees along it, a random pause after each, then waits the cooldown.

#include <vector>

#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Tween.h"

class PoolObject;

namespace Roads {
class Road;
}

namespace Flowers {

class Flower;

class FlowerSpawner : public engine::Component {
public:
    // Set in the editor.
    PoolObject* _poolObject = nullptr;
    // The origin every bee of this node is handed.
    Flower* _flower = nullptr;
    float _coolDown = 2.f;
    float _decreasingCooldown = 0.9f;
    int _lvl = 1;

    // The first road starts the cycle after `delay` seconds; later ones only join the list, and
    // a road already listed changes nothing.
    void AddRoad(Roads::Road* road, float delay);
    // A road that is being destroyed: a burst under way on it ends early.
    void RemoveRoad(const Roads::Road* road);
    // One level step: a shorter cooldown from the next one on, a bigger burst from the next on.
    void Upgrade();

    void ListRequired(engine::RequiredRefs& refs) const override;
    // A burst in progress ends; the cycle does not resume by itself.
    void OnDisable() override;
    // Also drops a pending start of the cycle.
    void OnDestroy() override;

    const std::vector<Roads::Road*>& GetAllRoads() const { return _allRoads; }
    float GetCoolDown() const { return _coolDown; }
    int GetLvl() const { return _lvl; }
    // The pause after each bee of a burst is drawn from [min, max] seconds of game time.
    float GetMinDelayLvl() const { return _minDelayLvl; }
    float GetMaxDelayLvl() const { return _maxDelayLvl; }

private:
    void StartSpawn();
    engine::Routine WaitSpawning(int id);

    std::vector<Roads::Road*> _allRoads;
    // The road of the burst under way, as an index into `_allRoads`; none once its road is gone.
    static constexpr size_t kNoRoad = static_cast<size_t>(-1);
    size_t _burstRoad = kNoRoad;
    engine::TweenGroup _tweens;
    const float _minDelayLvl = 0.75f;
    const float _maxDelayLvl = 1.5f;
};

}  // namespace Flowers
