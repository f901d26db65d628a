/*
 * Moves an icon over and over from one screen point to another as a drag hint. SetTargets converts
 * both world points once, shows the hint and starts the loop, which runs until StopTutor or
 * OnDestroy kills it.
 */
#include "tutorial/TutorMove.h"

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Tween.h"
#include "tutorial/TutorData.h"

namespace Tutor {

void TutorMove::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_tutorData", _tutorData);
    refs.Need("_icon", _icon);
}

void TutorMove::Awake() {
    _tutorData->TutorMove = this;
    GetGameObject().SetActive(false);
}

void TutorMove::SetTargets(const engine::Vector3& target1, const engine::Vector3& target2) {
    engine::Camera* camera = engine::Engine::Current().GetMainCamera();
    _target1 = camera->WorldToScreenPoint(target1);
    _target2 = camera->WorldToScreenPoint(target2);
    // Shown first: an interface element takes its layout as it first wakes, which would move an
    // icon placed before.
    GetGameObject().SetActive(true);
    // The move names only its end point, so the icon has to stand at the first target before the
    // loop starts.
    _icon->SetPosition(_target1);
    StartTutor();
}

void TutorMove::StartTutor() {
    engine::TweenService& tweens = engine::Engine::Current().Tweens();
    _tweens.Add(tweens.Sequence())
        .Append(tweens.Move(_icon, _target2, _timeSpeed))
        .SetLoops(-1, engine::LoopType::Restart)
        .SetTarget(_icon);
}

void TutorMove::StopTutor() {
    // Hiding the object is not relied on to end the endless loop; it is killed through the icon it
    // was tagged with.
    engine::Engine::Current().Tweens().KillTarget(_icon);
    GetGameObject().SetActive(false);
}

void TutorMove::OnDestroy() { _tweens.KillAll(); }

}  // namespace Tutor
