#pragma once
// A node's level: the level, its maximum, the display name and the price of the next level-up,
// and the level step that drives the model, the connection price and the emitter.

#include <string>

#include "engine/Scene.h"

class PoolObject;

namespace Price {
class PriceData;
}

namespace Flowers {

class Flower;
class FlowerPrices;
class FlowerSpawner;
class FlowerView;

class FlowerSettings : public engine::Component {
public:
    // Set in the editor.
    PoolObject* _poolObject = nullptr;
    Flower* _flower = nullptr;
    Price::PriceData* _priceData = nullptr;
    FlowerView* _flowerView = nullptr;
    FlowerPrices* _flowerPrices = nullptr;
    FlowerSpawner* _flowerSpawner = nullptr;
    int _lvl = 1;
    int _maxLvl = 5;
    std::string _name = "Flower";
    // Replaced on creation by the price of the authored level.
    float _priceUpLvl = 0;

    void ListRequired(engine::RequiredRefs& refs) const override;
    void Awake() override;

    int GetLvl() const { return _lvl; }
    int GetMaxLvl() const { return _maxLvl; }
    const std::string& GetName() const { return _name; }
    float GetPriceUpLvl() const { return _priceUpLvl; }
    void SetPriceUpLevel(float price) { _priceUpLvl = price; }
    // The restore's replay of level steps, counted from level 1: no payment, sound, pulse or
    // save, and the upgrade price is left alone.
    void SetLevel(int targetLvl);
    // One paid level-up. It checks neither the maximum nor the wallet: the panel offers it only
    // below the maximum and charges after it.
    void Upgrade();

private:
    void LevelStep();
    float PriceOf(int lvl) const;
};

}  // namespace Flowers
