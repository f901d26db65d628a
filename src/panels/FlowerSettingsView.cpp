/*
 * Runs the panel as a cycle: Show fills and opens it, the button leads to Buy or Hide, and Hide
 * shrinks the model and schedules its deactivation. The price read in Show is kept in _priceLvlUp,
 * which the label, the affordability tests and the charge share. When that price is out of reach
 * _updatePrice is subscribed to the wallet, and _hideModel holds the pending deactivation so that
 * a reopening can cancel it.
 */
#include "panels/FlowerSettingsView.h"

#include <string>

#include "economy/CoinData.h"
#include "economy/CoinTranslate.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "flowers/FlowerSettings.h"
#include "panels/UiData.h"
#include "tutorial/TutorData.h"

void FlowerSettingsView::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_tutorData", _tutorData);
    refs.Need("_uiData", _uiData);
    refs.Need("_coinData", _coinData);
    refs.Need("_lvl", _lvl);
    refs.Need("_name", _name);
    refs.Need("_priceUpgrade", _priceUpgrade);
    refs.Need("_model", _model);
    refs.Need("_upgrade", _upgrade);
    refs.Need("_maxInfo", _maxInfo);
    refs.Need("_priceInfo", _priceInfo);
}

void FlowerSettingsView::Awake() {
    _uiData->FlowerSettingsView = this;
    _model->SetLocalScale(engine::Vector3(0.f));
    // Kept as a member so that subscribing and unsubscribing pass the same callback.
    _updatePrice = engine::Callback::Of<&FlowerSettingsView::UpdatePrice>(this);
    _model->GetGameObject().SetActive(false);
}

void FlowerSettingsView::OnDestroy() {
    engine::Engine& engine = engine::Engine::Current();
    // The delayed call captures this, so it must not fire once the component is gone.
    engine.Tweens().Kill(_hideModel);
    engine.Tweens().KillTarget(_model);
    _coinData->RemoveUpdateView(_updatePrice);
    // Another instance may have entered itself since; only the panel's own entry is cleared.
    if (_uiData->FlowerSettingsView == this) _uiData->FlowerSettingsView = nullptr;
}

void FlowerSettingsView::Show(Flowers::FlowerSettings* flowerSettings) {
    if (_tutorData->IsEnableTutor()) _tutorData->DoneTutor();
    engine::TweenService& tweens = engine::Engine::Current().Tweens();
    // A panel reopened while closing still has a shrink tween and a pending HideModel. With 0.2 s,
    // a Hide at 0 and a Show at 0.1 would otherwise end with the model switched off at 0.2.
    tweens.KillTarget(_model);
    tweens.Kill(_hideModel);
    _hideModel = {};
    _model->GetGameObject().SetActive(true);
    if (!_camera) _camera = engine::Engine::Current().GetMainCamera();
    // Placed once at the node's screen point; it does not follow the node.
    GetTransform().SetPosition(_camera->WorldToScreenPoint(flowerSettings->GetTransform().GetPosition()));
    _flowerSettings = flowerSettings;
    const int lvl = flowerSettings->GetLvl();
    const int maxLvl = flowerSettings->GetMaxLvl();
    _lvl->SetText(std::to_string(lvl) + "/" + std::to_string(maxLvl));
    _name->SetText(flowerSettings->GetName());
    tweens.Scale(_model, engine::Vector3(1.f), _speedTime).SetTarget(_model);
    _priceLvlUp = flowerSettings->GetPriceUpLvl();

    engine::ButtonClickedEvent& click = _upgrade->OnClick();
    // Listeners would pile up over repeated calls, and one click would then run several of them.
    click.RemoveAllListeners();
    if (lvl == maxLvl) {
        _priceUpgrade->SetText("MAX");
        _maxInfo->SetActive(true);
        _priceInfo->SetActive(false);
        click.AddListener(engine::Callback::Of<&FlowerSettingsView::Hide>(this));
        // An earlier node that was too expensive may have left the button disabled.
        _upgrade->SetInteractable(true);
        return;
    }
    _maxInfo->SetActive(false);
    _priceInfo->SetActive(true);
    _priceUpgrade->SetText(Coins::CoinTranslate::GetTranslateCoin(_priceLvlUp));
    click.AddListener(engine::Callback::Of<&FlowerSettingsView::Buy>(this));
    if (_coinData->GetCoin() >= _priceLvlUp)
        _upgrade->SetInteractable(true);
    else
        WaitForPrice();
}

void FlowerSettingsView::WaitForPrice() {
    _upgrade->SetInteractable(false);
    _coinData->AddUpdateView(_updatePrice);
}

void FlowerSettingsView::Buy() {
    // The button stays enabled once the price was reached, also if the wallet dropped since:
    // such a click must not level the node up for less.
    if (_coinData->GetCoin() < _priceLvlUp) {
        // UpdatePrice unsubscribed itself when the price was reached, so the panel has to
        // subscribe again to hear of the next rise.
        WaitForPrice();
        return;
    }
    _flowerSettings->Upgrade();
    Hide();
    // The charge uses the price read in Show, so a new price set by the upgrade does not change
    // it. Hide has already dropped the wallet subscription by now.
    WriteOffCoins();
}

void FlowerSettingsView::Hide() {
    engine::TweenService& tweens = engine::Engine::Current().Tweens();
    tweens.Scale(_model, engine::Vector3(0.f), _speedTime).SetTarget(_model);
    _coinData->RemoveUpdateView(_updatePrice);
    // A second Hide replaces the pending call instead of leaving two.
    tweens.Kill(_hideModel);
    // The delay equals the tween's length, so the model stays active while it shrinks.
    _hideModel = tweens.DelayedCall(_speedTime, [this] { HideModel(); });
}

void FlowerSettingsView::HideModel() {
    _hideModel = {};
    _model->GetGameObject().SetActive(false);
}

void FlowerSettingsView::UpdatePrice() {
    // An exact match is enough: a wallet of 50 enables a price of 50.
    if (_coinData->GetCoin() >= _priceLvlUp) {
        _upgrade->SetInteractable(true);
        _coinData->RemoveUpdateView(_updatePrice);
    }
}

// Spending is an increase by a negative amount: a price of 50 passes -50.
void FlowerSettingsView::WriteOffCoins() { _coinData->IncreaseCoins(-_priceLvlUp); }
