/*
 * Keeps one node's links, its saved record and its ties to the tile, the aim marker and the save
 * collector. A link made here changes this node's list alone, so a caller links both ends, aiming
 * each with Init before laying its road with Connect. Records are rebuilt whole from the current
 * state, by the delayed Register and again on Rewrite. Teardown undoes these ties from this side,
 * and each neighbour drops the node through Disconnect.
 */
#include "flowers/Flower.h"

#include <cmath>

#include "engine/Collider.h"
#include "engine/Engine.h"
#include "engine/Haptics.h"
#include "engine/Tween.h"
#include "flowers/AimFX.h"
#include "flowers/FlowerConnection.h"
#include "flowers/FlowerSettings.h"
#include "flowers/MapBounds.h"
#include "frame/SettingsData.h"
#include "hexmap/HexChecker.h"
#include "persistence/SaveData.h"
#include "pooling/PoolObject.h"
#include "tutorial/TutorData.h"

#include "persistence/FlowerSave.h"
#include "persistence/MapJSON.h"

namespace Flowers {

namespace {

// How far below a node the tile under it is looked for.
constexpr float kHexCheckerDistance = 5.f;

}  // namespace

void Flower::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_tutorData", _tutorData);
    refs.Need("_poolObject", _poolObject);
    refs.Need("_saveData", _saveData);
    refs.Need("_mapBounds", _mapBounds);
}

void Flower::Start() {
    _mapBounds->Encapsulate(GetTransform().GetPosition());
    engine::TweenService& tweens = engine::Engine::Current().Tweens();
    // Held in the tween group so that OnDestroy can cancel it; otherwise the call would run on a
    // destroyed node.
    _tweens.Add(tweens, tweens.DelayedCall(1.f, [this] { Register(); }));
}

// Holders that go in the same teardown are skipped: a scene reload lets go of nothing one by one.
void Flower::OnDestroy() {
    _tweens.KillAll();
    // Each neighbour erases from its own list, so the vector walked here stays unchanged. A
    // self-link is skipped because it would erase from this very vector.
    for (Flower* neighbour : _allConnectedFlowers)
        if (neighbour != this) neighbour->Disconnect(this);
    _allConnectedFlowers.clear();
    if (_hexChecker) _hexChecker->Forget(this);
    _hexChecker = nullptr;
    if (_aimFX && !_aimFX->IsDestroyed()) TurnAimFX(false);
    if (_saveData->FlowerSave) _saveData->FlowerSave->Forget(&GetGameObject(), &_flowerJson);
    if (_saveData->MapJson) _saveData->MapJson->Forget(this);
    _poolObject->ForgetOrigin(this);
}

// A bare node (a connection's far end never placed) holds no record; a node going in the same
// teardown has nothing to let go of.
void Flower::Disconnect(const Flower* gone) {
    if (!_saveData || GetGameObject().IsDestroyed()) return;
    if (std::erase(_allConnectedFlowers, gone) == 0) return;
    // A neighbour still waiting for Register has no record to correct; the one it builds later
    // already lacks the lost link.
    if (_saveData->FlowerSave && _saveData->FlowerSave->HasRecord(&GetGameObject())) Rewrite();
}

void Flower::SetHexChecker(Hex::HexChecker* hexChecker) {
    // Setting the same tracker again stops here, so the node isn't added to it as a holder twice.
    if (_hexChecker == hexChecker) return;
    if (_hexChecker) _hexChecker->Forget(this);
    _hexChecker = hexChecker;
    if (_hexChecker) _hexChecker->AddHolder(this);
}

// The flower collector is found through the save's locator: none where no save is kept.
void Flower::Register() {
    InitJSON();
    if (_saveData->FlowerSave) _saveData->FlowerSave->AddFlowerJSON(&GetGameObject(), _flowerJson);
}

void Flower::Init(Flower* target) {
    if (!target || !target->Connection || !_flowerConnection) return;
    _flowerConnection->Init(target->Connection->GetPosition());
}

