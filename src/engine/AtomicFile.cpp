#include "engine/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/Application.h"

namespace engine {
namespace {

std::atomic<testhooks::AtomicWriteFault> g_nextFault{testhooks::AtomicWriteFault::None};
std::atomic<int> g_crashAt{0};
std::atomic<int> g_crashPassed{0};
std::atomic<void (*)()> g_crashAction{nullptr};

// A place in a write where a crash matters; a crash test stops the process at one of them.
void CrashPoint() {
    const int at = g_crashAt.load();
    if (at <= 0) return;
    if (g_crashPassed.fetch_add(1) + 1 == at) {
        if (void (*action)() = g_crashAction.load()) action();
    }
}

// The file a chain of symbolic links ends at (the target itself when it is no link), so the new
// file takes the place of the player's real file and the links keep pointing at it.
bool ResolveLinks(std::filesystem::path& target, std::string* error) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::error_code ec;
        const std::filesystem::path link = std::filesystem::read_symlink(target, ec);
        if (ec) {
            if (error) *error = "cannot read the link " + target.string() + ": " + ec.message();
            return false;
        }
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    if (error) *error = "too many links to follow from " + target.string();
    return false;
}

void SetError(std::string* error, const std::string& what, const std::filesystem::path& path, int err) {
    if (error) *error = what + " " + path.string() + ": " + std::strerror(err);
}

// write() may write less than asked or be interrupted by a signal; loop until all bytes are out.
bool WriteAll(int fd, std::string_view data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

int CloseKeepingErrno(int fd) {
    int saved = errno;
    int rc = ::close(fd);
    errno = saved;
    return rc;
}

}  // namespace

namespace testhooks {
void SetAtomicWriteFault(AtomicWriteFault fault) { g_nextFault.store(fault); }
void SetCrashPoint(int n, void (*action)()) {
    g_crashAction.store(action);
    g_crashPassed.store(0);
    g_crashAt.store(n);
}
int GetCrashPointsPassed() { return g_crashPassed.load(); }
}  // namespace testhooks

bool WriteFileAtomic(const std::filesystem::path& link, std::string_view data, std::string* error) {
    const testhooks::AtomicWriteFault fault = g_nextFault.exchange(testhooks::AtomicWriteFault::None);
    std::filesystem::path target = link;
    if (!ResolveLinks(target, error)) return false;
    std::filesystem::path temp = target;
    temp += ".tmp";

    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetError(error, "cannot create", temp, errno);
        return false;
    }
    bool written = fault != testhooks::AtomicWriteFault::FailWrite && WriteAll(fd, data);
    if (!written) {
        int err = fault == testhooks::AtomicWriteFault::FailWrite ? ENOSPC : errno;
        CloseKeepingErrno(fd);
        ::unlink(temp.c_str());
        SetError(error, "cannot write", temp, err);
        return false;
    }
    CrashPoint();
    if (::fsync(fd) != 0) {
        int err = errno;
        CloseKeepingErrno(fd);
        ::unlink(temp.c_str());
        SetError(error, "cannot sync", temp, err);
        return false;
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        SetError(error, "cannot close", temp, err);
        return false;
    }
    if (fault == testhooks::AtomicWriteFault::StopBeforeRename) {
        if (error) *error = "stopped before renaming " + temp.string() + " (test fault)";
        return false;
    }
    CrashPoint();
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        SetError(error, "cannot rename " + temp.string() + " to", target, err);
        return false;
    }
    // The rename is durable only once the folder's entry is synced. The new bytes are already in
    // place, so a folder that cannot be synced (some file systems refuse) is not a failed write.
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    CrashPoint();
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    CrashPoint();
    return true;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, std::size_t maxBytes,
                                         std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (error) *error = why;
        return std::nullopt;
    };
    // Non-blocking, so a FIFO in the file's place cannot hang the start; it is refused below.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(std::string("cannot be read: ") + std::strerror(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(std::string("cannot be read: ") + std::strerror(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(S_ISDIR(st.st_mode) ? "is a folder, not a file" : "is not a regular file");
    }
    const std::string tooLarge = "is larger than " + std::to_string(maxBytes) + " bytes";
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return fail(tooLarge);
    }
    std::string bytes;
    bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return fail(std::string("cannot be read: ") + std::strerror(err));
        }
        if (n == 0) break;
        // The file may grow while it is read.
        if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
            ::close(fd);
            return fail(tooLarge);
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

std::optional<std::string> JsonTooDeep(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return "it nests lists and objects deeper than " + std::to_string(maxDepth) + " levels";
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::nullopt;
}

std::string PrintableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool MoveAsideCorrupt(const std::filesystem::path& file, std::string_view reason) {
    const std::string base = file.string() + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::filesystem::path aside = base;
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(aside, ec)); ++n) {
        aside = base + "-" + std::to_string(n);
    }
    std::string line;
    const int renamed = ::rename(file.c_str(), aside.c_str());
    const int err = errno;
    const std::string unusable =
        std::string(ProgramName()) + ": " + file.string() + " is unusable (" + PrintableText(reason) + ")";
    if (renamed == 0) {
        line = unusable + "; kept it as " + aside.string() + "\n";
    } else {
        line = unusable + " and could not be moved aside (" + std::strerror(err) + "); leaving it untouched\n";
        aside.clear();
    }
    std::fputs(line.c_str(), stderr);
    return !aside.empty();
}

