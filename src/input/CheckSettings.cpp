/*
 * Compares the node a touch ended over with the one stored by Init, and opens the panel on a
 * match.
 */
#include "input/CheckSettings.h"

#include "flowers/Flower.h"
#include "flowers/FlowerSettings.h"
#include "panels/FlowerSettingsView.h"
#include "panels/UiData.h"

void CheckSettings::ListRequired(engine::RequiredRefs& refs) const { refs.Need("_uiData", _uiData); }

void CheckSettings::CheckReleasedFlower(Flowers::Flower* flower) {
    // The null test matters before the first touch, when both could be null.
    if (flower && flower == _flower) ShowSettings();
}

void CheckSettings::ShowSettings() {
    if (auto* settings = _flower->GetGameObject().GetComponent<Flowers::FlowerSettings>())
        _uiData->FlowerSettingsView->Show(settings);
}
