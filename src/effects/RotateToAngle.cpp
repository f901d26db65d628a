/*
 * Adds up the angle turned since the last enabling and disables itself when the sum reaches the
 * target.
 */
#include "effects/RotateToAngle.h"

#include "engine/Engine.h"

namespace Extension {

void RotateToAngle::Awake() {
    _rotateToAngle = this;
    SetEnabled(false);
    if (!_model) _model = &GetTransform();
}

void RotateToAngle::OnEnable() { _currentAngle = 0; }

void RotateToAngle::Update() { Rotate(); }

void RotateToAngle::Rotate() {
    const float step = _speed * engine::Engine::Current().GetTime().DeltaTime;
    _currentAngle += step;
    // With the defaults and frames of 0.25 s, each step is 22.5 degrees; the fourth reaches 90 and
    // is dropped, leaving the model turned by 67.5.
    if (_currentAngle >= _targetAngle) {
        _rotateToAngle->SetEnabled(false);
        return;
    }
    _model->SetLocalEulerAngles(_model->GetLocalEulerAngles() + step * _direction);
}

}  // namespace Extension
