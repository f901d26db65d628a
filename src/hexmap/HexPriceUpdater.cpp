/*
 * Between OnEnable and OnDisable it is subscribed to the wallet, and CheckLock runs on each wallet
 * update as well as once at enabling.
 */
#include "hexmap/HexPriceUpdater.h"

#include "economy/CoinData.h"
#include "engine/Ui.h"
#include "hexmap/Hex.h"

namespace Hex {

void HexPriceUpdater::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_coinData", _coinData);
    refs.Need("_hex", _hex);
    refs.Need("_lockClose", _lockClose);
    refs.Need("_lockOpen", _lockOpen);
    refs.Need("_text", _text);
    refs.Need("_coinImg", _coinImg);
}

// Built once and kept, so that OnDisable hands back the same callback that OnEnable registered.
void HexPriceUpdater::Awake() { _updater = engine::Callback::Of<&HexPriceUpdater::CheckLock>(this); }

void HexPriceUpdater::OnEnable() {
    _priceOpen = _hex->GetPrice();
    _coinData->AddUpdateView(_updater);
    CheckLock();
}

void HexPriceUpdater::OnDisable() { _coinData->RemoveUpdateView(_updater); }

void HexPriceUpdater::CheckLock() {
    // Exactly enough counts as affordable: 50 coins open the lock on a price of 50.
    const bool affordable = _coinData->GetCoin() >= _priceOpen;
    _lockClose->SetActive(!affordable);
    _lockOpen->SetActive(affordable);
    const float alpha = affordable ? _maxAlpha : _minAlpha;
    engine::Color coin = _coinImg->GetColor();
    coin.a = alpha;
    _coinImg->SetColor(coin);
    engine::Color text = _text->GetColor();
    text.a = alpha;
    _text->SetColor(text);
}

}  // namespace Hex
