#pragma once
// Turns a model by a set angle, then stops. It stays still from its creation until something
// enables it, and each enabling turns it by the angle again.

#include "engine/Math.h"
#include "engine/Scene.h"

namespace Extension {

class RotateToAngle : public engine::Component {
public:
    // Set in the editor.
    // Optional: its own transform when left empty.
    engine::Transform* _model = nullptr;
    // Axis weights: the local Euler angles change by step x direction.
    engine::Vector3 _direction{0, 1, 0};
    float _targetAngle = 90;
    // Degrees per second.
    float _speed = 90;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void SetSpeed(float speed) { _speed = speed; }
    void SetAngle(float angle) { _targetAngle = angle; }
    float GetCurrentAngle() const { return _currentAngle; }

private:
    // The step that would reach the target angle is not applied.
    void Rotate();

    RotateToAngle* _rotateToAngle = nullptr;
    float _currentAngle = 0;
};

}  // namespace Extension
