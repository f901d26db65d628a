/*
 * Picks and creates the folder for the player's files, then guards it with an advisory file lock.
 * Failures come back as an empty path or a result code with an optional message, so the caller
 * decides whether to go on. The folder must exist before the lock is taken, because the lock file
 * is created inside it.
 */
#include "engine/DataFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace engine {
namespace {

// An unset or empty variable counts as absent; XDG also says a relative path must be ignored.
std::filesystem::path AbsoluteFromEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return {};
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

}  // namespace

std::filesystem::path ResolveDataFolder(const std::string& overrideDir, std::string_view name, std::string* error) {
    std::filesystem::path folder;
    if (!overrideDir.empty()) {
        // Used as given: it may be relative, and `name` is not appended.
        folder = overrideDir;
    } else if (std::filesystem::path xdg = AbsoluteFromEnv("XDG_DATA_HOME"); !xdg.empty()) {
        // With XDG_DATA_HOME=/data and the name "game" this gives /data/game.
        folder = xdg / name;
    } else if (std::filesystem::path home = AbsoluteFromEnv("HOME"); !home.empty()) {
        folder = home / ".local" / "share" / name;
    } else {
        if (error) *error = "no data folder: neither XDG_DATA_HOME nor HOME is set; pass --data-dir";
        return {};
    }

    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // An existing folder is not an error for create_directories; this second test catches a path
    // that leads to something else.
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        if (error) {
            *error = "cannot use data folder " + folder.string() + ": " +
                     (ec ? ec.message() : std::string("it is not a folder"));
        }
        return {};
    }
    return folder;
}

DataFolderLock::~DataFolderLock() {
    if (_fd >= 0) ::close(_fd);
}

// A second call for the same file on a lock already held returns InUse, since flock treats
// separate opens as rivals.
DataFolderLock::Result DataFolderLock::Acquire(const std::filesystem::path& folder, std::string_view fileName,
                                               std::string* error) {
    auto cannot = [&](int err) {
        if (error) *error = "cannot lock the data folder " + folder.string() + " (" + std::strerror(err) + ")";
        return Result::Unavailable;
    };
    const std::filesystem::path file = folder / fileName;
    // Close-on-exec keeps a launched program from inheriting the descriptor and holding the lock
    // after the game exits.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return cannot(errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close may overwrite errno.
        const int err = errno;
        ::close(fd);
        if (err != EWOULDBLOCK) return cannot(err);
        if (error) *error = "the data folder " + folder.string() + " is in use by another running copy of the game";
        return Result::InUse;
    }
    // The earlier lock is released only once the new one is held, so a failed call leaves it in
    // place.
    if (_fd >= 0) ::close(_fd);
    _fd = fd;
    return Result::Locked;
}

}  // namespace engine
