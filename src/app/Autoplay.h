#pragma once
// The demo player of a headless run: it plays the whole game the way a patient player would,
// with touches only, and prints its progress. It doubles as documentation of what a player
// does: press PLAY, drag from a hive-connected node to a neighbour it can pay for, tap the price
// labels of the tiles that wait beside the map, tap a node and its panel's button to level it
// up, tap the upgrade cards with what is left, and drag the map to reach what is off screen.

#include <optional>
#include <utility>
#include <vector>

#include "engine/InputScript.h"
#include "engine/Math.h"

namespace content {
class GameContent;
}
namespace engine {
class Engine;
class Input;
}  // namespace engine
namespace Flowers {
class Flower;
}

class Autoplay {
public:
    Autoplay(content::GameContent& game, engine::Engine& engine, bool print);
    // Called once a frame, just before the frame's input is read: sends the touches due.
    void Feed(double gameTime, engine::Input& input);
    // Called once a frame, after the frame ran: picks the next move when the last one is done.
    void Step();

private:
    bool TryPanel();
    bool TryBuyTile();
    bool TryConnect();
    bool TryLevelUp();
    bool TryUpgrade();
    float SavingForTiles() const;
    // Drags the map so that a world point comes toward the middle of the screen; where the pan
    // bounds stop the camera, pinches out to see more; false when neither brings it closer.
    bool PanToward(const engine::Vector3& world);
    // A point near `near` where a finger meets bare ground: no node, no interface.
    std::optional<engine::Vector2> BareGround(engine::Vector2 near) const;
    bool IsUnreachable(const engine::Vector3& world) const;
    void Tap(const engine::InputScriptTarget& target);
    // A node's screen point when a touch there would reach it (on screen, not under the UI).
    std::optional<engine::Vector2> Touchable(const engine::Vector3& world) const;
    engine::InputScriptTarget TileOf(const Flowers::Flower& node) const;
    void Print();

    content::GameContent& _game;
    engine::Engine& _engine;
    bool _print;
    engine::InputScript _hands;
    double _nextMove = 2.0;
    double _nextPrint = 10.0;
    // The drag under way, and the pairs whose drag connected nothing: the rules refused them
    // (a barrier between them), so they are not tried again.
    std::pair<Flowers::Flower*, Flowers::Flower*> _dragging{nullptr, nullptr};
    std::vector<std::pair<Flowers::Flower*, Flowers::Flower*>> _refused;
    // The last pan's goal and where the camera stood then; goals it could not bring into view.
    std::optional<engine::Vector3> _lastPanGoal;
    engine::Vector3 _lastPanCamera{0.f};
    bool _zoomedForGoal = false;
    std::vector<engine::Vector3> _unreachable;
    std::vector<Flowers::Flower*> _nodes;  // kept between moves, so a move allocates nothing
    int _connections = 0;
    int _tilesBought = 0;
    int _levelUps = 0;
    int _upgrades = 0;
    int _pans = 0;
};
