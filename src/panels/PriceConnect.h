#pragma once
// The connection price tag: while a drag hovers a node it shows what connecting to that node
// costs at the node's screen point, in its affordable or unaffordable variant, tested against
// the wallet every frame.

#include "engine/Math.h"
#include "engine/Scene.h"

namespace engine {
class Camera;
class Text;
}  // namespace engine
namespace Coins {
class CoinData;
}
class UiData;

class PriceConnect : public engine::Component {
public:
    // Set in the editor.
    Coins::CoinData* _coinData = nullptr;
    UiData* _uiData = nullptr;
    engine::Text* _price = nullptr;
    engine::GameObject* _truePrice = nullptr;
    engine::GameObject* _falsePrice = nullptr;
    engine::Transform* _model = nullptr;
    float _speedTime = 0.15f;

    void ListRequired(engine::RequiredRefs& refs) const override;
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // Called every frame of a hover, so the tag follows the node when the view moves.
    void Show(float price, const engine::Vector3& pos);
    void Hide();

    float GetTargetPrice() const { return _targetPrice; }

private:
    engine::Camera* _camera = nullptr;
    float _targetPrice = 0.f;
};
