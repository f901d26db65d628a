#include "hexmap/HexPriceUpdater.h"

#include "economy/CoinData.h"
#include "engine/Ui.h"
#include "hexmap/Hex.h"

namespace Hex {

void HexPriceUpdater::Awake() { _updater = engine::Callback::Of<&HexPriceUpdater::CheckLock>(this); }

void HexPriceUpdater::OnEnable() {
    if (_hex) _priceOpen = _hex->GetPrice();
    if (_coinData) _coinData->AddUpdateView(_updater);
    CheckLock();
}

void HexPriceUpdater::OnDisable() {
    if (_coinData) _coinData->RemoveUpdateView(_updater);
}

void HexPriceUpdater::CheckLock() {
    const bool affordable = _coinData && _coinData->GetCoin() >= _priceOpen;
    if (_lockClose) _lockClose->SetActive(!affordable);
    if (_lockOpen) _lockOpen->SetActive(affordable);
    const float alpha = affordable ? _maxAlpha : _minAlpha;
    if (_coinImg) {
        engine::Color c = _coinImg->GetColor();
        c.a = alpha;
        _coinImg->SetColor(c);
    }
    if (_text) {
        engine::Color c = _text->GetColor();
        c.a = alpha;
        _text->SetColor(c);
    }
}

}  // namespace Hex
