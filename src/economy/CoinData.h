#pragma once
// The coin wallet: one amount in the preferences store, never below 0, and the viewers told of
// every change (labels, price tags, buttons that enable themselves when affordable).

#include <memory>
#include <string>
#include <vector>

#include "engine/Callback.h"

namespace Coins {

class CoinData {
public:
    // The amount a fresh install starts with (set in the editor).
    float _defaultValue = 0;

    // Drops the viewers of a previous scene; start-up calls it before the interface registers.
    void Init();
    // Spending is a negative count. Callers check affordability; the amount stops at 0.
    void IncreaseCoins(float count);
    float GetCoin() const;
    // Each viewer is held once, in registration order.
    void AddUpdateView(const engine::Callback& viewer);
    void RemoveUpdateView(const engine::Callback& viewer);

    // For tests and the developer overlay.
    size_t GetViewerCount() const { return _updateCoinView.size(); }

private:
    using ViewerList = std::vector<std::shared_ptr<const engine::Callback>>;
    void UpdateViewers();
    ViewerList::iterator Find(const engine::Callback& viewer);

    const std::string _nameCoin = "TotalCoin";
    // Shared so that a running viewer outlives its own removal and a move of the list, and a
    // pass copies no callback (coins change on every bee's arrival).
    ViewerList _updateCoinView;
};

}  // namespace Coins
