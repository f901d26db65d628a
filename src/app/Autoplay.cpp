#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <glm/geometric.hpp>

#include "app/ScreenTargets.h"
#include "content/GameContent.h"
#include "content/HexTemplates.h"
#include "economy/UpgradeButton.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/Physics.h"
#include "engine/Ui.h"
#include "flowers/Flower.h"
#include "flowers/FlowerPrices.h"
#include "flowers/FlowerSettings.h"
#include "hexmap/Hex.h"
#include "panels/FlowerSettingsView.h"
#include "tutorial/CameraPreview.h"

namespace {

using engine::InputScriptEntry;
using engine::InputScriptTarget;

// Nodes farther apart than neighbouring tiles are not tried: a longer line would cross tiles.
constexpr float kNeighbourReach = content::HexTileSpacing * 1.05f;
// A pause between moves, as a player takes.
constexpr double kMoveGap = 1.5;
// From a tap on a node to the tap on its panel's button.
constexpr double kPanelWait = 0.5;
// A touch's first frame comes a little after the move is chosen.
constexpr double kReaction = 0.05;
// The longest finger movement of one pan, in pixels.
constexpr float kPanReach = 260.f;

InputScriptTarget Button(const char* name) { return ButtonTarget(name); }

// The tile under a world point.
content::AxialCoord AxialOf(const engine::Vector3& world) {
    const int r = static_cast<int>(std::lround(world.z / (content::HexTileSpacing * 0.8660254f)));
    const int q = static_cast<int>(std::lround(world.x / content::HexTileSpacing - static_cast<float>(r) * 0.5f));
    return {q, r};
}

}  // namespace

Autoplay::Autoplay(content::GameContent& game, engine::Engine& engine, bool print)
    : _game(game), _engine(engine), _print(print) {
    AddScreenTargetKinds(_hands);
    _hands.SetScreenHeight(static_cast<float>(engine.App().GetScreenHeight()));
    _hands.SetTargetResolver([this](const InputScriptTarget& target) { return ResolveScreenTarget(_game, _engine, target); });
}

void Autoplay::Feed(double gameTime, engine::Input& input) { _hands.Update(gameTime, input); }

void Autoplay::Tap(const InputScriptTarget& target) {
    _hands.Add(InputScriptEntry::Tap(_engine.GetTime().GameTime + kReaction, target));
}

void Autoplay::Step() {
    const double now = _engine.GetTime().GameTime;
    if (_dragging.first && _hands.IsDone()) {
        if (!_dragging.first->IsConnected(_dragging.second)) {
            _refused.push_back(_dragging);
        }
        _dragging = {nullptr, nullptr};
    }
    if (now >= _nextMove && _hands.IsDone()) {
        _nextMove = now + kMoveGap;
        _hands.ForgetPlayed();
        // First the menu's start button, as a player would.
        engine::Button* start = _game.Parts().StartButton;
        // Then it watches the opening flight, whose camera would carry a touch off its target.
        Tutor::CameraPreview* flight = _game.Parts().Flight;
        if (start && start->IsActiveAndEnabled())
            Tap(Button("StartButton"));
        else if (flight && flight->IsEnabled())
            _nextMove = now + 0.1;
        else if (!TryPanel() && !TryBuyTile() && !TryConnect() && !TryLevelUp())
            TryUpgrade();
    }
    if (_print && now >= _nextPrint) {
        _nextPrint += 10.0;
        Print();
    }
}

std::optional<engine::Vector2> Autoplay::Touchable(const engine::Vector3& world) const {
    engine::Camera* camera = _engine.GetMainCamera();
    if (!camera) return std::nullopt;
    const engine::Vector3 p = camera->WorldToScreenPoint(world);
    const float w = static_cast<float>(_engine.App().GetScreenWidth());
    const float h = static_cast<float>(_engine.App().GetScreenHeight());
    // Clear of the screen's edges, where a drag has no room.
    const float margin = 40.f;
    if (p.z <= 0 || p.x < margin || p.y < margin || p.x > w - margin || p.y > h - margin) return std::nullopt;
    const engine::Vector2 at(p.x, p.y);
    // Clear of the interface by a few pixels too: a tap is aimed again when it is played.
    if (engine::EventSystem* events = engine::EventSystem::GetCurrent())
        for (const engine::Vector2 nudge : {engine::Vector2(0.f), engine::Vector2(8.f, 0.f), engine::Vector2(-8.f, 0.f),
                                            engine::Vector2(0.f, 8.f), engine::Vector2(0.f, -8.f)})
            if (events->IsPointerOverUI(at + nudge)) return std::nullopt;
    return at;
}

