#pragma once
// Where the player's files live: prefs.json, SaveFile.es3, analytics.jsonl.

#include <filesystem>
#include <string>

namespace engine {

// The `--data-dir` value when given, else `$XDG_DATA_HOME/hexhive`, else `$HOME/.local/share/hexhive`.
// The folder is created. On failure returns an empty path and, when `error` is given, a one-line
// reason fit for stderr.
std::filesystem::path ResolveDataFolder(const std::string& overrideDir, std::string* error = nullptr);

}  // namespace engine
