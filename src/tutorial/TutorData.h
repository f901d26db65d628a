#pragma once
// The tutorial's progress: the finished flag in the preferences store ("Tutor") and the steps
// taken in this run. Also the locator of the three hint components.

#include <string>

namespace Tutor {

class TutorMove;
class TutorStarter;
class TutorClicker;

class TutorData {
public:
    ::Tutor::TutorMove* TutorMove = nullptr;
    ::Tutor::TutorStarter* TutorStarter = nullptr;
    ::Tutor::TutorClicker* TutorClicker = nullptr;

    std::string _nameTutor = "Tutor";
    int _defaultValue = 0;
    int _targetCount = 3;
    int _currentCount = 0;

    void Init() { _currentCount = 0; }
    bool IsEnableTutor() const;
    // One step of the lesson: below the target the drag hint gives way to the tap hint; the last
    // step marks the tutorial finished for good.
    void DoneTutor();
    void FullDoneTutor();
};

}  // namespace Tutor
