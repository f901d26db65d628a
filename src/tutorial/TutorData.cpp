/*
 * Counts lesson steps, switches between the hints and stores the finished flag; a hint that has
 * not registered itself is skipped.
 */
#include "tutorial/TutorData.h"

#include "engine/Analytics.h"
#include "engine/Engine.h"
#include "engine/PrefsStore.h"
#include "tutorial/TutorClicker.h"
#include "tutorial/TutorMove.h"

namespace Tutor {

bool TutorData::IsEnableTutor() const {
    return engine::Engine::Current().Prefs().GetInt(_nameTutor, _defaultValue) == _defaultValue;
}

void TutorData::DoneTutor() {
    // With a target of 3, the calls that bring the count to 1 and 2 swap the hints, and the third
    // stores 1 as finished.
    ++_currentCount;
    if (_currentCount < _targetCount) {
        if (TutorMove) TutorMove->StopTutor();
        if (TutorClicker) TutorClicker->StartClicker();
        return;
    }
    engine::Engine::Current().Prefs().SetInt(_nameTutor, _defaultValue + 1);
    if (TutorClicker) TutorClicker->StopClicker();
    engine::Engine::Current().GetAnalytics().Report("tutorial_step_completed");
}

void TutorData::FullDoneTutor() { engine::Engine::Current().Prefs().SetInt(_nameTutor, _defaultValue + 1); }

}  // namespace Tutor
