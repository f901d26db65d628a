/*
 * Runs one show of a pooled icon. Init resets the look and starts the tweens in, a timed call
 * starts the way out, and a second one hands the object back to the pool. The rise runs
 * separately, from the per-frame step.
 */
#include "effects/IncomeUI.h"

#include "engine/Engine.h"
#include "engine/Tween.h"
#include "engine/Ui.h"
#include "pooling/PoolObject.h"

namespace Extension {

void IncomeUI::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_poolObject", _poolObject);
    refs.Need("_icon", _icon);
    refs.Need("_canvas", _canvas);
}

void IncomeUI::Awake() {
    _firstColor = _icon->GetColor();
    _firstSize = _icon->GetTransform().GetLocalScale();
}

void IncomeUI::Update() { MoveUp(); }

void IncomeUI::MoveUp() {
    const float dt = engine::Engine::Current().GetTime().DeltaTime;
    _canvas->SetPosition(_canvas->GetPosition() + engine::Vector3(0, 1, 0) * _speedUp * dt);
}

void IncomeUI::Init() {
    engine::TweenService& tweens = engine::Engine::Current().Tweens();
    // A reused icon still has the raised canvas and the shrunken, faded image of its last show, so
    // position, scale and colour are reset before the new tweens start.
    _canvas->SetLocalPosition(engine::Vector3(0.f));
    engine::Transform* icon = &_icon->GetTransform();
    icon->SetLocalScale(engine::Vector3(0.f));
    _tweens.Add(tweens.Scale(icon, _firstSize, 2.f * _timeSpeed));
    engine::Color clear = _firstColor;
    clear.a = 0;
    _icon->SetColor(clear);
    _tweens.Add(tweens.ColorTo(_icon, _firstColor, 2.f * _timeSpeed));
    // With the defaults the icon is fully in at 0.5 s, starts to vanish at 0.6 s and is returned
    // at 0.85 s. A delay below twice `_timeSpeed` would overlap the tweens in and out.
    _tweens.Add(tweens, tweens.DelayedCall(_delay, [this] { InvisiblingColor(); }));
}

void IncomeUI::InvisiblingColor() {
    engine::TweenService& tweens = engine::Engine::Current().Tweens();
    _tweens.Add(tweens.ColorTo(_icon, _targetColor, _timeSpeed));
    _tweens.Add(tweens.Scale(&_icon->GetTransform(), engine::Vector3(0.f), _timeSpeed));
    _tweens.Add(tweens, tweens.DelayedCall(_timeSpeed, [this] { Remove(); }));
}

void IncomeUI::OnDestroy() { _tweens.KillAll(); }

void IncomeUI::Remove() { _poolObject->RemoveObject(PoolType::Extension, &GetGameObject()); }

}  // namespace Extension
