#pragma once
// The analytics service: each report is appended as one JSON line to analytics.jsonl in the data
// folder. Nothing leaves the machine.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class Analytics {
public:
    static constexpr const char* FileName = "analytics.jsonl";

    // Reports go to this file (usually `<data>/analytics.jsonl`); until Open they are only counted.
    void Open(const std::filesystem::path& file);

    void GameplayStarted();
    void TutorialStepStarted(const std::string& name);
    void TutorialStepCompleted(const std::string& name);
    // A completion that names no step (the tutorial's end).
    void TutorialStepCompleted();

    // How many reports of this event ("gameplay_started", "tutorial_step_started",
    // "tutorial_step_completed") were made this run, whether or not they reached the file.
    int GetEventCount(std::string_view event) const;

private:
    void Report(const std::string& event, const std::string* step);

    std::filesystem::path _file;
    std::map<std::string, int, std::less<>> _counts;
};

}  // namespace engine