InputScriptTarget Autoplay::TileOf(const Flowers::Flower& node) const {
    const content::AxialCoord c = AxialOf(node.GetTransform().GetPosition());
    return TileTarget(c.Q, c.R);
}

bool Autoplay::TryPanel() {
    // An open panel is dealt with first: buy the level it offers, or close it.
    FlowerSettingsView* panel = _game.Parts().FlowerPanel;
    if (!panel || !panel->_model->GetGameObject().IsActiveInHierarchy()) return false;
    if (panel->_model->GetLocalScale().x < 0.99f) return false;  // still popping in or out
    // The panel opens above its node; how far it reaches from there tells which nodes' panels fit.
    if (auto* body = panel->_model->GetGameObject().GetComponent<engine::UiRect>()) {
        const engine::Vector2 at(panel->GetTransform().GetPosition());
        const engine::RectArea area = body->GetScreenRect();
        _panelReach = engine::RectArea{area.Min - at, area.Max - at};
    }
    // One that opened past the screen's edge is left open: the next level-up opens it elsewhere.
    if (!ResolveScreenTarget(_game, _engine, Button("Upgrade")) || !ResolveScreenTarget(_game, _engine, Button("Close")))
        return false;
    if (panel->_upgrade->IsInteractable() && panel->_priceInfo->IsActiveSelf()) {
        Tap(Button("Upgrade"));
        ++_levelUps;
    } else {
        Tap(Button("Close"));
    }
    return true;
}

bool Autoplay::PanelFits(engine::Vector2 at) const {
    if (!_panelReach) return true;
    const float w = static_cast<float>(_engine.App().GetScreenWidth());
    const float h = static_cast<float>(_engine.App().GetScreenHeight());
    return at.x + _panelReach->Min.x >= 0.f && at.y + _panelReach->Min.y >= 0.f && at.x + _panelReach->Max.x <= w &&
           at.y + _panelReach->Max.y <= h;
}

bool Autoplay::TryBuyTile() {
    engine::GameObject* level = _game.Assets().LevelsData.GetBuiltLevel();
    engine::Transform* map = level ? content::FindMapRoot(*level) : nullptr;
    if (!map) return false;
    const float coins = _game.Assets().CoinData.GetCoin();
    std::optional<engine::Vector3> offScreen;
    for (int i = 0; i < map->GetChildCount(); ++i) {
        auto* hex = map->GetChild(i)->GetGameObject().GetComponent<Hex::Hex>();
        if (!hex || hex->IsOpened() || !hex->IsWait() || hex->GetPrice() > coins) continue;
        const content::AxialCoord c = AxialOf(hex->GetTransform().GetPosition());
        const InputScriptTarget label = LabelTarget(c.Q, c.R);
        // Through the label's button, as a tap would.
        if (!ResolveScreenTarget(_game, _engine, label) || !Touchable(hex->GetTransform().GetPosition())) {
            if (!offScreen && !IsUnreachable(hex->GetTransform().GetPosition())) offScreen = hex->GetTransform().GetPosition();
            continue;
        }
        Tap(label);
        ++_tilesBought;
        return true;
    }
    // A tile it can pay for is off screen: the map is dragged toward it first.
    return offScreen && PanToward(*offScreen);
}

bool Autoplay::TryConnect() {
    std::vector<Flowers::Flower*>& nodes = _nodes;
    nodes.clear();
    for (engine::GameObject* go : _game.Assets().PoolObject.GetAllFlowers())
        if (go->IsActiveInHierarchy())
            if (auto* f = go->GetComponent<Flowers::Flower>()) nodes.push_back(f);
    std::optional<engine::Vector3> offScreen;
    for (Flowers::Flower* a : nodes) {
        if (!a->IsHive() && !a->IsConnectWithHive()) continue;
        for (Flowers::Flower* b : nodes) {
            if (a == b || a->IsConnected(b)) continue;
            if (std::find(_refused.begin(), _refused.end(), std::pair{a, b}) != _refused.end()) continue;
            const engine::Vector3 pa = a->GetTransform().GetPosition(), pb = b->GetTransform().GetPosition();
            if (glm::distance(pa, pb) > kNeighbourReach) continue;
            auto* prices = b->GetGameObject().GetComponent<Flowers::FlowerPrices>();
            if (!prices || !prices->IsEnoughCoins()) continue;
            // A node still growing out of its tile is not yet where the drag would aim.
            if (b->GetTransform().GetLocalScale().x < 0.99f) continue;
            if (!Touchable(pa) || !Touchable(pb)) {
                if (!offScreen && !IsUnreachable((pa + pb) * 0.5f)) offScreen = (pa + pb) * 0.5f;
                continue;
            }
            _hands.Add(InputScriptEntry::Drag(_engine.GetTime().GameTime + kReaction, TileOf(*a), TileOf(*b)));
            ++_connections;
            _dragging = {a, b};
            return true;
        }
    }
    return offScreen && PanToward(*offScreen);
}

