#pragma once
// Flaps a bee's wings and bobs its body in endless loops, from the bee's creation on, also while
// it waits in its pool.

#include "engine/Scene.h"
#include "engine/Tween.h"

namespace Bees {

class BeeAnimation : public engine::Component {
public:
    // Set in the editor. Wing angles are local Y angles in degrees; durations are one half
    // flap or one half bob.
    engine::Transform* _wingLeft = nullptr;
    engine::Transform* _wingRight = nullptr;
    engine::Transform* _body = nullptr;
    float _minLeftY = -30;
    float _maxLeftY = 30;
    float _minRightY = 30;
    float _maxRightY = -30;
    float _speedWings = 0.08f;
    float _targetMoveY = 0.04f;
    float _speedMove = 0.4f;

    void ListRequired(engine::RequiredRefs& refs) const override;
    void Awake() override;
    // The loops never end by themselves.
    void OnDestroy() override;

private:
    engine::TweenGroup _tweens;
};

}  // namespace Bees
