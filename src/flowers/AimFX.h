#pragma once
// The marker that rings a node while a connection is dragged from or to it; it fades its two
// particle layers to the colour of the drag's state. A pooled marker keeps the last colour set.

#include "engine/Math.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "flowers/TypeLineView.h"

namespace engine {
class ParticleLayer;
}

namespace Flowers {

class AimFX : public engine::Component {
public:
    // Set in the editor.
    engine::ParticleLayer* _particleSystem = nullptr;
    engine::ParticleLayer* _particleSystemSecond = nullptr;
    engine::Color _error{1, 0.25f, 0.2f, 1};
    engine::Color _connect{0.35f, 1, 0.35f, 1};
    float _speedTime = 0.2f;

    void ListRequired(engine::RequiredRefs& refs) const override;
    void Awake() override;
    void SetColor(TypeLineView typeLineView);
    // Stops the fades under way.
    void OnDestroy() override;

    engine::Color GetDefaultColor() const { return _defaultColor; }
    // The state last set, for a look that adds a cue besides the colour.
    TypeLineView GetState() const { return _state; }

private:
    engine::Color _defaultColor;
    TypeLineView _state = TypeLineView::Default;
    engine::TweenGroup _tweens;
};

}  // namespace Flowers
