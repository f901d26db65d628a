/*
 * Keeps the hit points and passes them on to the view.
 */
#include "effects/HealthBar.h"

#include <algorithm>

#include "effects/ViewHealthBar.h"

namespace Extension {

void HealthBar::ListRequired(engine::RequiredRefs& refs) const { refs.Need("_viewHealthBar", _viewHealthBar); }

void HealthBar::Awake() { _viewHealthBar->SetTotalHP(_totalHP); }

void HealthBar::TakeDamage(float count) {
    _totalHP -= count;
    // Only the shown value is floored: 10 points less 30 are stored as -20 and shown as 0.
    _viewHealthBar->SetTarget(std::max(_minHP, _totalHP));
}

}  // namespace Extension
