#pragma once
// Whole-file reads and crash-safe whole-file writes for the stores in the data folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Writes `<name>.tmp` beside the target, syncs it, renames it over the target and syncs the folder,
// so a crash at any moment leaves either the old file or the new one, never a mix. A stale `.tmp`
// from an earlier crash is simply overwritten. On failure returns false and, when `error` is given,
// says why; the target is left as it was.
bool WriteFileAtomic(const std::filesystem::path& target, std::string_view data, std::string* error = nullptr);

// The file's bytes, or nullopt when it is absent or cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

// Keeps a bad file for the player to recover: renames it to `<name>.corrupt-<unix time>` (then
// `-1`, `-2`... while that name is taken) and prints one line on stderr naming the file, the
// reason and the new name. Returns false when the file could not be moved (that is reported too).
bool MoveAsideCorrupt(const std::filesystem::path& file, std::string_view reason);

namespace testhooks {

// A fault for the next WriteFileAtomic call only, so a test can stand in for a crash or a full disk.
enum class AtomicWriteFault {
    None,
    // The temp file is written and synced, then the write stops before the rename, as if the
    // process died there: the target keeps its old bytes and the `.tmp` stays behind.
    StopBeforeRename,
    // Writing the temp file fails, as on a full disk.
    FailWrite,
};

void SetAtomicWriteFault(AtomicWriteFault fault);

}  // namespace testhooks
}  // namespace engine
