/*
 * Tests the upgrade buttons for income and speed over a real engine, wallet, preferences and sound
 * factory. A button reads its stored level, derives its price text and upgrade value from it, and
 * watches the wallet to switch itself on or off. A click on an available button takes the price
 * from the coins, stores the next level and refreshes price and value, with a sound, a haptic
 * pulse and a short growth of the button as feedback. The fixture wires these parts by hand, and
 * its order matters: the factory is initialised before a button is built, and a button is
 * activated only when all its fields are set.
 */
#include <algorithm>
#include <string>

#include "content/GameContent.h"
#include "economy/CoinData.h"
#include "economy/CoinView.h"
#include "economy/EconomyFixture.h"
#include "economy/UpgradeButton.h"
#include "economy/UpgradeData.h"
#include "engine/Audio.h"
#include "engine/Haptics.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "frame/SettingsData.h"
#include "pooling/AudioData.h"
#include "pooling/AudioObj.h"
#include "pooling/PoolObject.h"

using Coins::CoinData;
using Coins::TypeUpgrade;
using Coins::UpgradeButton;
using Coins::UpgradeData;

namespace {

// The two colours differ in every channel, so a background can't pass for the wrong state.
const engine::Color kBackColor{0.2f, 0.6f, 0.3f, 1.f};
const engine::Color kDisabledColor{0.4f, 0.4f, 0.4f, 0.5f};

// Plain pointers into the current engine's scene: they must not be used after Restart, which
// destroys that engine.
struct ButtonParts {
    engine::GameObject* object = nullptr;
    engine::Text* price = nullptr;
    engine::Button* btn = nullptr;
    engine::ProceduralImage* back = nullptr;
};

class UpgradeButtonTest : public EngineFixture {
protected:
    // The factory gets its sound table and player template before Init. The play log is cleared
    // last, so that a test counts only its own sounds.
    void SetUp() override {
        EngineFixture::SetUp();
        _coins._defaultValue = 0;
        _upgrades._defaultValueIncome = 1;
        _upgrades._defaultValueSpeed = 2;

        // A factory with a sound player and one clip for the upgrade sound.
        _clip->Name = "upgrade";
        _clip->Length = 0.5f;
        AudioSettings upgradeSound;
        upgradeSound.TypeAudio = TypeAudio::Upgrade;
        upgradeSound.AudioClip = {_clip};
        _audio._allSettings = {upgradeSound};
        _player = content::MakeSoundPlayerTemplate(_factory);
        _factory._audioData = &_audio;
        _factory._audioObj = _player.get();
        _factory.Init();
        engine::Audio().ClearPlayed();
    }
    void TearDown() override {
        // The play log can still be reached once the engine is gone, so it is emptied here to keep
        // one test's sounds out of the next.
        EngineFixture::TearDown();
        engine::Audio().ClearPlayed();
    }

    // Built inactive and woken once wired, as the content's templates do.
    ButtonParts Build(TypeUpgrade type, float defaultPrice = 100, float increasePrice = 0.5f,
                      float increaseValue = 0.25f) {
        engine::Scene& scene = GetEngine().GetScene();
        ButtonParts parts;
        parts.object = scene.CreateObject(type == TypeUpgrade::Income ? "UpgradeIncome" : "UpgradeSpeed");
        parts.object->SetActive(false);
        parts.btn = parts.object->AddComponent<engine::Button>();
        // The disabled colour is given to the button component, yet it is the separate background
        // image that is expected to take it on.
        engine::ColorBlock colors;
        colors.DisabledColor = kDisabledColor;
        parts.btn->SetColors(colors);
        engine::GameObject* back = scene.CreateObject("SecondBack", &parts.object->GetTransform());
        parts.back = back->AddComponent<engine::ProceduralImage>();
        parts.back->SetColor(kBackColor);
        engine::GameObject* label = scene.CreateObject("Price", &parts.object->GetTransform());
        parts.price = label->AddComponent<engine::Text>();

        auto* button = parts.object->AddComponent<UpgradeButton>();
        button->_poolObject = &_factory;
        button->_typeUpgrade = type;
        button->_upgradeData = &_upgrades;
        button->_coinData = &_coins;
        button->_defaultPrice = defaultPrice;
        button->_increasePrice = increasePrice;
        button->_increaseValue = increaseValue;
        button->_price = parts.price;
        button->_btn = parts.btn;
        button->_secondBack = parts.back;
        // Activation is what starts the button, so every field above has to be set by now.
        parts.object->SetActive(true);
        return parts;
    }
    // Goes through IncreaseCoins with the difference, so the wallet's viewers hear of it as of any
    // other change: from 150 to 250 it adds 100.
    void SetCoins(float amount) { _coins.IncreaseCoins(amount - _coins.GetCoin()); }
    // Besides returning the button's state, checks at each call that the background colour agrees
    // with it.
    static bool IsAvailable(const ButtonParts& parts) {
        const bool interactable = parts.btn->IsInteractable();
        EXPECT_EQ(parts.back->GetColor(), interactable ? kBackColor : kDisabledColor)
            << "the background colour disagrees with the button's state";
        return interactable;
    }
    int Pulses() { return GetEngine().GetHaptics().GetPulseCount(); }

