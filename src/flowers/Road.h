#pragma once
// One road piece: it runs along its local z from its pivot, stretched by its z scale to the
// road's length, and gives new bees their start point and heading.

#include "engine/Scene.h"

namespace Flowers {
class FlowerSpawner;
}

namespace Roads {

class Road : public engine::Component {
public:
    // Set in the editor: the bee spawn point, facing along the road.
    engine::Transform* _spawnPosBee = nullptr;

    // Set in the editor: the drawn half of the road, a child of unit length along z from its
    // own pivot. Set by the road builder: how far from its node's centre the drawing starts.
    // A connection is laid twice, once from each end over the full distance; each end draws only
    // its own half, from its node's edge to the middle, so the two halves meet end to end and
    // neither runs over the other node.
    engine::Transform* _view = nullptr;
    float _clearance = 0;

    engine::Transform* GetSpawn() const { return _spawnPosBee; }
    // The length the road is laid to (its end, once grown); bees use it to know when they have
    // strayed. Also fits the drawn half to it.
    float GetLength() const { return _length; }
    void SetLength(float length);
    void ListRequired(engine::RequiredRefs& refs) const override;
    // The emitter that sends bees along this road, told when the road goes.
    void SetSpawner(Flowers::FlowerSpawner* spawner) { _spawner = spawner; }
    void OnDestroy() override;

private:
    float _length = 0;
    Flowers::FlowerSpawner* _spawner = nullptr;
};

}  // namespace Roads
