#pragma once
// A node of the connection graph: a flower, or the hive when `_isHive` is set. A connection is
// kept twice, once in each end's neighbour list, and each end lays its own road toward the other.
// Every connect marks the node hive-connected; there is no graph search behind that flag.

#include <vector>

#include "engine/Math.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "flowers/TypeLineView.h"
#include "persistence/FlowerJSON.h"

class PoolObject;

namespace Tutor {
class TutorData;
}
namespace Map {
class SaveData;
}
namespace Hex {
class HexChecker;
}
namespace Roads {
class FlowerConnection;
}
namespace Bees {
class MapBounds;
}

namespace Flowers {

class AimFX;
class FlowerSettings;

class Flower : public engine::Component {
public:
    // Set in the editor.
    Tutor::TutorData* _tutorData = nullptr;
    PoolObject* _poolObject = nullptr;
    Map::SaveData* _saveData = nullptr;
    bool _isHive = false;
    // The template's value is the starting one; every connect sets it.
    bool _isConnectWithHive = false;
    // Optional, as are `Connection` and `_flowerSettings`: every node template wires them; a bare
    // node (the tile tests' stand-in, a connection's far end that was never placed) lays no
    // road, is aimed at by none and records level 1.
    Roads::FlowerConnection* _flowerConnection = nullptr;
    // Where other nodes' roads aim.
    engine::Transform* Connection = nullptr;
    FlowerSettings* _flowerSettings = nullptr;
    // The region bees fly in; every node widens it by its own place.
    Bees::MapBounds* _mapBounds = nullptr;

    void ListRequired(engine::RequiredRefs& refs) const override;
    // Registers the node's record with the flower collector one second later.
    void Start() override;
    // Stops the node's pending calls and tweens, its growth from the tile included, and lets go
    // of it everywhere it is held: its neighbours' lists (their records are written anew), the
    // tile tracker, the save, the factory and the bees it sent. Its aim marker goes back.
    void OnDestroy() override;
    // Keeps a tween another component started on this node (the tile's growing of it), so that
    // it stops when the node goes.
    void KeepTween(engine::TweenRef tween) { _tweens.Add(tween); }

    // Turns this node's road pivot toward the target; call it before Connect(target, ...).
    void Init(Flower* target);
    // Lays a road toward `target` on every call, also for a neighbour already listed (the
    // callers test IsConnected first). Sound, pulse and save only with `isSound`.
    void Connect(Flower* target, bool isSound);
    // The restore: for each saved neighbour position, connects the first node on the segment
    // toward it, unless that node is connected already.
    void Connect(const std::vector<engine::Vector3>& targets);
    // Marks the node hive-connected without a road.
    void Connect();
    bool IsConnected(const Flower* flower) const;
    bool IsHive() const { return _isHive; }
    bool IsConnectWithHive() const { return _isConnectWithHive; }
    // Where the neighbours stand (on risen tiles), in the order they were connected.
    std::vector<engine::Vector3> GetListConnects() const;
    // A fresh save record, handed to the collector in place of the node's last one.
    void Rewrite();
    // The tracker of the tile under the node; the tracker lets go of the node when it goes.
    void SetHexChecker(Hex::HexChecker* hexChecker);
    void ForgetHexChecker(const Hex::HexChecker* hexChecker) {
        if (_hexChecker == hexChecker) _hexChecker = nullptr;
    }
    // Shows (once) or returns the aim marker.
    void TurnAimFX(bool isTurn);
    void SetStateAimFX(TypeLineView typeLineView);

    const std::vector<Flower*>& GetAllConnectedFlowers() const { return _allConnectedFlowers; }
    Hex::HexChecker* GetHexChecker() const { return _hexChecker; }
    engine::GameObject* GetAimObject() const { return _aimFX; }
    AimFX* GetAim() const { return _aim; }
    // The record built last.
    const Map::FlowerJSON& GetFlowerJson() const { return _flowerJson; }

private:
    void InitJSON();
    // A neighbour that is being destroyed leaves the list, and the saved record with it.
    void Disconnect(const Flower* gone);
    void InstallHexChecker();
    void Register();

    std::vector<Flower*> _allConnectedFlowers;
    Hex::HexChecker* _hexChecker = nullptr;
    engine::GameObject* _aimFX = nullptr;
    AimFX* _aim = nullptr;
    Map::FlowerJSON _flowerJson;
    std::vector<engine::RaycastHit> _hits;  // kept for the restore's ray casts
    engine::TweenGroup _tweens;
};

}  // namespace Flowers
