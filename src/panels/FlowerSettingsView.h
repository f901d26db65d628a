#pragma once
// The flower upgrade panel: a tap on a node opens it over that node, with the node's level out
// of its maximum, its name, and the price of the next level or "MAX". Its one button buys the
// level-up and closes the panel; at the maximum it only closes it. Below the maximum the button
// is enabled while the wallet holds the price; otherwise the panel listens to the wallet and
// enables it as soon as the price is reached.

#include "engine/Callback.h"
#include "engine/Scene.h"
#include "engine/Tween.h"

namespace engine {
class Button;
class Camera;
class Text;
}  // namespace engine
namespace Coins {
class CoinData;
}
namespace Flowers {
class FlowerSettings;
}
namespace Tutor {
class TutorData;
}
class UiData;

class FlowerSettingsView : public engine::Component {
public:
    // Set in the editor.
    Tutor::TutorData* _tutorData = nullptr;
    UiData* _uiData = nullptr;
    Coins::CoinData* _coinData = nullptr;
    engine::Text* _lvl = nullptr;
    engine::Text* _name = nullptr;
    engine::Text* _priceUpgrade = nullptr;
    engine::Transform* _model = nullptr;
    float _speedTime = 0.2f;
    engine::Button* _upgrade = nullptr;
    engine::GameObject* _maxInfo = nullptr;
    engine::GameObject* _priceInfo = nullptr;

    void ListRequired(engine::RequiredRefs& refs) const override;
    void Awake() override;
    void OnDestroy() override;

    void Show(Flowers::FlowerSettings* flowerSettings);
    void Hide();

    Flowers::FlowerSettings* GetShown() const { return _flowerSettings; }
    float GetPriceLvlUp() const { return _priceLvlUp; }

private:
    void HideModel();
    void UpdatePrice();
    void WriteOffCoins();
    // The button's click below the maximum: the level-up, the close and the charge, in that
    // order, only while the wallet still holds the price shown.
    void Buy();
    void WaitForPrice();

    engine::Camera* _camera = nullptr;
    engine::Callback _updatePrice;
    float _priceLvlUp = 0.f;
    Flowers::FlowerSettings* _flowerSettings = nullptr;
    engine::TweenHandle _hideModel;
};
