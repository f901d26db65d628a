#pragma once
// The analytics service: each report is appended as one JSON line ({"event", "step" when given,
// "time"}) to a file in the data folder. Nothing leaves the machine. The game names its events.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class Analytics {
public:
    // Reports go to this file (EngineOptions::AnalyticsFile in the data folder); until Open they
    // are only counted.
    void Open(const std::filesystem::path& file);

    void Report(const std::string& event);
    // A report that names the step it is about.
    void Report(const std::string& event, const std::string& step);

    // How many reports of this event were made this run, whether or not they reached the file.
    int GetEventCount(std::string_view event) const;

private:
    void Write(const std::string& event, const std::string* step);

    std::filesystem::path _file;
    std::map<std::string, int, std::less<>> _counts;
};

}  // namespace engine
