#pragma once
// The coin that pops up over a node each time a bee pays there: its canvas rises while the image
// grows and colours in, then shrinks and fades, and the icon goes back to its pool. The whole show
// lasts `_delay` + `_timeSpeed` seconds.

#include "engine/Math.h"
#include "engine/Scene.h"
#include "engine/Tween.h"

class PoolObject;

namespace engine {
class Image;
}

namespace Extension {

class IncomeUI : public engine::Component {
public:
    // Set in the editor.
    PoolObject* _poolObject = nullptr;
    // World units per second, straight up.
    float _speedUp = 0.8f;
    // The icon comes in over twice this and vanishes over it.
    float _timeSpeed = 0.25f;
    // From the start of the appearance to the start of the vanishing.
    float _delay = 0.6f;
    engine::Image* _icon = nullptr;
    // Expected to be transparent, so that the icon fades out.
    engine::Color _targetColor{1, 0.85f, 0.2f, 0};
    // Carries the image; a child of the icon object.
    engine::Transform* _canvas = nullptr;

    void ListRequired(engine::RequiredRefs& refs) const override;
    // Takes the image's authored colour and size, once for every later show.
    void Awake() override;
    void Update() override;
    // Called by the factory after every spawn.
    void Init();
    // Stops the show and the pending return to the pool.
    void OnDestroy() override;

    engine::Color GetFirstColor() const { return _firstColor; }
    engine::Vector3 GetFirstSize() const { return _firstSize; }

private:
    void MoveUp();
    void InvisiblingColor();
    void Remove();

    engine::Color _firstColor;
    engine::Vector3 _firstSize{1, 1, 1};
    engine::TweenGroup _tweens;
};

}  // namespace Extension
