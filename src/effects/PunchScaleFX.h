#pragma once
// A punch of scale: the model grows by a share of its scale and comes back. A punch under way is
// not restarted; an interrupting one only stops the model's tweens; a repeating one pulses for
// ever from its creation.

#include "engine/Math.h"
#include "engine/Scene.h"
#include "engine/Tween.h"

namespace Extension {

class PunchScaleFX : public engine::Component {
public:
    // Set in the editor.
    float _increasePercent = 0.2f;
    // One half of the punch.
    float _speedTime = 0.1f;
    // Optional: its own transform when left empty.
    engine::Transform* _model = nullptr;
    bool _isInterrupting = false;
    bool _isRepeat = false;

    void Awake() override;
    void Turn();
    // Stops the pulse or punch under way.
    void OnDestroy() override;

    bool IsScaling() const { return _isScaling; }
    engine::Vector3 GetIncreaseScale() const { return _increaseScale; }

private:
    void RepeatScale();
    void Scaling();

    engine::Vector3 _increaseScale{1, 1, 1};
    bool _isScaling = false;
    engine::TweenGroup _tweens;
};

}  // namespace Extension
