/*
 * Pins the price formulas for hex tiles and flowers against counters kept in the engine's
 * preferences. A test stores or raises a counter, then asks for a price, which is worked out from
 * the stored number and the tuning fields. The hex counter drives both prices, so a tile bought
 * makes flowers dearer too. Prices are rounded once, at the end, with exact halves going to the
 * even coin.
 */
#include <cmath>
#include <limits>

#include "economy/EconomyFixture.h"
#include "economy/PriceData.h"

using Price::PriceData;

namespace {

class PriceDataTest : public EngineFixture {
protected:
    // The base set-up comes first because it opens the engine whose preferences hold the counters.
    void SetUp() override {
        EngineFixture::SetUp();
        // Illustrative inputs, not the game's tuning.
        _prices._defaultPriceHex = 100;
        // A fraction per step here (0.1 is 10 %), whereas the flower's 5 below is a flat number of
        // coins and its 20 is a percentage to which the level is added.
        _prices._increasePercentPriceHex = 0.1f;
        _prices._defaultPriceFlower = 10;
        _prices._increasePercentPriceFlower = 5;
        _prices._increasePercentPriceFlowerLvl = 20;
    }
    PriceData _prices;
};

}  // namespace

TEST_F(PriceDataTest, HexPriceGrowsStepByStepWithTheCounter) {
    struct Case {
        int counter;
        float price;
    };
    const Case cases[] = {
        {-3, 100}, {0, 100}, {1, 100}, {2, 110}, {3, 121}, {4, 133}, {5, 146},
        // Rounded once at the end: the steps keep their fractions (133.1 + 13.31 + ...).
        {10, 236},
    };
    // The price is 100 * 1.1^(counter - 1), and counters below 1 count as 1. For counter 10 that
    // is 235.79, so 236; rounding at each step would have ended at 235.
    for (const Case& c : cases) {
        Prefs().SetInt("PriceHexLvl", c.counter);
        EXPECT_EQ(_prices.GetPriceHex(), c.price) << "counter " << c.counter;
    }
}

// Past the largest float the price would be written as null and refused on the next start.
TEST_F(PriceDataTest, PricesStayFiniteForAnyCounter) {
    // Already at 1000 the plain formula gives about 1e43, beyond a float, so the price has to stop
    // at a finite ceiling above 1e38.
    for (int counter : {1000, 1 << 20, std::numeric_limits<int>::max()}) {
        Prefs().SetInt("PriceHexLvl", counter);
        EXPECT_TRUE(std::isfinite(_prices.GetPriceHex())) << counter;
        EXPECT_GT(_prices.GetPriceHex(), 1e38f) << counter;
        EXPECT_TRUE(std::isfinite(_prices.GetPriceLvlFlower(5, 0))) << counter;
    }
    // The loop leaves the counter at the largest int; raising it must keep it there, not overflow.
    _prices.IncreaseLvlPriceHex();
    EXPECT_EQ(Prefs().GetInt("PriceHexLvl"), std::numeric_limits<int>::max());
}

TEST_F(PriceDataTest, EachTileBoughtRaisesTheCounterFromAFreshOne) {
    EXPECT_EQ(_prices.GetPriceHex(), 100.f);
    EXPECT_EQ(_prices.GetPriceLvlFlower(2, 0), 17.f);  // counter 1: 5 + 10 + 2.2
    _prices.IncreaseLvlPriceHex();
    EXPECT_EQ(Prefs().GetInt("PriceHexLvl", 0), 2);
    EXPECT_EQ(_prices.GetPriceHex(), 110.f);
    _prices.IncreaseLvlPriceHex();
    // The counter, now 3, has to come back from the data folder, as the engine that wrote it is
    // gone.
    Restart();
    EXPECT_EQ(_prices.GetPriceHex(), 121.f);
}

TEST_F(PriceDataTest, FlowerPriceFollowsHexCounterAndLevelOnly) {
    Prefs().SetInt("PriceHexLvl", 3);
    // base 30, surcharge 30 * 22 / 100 = 6.6, price 5 + 36.6 = 41.6.
    EXPECT_EQ(_prices.GetPriceLvlFlower(2, 0), 42.f);
    // The second argument has no effect on the price, whether large or negative.
    EXPECT_EQ(_prices.GetPriceLvlFlower(2, 1e6f), 42.f);
    EXPECT_EQ(_prices.GetPriceLvlFlower(2, -7.5f), 42.f);
    // Level 7: 30 * 27 / 100 = 8.1, price 43.1.
    EXPECT_EQ(_prices.GetPriceLvlFlower(7, 0), 43.f);

    const float hex = _prices.GetPriceHex();
    // Flower purchases have a counter of their own, going from an implied 1 to 3 here, and neither
    // price reads it.
    _prices.IncreaseLvlPriceFlower();
    _prices.IncreaseLvlPriceFlower();
    EXPECT_EQ(Prefs().GetInt("PriceFlowerLvl", 0), 3);
    EXPECT_EQ(_prices.GetPriceHex(), hex);
    EXPECT_EQ(_prices.GetPriceLvlFlower(2, 0), 42.f);
}

TEST_F(PriceDataTest, ExactHalvesRoundToTheEvenCoin) {
    // With no counter stored the price is the default itself, so the half reaches the rounding
    // unchanged.
    _prices._defaultPriceHex = 2.5f;
    EXPECT_EQ(_prices.GetPriceHex(), 2.f);
    _prices._defaultPriceHex = 3.5f;
    EXPECT_EQ(_prices.GetPriceHex(), 4.f);
    // A half reached through growth: 10 + 10 * 0.25 = 12.5.
    _prices._defaultPriceHex = 10;
    // 0.25 has an exact binary form, so 12.5 is a true half and not a value slightly to one side
    // of it.
    _prices._increasePercentPriceHex = 0.25f;
    Prefs().SetInt("PriceHexLvl", 2);
    EXPECT_EQ(_prices.GetPriceHex(), 12.f);

    // Flower, counter 2, no surcharge: 0.5 + 2 = 2.5, and 1.5 + 2 = 3.5.
    _prices._defaultPriceFlower = 1;
    _prices._increasePercentPriceFlowerLvl = 0;
    _prices._increasePercentPriceFlower = 0.5f;
    EXPECT_EQ(_prices.GetPriceLvlFlower(0, 0), 2.f);
    _prices._increasePercentPriceFlower = 1.5f;
    EXPECT_EQ(_prices.GetPriceLvlFlower(0, 0), 4.f);
}
