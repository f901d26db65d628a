#include "hexmap/HexChecker.h"

#include "hexmap/Hex.h"

namespace Hex {

void HexChecker::Connected(Flowers::Flower* /*flower*/) {
    if (_hex) _hex->OpenNeighbours();
}

void HexChecker::IncreaseTargetCount(Flowers::Flower* flower) { _allTargets.push_back(flower); }

void HexChecker::ResetCount() { _allTargets.clear(); }

}  // namespace Hex
