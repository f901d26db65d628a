#pragma once
// Shows the model of a node's level under the model container, and swaps it when the level
// changes: the container shrinks to nothing, the new model goes in, the container springs back.

#include "engine/Scene.h"
#include "engine/Tween.h"

class PoolObject;

namespace engine {
class MeshRenderer;
}

namespace Flowers {

class Flower;

class FlowerView : public engine::Component {
public:
    // Set in the editor.
    PoolObject* _poolObject = nullptr;
    // Its `_isHive` picks the hive's model list or the flower's.
    Flower* _flower = nullptr;
    // Rest scale (1, 1, 1).
    engine::Transform* _model = nullptr;
    // The template's placeholder, hidden on creation.
    engine::MeshRenderer* _meshRenderer = nullptr;
    float _speedTime = 0.25f;

    void ListRequired(engine::RequiredRefs& refs) const override;
    // Shows the level-1 model, whatever the level is: the restore's steps swap in the rest.
    void Awake() override;
    // Level steps that fall due together swap in order, so the last one's model stays.
    void Upgrade(int targetLvl);
    // Stops the swaps under way.
    void OnDestroy() override;

private:
    void Init();
    void SwapModels(int lvl);
    // Spawns the level's model under the container; none when the model list has no entry.
    engine::GameObject* PlaceModel(int lvl);
    bool IsFlower() const;

    engine::TweenGroup _tweens;
};

}  // namespace Flowers
