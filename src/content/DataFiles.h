#pragma once
// The game's name and its files in the player's data folder. Players' folders hold these names:
// changing one loses what they have on disk.

#include "engine/Engine.h"

namespace content {

// The program's name: stderr messages start with it, the data folder is named after it.
inline constexpr const char* ProgramName = "hexhive";
inline constexpr const char* WindowTitle = "Hexhive";
inline constexpr const char* LockFile = "hexhive.lock";
// In a browser: the lock that keeps a second tab of the page off the data folder.
inline constexpr const char* BrowserLock = "hexhive-data-folder";

// Names the stores' files in the engine's options.
inline void NameDataFiles(engine::EngineOptions& options) {
    options.PrefsFile = "prefs.json";
    options.SaveFile = "SaveFile.es3";
    options.AnalyticsFile = "analytics.jsonl";
}

}  // namespace content
