/*
 * Reads and writes each counter straight through the preferences store, with 0 for an absent key,
 * so no copy held here can go stale. The start time is a plain static: GetTimeLevel measures from
 * the last SetCurrentTime, or from 0 if there was none.
 */
#include "frame/LevelData.h"

#include <limits>

#include "engine/Engine.h"
#include "engine/PrefsStore.h"

namespace {
engine::PrefsStore& Prefs() { return engine::Engine::Current().Prefs(); }
float GameClock() { return static_cast<float>(engine::Engine::Current().GetTime().GameTime); }
// A stored counter is the player's file: one at the largest int stays there instead of overflowing.
int PlusOne(int value) { return value < std::numeric_limits<int>::max() ? value + 1 : value; }
}  // namespace

void LevelData::IncreaseNumberLevel() { Prefs().SetInt(_level, PlusOne(Prefs().GetInt(_level, 0))); }
// The stored counter starts at 0: an absent key gives level 1, a stored 4 gives level 5.
int LevelData::GetNumberLevel() { return PlusOne(Prefs().GetInt(_level, 0)); }
void LevelData::IncreaseLevelSession() { Prefs().SetInt(_levelSession, PlusOne(Prefs().GetInt(_levelSession, 0))); }
void LevelData::ResetLevelSession() { Prefs().SetInt(_levelSession, 1); }
int LevelData::GetLevelSession() { return Prefs().GetInt(_levelSession, 0); }
void LevelData::SetCurrentTime() { _timeStart = GameClock(); }
float LevelData::GetTimeLevel() { return GameClock() - _timeStart; }
void LevelData::ResetLevelLoop() { Prefs().SetInt(_levelLoop, 0); }
void LevelData::SetLevelLoop(int count) { Prefs().SetInt(_levelLoop, count); }
int LevelData::GetLevelLoop() { return Prefs().GetInt(_levelLoop, 0); }
