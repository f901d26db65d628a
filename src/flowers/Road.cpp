#include "flowers/Road.h"

#include <algorithm>

#include "flowers/FlowerSpawner.h"

namespace Roads {

void Road::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_spawnPosBee", _spawnPosBee);
    refs.Need("_view", _view);
}

// A road goes with its node, which takes the emitter along: only a road destroyed alone is let go.
void Road::OnDestroy() {
    if (_spawner && !_spawner->GetGameObject().IsDestroyed()) _spawner->RemoveRoad(this);
    _spawner = nullptr;
}

// The view lives in the piece's scaled space, where 1 along z is the whole length: its start and
// extent are shares of it, so it grows in with the piece and ends at the middle once grown.
void Road::SetLength(float length) {
    _length = length;
    const float start = length > 0.f ? std::min(_clearance / length, 0.5f) : 0.5f;
    _view->SetLocalPosition(engine::Vector3(0.f, 0.f, start));
    const engine::Vector3 scale = _view->GetLocalScale();
    _view->SetLocalScale(engine::Vector3(scale.x, scale.y, 0.5f - start));
}

}  // namespace Roads