    int Sounds() { return engine::Audio().GetPlayCount(); }

    CoinData _coins;
    UpgradeData _upgrades;
    std::shared_ptr<engine::AudioClip> _clip = std::make_shared<engine::AudioClip>();
    AudioData _audio;
    // The factory holds a plain pointer to this template and to the audio data, so both are
    // declared before it and are destroyed after it.
    std::unique_ptr<engine::Template> _player;
    PoolObject _factory;
};

}  // namespace

TEST_F(UpgradeButtonTest, AFreshInstallSellsLevelTwoAtTheDefaultPrice) {
    EXPECT_EQ(_upgrades.GetIncome(), 0.f);  // nothing is set before a button exists
    ButtonParts income = Build(TypeUpgrade::Income);
    ButtonParts speed = Build(TypeUpgrade::Speed, 2.5f);
    EXPECT_EQ(income.price->GetText(), "100");
    EXPECT_EQ(speed.price->GetText(), "2");  // 2.5 rounds to the even coin
    EXPECT_EQ(_upgrades.GetIncome(), 1.f);
    EXPECT_EQ(_upgrades.GetSpeed(), 2.f);
    // Building a button applies level 1 without storing it; the key appears only with a purchase.
    EXPECT_FALSE(Prefs().HasKey("LvlIncome"));
    EXPECT_FALSE(Prefs().HasKey("LvlSpeed"));
    EXPECT_FALSE(IsAvailable(income));
    EXPECT_FALSE(IsAvailable(speed));
}

TEST_F(UpgradeButtonTest, PriceAndValueFollowTheStoredLevel) {
    struct Case {
        int level;
        float defaultPrice, increasePrice;
        const char* priceText;
        float speed;  // default 2 grown by 0.25 per level, not rounded
    };
    const Case cases[] = {
        {1, 100, 0.5f, "100", 2.f},
        {2, 100, 0.5f, "150", 2.5f},
        {3, 100, 0.5f, "225", 3.125f},
        {4, 100, 0.5f, "338", 3.90625f},  // 337.5 to the even coin
        {2, 5, 0.5f, "8", 2.5f},          // 7.5 to the even coin
        {2, 1000, 0.5f, "1.5K", 2.5f},
        {0, 100, 0.5f, "100", 2.f},  // a level below 1 is level 1
    };
    // Both results grow by compounding: at level 4 the price is 100 * 1.5^3 = 337.5 and the speed
    // 2 * 1.25^3 = 3.90625. The level is stored before the button is built because it is read on
    // waking. Buttons from earlier rows stay in the scene, and the one built last sets the speed.
    for (const Case& c : cases) {
        Prefs().SetInt("LvlSpeed", c.level);
        ButtonParts parts = Build(TypeUpgrade::Speed, c.defaultPrice, c.increasePrice);
        EXPECT_EQ(parts.price->GetText(), c.priceText) << "level " << c.level;
        EXPECT_FLOAT_EQ(_upgrades.GetSpeed(), c.speed) << "level " << c.level;
        EXPECT_EQ(_upgrades.GetIncome(), 0.f) << "a speed button leaves the income alone";
    }
}

TEST_F(UpgradeButtonTest, BuyingWithExactlyThePricePaysAllAndSellsTheNextLevel) {
    ButtonParts income = Build(TypeUpgrade::Income);
    ButtonParts speed = Build(TypeUpgrade::Speed, 120);
    // 100 coins meet the income price exactly and fall short of the speed price of 120, so a price
    // equal to the coins has to count as affordable.
    SetCoins(100);
    EXPECT_TRUE(IsAvailable(income));
    EXPECT_FALSE(IsAvailable(speed));

    income.btn->Click();
    EXPECT_EQ(_coins.GetCoin(), 0.f);
    EXPECT_EQ(Prefs().GetInt("LvlIncome", 0), 2);
    EXPECT_FALSE(Prefs().HasKey("LvlSpeed"));
    EXPECT_EQ(income.price->GetText(), "150");
    EXPECT_FLOAT_EQ(_upgrades.GetIncome(), 1.25f);
    EXPECT_EQ(_upgrades.GetSpeed(), 2.f);
    EXPECT_FALSE(IsAvailable(income));

    // A click on an unavailable button does nothing.
    income.btn->Click();
    EXPECT_EQ(Prefs().GetInt("LvlIncome", 0), 2);

    // The bought level survives a restart; the values come back when the buttons are rebuilt.
    Restart();
    // Only the level was stored, so a button has to be built in the new engine to turn level 2
    // into the value 1 * 1.25.
    Build(TypeUpgrade::Income);
    EXPECT_FLOAT_EQ(_upgrades.GetIncome(), 1.25f);
}

