/*
 * Shows a pulsing hint at the screen position of a world point. SetTarget and StartClicker may
 * come in either order: a start without a position is remembered and carried out by SetTarget, and
 * StopClicker cancels it.
 */
#include "tutorial/TutorClicker.h"

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Tween.h"
#include "tutorial/TutorData.h"

namespace Tutor {

void TutorClicker::ListRequired(engine::RequiredRefs& refs) const { refs.Need("_tutorData", _tutorData); }

void TutorClicker::Awake() {
    _tutorData->TutorClicker = this;
    GetGameObject().SetActive(false);
    _targetScale = GetTransform().GetLocalScale() * 0.5f;
}

void TutorClicker::SetTarget(const engine::Vector3& target) {
    _target = engine::Engine::Current().GetMainCamera()->WorldToScreenPoint(target);
    GetTransform().SetPosition(_target);
    _isPlaced = true;
    if (_isWaitingTarget) {
        _isWaitingTarget = false;
        StartClicker();
    }
}

void TutorClicker::StartClicker() {
    // A second start while the hint is showing, as on the lesson's second step, would otherwise
    // add another endless pulse to the same transform.
    if (GetGameObject().IsActiveInHierarchy()) return;
    if (!_isPlaced) {
        _isWaitingTarget = true;
        return;
    }
    GetGameObject().SetActive(true);
    engine::TweenService& tweens = engine::Engine::Current().Tweens();
    _tweens.Add(tweens.Sequence())
        .Append(tweens.Scale(&GetTransform(), _targetScale, _timeSpeed))
        .SetLoops(-1, engine::LoopType::Yoyo)
        .SetTarget(&GetTransform());
}

void TutorClicker::StopClicker() {
    _isWaitingTarget = false;
    // The kill finds the pulse by the transform that StartClicker set as its target.
    engine::Engine::Current().Tweens().KillTarget(&GetTransform());
    GetGameObject().SetActive(false);
}

void TutorClicker::OnDestroy() { _tweens.KillAll(); }

}  // namespace Tutor
