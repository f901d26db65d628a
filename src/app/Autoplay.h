#pragma once
// The demo player of a headless run: it plays the whole game the way a patient player would,
// through the game's own operations, and prints its progress. It doubles as documentation of
// what a player does: connect a hive-connected node to a neighbour it can pay for, buy the
// tiles that wait beside the map, and buy upgrades with what is left.

#include <cstdio>

namespace content {
class GameContent;
}
namespace engine {
class Engine;
}

class Autoplay {
public:
    Autoplay(content::GameContent& game, engine::Engine& engine, bool print);
    // Called once a frame, after the frame ran.
    void Step();

    int GetConnections() const { return _connections; }
    int GetTilesBought() const { return _tilesBought; }

private:
    bool TryBuyTile();
    bool TryConnect();
    bool TryUpgrade();
    void Print();

    content::GameContent& _game;
    engine::Engine& _engine;
    bool _print;
    double _nextMove = 2.0;
    double _nextPrint = 10.0;
    int _connections = 0;
    int _tilesBought = 0;
    int _upgrades = 0;
};
