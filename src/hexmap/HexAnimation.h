#pragma once
// A bounce-and-spin for a tile's model: up and out, back again, one full turn about its x axis,
// then the given action runs. Nothing in the game starts it; the tile's own opening does without.

#include "engine/Callback.h"
#include "engine/Scene.h"
#include "engine/Tween.h"

namespace Hex {

class HexAnimation : public engine::Component {
public:
    // Set in the editor.
    engine::Transform* _model = nullptr;
    float _distUp = 0.5f;
    float _timeSpeed = 0.25f;
    float _increaseScale = 1.2f;

    // The action runs 2 x `_timeSpeed` of real time later, whatever the game's time scale.
    void StartAnimation(const engine::Callback& action);
    void ListRequired(engine::RequiredRefs& refs) const override;
    // Stops the animation and drops its action.
    void OnDestroy() override;

private:
    engine::TweenGroup _tweens;
};

}  // namespace Hex
