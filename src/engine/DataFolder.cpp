#include "engine/DataFolder.h"

#include <cstdlib>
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

std::filesystem::path ResolveDataFolder(const std::string& overrideDir, std::string* error) {
    std::filesystem::path folder;
    if (!overrideDir.empty()) {
        folder = overrideDir;
    } else if (std::filesystem::path xdg = AbsoluteFromEnv("XDG_DATA_HOME"); !xdg.empty()) {
        folder = xdg / "hexhive";
    } else if (std::filesystem::path home = AbsoluteFromEnv("HOME"); !home.empty()) {
        folder = home / ".local" / "share" / "hexhive";
    } else {
        if (error) *error = "no data folder: neither XDG_DATA_HOME nor HOME is set; pass --data-dir";
        return {};
    }

    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        if (error) {
            *error = "cannot use data folder " + folder.string() + ": " +
                     (ec ? ec.message() : std::string("it is not a folder"));
        }
        return {};
    }
    return folder;
}

}  // namespace engine
