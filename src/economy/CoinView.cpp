/*
 * Keeps a text label equal to the wallet's amount by registering a callback in Awake and removing
 * it in OnDestroy.
 */
#include "economy/CoinView.h"

#include "economy/CoinData.h"
#include "economy/CoinTranslate.h"
#include "engine/Ui.h"

namespace Coins {

void CoinView::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_coinData", _coinData);
    refs.Need("_coin", _coin);
}

void CoinView::Awake() {
    _updateView = engine::Callback::Of<&CoinView::UpdateCoin>(this);
    _coinData->AddUpdateView(_updateView);
    // Registering does not call the viewer, so the first text is set here.
    UpdateCoin();
}

void CoinView::OnDestroy() {
    if (_updateView) _coinData->RemoveUpdateView(_updateView);
}

void CoinView::UpdateCoin() { _coin->SetText(CoinTranslate::GetTranslateCoin(_coinData->GetCoin())); }

}  // namespace Coins
