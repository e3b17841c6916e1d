/*
 * Writes a float as text by taking its shortest scientific form apart into sign, digits and
 * exponent, then laying these out as plain or scientific notation. NaN, infinities and signed zero
 * are answered first.
 */
#include "game/presentation/FloatText.h"

#include <cmath>
#include <cstdlib>

#include "engine/FloatChars.h"

namespace game {

std::string float_text(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (v == 0) return std::signbit(v) ? "-0" : "0";
    // Shortest round-trip digits in scientific form: "-d.dddde+XX".
    std::string sci = tt::shortest_scientific(v);
    const bool negative = sci[0] == '-';
    if (negative) sci.erase(0, 1);
    const size_t e = sci.find('e');
    std::string digits = sci.substr(0, e);
    const int exponent = std::atoi(sci.c_str() + e + 1);
    if (digits.size() > 1) digits.erase(1, 1);  // drop the point

    std::string out = negative ? "-" : "";
    // 1.5e9 has exponent 9 and gives "1.5E+09"; the exponent is padded to two digits.
    if (exponent >= 9 || exponent < -4) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        const int a = std::abs(exponent);
        out += exponent < 0 ? "E-" : "E+";
        if (a < 10) out += '0';
        out += std::to_string(a);
        return out;
    }
    if (exponent < 0) {
        // 0.00123 has exponent -3, so two zeros go before "123".
        out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        return out;
    }
    const size_t whole = static_cast<size_t>(exponent) + 1;
    // 1500 has digits "15" and four whole places, so two zeros are added; 1234.5 is split after
    // the fourth digit.
    if (digits.size() <= whole) return out + digits + std::string(whole - digits.size(), '0');
    return out + digits.substr(0, whole) + "." + digits.substr(whole);
}

}  // namespace game
