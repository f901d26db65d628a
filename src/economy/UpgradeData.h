#pragma once
// The current global income per arriving bee and bee speed. Not persisted: the upgrade buttons
// work them out from the stored upgrade levels when they are created and after each purchase,
// so a type reads 0 until a button of that type exists.

#include "economy/TypeUpgrade.h"

namespace Coins {

class UpgradeData {
public:
    // Set in the editor: the values at upgrade level 1.
    float _defaultValueSpeed = 0;
    float _defaultValueIncome = 0;

    void SetIncome(float target) { _income = target; }
    float GetIncome() const { return _income; }
    void SetSpeed(float target) { _speed = target; }
    float GetSpeed() const { return _speed; }
    float GetDefaultValue(TypeUpgrade typeUpgrade) const;

private:
    float _income = 0;
    float _speed = 0;
};

}  // namespace Coins
