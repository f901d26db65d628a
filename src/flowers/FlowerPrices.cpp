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

void FlowerPrices::Awake() {
    if (_flowerSettings) _priceConnect = _flowerSettings->GetPriceUpLvl();
}

float FlowerPrices::GetChargedPrice() const {
    return static_cast<float>(engine::RoundToInt(_priceConnect / _decreasePriceConnect));
}

void FlowerPrices::ShowPriceConnect() {
    if (_uiData && _uiData->PriceConnect) _uiData->PriceConnect->Show(GetChargedPrice(), GetTransform().GetPosition());
}

void FlowerPrices::Hide() {
    if (_uiData && _uiData->PriceConnect) _uiData->PriceConnect->Hide();
}

bool FlowerPrices::IsEnoughCoins() const { return _coinData && GetChargedPrice() <= _coinData->GetCoin(); }

void FlowerPrices::Bought() {
    if (_coinData) _coinData->IncreaseCoins(-GetChargedPrice());
}

void FlowerPrices::Upgrade(int lvl) {
    if (_priceData) _priceConnect = _priceData->GetPriceLvlFlower(lvl, _priceConnect);
}

void FlowerPrices::GetIncome() {
    if (_coinData && _upgradeData) _coinData->IncreaseCoins(_upgradeData->GetIncome());
    if (_poolObject) _poolObject->AddIncome(_spawnCoinFX ? _spawnCoinFX->GetPosition() : GetTransform().GetPosition());
    if (_punchScaleFX) _punchScaleFX->Turn();
}

}  // namespace Flowers
