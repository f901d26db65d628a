/*
 * Keeps two pairs of icons in step with the stored switches. Awake reads both switches through
 * Init; from then on each toggle swaps its own switch and updates only its own pair.
 */
#include "frame/SettingsUI.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "frame/SettingsData.h"

namespace {

void ShowState(engine::GameObject* on, engine::GameObject* off, bool isOn) {
    on->SetActive(isOn);
    off->SetActive(!isOn);
}

}  // namespace

// _menuUI is left out because Back accepts a null one.
void SettingsUI::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_soundON", _soundON);
    refs.Need("_soundOFF", _soundOFF);
    refs.Need("_vibroON", _vibroON);
    refs.Need("_vibroOFF", _vibroOFF);
}

void SettingsUI::Awake() { Init(); }

void SettingsUI::Init() {
    ShowState(_soundON, _soundOFF, SettingsData::IsEnableAudio());
    ShowState(_vibroON, _vibroOFF, SettingsData::IsEnableVibro());
}

void SettingsUI::ShowSettings() { GetGameObject().SetActive(true); }

void SettingsUI::Back() {
    GetGameObject().SetActive(false);
    if (_menuUI) _menuUI->SetActive(true);
}

void SettingsUI::OpenURL(const std::string& url) { engine::Engine::Current().App().OpenURL(url); }

// The icons show the opposite of the state before the swap, not a fresh read of the store.
void SettingsUI::TurnSound() {
    // Read before the swap, since the same call afterwards would give the new state.
    const bool wasOn = SettingsData::IsEnableAudio();
    SettingsData::SwapSettingAudio();
    ShowState(_soundON, _soundOFF, !wasOn);
}

void SettingsUI::TurnVibro() {
    const bool wasOn = SettingsData::IsEnableVibro();
    SettingsData::SwapSettingVibro();
    // With vibration on, wasOn is true, so the off icon is shown.
    ShowState(_vibroON, _vibroOFF, !wasOn);
}
