/*
 * Puts a pooled model under the container on creation and exchanges it on each level step. Both
 * paths go through PlaceModel, which parents the model and resets its local position and scale.
 * Upgrade only schedules: SwapModels does the exchange once the shrink time has passed. The tweens
 * are kept in _tweens, because the delayed call captures this and must not outlive the view.
 */
#include "flowers/FlowerView.h"

#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Render.h"
#include "engine/Tween.h"
#include "flowers/Flower.h"
#include "pooling/PoolObject.h"

namespace Flowers {

namespace {

// A flower faces a random whole degree from 0 to 358.
float RandomTurn() { return static_cast<float>(engine::Engine::Current().GetRandom().Range(0, 359)); }

}  // namespace

void FlowerView::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_poolObject", _poolObject);
    refs.Need("_flower", _flower);
    refs.Need("_model", _model);
    refs.Need("_meshRenderer", _meshRenderer);
}

bool FlowerView::IsFlower() const { return !_flower->_isHive; }

void FlowerView::Awake() {
    _meshRenderer->SetEnabled(false);
    Init();
}

engine::GameObject* FlowerView::PlaceModel(int lvl) {
    engine::GameObject* model = _poolObject->AddFlower(lvl, IsFlower());
    if (!model) return nullptr;
    engine::Transform& t = model->GetTransform();
    t.SetParent(_model, true);
    t.SetLocalPosition(engine::Vector3(0.f));
    t.SetLocalScale(engine::Vector3(1.f));
    return model;
}

void FlowerView::Init() {
    engine::GameObject* model = PlaceModel(1);
    // The hive's 45 degrees sit on the container, which swaps do not turn, so later hive models
    // placed at local 0 keep that heading.
    if (!IsFlower()) {
        _model->SetLocalEulerAngles(engine::Vector3(0, 45, 0));
        return;
    }
    if (model) model->GetTransform().SetLocalEulerAngles(engine::Vector3(0, RandomTurn(), 0));
}

void FlowerView::Upgrade(int targetLvl) {
    engine::TweenService& tweens = engine::Engine::Current().Tweens();
    // Shrink and delay share _speedTime: at 0.25 the swap falls due at 0.25 s and the spring back
    // ends at 0.5 s.
    _tweens.Add(tweens.Scale(_model, engine::Vector3(0.f), _speedTime));
    _tweens.Add(tweens, tweens.DelayedCall(_speedTime, [this, targetLvl] { SwapModels(targetLvl); }));
}

void FlowerView::SwapModels(int lvl) {
    if (_model->GetChildCount() > 0) _poolObject->RemoveObject(PoolType::Flower, &_model->GetChild(0)->GetGameObject());
    if (engine::GameObject* model = PlaceModel(lvl))
        model->GetTransform().SetLocalEulerAngles(engine::Vector3(0, IsFlower() ? RandomTurn() : 0.f, 0));
    // Runs even when no model was placed, or the container would stay at scale 0.
    engine::TweenService& tweens = engine::Engine::Current().Tweens();
    _tweens.Add(tweens.Sequence())
        .Append(tweens.Scale(_model, engine::Vector3(1.f), _speedTime))
        .SetEase(engine::Ease::OutElastic);
}

void FlowerView::OnDestroy() { _tweens.KillAll(); }

}  // namespace Flowers
