#include "economy/PriceData.h"

#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/PrefsStore.h"

namespace Price {

namespace {

engine::PrefsStore& Prefs() { return engine::Engine::Current().Prefs(); }

// Nearest whole coin, exact halves to the even one (the default rounding mode). A price past the
// largest float would be written as null and refused on the next start: it stops at the largest.
float RoundPrice(float price) {
    const float largest = std::numeric_limits<float>::max();
    if (!std::isfinite(price)) price = price < 0.f ? -largest : largest;
    return std::nearbyint(price);
}
int PlusOne(int value) { return value < std::numeric_limits<int>::max() ? value + 1 : value; }

}  // namespace

int PriceData::GetHexLvl() const { return Prefs().GetInt(_namePriceHex, _defaultHexLvl); }

// Grown step by step in single precision and rounded once at the end, so the steps' own
// fractions carry over; a counter of 1 or less gives the base price. Once a step changes nothing
// (no growth) no later step can, and a step past the largest float is not taken, which bounds
// the loop for a tampered counter and keeps the price finite.
float PriceData::GetPriceHex() const {
    const int n = GetHexLvl();
    float price = _defaultPriceHex;
    for (int step = 1; step < n; ++step) {
        const float next = price + price * _increasePercentPriceHex;
        if (next == price || !std::isfinite(next)) break;
        price = next;
    }
    return RoundPrice(price);
}

void PriceData::IncreaseLvlPriceHex() { Prefs().SetInt(_namePriceHex, PlusOne(GetHexLvl())); }

void PriceData::IncreaseLvlPriceFlower() {
    Prefs().SetInt(_namePriceFlower, PlusOne(Prefs().GetInt(_namePriceFlower, _defaultFlowerLvl)));
}

float PriceData::GetPriceLvlFlower(int lvlFlower, float /*defaultPrice*/) const {
    const float hexLvl = static_cast<float>(GetHexLvl());
    const float base = _defaultPriceFlower * hexLvl;
    const float surcharge = base * (_increasePercentPriceFlowerLvl + static_cast<float>(lvlFlower)) / 100.f;
    const float price = _increasePercentPriceFlower + (base + surcharge);
    return RoundPrice(price);
}

}  // namespace Price
