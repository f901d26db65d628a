/*
 * Samples the economy into a CSV file as the game runs. Changes of the wallet reach OnCoins, which
 * adds up the rises, while AfterFrame gathers logic times and calls WriteRow when a game second is
 * complete. WriteRow counts tiles, nodes and bees afresh, then resets the sums for the next row.
 * Open must come first, and Close must run while the game content still exists.
 */
#include "app/Timeline.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "content/GameContent.h"
#include "content/HexTemplates.h"
#include "engine/Callback.h"
#include "engine/Engine.h"
#include "engine/PrefsStore.h"
#include "flowers/Flower.h"
#include "flowers/FlowerSettings.h"
#include "hexmap/Hex.h"

namespace {
constexpr std::size_t kMinute = 60;
}  // namespace

Timeline::~Timeline() { Close(nullptr); }

bool Timeline::Open(const std::string& path, content::GameContent& game, std::string* error) {
    _path = path;
    _game = &game;
    _viewer = engine::Callback::Of<&Timeline::OnCoins>(this);
    _file = std::fopen(path.c_str(), "wb");
    if (!_file) {
        if (error) *error = "cannot write the timeline " + path + ": " + std::strerror(errno);
        return false;
    }
    std::fputs("time,coins,earnedLastMinute,tilesOpened,tilesWaiting,nodes,connections,nodeLevels,incomeLevel,"
               "speedLevel,beesInFlight,logicMsMean,logicMsMax\n",
               _file);
    _earnedPerSecond.assign(kMinute, 0.0);
    // The balance at the start is the baseline, so it is not counted as income.
    _lastCoins = game.Assets().CoinData.GetCoin();
    return true;
}

void Timeline::OnCoins() {
    const float coins = _game->Assets().CoinData.GetCoin();
    // A fall only moves the baseline: going from 10 to 4 to 9 earns 5.
    if (coins > _lastCoins) _earned += static_cast<double>(coins - _lastCoins);
    _lastCoins = coins;
}

void Timeline::AfterFrame(engine::Engine& engine, double logicMs) {
    if (!_file) return;
    // Held once, so adding it again costs nothing; a scene start that empties the viewers gets
    // it back within a second.
    if (engine.GetTime().FrameCount == 1) _game->Assets().CoinData.AddUpdateView(_viewer);
    _logicMsSum += logicMs;
    _logicMsMax = std::max(_logicMsMax, logicMs);
    ++_logicFrames;
    // One long frame can complete several seconds: with _nextSecond at 4, a jump from 3.9 to 6.2
    // writes rows 4, 5 and 6, and row 4 takes all the gathered income and logic time. The small
    // margin accepts a time that rounding left just short of the whole second.
    while (engine.GetTime().GameTime >= static_cast<double>(_nextSecond) - 1e-9) {
        WriteRow(engine, _nextSecond);
        ++_nextSecond;
        _game->Assets().CoinData.AddUpdateView(_viewer);
    }
}

int Timeline::CountBeesInFlight() {
    const std::vector<engine::GameObject*>& flights = _game->Assets().PoolObject.GetAllBees();
    // Reads only the entries added since the last row; the set drops a bee that is listed again
    // for another flight.
    for (; _beesSeen < flights.size(); ++_beesSeen) _bees.insert(flights[_beesSeen]);
    return static_cast<int>(std::count_if(_bees.begin(), _bees.end(), [](engine::GameObject* b) { return b->IsActiveInHierarchy(); }));
}

void Timeline::WriteRow(engine::Engine& engine, long second) {
    content::GameAssets& a = _game->Assets();
    int opened = 0, waiting = 0;
    if (engine::GameObject* level = a.LevelsData.GetBuiltLevel())
        if (engine::Transform* map = content::FindMapRoot(*level))
            for (int i = 0; i < map->GetChildCount(); ++i)
                if (auto* hex = map->GetChild(i)->GetGameObject().GetComponent<Hex::Hex>()) {
                    // The flags add as 0 or 1, and a tile that is both waiting and opened counts
                    // only as opened.
                    opened += hex->IsOpened();
                    waiting += hex->IsWait() && !hex->IsOpened();
                }
    int nodes = 0, levels = 0;
    std::size_t links = 0;
    for (engine::GameObject* go : a.PoolObject.GetAllFlowers())
        if (auto* f = go->GetComponent<Flowers::Flower>(); f && go->IsActiveInHierarchy()) {
            ++nodes;
            // A connection is listed at both of its ends, so the row prints half of this sum.
            links += f->GetAllConnectedFlowers().size();
            if (auto* s = go->GetComponent<Flowers::FlowerSettings>()) levels += s->GetLvl();
        }
    // Second 61 lands in slot 1 and replaces second 1. It is stored before the sum below, so the
    // row includes its own second.
    _earnedPerSecond[static_cast<std::size_t>(second) % kMinute] = _earned;
    _earned = 0;
    double lastMinute = 0;
    for (double e : _earnedPerSecond) lastMinute += e;
    const double mean = _logicFrames > 0 ? _logicMsSum / static_cast<double>(_logicFrames) : 0.0;
    std::fprintf(_file, "%ld,%.2f,%.2f,%d,%d,%d,%zu,%d,%d,%d,%d,%.4f,%.4f\n", second,
                 static_cast<double>(a.CoinData.GetCoin()), lastMinute, opened, waiting, nodes, links / 2, levels,
                 engine.Prefs().GetInt("LvlIncome", 1), engine.Prefs().GetInt("LvlSpeed", 1), CountBeesInFlight(), mean,
                 _logicMsMax);
    _logicMsSum = 0;
    _logicMsMax = 0;
    _logicFrames = 0;
}

bool Timeline::Close(std::string* error) {
    // The viewer points to this object, so it must leave the wallet before the object goes, even
    // when the file never opened.
    if (_game) _game->Assets().CoinData.RemoveUpdateView(_viewer);
    _game = nullptr;
    if (!_file) return true;
    const bool ok = std::ferror(_file) == 0;
    const bool closed = std::fclose(_file) == 0;
    _file = nullptr;
    if (!(ok && closed)) {
        if (error) *error = "could not write the whole timeline to " + _path;
        return false;
    }
    return true;
}
