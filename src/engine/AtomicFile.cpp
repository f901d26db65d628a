#include "engine/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace engine {
namespace {

std::atomic<testhooks::AtomicWriteFault> g_nextFault{testhooks::AtomicWriteFault::None};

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
}  // namespace testhooks

bool WriteFileAtomic(const std::filesystem::path& target, std::string_view data, std::string* error) {
    const testhooks::AtomicWriteFault fault = g_nextFault.exchange(testhooks::AtomicWriteFault::None);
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
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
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
    if (renamed == 0) {
        line = "hexhive: " + file.string() + " is unusable (" + std::string(reason) + "); kept it as " +
               aside.string() + "\n";
    } else {
        line = "hexhive: " + file.string() + " is unusable (" + std::string(reason) +
               ") and could not be moved aside (" + std::strerror(err) + "); leaving it untouched\n";
        aside.clear();
    }
    std::fputs(line.c_str(), stderr);
    return !aside.empty();
}

}  // namespace engine
