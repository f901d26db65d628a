#include "tutorial/CameraPreview.h"

#include "effects/Bezier.h"
#include "engine/Engine.h"
#include "tutorial/TutorData.h"
#include "tutorial/TutorStarter.h"

namespace Tutor {

void CameraPreview::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_tutorData", _tutorData);
    refs.Need("_target", _target);
}

void CameraPreview::Init() {
    _start = GetTransform().GetPosition();
    _finish = _target->GetPosition();
    // The control point's height is the start's plus the offset, not the mean of the two ends.
    _middle = engine::Vector3((_start.x + _finish.x) * 0.5f + _offset.x, _start.y + _offset.y,
                              (_start.z + _finish.z) * 0.5f + _offset.z);
    SetEnabled(true);
}

// The position is set before the parameter advances: the last step leaves the camera within one
// step of the target, not on it.
void CameraPreview::Move() {
    GetTransform().SetPosition(Extension::Bezier::Bezier3D(_start, _middle, _finish, _tmp));
    _tmp += _speed * engine::Engine::Current().GetTime().FixedDeltaTime;
    if (_tmp >= _maxTmp) End();
}

void CameraPreview::End() {
    SetEnabled(false);
    if (_isTutor) {
        if (_tutorData->TutorStarter) _tutorData->TutorStarter->CheckTutor();
    } else {
        _tutorData->FullDoneTutor();
    }
}

void CameraPreview::Repeat() {
    _tmp = 0.f;
    SetEnabled(true);
}

}  // namespace Tutor
