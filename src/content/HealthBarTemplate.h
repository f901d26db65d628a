#pragma once
// The health bar as the editor would lay it out, for anything that can take damage. Nothing in
// this game deals damage, so the shipped game builds the template and never places one.

#include <memory>

#include "engine/Scene.h"

namespace content {

struct HealthBarTuning {
    float TotalHP = 100.f;       // HealthBar._totalHP
    float SpeedDecrease = 0.5f;  // ViewHealthBar._speedDecrease
    float SpeedColor = 2.f;      // ViewHealthBar._speedColor
};

// Root "HealthBar" (HealthBar) with "Canvas" (a world-space canvas 1.6 x 0.26 units, 1.5 above
// the root, turned to the camera once) holding "Bar" (ViewHealthBar) with "Back" (a dark rounded
// panel) and "Fill" (a green bar filled from the left), both fading with the bar. Hidden until hit.
std::unique_ptr<engine::Template> MakeHealthBarTemplate(const HealthBarTuning& tuning);

}  // namespace content
