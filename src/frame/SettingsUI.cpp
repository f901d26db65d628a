#include "frame/SettingsUI.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "frame/SettingsData.h"

namespace {

void ShowState(engine::GameObject* on, engine::GameObject* off, bool isOn) {
    assert(on && off && "the settings screen needs both icons of each switch");
    on->SetActive(isOn);
    off->SetActive(!isOn);
}

}  // namespace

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
    const bool wasOn = SettingsData::IsEnableAudio();
    SettingsData::SwapSettingAudio();
    ShowState(_soundON, _soundOFF, !wasOn);
}

void SettingsUI::TurnVibro() {
    const bool wasOn = SettingsData::IsEnableVibro();
    SettingsData::SwapSettingVibro();
    ShowState(_vibroON, _vibroOFF, !wasOn);
}
