#include "pooling/TypeFX.h"

#include "engine/Engine.h"
#include "pooling/PoolObject.h"

void TypeFX::ListRequired(engine::RequiredRefs& refs) const { refs.Need("_poolObject", _poolObject); }

void TypeFX::OnEnable() {
    _returned = false;
    if (isTimedDeactivate) engine::Engine::Current().Routines().Start(*this, TimedHide());
}

void TypeFX::OnParticleSystemStopped() { Hide(); }

engine::Routine TypeFX::TimedHide() {
    co_await engine::WaitSeconds{timer};
    Hide();
}

// Both triggers can fire for one showing (the particles stop as the timer ends): only the first
// returns the object, so the pool never sees it twice.
void TypeFX::Hide() {
    if (_returned) return;
    _returned = true;
    _poolObject->RemoveObject(_currentType, _targetObj ? _targetObj : &GetGameObject());
}
