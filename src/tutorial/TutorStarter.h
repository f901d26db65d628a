#pragma once
// Starts the tutorial hints when a tutorial level's opening flight ends.

#include "engine/Scene.h"

namespace Tutor {

class TutorData;

class TutorStarter : public engine::Component {
public:
    TutorData* _tutorData = nullptr;
    engine::Transform* _target1 = nullptr;
    engine::Transform* _target2 = nullptr;

    void Awake() override;
    void CheckTutor();
};

}  // namespace Tutor
