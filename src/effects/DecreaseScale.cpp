/*
 * Waits out a random delay in a routine, which only raises a flag; the per-frame step then shrinks
 * the object and switches it off once it is small enough.
 */
#include "effects/DecreaseScale.h"

#include "engine/Engine.h"
#include "engine/Random.h"

namespace Extension {

void DecreaseScale::OnEnable() { engine::Engine::Current().Routines().Start(*this, WaitActivate()); }

engine::Routine DecreaseScale::WaitActivate() {
    const float tenths = engine::Engine::Current().GetRandom().Range(_minTimer, _maxTimer);
    // A draw of 5 waits 0.5 s, a draw of 15 waits 1.5 s.
    co_await engine::WaitSeconds{tenths / 10.f};
    _isActivated = true;
}

void DecreaseScale::Update() {
    if (_isActivated) Decrease();
}

void DecreaseScale::Decrease() {
    engine::Transform& t = GetTransform();
    const engine::Vector3 s = t.GetLocalScale();
    // Only x decides when to stop, so on an unevenly scaled object y or z may end elsewhere.
    if (s.x > _minScale) {
        t.SetLocalScale(s - engine::Vector3(_speedDeacrease * engine::Engine::Current().GetTime().DeltaTime));
        return;
    }
    if (_modelDisable)
        _modelDisable->SetActive(false);
    else
        GetGameObject().SetActive(false);
}

}  // namespace Extension
