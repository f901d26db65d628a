#pragma once
// A pooled bee: it pops in at its road's spawn point, flies straight ahead at the bee speed of
// its activation, and pays the income per bee at the first node it meets other than its own.
// Then it shrinks away, still flying, and goes back to its pool.
//
// A bee that strays (its node was missed) is retired: once it is farther outside the map's
// region than its road is long, it shrinks away unpaid like an arrived one, so no bee flies for
// ever and the pool stays bounded.

#include "engine/Math.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "flowers/MapBounds.h"

class PoolObject;

namespace Coins {
class UpgradeData;
}
namespace Flowers {
class Flower;
}

namespace Bees {

class Bee : public engine::Component {
public:
    // Set in the editor.
    Coins::UpgradeData* _upgradeData = nullptr;
    PoolObject* _poolObject = nullptr;
    // Pop-in and shrink-away durations, and the delay of the return to the pool.
    float _timeScale = 0.25f;
    // Replaced by the global bee speed at every activation.
    float _speed = 0;
    engine::Transform* _model = nullptr;
    float _minScale = 0.85f;
    float _maxScale = 1.15f;
    // The map's region (may be left empty: then only the bee's own road bounds its flight).
    MapBounds* _mapBounds = nullptr;

    void ListRequired(engine::RequiredRefs& refs) const override;
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    // Stops the pop-in or shrink and the pending return to the pool.
    void OnDestroy() override;

    // Called by the factory right after the bee leaves the pool, placed on its road.
    void Init(Flowers::Flower* flower);
    // Called by the emitter after Init: how long the road is that the bee was sent along.
    void SetRoadLength(float length);

    Flowers::Flower* GetFirstFlower() const { return _firstFlower; }
    // The bee's node is going: it flies on with none, paying nowhere, until it strays and retires.
    void ForgetFirstFlower(const Flowers::Flower* flower) {
        if (_firstFlower == flower) _firstFlower = nullptr;
    }
    bool IsDespawning() const { return _isDespawning; }
    float GetSpeed() const { return _speed; }
    engine::Vector3 GetFirstScale() const { return _firstScale; }

private:
    void InitScale();
    void Move();
    void StopMove();
    void Despawn();
    bool HasStrayed() const;

    engine::Vector3 _firstScale{1, 1, 1};
    Flowers::Flower* _firstFlower = nullptr;
    bool _isDespawning = false;
    // Where the bee may still meet a node: the map's region with its own road added, and how
    // far beyond it the bee may stray.
    MapBounds _flightArea;
    float _roadLength = 0;
    engine::TweenGroup _tweens;
};

}  // namespace Bees