float Autoplay::SavingForTiles() const {
    // What the cheapest waiting tile asks: a patient player keeps that much for the map.
    engine::GameObject* level = _game.Assets().LevelsData.GetBuiltLevel();
    engine::Transform* map = level ? content::FindMapRoot(*level) : nullptr;
    float cheapest = 0.f;
    bool any = false;
    if (map)
        for (int i = 0; i < map->GetChildCount(); ++i) {
            auto* hex = map->GetChild(i)->GetGameObject().GetComponent<Hex::Hex>();
            if (!hex || hex->IsOpened() || !hex->IsWait()) continue;
            if (!any || hex->GetPrice() < cheapest) cheapest = hex->GetPrice();
            any = true;
        }
    return cheapest;
}

bool Autoplay::TryLevelUp() {
    // The cheapest level-up the wallet holds beside what the next tile needs, on a node whose
    // panel fits on the screen; a cheaper one whose panel would reach past the edge is brought
    // toward the middle first.
    const float coins = _game.Assets().CoinData.GetCoin() - SavingForTiles();
    Flowers::Flower* best = nullptr;
    Flowers::Flower* toCentre = nullptr;
    float bestPrice = 0.f, centrePrice = 0.f;
    for (engine::GameObject* go : _game.Assets().PoolObject.GetAllFlowers()) {
        if (!go->IsActiveInHierarchy()) continue;
        auto* node = go->GetComponent<Flowers::Flower>();
        auto* settings = go->GetComponent<Flowers::FlowerSettings>();
        if (!node || !settings || settings->GetLvl() >= settings->GetMaxLvl()) continue;
        const float price = settings->GetPriceUpLvl();
        if (price > coins) continue;
        // The tap aims at the centre of the node's tile.
        const InputScriptTarget tile = TileOf(*node);
        const Hex::Hex* hex = FindTile(_game, tile.Q, tile.R);
        const std::optional<engine::Vector2> at = hex ? Touchable(hex->GetTransform().GetPosition()) : std::nullopt;
        if (at && PanelFits(*at)) {
            if (!best || price < bestPrice) {
                best = node;
                bestPrice = price;
            }
        } else if (!IsUnreachable(go->GetTransform().GetPosition()) && (!toCentre || price < centrePrice)) {
            toCentre = node;
            centrePrice = price;
        }
    }
    if (toCentre && (!best || centrePrice < bestPrice) && PanToward(toCentre->GetTransform().GetPosition())) return true;
    if (!best) return false;
    Tap(TileOf(*best));
    // The panel's button comes next, as soon as the panel has popped in.
    _nextMove = _engine.GetTime().GameTime + kPanelWait;
    return true;
}

bool Autoplay::TryUpgrade() {
    const float spare = _game.Assets().CoinData.GetCoin() - SavingForTiles();
    for (engine::Button* button : {_game.Parts().IncomeButton, _game.Parts().SpeedButton}) {
        auto* upgrade = button ? button->GetGameObject().GetComponent<Coins::UpgradeButton>() : nullptr;
        if (upgrade && upgrade->GetPrice() > spare) continue;
        if (button && button->IsInteractable() && button->IsActiveAndEnabled()) {
            Tap(Button(button->GetGameObject().GetName().c_str()));
            ++_upgrades;
            return true;
        }
    }
    return false;
}

bool Autoplay::IsUnreachable(const engine::Vector3& world) const {
    return std::any_of(_unreachable.begin(), _unreachable.end(),
                       [&](const engine::Vector3& u) { return glm::distance(u, world) < 0.5f; });
}

std::optional<engine::Vector2> Autoplay::BareGround(engine::Vector2 near) const {
    engine::Camera* camera = _engine.GetMainCamera();
    engine::EventSystem* events = engine::EventSystem::GetCurrent();
    for (const engine::Vector2 nudge : {engine::Vector2(0.f), engine::Vector2(70.f, 0.f), engine::Vector2(-70.f, 0.f),
                                        engine::Vector2(0.f, 70.f), engine::Vector2(0.f, -70.f),
                                        engine::Vector2(140.f, 0.f), engine::Vector2(-140.f, 0.f)}) {
        const engine::Vector2 at = near + nudge;
        engine::RaycastHit hit;
        const bool onNode = _engine.Physics().Raycast(camera->ScreenPointToRay(engine::Vector3(at, 0.f)), hit) &&
                            hit.GetTransform().GetGameObject().GetComponent<Flowers::Flower>();
        if (!onNode && !(events && events->IsPointerOverUI(at))) return at;
    }
    return std::nullopt;
}

