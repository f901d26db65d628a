#pragma once
// The drag hint: an icon sliding from the first tutorial flower to the second, over and over.

#include "engine/Scene.h"
#include "engine/Tween.h"

namespace Tutor {

class TutorData;

class TutorMove : public engine::Component {
public:
    TutorData* _tutorData = nullptr;
    float _timeSpeed = 1.f;
    engine::Transform* _icon = nullptr;

    void ListRequired(engine::RequiredRefs& refs) const override;
    void Awake() override;
    void SetTargets(const engine::Vector3& target1, const engine::Vector3& target2);
    void StopTutor();
    // The slide loops for ever.
    void OnDestroy() override;

private:
    void StartTutor();
    engine::Vector3 _target1{0, 0, 0};
    engine::Vector3 _target2{0, 0, 0};
    engine::TweenGroup _tweens;
};

}  // namespace Tutor
