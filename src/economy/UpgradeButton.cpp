#include "economy/UpgradeButton.h"

#include <cmath>

#include "economy/CoinData.h"
#include "economy/CoinTranslate.h"
#include "economy/UpgradeData.h"
#include "engine/Engine.h"
#include "engine/Haptics.h"
#include "engine/PrefsStore.h"
#include "engine/Tween.h"
#include "engine/Ui.h"
#include "frame/SettingsData.h"
#include "pooling/PoolObject.h"

namespace Coins {

namespace {

engine::PrefsStore& Prefs() { return engine::Engine::Current().Prefs(); }

// `value` grown `level - 1` times by `fraction`, step by step in single precision. A step that
// changes nothing means no later one can, which bounds the loop for a tampered level.
float Grow(float value, float fraction, int level) {
    for (int step = 1; step < level; ++step) {
        const float next = value + value * fraction;
        if (next == value) break;
        value = next;
    }
    return value;
}

}  // namespace

void UpgradeButton::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_poolObject", _poolObject);
    refs.Need("_upgradeData", _upgradeData);
    refs.Need("_coinData", _coinData);
    refs.Need("_price", _price);
    refs.Need("_btn", _btn);
    refs.Need("_secondBack", _secondBack);
}

void UpgradeButton::Awake() {
    _visibleColor = _secondBack->GetColor();
    _nameUpgrade = std::string("Lvl") + GetName(_typeUpgrade);
    _updater = engine::Callback::Of<&UpgradeButton::Init>(this);
    _coinData->AddUpdateView(_updater);
    _btn->OnClick().AddListener(engine::Callback::Of<&UpgradeButton::Buy>(this));
    UpdatePrice();
    UpdateValue();
    Init();
    _price->SetText(CoinTranslate::GetTranslateCoin(_currentPrice));
}

// The wallet outlives the scene: a destroyed button must not stay on its list.
void UpgradeButton::OnDestroy() {
    if (_updater) _coinData->RemoveUpdateView(_updater);
    _tweens.KillAll();
}

int UpgradeButton::GetLevel() const { return Prefs().GetInt(_nameUpgrade, 1); }

void UpgradeButton::UpdatePrice() {
    // Nearest whole coin, exact halves to the even one (the default rounding mode).
    _currentPrice = std::nearbyint(Grow(_defaultPrice, _increasePrice, GetLevel()));
    _price->SetText(CoinTranslate::GetTranslateCoin(_currentPrice));
}

// The value is not rounded: speeds and incomes keep their fractions.
void UpgradeButton::UpdateValue() {
    const float value = Grow(_upgradeData->GetDefaultValue(_typeUpgrade), _increaseValue, GetLevel());
    if (_typeUpgrade == TypeUpgrade::Income)
        _upgradeData->SetIncome(value);
    else
        _upgradeData->SetSpeed(value);
}

void UpgradeButton::Init() {
    const bool available = _currentPrice <= _coinData->GetCoin();
    _btn->SetInteractable(available);
    _secondBack->SetColor(available ? _visibleColor : _btn->GetColors().DisabledColor);
}

// The wallet runs this button's Init while the old price still stands; the new price is checked
// again once it is set.
void UpgradeButton::Buy() {
    _coinData->IncreaseCoins(-_currentPrice);
    Prefs().SetInt(_nameUpgrade, GetLevel() + 1);
    UpdatePrice();
    UpdateValue();
    Init();
    PlayUpgradeSound();
    if (SettingsData::IsEnableVibro()) engine::Engine::Current().GetHaptics().LightImpact();

    // Grows to 1.1 times the scale of this moment and back, so a click during a running press
    // starts from wherever the last one has got to.
    engine::TweenService& tweens = engine::Engine::Current().Tweens();
    engine::Transform* self = &GetTransform();
    _tweens.Add(tweens.Sequence())
        .Append(tweens.Scale(self, self->GetLocalScale() * 1.1f, 0.05f))
        .SetLoops(2, engine::LoopType::Yoyo);
}

// The factory stays silent while sound is switched off.
void UpgradeButton::PlayUpgradeSound() { _poolObject->AddAudio(TypeAudio::Upgrade); }

}  // namespace Coins
