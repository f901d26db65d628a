#include "flowers/FlowerConnection.h"

#include "engine/Engine.h"
#include "engine/Tween.h"
#include "flowers/FlowerSpawner.h"
#include "flowers/Road.h"
#include "pooling/PoolObject.h"

namespace Roads {

void FlowerConnection::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_poolObject", _poolObject);
    refs.Need("_flowerSpawner", _flowerSpawner);
    refs.Need("_spawnRoad", _spawnRoad);
    refs.Need("_spawnPos", _spawnPos);
}

void FlowerConnection::Init(const engine::Vector3& target) { _spawnRoad->LookAt(target, engine::Vector3(0, 1, 0)); }

void FlowerConnection::AddRoadView(const engine::Vector3& target, bool useTween) {
    const engine::Vector3 start = _spawnPos->GetPosition();
    engine::Transform* piece = _poolObject->AddLineConnect(start);
    if (!piece) return;
    piece->SetParent(&GetTransform(), true);
    // A node still growing in would give the piece the inverse of its passing scale, and the
    // road would end up too wide and too thick once the node is grown: keep the template's.
    const engine::Vector3 kept = piece->GetLocalScale();
    piece->SetLocalScale(engine::Vector3(1.f, 1.f, kept.z));
    piece->LookAt(target, engine::Vector3(0, 1, 0));
    const float length = glm::distance(GetTransform().GetPosition(), target);
    _tweens.Add(engine::Engine::Current().Tweens().ScaleZ(piece, length, useTween ? _speedTime : 0.f));
    if (auto* road = piece->GetGameObject().GetComponent<Road>()) {
        road->_clearance = _roadClearance;
        road->SetLength(length);
        _flowerSpawner->AddRoad(road, _speedTime);
    }
}

void FlowerConnection::OnDestroy() { _tweens.KillAll(); }

}  // namespace Roads
