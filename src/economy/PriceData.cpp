#include "economy/PriceData.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/PrefsStore.h"

namespace Price {

namespace {

engine::PrefsStore& Prefs() { return engine::Engine::Current().Prefs(); }

// Nearest whole coin, exact halves to the even one (the default rounding mode).
float RoundPrice(float price) { return std::nearbyint(price); }

}  // namespace

int PriceData::GetHexLvl() const { return Prefs().GetInt(_namePriceHex, _defaultHexLvl); }

// Grown step by step in single precision and rounded once at the end, so the steps' own
// fractions carry over; a counter of 1 or less gives the base price. Once a step changes nothing
// (no growth, or the price has run to infinity) no later step can, which bounds the loop for a
// tampered counter.
float PriceData::GetPriceHex() const {
    const int n = GetHexLvl();
    float price = _defaultPriceHex;
    for (int step = 1; step < n; ++step) {
        const float next = price + price * _increasePercentPriceHex;
        if (next == price) break;
        price = next;
    }
    return RoundPrice(price);
}

void PriceData::IncreaseLvlPriceHex() { Prefs().SetInt(_namePriceHex, GetHexLvl() + 1); }

void PriceData::IncreaseLvlPriceFlower() {
    Prefs().SetInt(_namePriceFlower, Prefs().GetInt(_namePriceFlower, _defaultFlowerLvl) + 1);
}

float PriceData::GetPriceLvlFlower(int lvlFlower, float /*defaultPrice*/) const {
    const float hexLvl = static_cast<float>(GetHexLvl());
    const float base = _defaultPriceFlower * hexLvl;
    const float surcharge = base * (_increasePercentPriceFlowerLvl + static_cast<float>(lvlFlower)) / 100.f;
    const float price = _increasePercentPriceFlower + (base + surcharge);
    return RoundPrice(price);
}

}  // namespace Price
