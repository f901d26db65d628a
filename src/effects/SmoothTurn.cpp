/*
 * Blends the rotation toward the target a little in each late update, by a share that starts at
 * zero on every enabling and grows with time. SetTarget supplies the target and enables the
 * component.
 */
#include "effects/SmoothTurn.h"

#include "engine/Engine.h"

namespace Extension {

void SmoothTurn::Awake() { _smoothTurn = this; }

void SmoothTurn::OnEnable() { _tmp = 0; }

void SmoothTurn::LateUpdate() {
    if (!_target) return;
    const float dt = engine::Engine::Current().GetTime().DeltaTime;
    engine::Transform& t = GetTransform();
    const engine::Vector3 position = t.GetPosition();
    engine::Vector3 aim = _target->GetPosition();
    if (_isBlockX) aim.y = position.y;
    const engine::Vector3 toward = aim - position;
    // An object at the very place of its target has no direction to look in, so it keeps its
    // rotation for that frame.
    if (glm::length(toward) > 1e-6f) {
        const engine::Quaternion look = engine::LookRotation(toward, engine::Vector3(0, 1, 0));
        const engine::Quaternion current = t.GetRotation();
        // The blend takes the short way round.
        const engine::Quaternion to = glm::dot(current, look) < 0.f ? -look : look;
        // The share is of the turn still left: a factor of 1 at 0.02 s per frame covers 2% of it.
        // The clamp keeps an unlimited factor from overshooting the look.
        const float k = engine::Clamp01(_tmp * dt);
        t.SetRotation(glm::normalize(current * (1.f - k) + to * k));
    }
    if (_isRotateForward) {
        const engine::Vector3 e = t.GetLocalEulerAngles();
        t.SetLocalEulerAngles(engine::Vector3(e.x, -e.y, e.z));
    }
    // Grown after the turn, so the first frame blends by nothing. The limit is checked before
    // adding, and the factor can end up to one step above it.
    if (_isInfinitiTMP || _tmp < _maxTMP) _tmp += dt * _speed;
}

void SmoothTurn::SetTarget(engine::Transform* target) {
    _target = target;
    if (target) _targetDirection = target->GetPosition();
    if (!_smoothTurn) _smoothTurn = this;
    _smoothTurn->SetEnabled(true);
}

void SmoothTurn::DisableTurn() {
    SetEnabled(false);
    _tmp = 0;
}

}  // namespace Extension
