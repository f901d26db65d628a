/*
 * Moves a pooled bee forward each frame and ends its flight once, either by paying at a node it
 * touches or by retiring it unpaid when it strays. Both endings go through StopMove, which sets
 * the despawning flag, shrinks the bee and schedules its return to the pool. Init has to run
 * before SetRoadLength, because it resets the flight area and road length that SetRoadLength then
 * extends.
 */
#include "flowers/Bee.h"

#include "economy/UpgradeData.h"
#include "engine/Collider.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "flowers/Flower.h"
#include "flowers/FlowerPrices.h"
#include "pooling/PoolObject.h"

namespace Bees {

void Bee::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_upgradeData", _upgradeData);
    refs.Need("_poolObject", _poolObject);
    refs.Need("_model", _model);
    refs.Need("_mapBounds", _mapBounds);
}

void Bee::Awake() {
    _firstScale = GetTransform().GetLocalScale();
    GetTransform().SetLocalScale(engine::Vector3(0.f));
}

void Bee::OnEnable() {
    _speed = _upgradeData->GetSpeed();
    InitScale();
}

void Bee::InitScale() {
    // The random size goes on the model, not on the bee's own transform, so the pop-in and shrink
    // tweens don't overwrite it.
    const float s = engine::Engine::Current().GetRandom().Range(_minScale, _maxScale);
    _model->SetLocalScale(engine::Vector3(s));
}

void Bee::Init(Flowers::Flower* flower) {
    _firstFlower = flower;
    SetEnabled(true);
    _isDespawning = false;
    _tweens.Add(engine::Engine::Current().Tweens().Scale(&GetTransform(), _firstScale, _timeScale));
    // This is a copy, so adding the bee's own road leaves the shared map region as it was.
    _flightArea = *_mapBounds;
    _flightArea.Encapsulate(GetTransform().GetPosition());
    _roadLength = 0;
}

void Bee::SetRoadLength(float length) {
    _roadLength = length;
    _flightArea.Encapsulate(GetTransform().GetPosition() + GetTransform().Forward() * length);
}

void Bee::Update() {
    Move();
    if (!_isDespawning && HasStrayed()) StopMove();
}

// A flying bee has no parent, so its local placement is its world one: the same step without
// making its world matrix (the collision step makes it once a step anyway).
void Bee::Move() {
    engine::Transform& t = GetTransform();
    const float dt = engine::Engine::Current().GetTime().DeltaTime;
    if (!t.GetParent()) {
        t.SetLocalPosition(t.GetLocalPosition() + (t.GetLocalRotation() * engine::Vector3(0, 0, 1)) * _speed * dt);
        return;
    }
    t.SetPosition(t.GetPosition() + t.Forward() * _speed * dt);
}

// A bee without a known road is not retired: only the emitter's bees are bounded this way.
bool Bee::HasStrayed() const {
    // With a road of 10, a bee 10 units outside the area still flies and one at 10.5 is retired.
    return _roadLength > 0.f && _flightArea.DistanceOutside(GetTransform().GetPosition()) > _roadLength;
}

void Bee::OnTriggerEnter(engine::Collider& other) {
    Flowers::Flower* flower = other.GetGameObject().GetComponent<Flowers::Flower>();
    if (!flower || flower == _firstFlower || _isDespawning || !_firstFlower) return;
    // Stopping comes before paying: the flag it sets keeps a second node touched during the shrink
    // from paying again.
    StopMove();
    if (auto* prices = flower->GetGameObject().GetComponent<Flowers::FlowerPrices>()) prices->GetIncome();
}

void Bee::StopMove() {
    _isDespawning = true;
    engine::TweenService& tweens = engine::Engine::Current().Tweens();
    _tweens.Add(tweens.Scale(&GetTransform(), engine::Vector3(0.f), _timeScale));
    _tweens.Add(tweens, tweens.DelayedCall(_timeScale, [this] { Despawn(); }));
}

void Bee::OnDestroy() { _tweens.KillAll(); }

void Bee::Despawn() {
    _firstFlower = nullptr;
    _poolObject->RemoveObject(PoolType::Bee, &GetGameObject());
}

}  // namespace Bees
