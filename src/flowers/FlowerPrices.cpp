/*
 * Holds a node's full connection price and derives from it the charged amount that the tag, the
 * wallet test and the purchase share. It also pays out when a bee arrives, adding coins, an income
 * icon and a punch effect.
 */
#include "flowers/FlowerPrices.h"

#include "economy/CoinData.h"
#include "economy/PriceData.h"
#include "economy/UpgradeData.h"
#include "effects/PunchScaleFX.h"
#include "engine/Math.h"
#include "flowers/FlowerSettings.h"
#include "panels/UiData.h"
#include "pooling/PoolObject.h"

#include "panels/PriceConnect.h"

namespace Flowers {

void FlowerPrices::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_upgradeData", _upgradeData);
    refs.Need("_poolObject", _poolObject);
    refs.Need("_coinData", _coinData);
    refs.Need("_uiData", _uiData);
    refs.Need("_priceData", _priceData);
    refs.Need("_flowerSettings", _flowerSettings);
    refs.Need("_spawnCoinFX", _spawnCoinFX);
    refs.Need("_punchScaleFX", _punchScaleFX);
}

void FlowerPrices::Awake() { _priceConnect = _flowerSettings->GetPriceUpLvl(); }

float FlowerPrices::GetChargedPrice() const {
    // A price of 25 gives 12.5 and charges 12, while 27 gives 13.5 and charges 14.
    return static_cast<float>(engine::RoundToInt(_priceConnect / _decreasePriceConnect));
}

// The price tag is found through the screens' locator: none while no panel is built.
void FlowerPrices::ShowPriceConnect() {
    if (_uiData->PriceConnect) _uiData->PriceConnect->Show(GetChargedPrice(), GetTransform().GetPosition());
}

void FlowerPrices::Hide() {
    if (_uiData->PriceConnect) _uiData->PriceConnect->Hide();
}

bool FlowerPrices::IsEnoughCoins() const { return GetChargedPrice() <= _coinData->GetCoin(); }

// The wallet isn't tested here, so IsEnoughCoins has to be asked first.
void FlowerPrices::Bought() { _coinData->IncreaseCoins(-GetChargedPrice()); }

// The old price feeds the new one, so levels must be applied one at a time and in order.
void FlowerPrices::Upgrade(int lvl) { _priceConnect = _priceData->GetPriceLvlFlower(lvl, _priceConnect); }

void FlowerPrices::GetIncome() {
    _coinData->IncreaseCoins(_upgradeData->GetIncome());
    _poolObject->AddIncome(_spawnCoinFX->GetPosition());
    _punchScaleFX->Turn();
}

}  // namespace Flowers
