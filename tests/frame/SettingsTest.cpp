/*
 * Checks the sound and vibration switches, both as stored preferences and as the settings screen
 * shows them. A stored 0 means on and any other value means off, so a missing key counts as on.
 * Toggling on the screen changes the stored value and the icons together, while a newly built
 * screen takes its icons from what is stored. Restart separates what was really saved from what
 * was only held in memory.
 */
#include <string>

#include "economy/EconomyFixture.h"
#include "engine/Application.h"
#include "engine/Scene.h"
#include "frame/SettingsData.h"
#include "frame/SettingsUI.h"

namespace {

// Builds a settings screen by hand and keeps its objects in members. Each BuildScreen call
// overwrites those members, so Icons and the checks on `_screen` refer to the screen built last.
class SettingsTest : public EngineFixture {
protected:
    // The settings screen as the content builds it: under a canvas, beside the menu, with the
    // two icons of each switch as its children.
    SettingsUI* BuildScreen(bool withMenu = true) {
        engine::Scene& scene = GetEngine().GetScene();
        _menu = withMenu ? scene.CreateObject("Menu") : nullptr;
        _screen = scene.CreateObject("Settings");
        // Switched off before the component is added, so the component's fields are filled in
        // before it can wake.
        _screen->SetActive(false);
        engine::Transform* parent = &_screen->GetTransform();
        _soundOn = scene.CreateObject("SoundOn", parent);
        _soundOff = scene.CreateObject("SoundOff", parent);
        _vibroOn = scene.CreateObject("VibroOn", parent);
        _vibroOff = scene.CreateObject("VibroOff", parent);
        auto* ui = _screen->AddComponent<SettingsUI>();
        ui->_menuUI = _menu;
        ui->_soundON = _soundOn;
        ui->_soundOFF = _soundOff;
        ui->_vibroON = _vibroOn;
        ui->_vibroOFF = _vibroOff;
        return ui;
    }
    // "on on" style: which icon of each switch shows.
    std::string Icons() const {
        auto one = [](engine::GameObject* on, engine::GameObject* off) -> std::string {
            // Exactly one icon of a pair may show. Two shown or two hidden both give "both", which
            // no test expects, so either mistake fails the comparison.
            if (on->IsActiveSelf() == off->IsActiveSelf()) return "both";
            return on->IsActiveSelf() ? "on" : "off";
        };
        return one(_soundOn, _soundOff) + " " + one(_vibroOn, _vibroOff);
    }

    engine::GameObject* _menu = nullptr;
    engine::GameObject* _screen = nullptr;
    engine::GameObject* _soundOn = nullptr;
    engine::GameObject* _soundOff = nullptr;
    engine::GameObject* _vibroOn = nullptr;
    engine::GameObject* _vibroOff = nullptr;
};

}  // namespace

TEST_F(SettingsTest, BothSwitchesAreOnUntilTurnedOffAndPersist) {
    EXPECT_TRUE(SettingsData::IsEnableAudio());
    EXPECT_TRUE(SettingsData::IsEnableVibro());

    SettingsData::SwapSettingAudio();
    EXPECT_FALSE(SettingsData::IsEnableAudio());
    EXPECT_TRUE(SettingsData::IsEnableVibro());
    // The fallback of -1 differs from both stored values, so this also proves that the key was
    // written.
    EXPECT_EQ(Prefs().GetInt("audio", -1), 1);

    Restart();
    EXPECT_FALSE(SettingsData::IsEnableAudio());
    SettingsData::SwapSettingVibro();
    // The second swap of the sound brings it back to on, stored as 0, while the vibration has been
    // swapped once and stays off.
    SettingsData::SwapSettingAudio();
    Restart();
    EXPECT_TRUE(SettingsData::IsEnableAudio());
    EXPECT_FALSE(SettingsData::IsEnableVibro());
    EXPECT_EQ(Prefs().GetInt("audio", -1), 0);
    EXPECT_EQ(Prefs().GetInt("vibro", -1), 1);
}

// A swap writes 0 for whatever non-zero value it finds. Negating bits or subtracting from one
// would turn 5 into another "off" value and leave the switch stuck.
TEST_F(SettingsTest, AnyStoredValueButZeroIsOffAndOneSwapTurnsItOn) {
    for (int stored : {5, -1, 1}) {
        Prefs().SetInt("audio", stored);
        Prefs().SetInt("vibro", stored);
        EXPECT_FALSE(SettingsData::IsEnableAudio()) << stored;
        EXPECT_FALSE(SettingsData::IsEnableVibro()) << stored;
        SettingsData::SwapSettingAudio();
        SettingsData::SwapSettingVibro();
        EXPECT_EQ(Prefs().GetInt("audio", -1), 0) << stored;
        EXPECT_EQ(Prefs().GetInt("vibro", -1), 0) << stored;
        EXPECT_TRUE(SettingsData::IsEnableAudio()) << stored;
    }
}

TEST_F(SettingsTest, ScreenShowsTheStoredStateWhenCreatedAndAfterEachToggle) {
    SettingsUI* ui = BuildScreen();
    // Created inactive: nothing is shown until the screen first opens.
    ui->ShowSettings();
    EXPECT_TRUE(_screen->IsActiveSelf());
    EXPECT_EQ(Icons(), "on on");

    // Each toggle is checked on the icons and in the stored setting, and the other switch must
    // keep its place.
    ui->TurnSound();
    EXPECT_EQ(Icons(), "off on");
    EXPECT_FALSE(SettingsData::IsEnableAudio());
    ui->TurnVibro();
    EXPECT_EQ(Icons(), "off off");
    EXPECT_FALSE(SettingsData::IsEnableVibro());
    ui->TurnSound();
    ui->TurnVibro();
    EXPECT_EQ(Icons(), "on on");
    EXPECT_TRUE(SettingsData::IsEnableAudio());
    EXPECT_TRUE(SettingsData::IsEnableVibro());
}

// Only the vibration is swapped, so "on off" also shows that each switch reads its own key.
TEST_F(SettingsTest, AScreenCreatedAfterARestartShowsTheStoredSwitches) {
    SettingsData::SwapSettingVibro();
    Restart();
    BuildScreen()->ShowSettings();
    EXPECT_EQ(Icons(), "on off");
}

TEST_F(SettingsTest, BackClosesTheScreenAndOpensTheMenuIfThereIsOne) {
    SettingsUI* ui = BuildScreen(true);
    // Hidden first, so that finding it active afterwards can only come from Back.
    _menu->SetActive(false);
    ui->ShowSettings();
    ui->Back();
    EXPECT_FALSE(_screen->IsActiveSelf());
    EXPECT_TRUE(_menu->IsActiveSelf());

    // This screen has a null menu, which Back must accept. `_screen` now means this second screen.
    SettingsUI* alone = BuildScreen(false);
    alone->ShowSettings();
    alone->Back();
    EXPECT_FALSE(_screen->IsActiveSelf());
}

// The address reaches the application unchanged, and the application remembers the last one it was
// given.
TEST_F(SettingsTest, LinkButtonsOpenTheirBoundAddress) {
    SettingsUI* ui = BuildScreen();
    ui->OpenURL("https://example.com/privacy");
    EXPECT_EQ(GetEngine().App().GetLastOpenedURL(), "https://example.com/privacy");
}
