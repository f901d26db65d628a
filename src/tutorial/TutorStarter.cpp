#include "tutorial/TutorStarter.h"

#include "engine/Analytics.h"
#include "engine/Engine.h"
#include "tutorial/TutorClicker.h"
#include "tutorial/TutorData.h"
#include "tutorial/TutorMove.h"

namespace Tutor {

void TutorStarter::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_tutorData", _tutorData);
    refs.Need("_target1", _target1);
    refs.Need("_target2", _target2);
}

void TutorStarter::Awake() { _tutorData->TutorStarter = this; }

void TutorStarter::CheckTutor() {
    if (!_tutorData->IsEnableTutor()) return;
    // Steps taken before the flight ended (a connection restored from the save, a panel opened
    // in flight) already moved the lesson on to the tap: a drag hint started now would outlive
    // the lesson, as the last step hides only the tap hint.
    if (_tutorData->_currentCount == 0)
        _tutorData->TutorMove->SetTargets(_target1->GetPosition(), _target2->GetPosition());
    _tutorData->TutorClicker->SetTarget(_target1->GetPosition());
    engine::Engine::Current().GetAnalytics().TutorialStepStarted("Tutorial connect");
}

}  // namespace Tutor
