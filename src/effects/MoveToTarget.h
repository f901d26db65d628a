#pragma once
// Moves its object toward a target under the same parent (both in local positions) until it is
// within the arrival distance; still from its creation until StartMove.

#include "engine/Scene.h"

namespace Extension {

class MoveToTarget : public engine::Component {
public:
    // Set in the editor.
    // Units per second.
    float _speed = 1;
    // Optional: it stands still until it has a target.
    engine::Transform* _target = nullptr;

    void Awake() override;
    void Update() override;

    void StartMove() { SetEnabled(true); }

private:
    void Move();

    const float _minDistance = 1;
    MoveToTarget* _moveToTarget = nullptr;
};

}  // namespace Extension
