#pragma once
// Hit points of anything that can take damage, shown by a ViewHealthBar. Nothing in this game
// deals damage, so the bar stays hidden until a damage source calls TakeDamage.

#include "engine/Scene.h"

namespace Extension {

class ViewHealthBar;

class HealthBar : public engine::Component {
public:
    // Set in the editor.
    ViewHealthBar* _viewHealthBar = nullptr;
    // The current hit points; starts at the authored full value.
    float _totalHP = 100.f;

    void ListRequired(engine::RequiredRefs& refs) const override;
    // Tells the view the full value as authored.
    void Awake() override;
    // A negative count heals.
    void TakeDamage(float count);
    bool IsZeroHP() const { return _totalHP <= _minHP; }

private:
    // The shown value never goes below it.
    const float _minHP = 0.f;
};

}  // namespace Extension
