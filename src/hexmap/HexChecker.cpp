/*
 * Keeps a two-way link between a tile's tracker and its flowers: Forget removes a leaving flower,
 * and OnDestroy makes the remaining holders let go.
 */
#include "hexmap/HexChecker.h"

#include <algorithm>

#include "flowers/Flower.h"
#include "hexmap/Hex.h"

namespace Hex {

void HexChecker::Connected(Flowers::Flower* /*flower*/) {
    if (_hex) _hex->OpenNeighbours();
}

void HexChecker::IncreaseTargetCount(Flowers::Flower* flower) { _allTargets.push_back(flower); }

void HexChecker::AddHolder(Flowers::Flower* flower) {
    if (flower && std::find(_holders.begin(), _holders.end(), flower) == _holders.end()) _holders.push_back(flower);
}

void HexChecker::Forget(const Flowers::Flower* flower) {
    std::erase(_holders, flower);
    std::erase(_allTargets, flower);
}

void HexChecker::OnDestroy() {
    // The loop walks the live list, so ForgetHexChecker must not call back into Forget or
    // AddHolder.
    for (Flowers::Flower* holder : _holders)
        if (!holder->GetGameObject().IsDestroyed()) holder->ForgetHexChecker(this);
    _holders.clear();
}

void HexChecker::ResetCount() { _allTargets.clear(); }

}  // namespace Hex
