#pragma once
// The sound and vibration switches, kept in the preferences store. Both are on until the player
// turns them off: an absent key reads as 0, which means on. Every sound and haptic pulse of the
// game asks here first.

#include <string>

class SettingsData {
public:
    static inline const std::string _audio = "audio";
    static inline const std::string _vibration = "vibro";
    static inline const int _enable = 0;
    static inline const int _disable = 1;

    // Any stored value other than on counts as off, and flips to on.
    static void SwapSettingAudio();
    static void SwapSettingVibro();
    static bool IsEnableAudio();
    static bool IsEnableVibro();
};
