#pragma once
// Where the player's files live: a folder of the game's name in the user's data folder, and a lock
// that keeps a second copy of the game off it.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// `overrideDir` when given (the `--data-dir` value), else `$XDG_DATA_HOME/<name>`, else
// `$HOME/.local/share/<name>`, `name` being the game's. The folder is created. On failure returns
// an empty path and, when `error` is given, a one-line reason fit for stderr.
std::filesystem::path ResolveDataFolder(const std::string& overrideDir, std::string_view name,
                                        std::string* error = nullptr);

// Keeps a second copy of the game off a data folder in use: an exclusive lock on a file the game
// names in the folder, held while the object lives. The system lets it go when the process
// ends, however it ends, so a crash never leaves the folder locked.
class DataFolderLock {
public:
    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    enum class Result { Locked, InUse, Unavailable };
    // InUse: another copy holds the folder. Unavailable: the lock file cannot be made (a
    // read-only folder); the game may still run, as nothing it writes there can land either.
    // `error` gets a one-line reason for both.
    Result Acquire(const std::filesystem::path& folder, std::string_view fileName, std::string* error = nullptr);

private:
    int _fd = -1;
};

}  // namespace engine
