/*
 * Raises a node's level and passes the new level to its model and connection price, while the
 * emitter advances by one step of its own. Upgrade also reprices the next level, gives feedback
 * and saves; SetLevel replays plain steps.
 */
#include "flowers/FlowerSettings.h"

#include <algorithm>

#include "economy/PriceData.h"
#include "engine/Engine.h"
#include "engine/Haptics.h"
#include "flowers/Flower.h"
#include "flowers/FlowerPrices.h"
#include "flowers/FlowerSpawner.h"
#include "flowers/FlowerView.h"
#include "frame/SettingsData.h"
#include "pooling/PoolObject.h"

namespace Flowers {

void FlowerSettings::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_poolObject", _poolObject);
    refs.Need("_flower", _flower);
    refs.Need("_priceData", _priceData);
    refs.Need("_flowerView", _flowerView);
    refs.Need("_flowerPrices", _flowerPrices);
    refs.Need("_flowerSpawner", _flowerSpawner);
}

float FlowerSettings::PriceOf(int lvl) const { return _priceData->GetPriceLvlFlower(lvl, _priceUpLvl); }

void FlowerSettings::Awake() { _priceUpLvl = PriceOf(_lvl); }

void FlowerSettings::LevelStep() {
    _lvl = _lvl + 1;
    _flowerView->Upgrade(_lvl);
    _flowerPrices->Upgrade(_lvl);
    _flowerSpawner->Upgrade();
}

// Never past the maximum: there is no model above it, and each step queues its own animation.
void FlowerSettings::SetLevel(int targetLvl) {
    targetLvl = std::min(targetLvl, _maxLvl);
    if (targetLvl < 2) return;
    // From level 1, a target of 4 takes three steps. A target of 7 with a maximum of 5 is cut to 5
    // and takes four.
    for (int step = 1; step < targetLvl; ++step) LevelStep();
}

void FlowerSettings::Upgrade() {
    _lvl = _lvl + 1;
    // The raised price is the input of the next call, so the 1.25 factor carries over from level
    // to level.
    _priceUpLvl = PriceOf(_lvl) * 1.25f;
    _flowerView->Upgrade(_lvl);
    _flowerPrices->Upgrade(_lvl);
    _flowerSpawner->Upgrade();
    _poolObject->AddAudio(TypeAudio::NewBuild);
    if (SettingsData::IsEnableVibro()) engine::Engine::Current().GetHaptics().LightImpact();
    // Comes last so that the record picks up the new level and price.
    _flower->Rewrite();
}

}  // namespace Flowers
