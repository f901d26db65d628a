#include "economy/CoinView.h"

#include <cassert>

#include "economy/CoinData.h"
#include "economy/CoinTranslate.h"
#include "engine/Ui.h"

namespace Coins {

void CoinView::Awake() {
    assert(_coinData && _coin && "the coin label needs its wallet and its text");
    _updateView = engine::Callback::Of<&CoinView::UpdateCoin>(this);
    _coinData->AddUpdateView(_updateView);
    UpdateCoin();
}

void CoinView::OnDestroy() {
    if (_coinData && _updateView) _coinData->RemoveUpdateView(_updateView);
}

void CoinView::UpdateCoin() { _coin->SetText(CoinTranslate::GetTranslateCoin(_coinData->GetCoin())); }

}  // namespace Coins
