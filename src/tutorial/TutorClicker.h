#pragma once
// The tap hint: a ring over the first tutorial flower that shrinks to half and grows back.

#include "engine/Scene.h"
#include "engine/Tween.h"

namespace Tutor {

class TutorData;

class TutorClicker : public engine::Component {
public:
    TutorData* _tutorData = nullptr;
    // Seconds of one shrink, and of one regrowth.
    float _timeSpeed = 0.5f;

    void ListRequired(engine::RequiredRefs& refs) const override;
    void Awake() override;
    // Places the hint over a world point, hidden (unless a step already asked for it).
    void SetTarget(const engine::Vector3& target);
    void StartClicker();
    void StopClicker();
    // The pulse loops for ever.
    void OnDestroy() override;

    engine::Vector3 GetTarget() const { return _target; }
    bool IsWaitingTarget() const { return _isWaitingTarget; }

private:
    engine::Vector3 _target{0, 0, 0};
    engine::Vector3 _targetScale{0.5f, 0.5f, 0.5f};
    // A hint that was never placed has no flower to point at: a step taken before the opening
    // flight ends (a panel opened, a connection restored) shows it once it is placed.
    bool _isPlaced = false;
    bool _isWaitingTarget = false;
    engine::TweenGroup _tweens;
};

}  // namespace Tutor
