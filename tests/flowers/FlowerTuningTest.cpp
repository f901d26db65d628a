// The flower side's editor values as content/tuning.json holds them.

#include <gtest/gtest.h>

#include "content/FlowerTemplates.h"
#include "content/Tuning.h"

namespace {

// Keys are a class name, with a suffix where flower and hive or other uses differ, and then the
// field. Flower and hive hold different numbers in several fields, so a value read from the wrong
// entry shows up.
const char* const kTuning = R"({
  "Flower.Flower": { "_isConnectWithHive": false },
  "Flower.Hive": { "_isConnectWithHive": true },
  "FlowerSettings.Flower": { "_lvl": 1, "_maxLvl": 8, "_name": "Flower", "_priceUpLvl": 0 },
  "FlowerSettings.Hive": { "_lvl": 1, "_maxLvl": 10, "_name": "Hive", "_priceUpLvl": 0 },
  "FlowerSpawner.Flower": { "_coolDown": 2.0, "_decreasingCooldown": 0.9, "_lvl": 1 },
  "FlowerSpawner.Hive": { "_coolDown": 1.5, "_decreasingCooldown": 0.85, "_lvl": 2 },
  "FlowerConnection": { "_speedTime": 1.0 },
  "FlowerView": { "_speedTime": 0.25 },
  "PunchScaleFX.Node": { "_increasePercent": 0.2, "_speedTime": 0.1 },
  "AimFX": { "_error": [1, 0.3, 0.25], "_connect": [0.4, 1, 0.4, 1], "_speedTime": 0.2 },
  "Bee": { "_timeScale": 0.25, "_minScale": 0.85, "_maxScale": 1.15 },
  "BeeAnimation": { "_minLeftY": -30, "_maxLeftY": 30, "_minRightY": 30, "_maxRightY": -30,
                    "_speedWings": 0.06, "_targetMoveY": 0.04, "_speedMove": 0.35 },
  "IncomeUI": { "_speedUp": 0.8, "_timeSpeed": 0.2, "_delay": 0.6, "_targetColor": [1, 0.85, 0.2, 0] }
})";

TEST(FlowerTuningTest, EveryValueIsReadUnderItsClassAndField) {
    Tuning t;
    ASSERT_TRUE(t.LoadText(kTuning, "tuning.json", nullptr));
    const content::FlowerTuning f = content::ReadFlowerTuning(t);
    // Reading returns a tuning either way, so failures have to be looked up on the Tuning
    // afterwards.
    EXPECT_FALSE(t.HasError()) << t.GetError();
    EXPECT_FALSE(f.Flower.IsConnectWithHive);
    EXPECT_TRUE(f.Hive.IsConnectWithHive);
    EXPECT_EQ(f.Flower.MaxLvl, 8);
    EXPECT_EQ(f.Hive.MaxLvl, 10);
    EXPECT_EQ(f.Hive.Name, "Hive");
    EXPECT_FLOAT_EQ(f.Hive.CoolDown, 1.5f);
    EXPECT_FLOAT_EQ(f.Hive.DecreasingCooldown, 0.85f);
    // The spawner's level comes from its own entry, 2 here, not from the 1 in FlowerSettings.Hive.
    EXPECT_EQ(f.Hive.SpawnerLvl, 2);
    EXPECT_FLOAT_EQ(f.RoadSpeedTime, 1.f);
    // A colour given as three numbers gets alpha 1; a fourth number, as in the income colour
    // below, sets it.
    EXPECT_EQ(f.AimError, (engine::Color{1, 0.3f, 0.25f, 1}));
    EXPECT_FLOAT_EQ(f.SpeedWings, 0.06f);
    EXPECT_EQ(f.IncomeTargetColor.a, 0.f);
}

TEST(FlowerTuningTest, AMissingOrIllTypedValueIsNamed) {
    std::string text = kTuning;
    // 17 is the length of the searched text. Only FlowerConnection has 1.0 for this field, so the
    // search cannot hit another class.
    text.replace(text.find("\"_speedTime\": 1.0"), 17, "\"_speedTime\": \"slow\"");
    Tuning t;
    // The altered text is still well-formed, so loading succeeds and the wrong type only comes out
    // when the value is read.
    ASSERT_TRUE(t.LoadText(text, "tuning.json", nullptr));
    content::ReadFlowerTuning(t);
    EXPECT_EQ(t.GetError(), "tuning.json: FlowerConnection._speedTime: expected a number, found a string");

    Tuning missing;
    ASSERT_TRUE(missing.LoadText(R"({"Flower.Flower": {}})", "tuning.json", nullptr));
    content::ReadFlowerTuning(missing);
    // Nearly everything else is absent too, yet the error names just this one value.
    EXPECT_EQ(missing.GetError(), "tuning.json: Flower.Flower._isConnectWithHive: missing (expected true or false)");
}

}  // namespace