FileWriter::FileWriter(bool threaded) : _threaded(threaded) {
    if (_threaded) _thread = std::thread([this] { Loop(); });
}

FileWriter::~FileWriter() {
    Flush();
    if (!_threaded) return;
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    _thread.join();
}

// Files reach the disk in the order their latest contents were handed over, so a file handed
// over after another (a balance paid, after the list of what it bought) never lands before it.
void FileWriter::Queue(Entry& entry) {
    entry.Waiting = true;
    entry.Order = ++_handedOver;
}

void FileWriter::Submit(const std::filesystem::path& file, std::function<std::string()> makeBytes,
                        std::string what) {
    std::unique_lock lock(_mutex);
    const Files::iterator it = _files.try_emplace(file).first;
    Entry& entry = it->second;
    entry.MakeBytes = std::move(makeBytes);
    entry.What = std::move(what);
    entry.RetryAt = {};
    Queue(entry);
    if (_threaded) {
        lock.unlock();
        _wake.notify_one();
        return;
    }
    WriteOne(lock, it);
}

void FileWriter::SubmitBytes(const std::filesystem::path& file, std::string_view bytes, std::string_view what) {
    std::unique_lock lock(_mutex);
    const Files::iterator it = _files.try_emplace(file).first;
    Entry& entry = it->second;
    entry.MakeBytes = nullptr;
    // Room for a little more than this time, so contents that vary a little in length do not
    // make the two buffers grow again and again.
    if (entry.Bytes.capacity() < bytes.size()) entry.Bytes.reserve(bytes.size() + bytes.size() / 4 + 64);
    entry.Bytes.assign(bytes);
    if (entry.What != what) entry.What.assign(what);
    entry.RetryAt = {};
    Queue(entry);
    if (!_threaded) {
        WriteOne(lock, it);
        return;
    }
    lock.unlock();
    _wake.notify_one();
}

FileWriter::Files::iterator FileWriter::NextDue(std::uint64_t upTo, std::chrono::steady_clock::time_point now) {
    Files::iterator due = _files.end();
    for (Files::iterator it = _files.begin(); it != _files.end(); ++it) {
        const Entry& entry = it->second;
        // Newer bytes of a file being written now wait until that write is done.
        if (!entry.Waiting || entry.Writing || entry.Order > upTo || entry.RetryAt > now) continue;
        if (due == _files.end() || entry.Order < due->second.Order) due = it;
    }
    return due;
}

bool FileWriter::Flush() {
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [&] { return _busy == 0 && !_flushing; });
    _flushing = true;
    // What was handed over until now, retry waits or not; a write that fails here is queued
    // again behind these and left for later.
    const std::uint64_t upTo = _handedOver;
    bool ok = true;
    const auto anyTime = std::chrono::steady_clock::time_point::max();
    for (Files::iterator it; (it = NextDue(upTo, anyTime)) != _files.end();) ok = WriteOne(lock, it) && ok;
    _flushing = false;
    _wake.notify_all();
    _idle.notify_all();
    _idle.wait(lock, [&] { return _busy == 0; });
    for (const auto& [file, entry] : _files) ok = ok && !entry.Waiting;
    return ok;
}

bool FileWriter::IsPending(const std::filesystem::path& file) const {
    std::lock_guard lock(_mutex);
    auto it = _files.find(file);
    return it != _files.end() && (it->second.Waiting || it->second.Writing);
}

bool FileWriter::WriteOne(std::unique_lock<std::mutex>& lock, Files::iterator it) {
    const std::filesystem::path& file = it->first;  // map entries keep their address
    Entry& entry = it->second;
    if (!entry.Waiting) return true;
    std::function<std::string()> make = std::move(entry.MakeBytes);
    entry.MakeBytes = nullptr;
    // Only this write touches Written until it is done: a file being written is not picked again.
    if (!make) entry.Written.swap(entry.Bytes);
    entry.Waiting = false;
    entry.Writing = true;
    ++_busy;
    lock.unlock();
    if (make) entry.Written = make();
    std::string error;
    const bool ok = WriteFileAtomic(file, entry.Written, &error);
    lock.lock();
    --_busy;
    entry.Writing = false;
    if (ok) {
        entry.Failing = false;
    } else {
        // One line per run of failures; the bytes stay for the next try unless newer ones came.
        if (!entry.Failing)
            std::fprintf(stderr, "%s: %s: %s\n", ProgramName(), entry.What.c_str(), PrintableText(error).c_str());
        entry.Failing = true;
        if (!entry.Waiting) {
            entry.Bytes.swap(entry.Written);
            entry.RetryAt = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            Queue(entry);
        }
    }
    _idle.notify_all();
    _wake.notify_all();
    return ok;
}

void FileWriter::Loop() {
    std::unique_lock lock(_mutex);
    while (!_stop) {
        if (_flushing) {
            _wake.wait(lock);
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        const Files::iterator due = NextDue(UINT64_MAX, now);
        if (due != _files.end()) {
            WriteOne(lock, due);
            continue;
        }
        auto soonest = std::chrono::steady_clock::time_point::max();
        for (const auto& [file, entry] : _files)
            if (entry.Waiting && !entry.Writing) soonest = std::min(soonest, entry.RetryAt);
        if (soonest == std::chrono::steady_clock::time_point::max())
            _wake.wait(lock);
        else
            _wake.wait_until(lock, soonest);
    }
}

}  // namespace engine
