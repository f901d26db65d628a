/*
 * Show stores the price, places the tag and enables the component; Update then picks the variant
 * from the wallet and that price, and Hide disables the component again. Visibility itself comes
 * from the scale of _model, which starts at zero.
 */
#include "panels/PriceConnect.h"

#include "economy/CoinData.h"
#include "economy/CoinTranslate.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Tween.h"
#include "engine/Ui.h"
#include "panels/UiData.h"

void PriceConnect::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_coinData", _coinData);
    refs.Need("_uiData", _uiData);
    refs.Need("_price", _price);
    refs.Need("_truePrice", _truePrice);
    refs.Need("_falsePrice", _falsePrice);
    refs.Need("_model", _model);
}

void PriceConnect::Awake() {
    _uiData->PriceConnect = this;
    _model->SetLocalScale(engine::Vector3(0.f));
    SetEnabled(false);
}

void PriceConnect::OnDestroy() {
    // A scale tween may still be running on the model when the tag goes.
    engine::Engine::Current().Tweens().KillTarget(_model);
    if (_uiData->PriceConnect == this) _uiData->PriceConnect = nullptr;
}

void PriceConnect::Show(float price, const engine::Vector3& pos) {
    if (!_camera) _camera = engine::Engine::Current().GetMainCamera();
    GetTransform().SetPosition(_camera->WorldToScreenPoint(pos));
    engine::Engine::Current().Tweens().Scale(_model, engine::Vector3(1.f), _speedTime);
    // The text is rebuilt only for a new price, as this runs every hover frame. The empty test
    // covers a first price of 0, which equals the initial _targetPrice.
    if (price != _targetPrice || _price->GetText().empty())
        _price->SetText(Coins::CoinTranslate::GetTranslateCoin(price));
    _targetPrice = price;
    SetEnabled(true);
}

void PriceConnect::Update() {
    // A wallet that exactly matches the price counts as enough.
    const bool enough = _coinData->GetCoin() >= _targetPrice;
    _truePrice->SetActive(enough);
    _falsePrice->SetActive(!enough);
}

void PriceConnect::Hide() {
    engine::Engine::Current().Tweens().Scale(_model, engine::Vector3(0.f), _speedTime);
    SetEnabled(false);
}
