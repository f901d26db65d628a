#pragma once
// The button of one global upgrade: shows the price of the next level, is available only while
// the wallet can pay it (re-checked on every change of the coins), buys the level and writes the
// grown value into UpgradeData.

#include <string>

#include "economy/TypeUpgrade.h"
#include "engine/Callback.h"
#include "engine/Math.h"
#include "engine/Scene.h"
#include "engine/Tween.h"

class PoolObject;

namespace engine {
class Button;
class ProceduralImage;
class Text;
}  // namespace engine

namespace Coins {

class CoinData;
class UpgradeData;

class UpgradeButton : public engine::Component {
public:
    // Set in the editor.
    PoolObject* _poolObject = nullptr;
    TypeUpgrade _typeUpgrade = TypeUpgrade::Income;
    UpgradeData* _upgradeData = nullptr;
    CoinData* _coinData = nullptr;
    float _defaultPrice = 0;   // price at upgrade level 1
    float _increasePrice = 0;  // growth of the price per level, as a fraction
    float _increaseValue = 0;  // growth of the value per level, as a fraction
    engine::Text* _price = nullptr;
    engine::Button* _btn = nullptr;
    engine::ProceduralImage* _secondBack = nullptr;  // its colour shows whether the button is available

    void ListRequired(engine::RequiredRefs& refs) const override;
    // Writes this type's current value into UpgradeData, so a button of each type must exist
    // before the first bee flies or pays.
    void Awake() override;
    void OnDestroy() override;

    // The price of the next level, as the button shows it.
    float GetPrice() const { return _currentPrice; }

private:
    // Availability; also run by the wallet on every change of the coins.
    void Init();
    // Bound to the button's click; only clickable while Init keeps it available.
    void Buy();
    void UpdatePrice();
    void UpdateValue();
    int GetLevel() const;
    void PlayUpgradeSound();

    engine::Color _visibleColor;
    engine::Callback _updater;
    std::string _nameUpgrade;
    float _currentPrice = 0;
    float _defaultValue = 0;  // kept with the other fields; nothing reads it
    engine::TweenGroup _tweens;
};

}  // namespace Coins
