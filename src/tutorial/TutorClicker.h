#pragma once
// The tap hint: a marker over the first tutorial flower that shrinks to half and grows back.

#include "engine/Scene.h"

namespace Tutor {

class TutorData;

class TutorClicker : public engine::Component {
public:
    TutorData* _tutorData = nullptr;
    float _timeSpeed = 0.5f;

    void Awake() override;
    void SetTarget(const engine::Vector3& target);
    void StartClicker();
    void StopClicker();

private:
    engine::Vector3 _target{0, 0, 0};
    engine::Vector3 _targetScale{0.5f, 0.5f, 0.5f};
};

}  // namespace Tutor
