#pragma once
// The prices of the next hex tile and of a flower level. Both grow with the hex counter, the
// number of tiles bought so far plus 1, kept in the preferences store. Prices are whole coins.

#include <string>

namespace Price {

class PriceData {
public:
    // Set in the editor.
    float _defaultPriceHex = 0;             // tile price while the hex counter is 1
    float _increasePercentPriceHex = 0;     // growth per tile bought, as a fraction of the price
    float _defaultPriceFlower = 0;          // flower-level base, multiplied by the hex counter
    float _increasePercentPriceFlower = 0;  // coins added to every flower-level price
    float _increasePercentPriceFlowerLvl = 0;  // added to the level to give the surcharge in percent

    float GetPriceHex() const;
    // Called once per tile bought.
    void IncreaseLvlPriceHex();
    // Counts in the store only; no price reads this counter.
    void IncreaseLvlPriceFlower();
    // `defaultPrice` is accepted for the callers' sake and does not enter the result.
    float GetPriceLvlFlower(int lvlFlower, float defaultPrice) const;

private:
    int GetHexLvl() const;

    const std::string _namePriceHex = "PriceHexLvl";
    const std::string _namePriceFlower = "PriceFlowerLvl";
    const int _defaultHexLvl = 1;
    const int _defaultFlowerLvl = 1;
};

}  // namespace Price
