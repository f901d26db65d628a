#pragma once
// Starts the tutorial hints when a tutorial level's opening flight ends. Its two targets are the
// lesson's flowers: the drag hint runs from the first to the second, the tap hint sits on the first.

#include "engine/Scene.h"

namespace Tutor {

class TutorData;

class TutorStarter : public engine::Component {
public:
    TutorData* _tutorData = nullptr;
    engine::Transform* _target1 = nullptr;
    engine::Transform* _target2 = nullptr;

    void ListRequired(engine::RequiredRefs& refs) const override;
    void Awake() override;
    void CheckTutor();
};

}  // namespace Tutor