TEST_F(UpgradeButtonTest, AvailabilityFollowsTheCoinsWithoutAClick) {
    ButtonParts income = Build(TypeUpgrade::Income);
    ButtonParts speed = Build(TypeUpgrade::Speed, 150);
    // Another viewer on the wallet, as the coin label is.
    engine::GameObject* label = GetEngine().GetScene().CreateObject("CoinLabel");
    label->SetActive(false);
    auto* text = label->AddComponent<engine::Text>();
    auto* view = label->AddComponent<Coins::CoinView>();
    view->_coinData = &_coins;
    view->_coin = text;
    label->SetActive(true);

    // Income trickles in: each button turns available the moment the coins reach its price.
    struct Step {
        float income;
        bool incomeAvailable, speedAvailable;
    };
    // The wallet runs through 99.5, 100, 149, 150, 149.75 and 150. All these amounts are exact in
    // a float, so meeting a price of 100 or 150 exactly is a fair comparison.
    const Step steps[] = {
        {99.5f, false, false}, {0.5f, true, false},   {49.f, true, false},
        {1.f, true, true},     {-0.25f, true, false}, {0.25f, true, true},
    };
    for (const Step& s : steps) {
        _coins.IncreaseCoins(s.income);
        EXPECT_EQ(IsAvailable(income), s.incomeAvailable) << "at " << _coins.GetCoin();
        EXPECT_EQ(IsAvailable(speed), s.speedAvailable) << "at " << _coins.GetCoin();
    }
    EXPECT_EQ(text->GetText(), "150");

    // Spending elsewhere takes availability away again.
    _coins.IncreaseCoins(-60.f);
    EXPECT_FALSE(IsAvailable(income));
    EXPECT_FALSE(IsAvailable(speed));
    EXPECT_EQ(text->GetText(), "90");
}

TEST_F(UpgradeButtonTest, EachSwitchSilencesItsOwnFeedbackOnlyAndThePurchaseStaysTheSame) {
    struct Case {
        bool soundOn, vibroOn;
    };
    const Case cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    ButtonParts income = Build(TypeUpgrade::Income, 100, 0);  // the price stays 100
    for (const Case& c : cases) {
        // The stored flags are inverted: 0 means the feedback is on, 1 that it is off.
        Prefs().SetInt("audio", c.soundOn ? 0 : 1);
        Prefs().SetInt("vibro", c.vibroOn ? 0 : 1);
        SetCoins(250);
        // A missing level reads as 1, so the first purchase is expected to store 2.
        const int level = Prefs().GetInt("LvlIncome", 1);
        const int sounds = Sounds(), pulses = Pulses();
        // No frame is stepped in this loop, so the half-second clip of the first case is still
        // playing in the third, which is expected to add a player of its own.
        const size_t players = _factory.GetAllSounds().size();

        income.btn->Click();
        EXPECT_EQ(Sounds() - sounds, c.soundOn ? 1 : 0) << c.soundOn << c.vibroOn;
        EXPECT_EQ(_factory.GetAllSounds().size() - players, c.soundOn ? 1u : 0u) << c.soundOn << c.vibroOn;
        EXPECT_EQ(Pulses() - pulses, c.vibroOn ? 1 : 0) << c.soundOn << c.vibroOn;
        EXPECT_EQ(_coins.GetCoin(), 150.f) << c.soundOn << c.vibroOn;
        EXPECT_EQ(Prefs().GetInt("LvlIncome", 0), level + 1) << c.soundOn << c.vibroOn;
    }
    EXPECT_EQ(engine::Audio().GetPlayed().front(), _clip.get());
}

TEST_F(UpgradeButtonTest, PressFeedbackGrowsByATenthAndBackFromTheScaleOfTheClick) {
    ButtonParts income = Build(TypeUpgrade::Income);
    // Enough for all three clicks, at 100, 150 and 225 coins; a click the wallet couldn't cover
    // would give no press feedback.
    SetCoins(1000);
    engine::Transform& t = income.object->GetTransform();

    // Samples the scale after each frame. The true peak may fall between two frames, hence the
    // tolerance on the results.
    auto runAndTrackPeak = [&](int frames) {
        float peak = 0;
        for (int i = 0; i < frames; ++i) {
            StepFrames(1);
            peak = std::max(peak, t.GetLocalScale().x);
        }
        return peak;
    };

    income.btn->Click();
    // 12 frames are 0.2 s, long enough to grow to 1.1 and return to 1.
    EXPECT_NEAR(runAndTrackPeak(12), 1.1f, 0.01f);
    EXPECT_NEAR(t.GetLocalScale().x, 1.f, 1e-4f);
    EXPECT_EQ(t.GetLocalScale().y, t.GetLocalScale().x);

    // A second click while the first press is still growing aims at 1.1 times the scale of
    // that moment.
    income.btn->Click();
    StepFrames(2);
    const float atClick = t.GetLocalScale().x;
    ASSERT_GT(atClick, 1.02f);
    // The target is relative to the current scale: a click at 1.05 would aim at 1.155, beyond the
    // 1.1 of a press from rest.
    income.btn->Click();
    EXPECT_NEAR(runAndTrackPeak(12), atClick * 1.1f, 0.005f);
}
