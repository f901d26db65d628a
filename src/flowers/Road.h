#pragma once
// One road piece: it runs along its local z from its pivot, stretched by its z scale to the
// road's length, and gives new bees their start point and heading.

#include "engine/Scene.h"

namespace Roads {

class Road : public engine::Component {
public:
    // Set in the editor: the bee spawn point, facing along the road.
    engine::Transform* _spawnPosBee = nullptr;

    engine::Transform* GetSpawn() const { return _spawnPosBee; }
    // The length the road is laid to (its end, once grown); bees use it to know when they have
    // strayed.
    float GetLength() const { return _length; }
    void SetLength(float length) { _length = length; }

private:
    float _length = 0;
};

}  // namespace Roads
