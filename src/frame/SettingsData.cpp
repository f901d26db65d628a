/*
 * Each switch is one stored integer, read afresh on every query, so a swap shows at the next one.
 */
#include "frame/SettingsData.h"

#include "engine/Engine.h"
#include "engine/PrefsStore.h"

namespace {

engine::PrefsStore& Prefs() { return engine::Engine::Current().Prefs(); }

bool IsEnabled(const std::string& key) {
    return Prefs().GetInt(key, SettingsData::_enable) == SettingsData::_enable;
}

void Swap(const std::string& key) {
    // An absent key reads as on, so the first swap writes 1 and the second writes 0.
    Prefs().SetInt(key, IsEnabled(key) ? SettingsData::_disable : SettingsData::_enable);
}

}  // namespace

void SettingsData::SwapSettingAudio() { Swap(_audio); }
void SettingsData::SwapSettingVibro() { Swap(_vibration); }
bool SettingsData::IsEnableAudio() { return IsEnabled(_audio); }
bool SettingsData::IsEnableVibro() { return IsEnabled(_vibration); }
