#pragma once
// The short text of a coin amount shown everywhere in the interface: 950, 12.3K, 4.5M. One
// decimal above a thousand, none below, halves to even, always "." as the decimal point.

#include <string>

namespace Coins {

class CoinTranslate {
public:
    static inline const float _million = 1000000.f;
    static inline const float _thousand = 1000.f;
    static inline const int _valueAfterDots = 1;

    // The quotient is taken in single precision, so 1350000 shows 1.4M but 1050000 shows 1M.
    static std::string GetTranslateCoin(float count);
};

}  // namespace Coins
