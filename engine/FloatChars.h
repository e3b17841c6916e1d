#pragma once
// The shortest decimal text of a float that reads back as the same float, exactly as
// std::to_chars writes it: `shortest_text` as to_chars(first, last, v) (fixed or scientific,
// whichever is shorter, fixed on a tie; a whole number in fixed form is its exact value, so
// 123456792.f is "123456792"), `shortest_scientific` as to_chars(..., chars_format::scientific)
// ("1.2345679e+08"). NaN and the infinities are "nan", "-nan", "inf", "-inf".
//
// Where the standard library has the floating-point std::to_chars it is used; the fallback
// (libc++ 13, the web build) is printf's correctly rounded digits at growing precision, checked
// against strtof and the neighbouring digit strings, and is tested against std::to_chars.
#include <string>

namespace tt {

std::string shortest_text(float v);
std::string shortest_scientific(float v);

namespace detail {
std::string shortest_text_fallback(float v);
std::string shortest_scientific_fallback(float v);
}  // namespace detail

}  // namespace tt