void Flower::Connect(Flower* target, bool isSound) {
    _isConnectWithHive = true;
    if (!target) return;
    if (_flowerConnection && target->Connection) _flowerConnection->AddRoadView(target->Connection->GetPosition(), true);
    // The road above is laid before this test, so the test guards the list against duplicates but
    // not the road.
    if (!IsConnected(target)) _allConnectedFlowers.push_back(target);
    if (!_hexChecker) InstallHexChecker();
    if (_hexChecker) _hexChecker->Connected(this);
    if (isSound) {
        _poolObject->AddAudio(TypeAudio::NewBuild);
        if (SettingsData::IsEnableVibro()) engine::Engine::Current().GetHaptics().LightImpact();
        // Runs after the target joined the list, so the saved record includes the new link. A
        // silent connect leaves saving to a later Register or Rewrite.
        Rewrite();
    }
    if (_tutorData->IsEnableTutor()) _tutorData->DoneTutor();
}

void Flower::Connect(const std::vector<engine::Vector3>& targets) {
    engine::PhysicsWorld& physics = engine::Engine::Current().Physics();
    for (const engine::Vector3& saved : targets) {
        const engine::Vector3 origin = GetTransform().GetPosition();
        const engine::Vector3 delta = saved - origin;
        const float distance = glm::length(delta);
        // A saved position equal to this node's own gives a zero direction instead of a division
        // by zero.
        const engine::Vector3 direction = distance > 0.00001f ? delta / distance : engine::Vector3(0.f);
        physics.RaycastAll(origin, direction * distance, _hits, distance);
        Flower* found = nullptr;
        // Hits without a Flower, such as other colliders along the way, are passed over until one
        // has it.
        for (const engine::RaycastHit& hit : _hits) {
            found = hit.Collider->GetGameObject().GetComponent<Flower>();
            if (found) break;
        }
        // Both ends save the link, so it turns up again when the other end restores its list.
        // Skipping it then avoids a second pair of roads.
        if (!found || found->IsConnected(this)) continue;
        // Both pivots are turned before either road is laid, because the point where a road piece
        // spawns swings with its pivot.
        found->Init(this);
        Init(found);
        found->Connect(this, false);
        Connect(found, false);
    }
}

void Flower::Connect() { _isConnectWithHive = true; }

bool Flower::IsConnected(const Flower* flower) const {
    for (const Flower* f : _allConnectedFlowers)
        if (f == flower) return true;
    return false;
}

std::vector<engine::Vector3> Flower::GetListConnects() const {
    std::vector<engine::Vector3> positions;
    positions.reserve(_allConnectedFlowers.size());
    for (const Flower* f : _allConnectedFlowers) positions.push_back(Map::RecordedPosition(f->GetTransform()));
    return positions;
}

void Flower::Rewrite() {
    InitJSON();
    if (_saveData->FlowerSave) _saveData->FlowerSave->Rewrite(&GetGameObject(), _flowerJson);
}

void Flower::InitJSON() {
    Map::FlowerJSON record;
    record.Position = Map::RecordedPosition(GetTransform());
    // Without level settings the record falls back to level 1 and an upgrade price of 0.
    record.Level = _flowerSettings ? _flowerSettings->GetLvl() : 1;
    record.IsHive = _isHive;
    record.AllConnects = GetListConnects();
    record.PriceUpLevel = _flowerSettings ? _flowerSettings->GetPriceUpLvl() : 0.f;
    _flowerJson = std::move(record);
}

void Flower::InstallHexChecker() {
    engine::RaycastHit hit;
    if (!engine::Engine::Current().Physics().Raycast(GetTransform().GetPosition(), engine::Vector3(0, -1, 0), hit,
                                                     kHexCheckerDistance))
        return;
    // The ray reports one hit, so if that collider carries no tracker the node stays without one
    // until a later connect tries again.
    if (auto* checker = hit.Collider->GetGameObject().GetComponent<Hex::HexChecker>()) SetHexChecker(checker);
}

void Flower::TurnAimFX(bool isTurn) {
    if (isTurn) {
        if (_aimFX) return;
        _aimFX = _poolObject->AddAim(GetTransform().GetPosition());
        if (!_aimFX) return;
        _aimFX->GetTransform().SetLocalEulerAngles(engine::Vector3(-90, 0, 0));
        _aim = _aimFX->GetComponent<AimFX>();
        return;
    }
    if (_aimFX) _poolObject->RemoveObject(PoolType::Fx, _aimFX);
    // Both pointers are cleared together, so SetStateAimFX does nothing while no marker is shown
    // and the next TurnAimFX(true) requests a new one.
    _aim = nullptr;
    _aimFX = nullptr;
}

void Flower::SetStateAimFX(TypeLineView typeLineView) {
    if (_aim) _aim->SetColor(typeLineView);
}

}  // namespace Flowers
