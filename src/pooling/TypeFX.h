#pragma once
// A pooled effect that returns itself (or `_targetObj`) to its pool when its particle effect stops,
// and, when timed, after `timer` seconds of game time. It goes back at most once per activation.

#include "engine/Routine.h"
#include "engine/Scene.h"
#include "pooling/PoolType.h"

class PoolObject;

class TypeFX : public engine::Component {
public:
    // Set in the editor.
    PoolObject* _poolObject = nullptr;
    PoolType _currentType = PoolType::Fx;
    // Optional: the object handed back to the pool; its own when left empty.
    engine::GameObject* _targetObj = nullptr;
    bool isTimedDeactivate = false;
    float timer = 0;

    void ListRequired(engine::RequiredRefs& refs) const override;
    void OnEnable() override;
    // Called by the particle effect on this object when it has stopped playing.
    void OnParticleSystemStopped();

private:
    engine::Routine TimedHide();
    void Hide();

    bool _returned = false;
};
