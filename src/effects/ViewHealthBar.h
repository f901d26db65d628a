#pragma once
// The health bar's view: on a hit it fades in, drains its fill to the new hit points, lingers a
// second and fades out again. Disabled while hidden; every phase runs from the per-frame step.

#include <vector>

#include "engine/Routine.h"
#include "engine/Scene.h"

namespace engine {
class Graphic;
class Image;
}  // namespace engine

namespace Extension {

class ViewHealthBar : public engine::Component {
public:
    enum class TypeMode { colorUp = 0, colorDown = 1, decrease = 2 };

    // Set in the editor.
    // The fill: hit points over full hit points.
    engine::Image* _image = nullptr;
    // Fill amount per second.
    float _speedDecrease = 0.5f;
    // Alpha per second.
    float _speedColor = 2.f;
    // Every graphic that fades in and out with the bar (the fill among them, or it would stay in
    // view while the bar is hidden).
    std::vector<engine::Graphic*> _allImages;

    void ListRequired(engine::RequiredRefs& refs) const override;
    void Awake() override;
    void Update() override;
    // Stops the pending lingers: one still waiting when the bar has faded out never fires.
    void OnDisable() override;

    void SetTotalHP(float totalHP) { _totalHP = totalHP; }
    // Shows a hit (or a heal) draining the fill toward `target` hit points.
    void SetTarget(float target);

    TypeMode GetMode() const { return _currentMode; }
    float GetTargetCount() const { return _targetCount; }
    float GetTotalHP() const { return _totalHP; }

private:
    void SwapColorUp();
    void SwapColorDown();
    void DecreaseFill();
    void DisableFill();
    engine::Routine WaitForColorDown();
    void AddAlpha(float delta);

    ViewHealthBar* m_viewHealthBar = nullptr;
    float _targetCount = 0.f;
    float _totalHP = 1.f;
    TypeMode _currentMode = TypeMode::colorUp;
    const float _timerForColorDown = 1.f;
};

}  // namespace Extension
