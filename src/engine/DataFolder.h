#pragma once
// Where the player's files live: prefs.json, SaveFile.es3, analytics.jsonl.

#include <filesystem>
#include <string>

namespace engine {

// The `--data-dir` value when given, else `$XDG_DATA_HOME/hexhive`, else `$HOME/.local/share/hexhive`.
// The folder is created. On failure returns an empty path and, when `error` is given, a one-line
// reason fit for stderr.
std::filesystem::path ResolveDataFolder(const std::string& overrideDir, std::string* error = nullptr);

// Keeps a second copy of the game off a data folder in use: an exclusive lock on
// `<data>/hexhive.lock`, held while the object lives. The system lets it go when the process
// ends, however it ends, so a crash never leaves the folder locked.
class DataFolderLock {
public:
    static constexpr const char* FileName = "hexhive.lock";

    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    enum class Result { Locked, InUse, Unavailable };
    // InUse: another copy holds the folder. Unavailable: the lock file cannot be made (a
    // read-only folder); the game may still run, as nothing it writes there can land either.
    // `error` gets a one-line reason for both.
    Result Acquire(const std::filesystem::path& folder, std::string* error = nullptr);

private:
    int _fd = -1;
};

}  // namespace engine
