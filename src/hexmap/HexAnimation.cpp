/*
 * One call starts three overlapping pieces on the same model, a looped move-and-scale sequence, a
 * rotation and a delayed callback, all held in one group so that OnDestroy can kill them together.
 */
#include "hexmap/HexAnimation.h"

#include "engine/Engine.h"
#include "engine/Tween.h"

namespace Hex {

void HexAnimation::ListRequired(engine::RequiredRefs& refs) const { refs.Need("_model", _model); }

void HexAnimation::StartAnimation(const engine::Callback& action) {
    engine::TweenService& tweens = engine::Engine::Current().Tweens();
    const engine::Vector3 position = _model->GetLocalPosition();
    const engine::Vector3 scale = _model->GetLocalScale();
    // The second Yoyo loop plays the first one backwards, so with the default 0.25 the model is
    // back after 0.5 s, just as the turn ends and the action falls due.
    _tweens.Add(tweens.Sequence())
        .Append(tweens.LocalMove(_model, position + engine::Vector3(0.f, _distUp, 0.f), _timeSpeed))
        .Join(tweens.Scale(_model, scale * _increaseScale, _timeSpeed))
        .SetLoops(2, engine::LoopType::Yoyo)
        .SetEase(engine::Ease::Linear);
    _tweens
        .Add(tweens.LocalRotate(_model, engine::Vector3(360.f, 0.f, 0.f), 2.f * _timeSpeed,
                                engine::RotateMode::FastBeyond360))
        .SetEase(engine::Ease::Linear);
    _tweens.Add(tweens, tweens.DelayedCall(2.f * _timeSpeed, [action] { action(); }));
}

void HexAnimation::OnDestroy() { _tweens.KillAll(); }

}  // namespace Hex
