#pragma once
// The label that shows the wallet in the compact coin text, refreshed on every change.

#include "engine/Callback.h"
#include "engine/Scene.h"

namespace engine {
class Text;
}

namespace Coins {

class CoinData;

class CoinView : public engine::Component {
public:
    // Set in the editor.
    CoinData* _coinData = nullptr;
    engine::Text* _coin = nullptr;

    void ListRequired(engine::RequiredRefs& refs) const override;
    // Registers with the wallet for the label's whole life; hiding the label does not
    // unregister it.
    void Awake() override;
    // The wallet outlives the scene: a destroyed label must not stay on its list until the next
    // start-up empties it.
    void OnDestroy() override;

private:
    void UpdateCoin();

    engine::Callback _updateView;
};

}  // namespace Coins
