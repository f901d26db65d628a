#pragma once
// The player's data folder in the browser: the game's files live in the page's IndexedDB
// (emscripten's IDBFS). The engine's stores read and write them as on the
// desktop, through the same atomic replace and the same handling of a bad file; each finished
// write (a file closed, or renamed into place) is copied to IndexedDB, and so is the folder when
// the page is hidden or closed.

#include <string>

namespace engine::web {

class Storage {
public:
    // Called once the folder's saved files are in place. `ok` false: the game must not start
    // (another tab holds the folder); `message` says why. `ok` true with a message: the browser
    // keeps nothing, the game plays with its progress in memory.
    using Ready = void (*)(void* context, bool ok, const std::string& message);

    // Mounts `folder` (created when missing) and loads it from IndexedDB; returns at once, the
    // callback follows from the browser's event loop. `lockName` names the browser lock (Web
    // Locks) that keeps a second tab of the page off the folder.
    static void Mount(const std::string& folder, const std::string& lockName, Ready ready, void* context);
    // Starts copying the folder to IndexedDB now (page hidden or closed).
    static void Persist();
};

}  // namespace engine::web
