#pragma once
// The lock on a waiting tile's price label: open and fully opaque while the wallet can pay the
// price, closed and half transparent while it cannot. It follows the wallet exactly while the
// label is shown.

#include "engine/Callback.h"
#include "engine/Scene.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
namespace Coins {
class CoinData;
}

namespace Hex {

class Hex;

class HexPriceUpdater : public engine::Component {
public:
    // Set in the editor.
    Coins::CoinData* _coinData = nullptr;
    Hex* _hex = nullptr;
    engine::GameObject* _lockClose = nullptr;
    engine::GameObject* _lockOpen = nullptr;
    engine::Text* _text = nullptr;
    engine::Image* _coinImg = nullptr;

    void ListRequired(engine::RequiredRefs& refs) const override;
    void Awake() override;
    // Copies the tile's price once per showing: a waiting tile's price never changes.
    void OnEnable() override;
    void OnDisable() override;

private:
    void CheckLock();

    float _priceOpen = 0;
    engine::Callback _updater;
    float _minAlpha = 0.5f;
    float _maxAlpha = 1.f;
};

}  // namespace Hex
