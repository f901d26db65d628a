#include "economy/CoinTranslate.h"

#include <charconv>
#include <cmath>

namespace Coins {

std::string CoinTranslate::GetTranslateCoin(float count) {
    float value = count;
    int digits = 0;
    const char* suffix = "";
    if (count > _million) {
        value = count / _million;
        digits = _valueAfterDots;
        suffix = "M";
    } else if (count > _thousand) {
        value = count / _thousand;
        digits = _valueAfterDots;
        suffix = "K";
    }

    // nearbyint in the default rounding mode sends exact halves to the even neighbour.
    const double scale = std::pow(10.0, digits);
    double rounded = std::nearbyint(static_cast<double>(value) * scale) / scale;
    if (rounded == 0) rounded = 0;  // no "-0" for a small negative amount

    // to_chars, unlike printf and streams, ignores the regional setting: the decimal point stays
    // a point under a decimal-comma locale, and there are never thousands separators.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::general, 15);
    return std::string(buffer, result.ptr) + suffix;
}

}  // namespace Coins
