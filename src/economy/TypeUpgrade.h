#pragma once
// The two global upgrades. The value names are part of the stored keys (LvlIncome, LvlSpeed).

namespace Coins {

enum class TypeUpgrade { Income = 0, Speed = 1 };

constexpr const char* GetName(TypeUpgrade type) { return type == TypeUpgrade::Income ? "Income" : "Speed"; }

}  // namespace Coins
