#pragma once
// Shrinks its object away after a random delay, then deactivates it (or `_modelDisable`). The
// scale is never restored: enabled again, it goes on shrinking at once.

#include "engine/Routine.h"
#include "engine/Scene.h"

namespace Extension {

class DecreaseScale : public engine::Component {
public:
    // Set in the editor.
    // Scale units per second, on every axis.
    float _speedDeacrease = 2;
    // Optional: its own object when left empty.
    engine::GameObject* _modelDisable = nullptr;
    // The delay is drawn from [_minTimer, _maxTimer] tenths of a second.
    float _minTimer = 5;
    float _maxTimer = 15;

    void OnEnable() override;
    void Update() override;

    bool IsActivated() const { return _isActivated; }

private:
    engine::Routine WaitActivate();
    void Decrease();

    const float _minScale = 0.15f;
    bool _isActivated = false;
};

}  // namespace Extension
