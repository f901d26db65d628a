#pragma once
// A node's connection price and its income step. A connection to this node charges half its
// full connection price, rounded (halves to the even coin); the price tag shows the same amount
// and the validator tests the wallet against it.

#include "engine/Scene.h"

class PoolObject;
class UiData;

namespace Coins {
class CoinData;
class UpgradeData;
}
namespace Price {
class PriceData;
}
namespace Extension {
class PunchScaleFX;
}

namespace Flowers {

class FlowerSettings;

class FlowerPrices : public engine::Component {
public:
    // Set in the editor.
    Coins::UpgradeData* _upgradeData = nullptr;
    PoolObject* _poolObject = nullptr;
    Coins::CoinData* _coinData = nullptr;
    UiData* _uiData = nullptr;
    Price::PriceData* _priceData = nullptr;
    FlowerSettings* _flowerSettings = nullptr;
    // Replaced on creation and at every level step.
    float _priceConnect = 0;
    // Where the floating income icon rises.
    engine::Transform* _spawnCoinFX = nullptr;
    Extension::PunchScaleFX* _punchScaleFX = nullptr;

    void ListRequired(engine::RequiredRefs& refs) const override;
    // Copies the level component's upgrade price: give the level component its place first.
    void Awake() override;

    void ShowPriceConnect();
    void Hide();
    bool IsEnoughCoins() const;
    void Bought();
    void Upgrade(int lvl);
    // Pays one bee's income here: the global income per bee, whatever either node's level.
    void GetIncome();

    float GetPriceConnect() const { return _priceConnect; }
    // What a connection to this node shows and charges.
    float GetChargedPrice() const;

private:
    const float _decreasePriceConnect = 2;
};

}  // namespace Flowers
