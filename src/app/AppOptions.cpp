/*
 * Turns the command line into an AppOptions using CLI11. Most options are bound straight to fields
 * of the result, while seed, seconds, frames and platform are parsed into locals and copied over
 * only once the whole line has been accepted. The returned status tells the caller whether to exit
 * or go on, so the result is complete only when nothing is returned.
 */
#include "app/AppOptions.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
// "a number of at least 0", said plainly instead of CLI11's range text.
CLI::Validator NonNegative(const char* what) {
    // CLI11 takes an empty string from a validator as acceptance and any other text as the reason
    // for refusal.
    return CLI::Validator(
        [what](std::string& text) -> std::string {
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            // The end pointer must have moved and must stand at the terminator, so "abc" and "12x"
            // are both refused. "1e999" overflows to infinity and is refused as well.
            if (text.empty() || end == text.c_str() || *end != '\0' || !std::isfinite(v) || v < 0)
                return std::string("expected ") + what + " of at least 0, found '" + text + "'";
            return {};
        },
        what);
}
}  // namespace

std::optional<int> ParseAppOptions(int argc, char** argv, AppOptions& out) {
    CLI::App app{"Hexhive: connect flowers to the hive and let the bees earn your coins."};
    app.set_help_flag("--help,-h", "Show this help and exit");
    std::string platform;
    long long seed = 0;
    app.add_flag("--headless", out.Headless, "Run without a window");
    app.add_option("--data-dir", out.DataDir, "Folder of prefs.json, SaveFile.es3 and analytics.jsonl");
    app.add_option("--content", out.ContentDir, "Read the content from this folder");
    app.add_option("--level", out.Level, "Play this level file (test mode)");
    auto* seedOpt = app.add_option("--seed", seed, "Seed of the random source")->check(NonNegative("a whole number"));
    double seconds = 0;
    long frames = 0;
    auto* secondsOpt =
        app.add_option("--seconds", seconds, "Run this many game seconds, then quit")->check(NonNegative("a number"));
    auto* framesOpt =
        app.add_option("--frames", frames, "Run this many frames, then quit")->check(NonNegative("a whole number"));
    // Giving both limits is a parse error, so at most one of Seconds and Frames is ever set.
    secondsOpt->excludes(framesOpt);
    app.add_option("--script", out.Script, "Replay this input script");
    app.add_flag("--autoplay", out.Autoplay, "Let the demo player play");
    app.add_option("--screenshot", out.Screenshot, "Write a PNG of the last frame");
    app.add_option("--report", out.Report, "Write a JSON report at exit");
    app.add_option("--record", out.Record, "Record the game played into a script that --script replays exactly");
    app.add_option("--timeline", out.Timeline, "Write one CSV row per game second (tools/plot_timeline.py draws it)");
    app.add_flag("--realtime", out.Realtime, "Pace a headless run to the real clock");
    app.add_option("--width", out.Width, "Window width in pixels")->check(CLI::Range(64, 16384));
    app.add_option("--height", out.Height, "Window height in pixels")->check(CLI::Range(64, 16384));
    app.add_option("--platform", platform, "Pretend to be this platform")->check(CLI::IsMember({"android"}));
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        // Line breaks become spaces to keep the reason on one line above the usage.
        for (char& c : what)
            if (c == '\n') c = ' ';
        std::fprintf(stderr, "hexhive: %s\n%s\n", what.c_str(), kUsage);
        return 2;
    }
    // The count tells a given zero from an absent option: "--seed 0" stores 0, while no --seed
    // leaves the optional empty.
    if (seedOpt->count()) out.Seed = static_cast<uint64_t>(seed);
    if (secondsOpt->count()) {
        if (!std::isfinite(seconds)) {
            std::fprintf(stderr, "hexhive: --seconds must be a finite number\n%s\n", kUsage);
            return 2;
        }
        out.Seconds = seconds;
    }
    if (framesOpt->count()) out.Frames = frames;
    out.PretendAndroid = platform == "android";
    return std::nullopt;
}
