/*
 * Poses both wings at one end of their swing, then starts two endless back-and-forth sequences,
 * one for the wings and one for the body.
 */
#include "flowers/BeeAnimation.h"

#include "engine/Engine.h"
#include "engine/Tween.h"

namespace Bees {

void BeeAnimation::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_wingLeft", _wingLeft);
    refs.Need("_wingRight", _wingRight);
    refs.Need("_body", _body);
}

void BeeAnimation::Awake() {
    engine::TweenService& tweens = engine::Engine::Current().Tweens();
    const engine::Vector3 left = _wingLeft->GetLocalEulerAngles();
    const engine::Vector3 right = _wingRight->GetLocalEulerAngles();
    // The tweens start from the current angle, so this pose sets the other end of the swing.
    _wingLeft->SetLocalEulerAngles(engine::Vector3(left.x, _minLeftY, left.z));
    _wingRight->SetLocalEulerAngles(engine::Vector3(right.x, _minRightY, right.z));
    // Join runs the right wing alongside the left; at 0.08 per leg a full flap takes 0.16 seconds.
    _tweens.Add(tweens.Sequence())
        .Append(tweens.LocalRotate(_wingLeft, engine::Vector3(left.x, _maxLeftY, left.z), _speedWings))
        .Join(tweens.LocalRotate(_wingRight, engine::Vector3(right.x, _maxRightY, right.z), _speedWings))
        .SetLoops(-1, engine::LoopType::Yoyo);
    _tweens.Add(tweens.Sequence())
        .Append(tweens.LocalMoveY(_body, _targetMoveY, _speedMove))
        .SetLoops(-1, engine::LoopType::Yoyo);
}

void BeeAnimation::OnDestroy() { _tweens.KillAll(); }

}  // namespace Bees