bool Autoplay::PanToward(const engine::Vector3& world) {
    engine::Camera* camera = _engine.GetMainCamera();
    if (!camera) return false;
    const float w = static_cast<float>(_engine.App().GetScreenWidth());
    const float h = static_cast<float>(_engine.App().GetScreenHeight());
    const engine::Vector2 middle(w * 0.5f, h * 0.5f);
    const engine::Vector3 cameraAt = camera->GetTransform().GetPosition();
    // Script points are pixels from the top-left.
    auto top = [h](engine::Vector2 v) { return engine::Vector2(v.x, h - v.y); };
    const double t = _engine.GetTime().GameTime + kReaction;

    const bool sameGoal = _lastPanGoal && glm::distance(*_lastPanGoal, world) < 0.5f;
    if (!sameGoal) _zoomedForGoal = false;
    if (sameGoal && glm::distance(cameraAt, _lastPanCamera) < 0.05f) {
        // The bounds hold the camera: see more from higher up, once; then give the goal up.
        std::optional<engine::Vector2> at = BareGround(middle);
        if (_zoomedForGoal || !at || cameraAt.y >= _game.GetLevel().ZoomOutMax - 1.f) {
            _unreachable.push_back(world);
            _lastPanGoal.reset();
            return false;
        }
        _zoomedForGoal = true;
        _lastPanCamera = cameraAt;
        _hands.Add(InputScriptEntry::PinchAt(t, -160.f, top(*at).x, top(*at).y));
        ++_pans;
        return true;
    }

    const engine::Vector3 p = camera->WorldToScreenPoint(world);
    const engine::Vector2 shift = middle - engine::Vector2(p.x, p.y);
    if (p.z <= 0 || glm::length(shift) < 30.f) {
        _unreachable.push_back(world);
        return false;
    }
    // A finger movement of D pixels moves the camera D / 15 world units across (and
    // D * width / (15 * height) along z); the goal's screen point moves by that many units times
    // the pixels a world unit covers there. Aim most of the way, so the map never overshoots.
    const float kx = std::abs(camera->WorldToScreenPoint(world + engine::Vector3(1.f, 0.f, 0.f)).x - p.x);
    const float kz = std::abs(camera->WorldToScreenPoint(world + engine::Vector3(0.f, 0.f, 1.f)).y - p.y);
    if (kx < 1e-3f || kz < 1e-3f) return false;
    engine::Vector2 move(shift.x * 15.f / kx, shift.y * 15.f * h / (w * kz));
    move *= 0.8f;
    if (glm::length(move) > kPanReach) move *= kPanReach / glm::length(move);
    std::optional<engine::Vector2> from = BareGround(middle - move * 0.5f);
    if (!from) {
        _unreachable.push_back(world);
        return false;
    }
    _lastPanGoal = world;
    _lastPanCamera = cameraAt;
    const int steps = 12;
    _hands.Add(InputScriptEntry::Down(t, top(*from).x, top(*from).y));
    for (int i = 1; i <= steps; ++i) {
        const engine::Vector2 at = top(*from + move * (static_cast<float>(i) / steps));
        _hands.Add(InputScriptEntry::Move(t + 0.03 * i, at.x, at.y));
    }
    const engine::Vector2 end = top(*from + move);
    _hands.Add(InputScriptEntry::Up(t + 0.03 * (steps + 1), end.x, end.y));
    ++_pans;
    return true;
}

void Autoplay::Print() {
    // The map as it stands; the moves are what the demo tried.
    size_t links = 0;
    int levels = 0;
    for (engine::GameObject* go : _game.Assets().PoolObject.GetAllFlowers())
        if (auto* f = go->GetComponent<Flowers::Flower>(); f && go->IsActiveInHierarchy()) {
            links += f->GetAllConnectedFlowers().size();
            if (auto* s = go->GetComponent<Flowers::FlowerSettings>()) levels += s->GetLvl();
        }
    std::printf("autoplay %5.0fs  coins %8.0f  connections %3zu  node levels %3d  | taps: labels %3d  drags %3d  "
                "level-ups %3d  upgrades %3d  pans %3d\n",
                _engine.GetTime().GameTime, static_cast<double>(_game.Assets().CoinData.GetCoin()), links / 2, levels,
                _tilesBought, _connections, _levelUps, _upgrades, _pans);
    std::fflush(stdout);
}
