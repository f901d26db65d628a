#pragma once
// The level counters, kept in the preferences store, and the level-start time, kept in memory.

#include <string>

class LevelData {
public:
    static inline const std::string _level = "level";
    static inline const std::string _countLvlColot = "countLvlColor";
    static inline const std::string _levelLoop = "levelLoop";
    static inline const std::string _levelSession = "levelSession";
    static inline float _timeStart = 0;

    static void IncreaseNumberLevel();
    // The 1-based level number.
    static int GetNumberLevel();
    static void IncreaseLevelSession();
    static void ResetLevelSession();
    static int GetLevelSession();
    static void SetCurrentTime();
    static float GetTimeLevel();
    static void ResetLevelLoop();
    static void SetLevelLoop(int count);
    static int GetLevelLoop();
};
