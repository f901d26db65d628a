#include "economy/CoinData.h"

#include <algorithm>
#include <limits>

#include "engine/Engine.h"
#include "engine/PrefsStore.h"

namespace Coins {

namespace {
engine::PrefsStore& Prefs() { return engine::Engine::Current().Prefs(); }
}  // namespace

void CoinData::Init() { _updateCoinView.clear(); }

void CoinData::IncreaseCoins(float count) {
    // Kept finite: the store cannot hold an infinite amount, and the wallet never needs one.
    Prefs().SetFloat(_nameCoin, std::clamp(GetCoin() + count, 0.f, std::numeric_limits<float>::max()));
    UpdateViewers();
}

float CoinData::GetCoin() const { return Prefs().GetFloat(_nameCoin, _defaultValue); }

void CoinData::AddUpdateView(const engine::Callback& viewer) {
    if (Find(viewer) == _updateCoinView.end())
        _updateCoinView.push_back(std::make_shared<const engine::Callback>(viewer));
}

void CoinData::RemoveUpdateView(const engine::Callback& viewer) {
    auto it = Find(viewer);
    if (it != _updateCoinView.end()) _updateCoinView.erase(it);
}

CoinData::ViewerList::iterator CoinData::Find(const engine::Callback& viewer) {
    return std::find_if(_updateCoinView.begin(), _updateCoinView.end(),
                        [&](const auto& entry) { return *entry == viewer; });
}

// Viewers may add or remove viewers while they run: the length is read again before every step,
// so an added one runs in this pass and the one after a self-removing viewer waits for the next.
// Each entry is held by its own reference while it runs, because the list may move or drop it.
void CoinData::UpdateViewers() {
    for (size_t i = 0; i < _updateCoinView.size(); ++i) {
        const std::shared_ptr<const engine::Callback> viewer = _updateCoinView[i];
        if (*viewer) (*viewer)();
    }
}

}  // namespace Coins
