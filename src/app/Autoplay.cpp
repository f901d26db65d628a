#include "app/Autoplay.h"

#include <glm/geometric.hpp>

#include "content/GameContent.h"
#include "content/HexTemplates.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "flowers/Flower.h"
#include "flowers/FlowerPrices.h"
#include "hexmap/Hex.h"

namespace {

// Nodes farther apart than neighbouring tiles are not tried: a longer line would cross tiles.
constexpr float kNeighbourReach = content::HexTileSpacing * 1.05f;
// A pause between moves, as a player takes.
constexpr double kMoveGap = 1.5;

}  // namespace

Autoplay::Autoplay(content::GameContent& game, engine::Engine& engine, bool print)
    : _game(game), _engine(engine), _print(print) {}

void Autoplay::Step() {
    const double now = _engine.GetTime().GameTime;
    if (now >= _nextMove) {
        _nextMove = now + kMoveGap;
        // First the menu's start button, as a player would.
        engine::Button* start = _game.Parts().StartButton;
        if (start && start->IsActiveAndEnabled())
            start->Click();
        else if (!TryBuyTile() && !TryConnect())
            TryUpgrade();
    }
    if (_print && now >= _nextPrint) {
        _nextPrint += 10.0;
        Print();
    }
}

bool Autoplay::TryBuyTile() {
    engine::GameObject* level = _game.Assets().LevelsData.GetBuiltLevel();
    if (!level) return false;
    engine::Transform* map = content::FindMapRoot(*level);
    if (!map) return false;
    const float coins = _game.Assets().CoinData.GetCoin();
    for (int i = 0; i < map->GetChildCount(); ++i) {
        auto* hex = map->GetChild(i)->GetGameObject().GetComponent<Hex::Hex>();
        if (!hex || hex->IsOpened() || !hex->IsWait() || hex->GetPrice() > coins) continue;
        // Through the label's button, as a tap would.
        if (hex->_canvas)
            if (auto* button = hex->_canvas->GetComponentInChildren<engine::Button>()) {
                button->Click();
                ++_tilesBought;
                return true;
            }
    }
    return false;
}

bool Autoplay::TryConnect() {
    std::vector<Flowers::Flower*> nodes;
    for (engine::GameObject* go : _game.Assets().PoolObject.GetAllFlowers())
        if (go->IsActiveInHierarchy())
            if (auto* f = go->GetComponent<Flowers::Flower>()) nodes.push_back(f);
    for (Flowers::Flower* a : nodes) {
        if (!a->IsHive() && !a->IsConnectWithHive()) continue;
        for (Flowers::Flower* b : nodes) {
            if (a == b || a->IsConnected(b)) continue;
            const float d = glm::distance(a->GetTransform().GetPosition(), b->GetTransform().GetPosition());
            if (d > kNeighbourReach) continue;
            auto* prices = b->GetGameObject().GetComponent<Flowers::FlowerPrices>();
            if (!prices || !prices->IsEnoughCoins()) continue;
            // The drag validator's order of calls on a release over B.
            b->Init(a);
            a->Init(b);
            b->Connect(a, true);
            a->Connect(b, true);
            prices->Bought();
            ++_connections;
            return true;
        }
    }
    return false;
}

bool Autoplay::TryUpgrade() {
    for (engine::Button* button : {_game.Parts().IncomeButton, _game.Parts().SpeedButton}) {
        if (button && button->IsInteractable() && button->IsActiveAndEnabled()) {
            button->Click();
            ++_upgrades;
            return true;
        }
    }
    return false;
}

void Autoplay::Print() {
    std::printf("autoplay %5.0fs  coins %8.0f  tiles bought %3d  connections %3d  upgrades %3d\n",
                _engine.GetTime().GameTime, static_cast<double>(_game.Assets().CoinData.GetCoin()), _tilesBought,
                _connections, _upgrades);
    std::fflush(stdout);
}
