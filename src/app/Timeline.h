#pragma once
// The balance timeline of a run (--timeline FILE.csv): one row per game second of what a
// designer reads the economy by. tools/plot_timeline.py draws it.

#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/Callback.h"

namespace content {
class GameContent;
}
namespace engine {
class Engine;
class GameObject;
}  // namespace engine

class Timeline {
public:
    Timeline() = default;
    ~Timeline();
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;

    bool Open(const std::string& path, content::GameContent& game, std::string* error);
    // After every frame, with its game logic time: writes a row for each game second completed.
    void AfterFrame(engine::Engine& engine, double logicMs);
    // False (with the reason) when the file could not be written whole.
    bool Close(std::string* error);

    // The wallet's viewer: every rise of the coins is income.
    void OnCoins();

private:
    void WriteRow(engine::Engine& engine, long second);
    int CountBeesInFlight();

    std::FILE* _file = nullptr;
    std::string _path;
    content::GameContent* _game = nullptr;
    engine::Callback _viewer;
    long _nextSecond = 1;
    float _lastCoins = 0;
    double _earned = 0;                // income in the current game second
    std::vector<double> _earnedPerSecond;  // the last 60 seconds, a ring
    double _logicMsSum = 0;
    double _logicMsMax = 0;
    long _logicFrames = 0;
    // Bees are pooled: the factory lists each flight, so the distinct bees are kept as they come.
    std::size_t _beesSeen = 0;
    std::unordered_set<engine::GameObject*> _bees;
};
