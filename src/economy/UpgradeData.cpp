#include "economy/UpgradeData.h"

namespace Coins {

// Anything that is not income is speed.
float UpgradeData::GetDefaultValue(TypeUpgrade typeUpgrade) const {
    return typeUpgrade == TypeUpgrade::Income ? _defaultValueIncome : _defaultValueSpeed;
}

}  // namespace Coins
