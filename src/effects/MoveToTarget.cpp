/*
 * Steps toward the target in each enabled frame and disables itself on arrival, so a later move
 * needs StartMove again.
 */
#include "effects/MoveToTarget.h"

#include "engine/Engine.h"

namespace Extension {

void MoveToTarget::Awake() {
    _moveToTarget = this;
    SetEnabled(false);
}

void MoveToTarget::Update() { Move(); }

void MoveToTarget::Move() {
    if (!_target) return;
    engine::Transform& t = GetTransform();
    const engine::Vector3 from = t.GetLocalPosition();
    const engine::Vector3 delta = _target->GetLocalPosition() - from;
    const float distance = glm::length(delta);
    // Tested before the step, so it can stop nearer than the limit: from 1.05 away a step of 0.1
    // leaves 0.95, and the next frame ends the move.
    if (distance <= _minDistance) {
        SetEnabled(false);
        return;
    }
    const engine::Vector3 direction = distance < 0.00001f ? engine::Vector3(0.f) : delta / distance;
    t.SetLocalPosition(from + direction * _speed * engine::Engine::Current().GetTime().DeltaTime);
}

}  // namespace Extension
