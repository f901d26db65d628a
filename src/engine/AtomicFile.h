#pragma once
// Whole-file reads with sane bounds, crash-safe whole-file writes, and the writer that takes the
// stores' writes off the main thread.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace engine {

// Writes `<name>.tmp` beside the target, syncs it, renames it over the target and syncs the folder,
// so a crash at any moment leaves either the old file or the new one, never a mix. A target that
// is a symbolic link is replaced at the file it points to, so the link keeps working. A stale
// `.tmp` from an earlier crash is simply overwritten. On failure returns false and, when `error`
// is given, says why; the target is left as it was.
bool WriteFileAtomic(const std::filesystem::path& target, std::string_view data, std::string* error = nullptr);

// Generous bounds for the files the game reads: far above anything the game writes itself.
inline constexpr std::size_t MaxStoreBytes = 64u << 20;    // the save file
inline constexpr std::size_t MaxPrefsBytes = 1u << 20;     // the preferences
inline constexpr std::size_t MaxContentBytes = 64u << 20;  // content files, scripts, sounds
inline constexpr int MaxJsonDepth = 64;

// The file's bytes, or nullopt when it is absent, cannot be read, is not a regular file (a
// folder, a FIFO, a device such as /dev/zero) or is larger than `maxBytes`; `error` then says
// which, as a phrase such as "is not a regular file". Never blocks on a FIFO.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file,
                                         std::size_t maxBytes = MaxStoreBytes, std::string* error = nullptr);

// Why JSON text nests arrays and objects deeper than `maxDepth`, or nullopt when it does not. A
// linear scan that knows strings, run before parsing: the JSON library recurses per level.
std::optional<std::string> JsonTooDeep(std::string_view text, int maxDepth = MaxJsonDepth);

// The text with control characters shown as \xNN, fit for a one-line message.
std::string PrintableText(std::string_view text);

// Keeps a bad file for the player to recover: renames it to `<name>.corrupt-<unix time>` (then
// `-1`, `-2`... while that name is taken) and prints one line on stderr naming the file, the
// reason and the new name. Returns false when the file could not be moved (that is reported too).
bool MoveAsideCorrupt(const std::filesystem::path& file, std::string_view reason);

// Writes whole files for the stores. Each file keeps only its latest contents: a file handed
// over again before it was written is written once, with the newest bytes. Files are written in
// the order of their latest hand-over. Threaded, one writer
// thread does the disk work and the caller never waits for it except in Flush; otherwise every
// write happens in place, at once (deterministic runs and tests). A failed write keeps its bytes,
// is tried again a second later (threaded), on the next hand-over of that file or on Flush, and
// says so in one line on stderr per run of failures.
class FileWriter {
public:
    explicit FileWriter(bool threaded);
    ~FileWriter();  // writes what is still waiting
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // `makeBytes` runs on the writer (so the caller hands a snapshot, not text); `what` names the
    // file in the failure line ("save file not written").
    void Submit(const std::filesystem::path& file, std::function<std::string()> makeBytes, std::string what);
    // Hands over finished bytes, copied into buffers the writer keeps for the file: handing the
    // same file over again and again allocates nothing once they have grown to its size.
    void SubmitBytes(const std::filesystem::path& file, std::string_view bytes, std::string_view what);
    // Writes everything still waiting now and waits for it. False when a write failed.
    bool Flush();
    // Waiting or failed contents of `file` that have not reached the disk.
    bool IsPending(const std::filesystem::path& file) const;
    bool IsThreaded() const { return _threaded; }

private:
    struct Entry {
        std::function<std::string()> MakeBytes;  // the contents to make, or none: they are in Bytes
        std::string Bytes;
        std::string Written;  // the contents on their way to the disk; swapped with Bytes
        std::string What;
        bool Waiting = false;  // has contents not yet written
        bool Writing = false;  // on its way to the disk now
        bool Failing = false;  // the last attempt failed (reported once)
        std::uint64_t Order = 0;  // when the waiting contents were handed over
        std::chrono::steady_clock::time_point RetryAt{};
    };
    using Files = std::map<std::filesystem::path, Entry>;
    // Marks the entry's new contents waiting, behind every other file's.
    void Queue(Entry& entry);
    // The waiting file handed over first, among those handed over up to `upTo` and due by `now`;
    // end() when there is none.
    Files::iterator NextDue(std::uint64_t upTo, std::chrono::steady_clock::time_point now);
    // Writes one file's contents with the lock released; returns whether it reached the disk.
    bool WriteOne(std::unique_lock<std::mutex>& lock, Files::iterator file);
    void Loop();

    bool _threaded;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    Files _files;
    std::uint64_t _handedOver = 0;  // hand-overs so far, the order files reach the disk in
    int _busy = 0;                  // writes under way
    bool _flushing = false;         // a Flush writes in order; the thread waits meanwhile
    bool _stop = false;
    std::thread _thread;
};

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

// Calls `action` at the `n`-th point of any write where a crash matters (before syncing the temp
// file, before the rename, before and after syncing the folder), counted from now; 0 turns it off.
// A child process of a crash test ends itself there.
void SetCrashPoint(int n, void (*action)());
// Points passed since the last SetCrashPoint.
int GetCrashPointsPassed();

}  // namespace testhooks
}  // namespace engine
