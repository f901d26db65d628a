#include "engine/Analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <nlohmann/json.hpp>

#include "engine/Application.h"

namespace engine {

void Analytics::Open(const std::filesystem::path& file) { _file = file; }

void Analytics::Report(const std::string& event) { Write(event, nullptr); }

void Analytics::Report(const std::string& event, const std::string& step) { Write(event, &step); }

int Analytics::GetEventCount(std::string_view event) const {
    auto it = _counts.find(event);
    return it == _counts.end() ? 0 : it->second;
}

void Analytics::Write(const std::string& event, const std::string* step) {
    ++_counts[event];
    if (_file.empty()) return;

    nlohmann::json line = {{"event", event}};
    if (step) line["step"] = *step;
    line["time"] = static_cast<long long>(std::time(nullptr));
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    // One write() in append mode keeps each line whole even if another process appends too.
    // Non-blocking: a FIFO in the file's place must not hang the game (it is refused instead).
    int fd = ::open(_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
    bool ok = fd >= 0;
    int err = errno;
    if (ok) {
        ssize_t n;
        do {
            n = ::write(fd, text.data(), text.size());
        } while (n < 0 && errno == EINTR);
        err = errno;
        ok = n == static_cast<ssize_t>(text.size());
        if (n >= 0 && !ok) err = ENOSPC;
        ::close(fd);
    }
    if (!ok) {
        std::fprintf(stderr, "%s: analytics report \"%s\" not written to %s: %s\n", ProgramName(), event.c_str(),
                     _file.c_str(), std::strerror(err));
    }
}

}  // namespace engine
