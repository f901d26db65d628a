/*
 * Plays scale tweens between the model's scale and a peak worked out once in Awake. Turn either
 * starts a single punch, guarded by a flag, or stops the model's tweens.
 */
#include "effects/PunchScaleFX.h"

#include "engine/Engine.h"
#include "engine/Tween.h"

namespace Extension {

void PunchScaleFX::Awake() {
    if (!_model) _model = &GetTransform();
    const engine::Vector3 s = _model->GetLocalScale();
    // A scale of 2 with the default share of 0.2 peaks at 2.4; later changes of scale do not move
    // this peak.
    _increaseScale = s + s * _increasePercent;
    if (_isRepeat) RepeatScale();
}

void PunchScaleFX::RepeatScale() {
    engine::TweenService& tweens = engine::Engine::Current().Tweens();
    _tweens.Add(tweens.Sequence())
        .Append(tweens.Scale(_model, _increaseScale, _speedTime))
        .SetLoops(-1, engine::LoopType::Yoyo);
}

void PunchScaleFX::Turn() {
    if (_isInterrupting) {
        engine::Engine::Current().Tweens().KillTarget(_model);
        return;
    }
    if (!_isScaling) Scaling();
}

void PunchScaleFX::Scaling() {
    _isScaling = true;
    engine::TweenService& tweens = engine::Engine::Current().Tweens();
    _tweens.Add(tweens.Sequence())
        .Append(tweens.Scale(_model, _increaseScale, _speedTime))
        .SetLoops(2, engine::LoopType::Yoyo);
    // Two yoyo loops take twice `_speedTime`, 0.2 s by default, so the flag falls as the model
    // gets back and Turn can punch again.
    _tweens.Add(tweens, tweens.DelayedCall(2.f * _speedTime, [this] { _isScaling = false; }));
}

void PunchScaleFX::OnDestroy() { _tweens.KillAll(); }

}  // namespace Extension
