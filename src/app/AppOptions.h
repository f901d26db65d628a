#pragma once
// The command line of hexhive.

#include <optional>
#include <string>

struct AppOptions {
    bool Headless = false;
    std::string DataDir;
    std::string ContentDir;  // empty: the shipped content folder
    std::string Level;       // empty: the level list of the content
    std::optional<uint64_t> Seed;
    std::optional<double> Seconds;
    std::optional<long> Frames;
    std::string Script;
    bool Autoplay = false;
    std::string Screenshot;
    std::string Report;
    std::string Record;    // write the game played into this script file
    std::string Timeline;  // write one CSV row per game second into this file
    bool Realtime = false;
    int Width = 720;
    int Height = 1280;
    bool PretendAndroid = false;
};

inline constexpr const char* kUsage =
    "usage: hexhive [--headless] [--data-dir DIR] [--content DIR] [--level FILE] [--seed N] "
    "[--seconds S | --frames N] [--script FILE] [--autoplay] [--screenshot FILE] [--report FILE] "
    "[--record FILE] [--timeline FILE.csv] [--realtime] [--width W --height H] [--platform android]";

// Parses argv. On a bad command line prints a one-line reason and the usage line to stderr and
// returns exit status 2; on --help prints the help and returns 0; otherwise returns nothing.
std::optional<int> ParseAppOptions(int argc, char** argv, AppOptions& out);
