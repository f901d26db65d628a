/*
 * Checks the services around the game: opening web addresses, screen and platform defaults,
 * haptics, the analytics log and the choice of the data folder. Every test works in its own
 * temporary folder, made before it and deleted after it. Failures are observed through captured
 * stderr, where a refused address or a failed write must leave exactly one line. The opener and
 * the haptics backend are a function plus a context pointer, and the tests use that pointer to
 * record the calls. Environment variables belong to the whole process, so they are changed through
 * a guard that puts them back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "content/DataFiles.h"
#include "engine/Analytics.h"
#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/DataFolder.h"
#include "engine/Haptics.h"

namespace fs = std::filesystem;

namespace {

// Counts line ends, not pieces of text, so a message without a final newline would count as zero
// lines.
int CountLines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

class AppServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and the process id keep test processes that run side by side out of each
        // other's folders. Anything left by an earlier process with the same id is removed first;
        // remove_all accepts a path that does not exist.
        _dir = fs::temp_directory_path() /
               ("hexhive-app-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }
    fs::path _dir;
};

TEST_F(AppServicesTest, OnlyWebAddressesWithAHostAreOpened) {
    struct Case {
        std::string url;
        bool opened;
    };
    const std::vector<Case> cases = {
        {"http://ok.example", true},
        {"https://example.com/privacy?lang=en#top", true},
        {"HTTPS://Example.COM", true},
        {"https://user@example.com:8443/", true},
        {"http://[::1]:8080/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
        {"https://", false},
        {"http:///path", false},
        {"https://:443/", false},
        {"ftp://x", false},
        {"mailto:someone@example.com", false},
        {"https//example.com", false},
        {" https://example.com", false},
        {"https://exa mple.com", false},
        {"https://example.com/\nrm -rf", false},
        {"https://example.com/\x7f", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // A new Application for each case, so that a refused address can be expected to leave the
        // last opened one empty.
        engine::Application app;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(app.OpenURL(c.url), c.opened);
        const std::string err = ::testing::internal::GetCapturedStderr();
        // One line is also required for the address that contains a line break, so the message
        // cannot simply repeat that address as it stands.
        EXPECT_EQ(CountLines(err), c.opened ? 0 : 1) << err;
        EXPECT_EQ(app.GetLastOpenedURL(), c.opened ? c.url : "");
    }
}

TEST_F(AppServicesTest, AcceptedAddressGoesToTheOpener) {
    struct Seen {
        std::vector<std::string> urls;
        bool result = false;
    } seen;
    engine::Application app;
    // The lambda captures nothing and reaches the record through the context pointer, so that
    // record has to stay alive as long as the opener may be called.
    app.SetUrlOpener(
        [](void* context, const std::string& url) {
            auto* s = static_cast<Seen*>(context);
            s->urls.push_back(url);
            return s->result;
        },
        &seen);
    EXPECT_FALSE(app.OpenURL("https://example.com")) << "the opener's failure is passed on";
    seen.result = true;
    EXPECT_TRUE(app.OpenURL("http://example.org"));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(app.OpenURL("file:///x"));
    ::testing::internal::GetCapturedStderr();
    // The address the opener turned down is in the list, the file address is not: the check of the
    // address comes before the opener is asked.
    EXPECT_EQ(seen.urls, (std::vector<std::string>{"https://example.com", "http://example.org"}));
}

TEST_F(AppServicesTest, DesktopDefaultsArePortraitAndNotAndroid) {
    engine::Application app;
    EXPECT_EQ(app.GetScreenWidth(), 720);
    EXPECT_EQ(app.GetScreenHeight(), 1280);
    EXPECT_FALSE(app.IsAndroid());
    EXPECT_FALSE(app.IsQuitRequested());
    app.SetPretendAndroid(true);
    // Quit records a request and returns; the process goes on, as the checks after it show.
    app.Quit();
    EXPECT_TRUE(app.IsAndroid());
    EXPECT_TRUE(app.IsQuitRequested());
}

TEST_F(AppServicesTest, LightImpactCountsAndReachesTheBackend) {
    engine::Haptics haptics;
    haptics.LightImpact();
    int deviceCalls = 0;
    haptics.SetBackend([](void* context) { ++*static_cast<int*>(context); }, &deviceCalls);
    haptics.LightImpact();
    haptics.LightImpact();
    // The first pulse came before a backend was set. It is counted all the same, but not delivered
    // later: three pulses, two device calls.
    EXPECT_EQ(haptics.GetPulseCount(), 3);
    EXPECT_EQ(deviceCalls, 2);
}

TEST_F(AppServicesTest, AnalyticsAppendsOneJsonLinePerReport) {
    const fs::path file = _dir / "analytics.jsonl";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the analytics open it.
    std::ofstream(file) << R"({"event":"gameplay_started","time":1})" << "\n";
    const long long before = static_cast<long long>(std::time(nullptr));
    engine::Analytics analytics;
    analytics.Open(file);
    analytics.Report("gameplay_started");
    analytics.Report("tutorial_step_started", "Tutorial connect");
    analytics.Report("tutorial_step_completed", "Tutorial connect");
    const long long after = static_cast<long long>(std::time(nullptr));

    // The count is one although the file now holds two such events: lines from before Open are
    // kept but not counted.
    EXPECT_EQ(analytics.GetEventCount("gameplay_started"), 1);
    EXPECT_EQ(analytics.GetEventCount("tutorial_step_started"), 1);
    EXPECT_EQ(analytics.GetEventCount("tutorial_step_completed"), 1);
    EXPECT_EQ(analytics.GetEventCount("something_else"), 0);

    std::istringstream lines(engine::ReadWholeFile(file).value());
    std::vector<nlohmann::json> events;
    // Parsing line by line throws on a line that is not complete JSON by itself, which checks the
    // one object per line format.
    for (std::string line; std::getline(lines, line);) events.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(events.size(), 4u) << "earlier lines are kept";
    EXPECT_EQ(events[1]["event"], "gameplay_started");
    EXPECT_FALSE(events[1].contains("step"));
    EXPECT_EQ(events[2]["event"], "tutorial_step_started");
    EXPECT_EQ(events[2]["step"], "Tutorial connect");
    EXPECT_EQ(events[3]["event"], "tutorial_step_completed");
    EXPECT_EQ(events[3]["step"], "Tutorial connect");
    // Starts at 1 because the line written by the test itself carries the time 1, far before the
    // measured span.
    for (size_t i = 1; i < events.size(); ++i) {
        EXPECT_GE(events[i]["time"].get<long long>(), before);
        EXPECT_LE(events[i]["time"].get<long long>(), after);
    }
}

TEST_F(AppServicesTest, AnalyticsThatCannotWriteSaysSoAndCarriesOn) {
    engine::Analytics analytics;
    // The folder "missing" is not created, so the file cannot be opened for writing. Each of the
    // two reports must then complain once and still be counted.
    analytics.Open(_dir / "missing" / "analytics.jsonl");
    ::testing::internal::CaptureStderr();
    analytics.Report("gameplay_started");
    analytics.Report("tutorial_step_started", "Tutorial connect");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountLines(err), 2) << err;
    EXPECT_EQ(analytics.GetEventCount("gameplay_started"), 1);
}

// Sets or clears an environment variable for one test and puts the old value back afterwards.
class ScopedEnv {
public:
    // A null value means that the variable is to be unset. The name is kept as a pointer and not
    // copied, so it must outlive this object, as the string literals used here do.
    ScopedEnv(const char* name, const char* value) : _name(name) {
        // The old value is copied at once, because the pointer from getenv may no longer be valid
        // after setenv or unsetenv.
        if (const char* old = std::getenv(name)) _old = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    // An absent old value unsets the variable again instead of leaving it empty; the two are
    // different states.
    ~ScopedEnv() {
        if (_old) {
            ::setenv(_name, _old->c_str(), 1);
        } else {
            ::unsetenv(_name);
        }
    }
    // A copy would restore the variable a second time, possibly over a later change.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* _name;
    std::optional<std::string> _old;
};

TEST_F(AppServicesTest, DataFolderComesFromTheSwitchThenXdgThenHome) {
    const std::string xdg = (_dir / "xdg").string();
    const std::string home = (_dir / "home").string();
    std::ofstream(_dir / "a-file") << "x";
    struct Case {
        const char* name;
        std::string overrideDir;
        std::optional<std::string> xdgValue;
        std::optional<std::string> homeValue;
        fs::path expected;  // empty: an error
    };
    // An empty or relative XDG value counts as not set and falls through to HOME. The switch is
    // taken as given, whereas the other two get the program's folder appended. A regular file in
    // the place of the folder is an error and does not fall back to the next choice.
    const std::vector<Case> cases = {
        {"switch wins", (_dir / "given" / "deep").string(), xdg, home, _dir / "given" / "deep"},
        {"xdg set", "", xdg, home, _dir / "xdg" / "hexhive"},
        {"xdg unset", "", std::nullopt, home, _dir / "home" / ".local" / "share" / "hexhive"},
        {"xdg empty", "", "", home, _dir / "home" / ".local" / "share" / "hexhive"},
        {"xdg relative", "", "relative/data", home, _dir / "home" / ".local" / "share" / "hexhive"},
        {"nothing set", "", std::nullopt, std::nullopt, {}},
        {"switch names a file", (_dir / "a-file").string(), xdg, home, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both guards end with the loop body, so each case starts from the environment the test
        // process was given.
        ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdgValue ? c.xdgValue->c_str() : nullptr);
        ScopedEnv homeEnv("HOME", c.homeValue ? c.homeValue->c_str() : nullptr);
        std::string error;
        const fs::path folder = engine::ResolveDataFolder(c.overrideDir, content::ProgramName, &error);
        EXPECT_EQ(folder, c.expected);
        if (c.expected.empty()) {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(error.find('\n'), std::string::npos);
        } else {
            EXPECT_TRUE(fs::is_directory(c.expected));
            EXPECT_TRUE(error.empty()) << error;
        }
    }
    // The relative XDG value must not have created a folder under the working directory either.
    EXPECT_FALSE(fs::exists("relative"));
}

}  // namespace
