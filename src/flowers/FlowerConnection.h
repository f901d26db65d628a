#pragma once
// A node's road builder: it lays one road piece toward each node this node is connected to and
// hands the road to the node's bee emitter. Roads are never taken up.

#include "engine/Math.h"
#include "engine/Scene.h"
#include "engine/Tween.h"

class PoolObject;

namespace Flowers {
class FlowerSpawner;
}

namespace Roads {

class FlowerConnection : public engine::Component {
public:
    // Set in the editor.
    PoolObject* _poolObject = nullptr;
    Flowers::FlowerSpawner* _flowerSpawner = nullptr;
    // How long a road grows, and how long the emitter waits before its first burst.
    float _speedTime = 1.f;
    // Turned toward the node being connected by Init.
    engine::Transform* _spawnRoad = nullptr;
    // Where new road pieces are laid; beneath `_spawnRoad`, so it swings toward the target.
    engine::Transform* _spawnPos = nullptr;
    // How far from this node's centre its roads start being drawn: the reach of its model at
    // road height, so a road neither hides under the model nor leaves a gap beside it.
    float _roadClearance = 0.f;

    void Init(const engine::Vector3& target);
    // The road's length is measured from this component's own transform, not from `_spawnPos`.
    // The emitter's first burst waits `_speedTime` whether or not the road grows.
    void AddRoadView(const engine::Vector3& target, bool useTween);
    void ListRequired(engine::RequiredRefs& refs) const override;
    // Stops the roads still growing (they are children of the node and go with it).
    void OnDestroy() override;

private:
    engine::TweenGroup _tweens;
};

}  // namespace Roads
