#pragma once
// Turns its object toward a target, gently at first and faster as its blend factor grows.

#include "engine/Math.h"
#include "engine/Scene.h"

namespace Extension {

class SmoothTurn : public engine::Component {
public:
    // Set in the editor.
    // Growth of the blend factor per second.
    float _speed = 1;
    // Optional: it does not turn until it has a target.
    engine::Transform* _target = nullptr;
    // Keep the look level: aim at the target's x and z at the object's own height.
    bool _isBlockX = false;
    // Let the blend factor grow without limit.
    bool _isInfinitiTMP = false;
    // Mirror the result about the vertical (negate the local Euler y after each step).
    bool _isRotateForward = false;
    float _maxTMP = 1;

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;

    void SetTarget(engine::Transform* target);
    void SetSpeed(float speed) { _speed = speed; }
    float GetTmp() const { return _tmp; }

private:
    void DisableTurn();

    float _tmp = 0;
    SmoothTurn* _smoothTurn = nullptr;
    engine::Vector3 _targetDirection{0, 0, 0};
};

}  // namespace Extension
