#include "engine/FloatChars.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tt {

namespace {

struct Decimal {
    bool negative = false;
    std::string digits;  // no leading or trailing zeros, at least one digit
    int exponent = 0;    // scientific: value = d1.d2d3... * 10^exponent
};

struct Digits {
    uint64_t m = 0;  // p digits, or p + 1 after a carry, or p - 1 after a borrow
    int e = 0;       // value = m * 10^(e - p + 1)
    int p = 0;
};

bool reads_back(const Digits& d, float v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%llue%d", static_cast<unsigned long long>(d.m), d.e - d.p + 1);
    return std::strtof(buf, nullptr) == std::fabs(v);
}

// The p-digit decimal that reads back as v and is nearest to it, if there is one. printf rounds
// correctly, so its p digits are the nearest of all; only when those miss (at a power of two the
// float's interval is lopsided) may a neighbour one step away still be inside.
bool nearest_reading_back(float v, double x, int p, Digits& out) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*e", p - 1, x);
    char* e_at = std::strchr(buf, 'e');
    Digits d{0, std::atoi(e_at + 1), p};
    for (const char* c = buf; c < e_at; ++c)
        if (*c >= '0' && *c <= '9') d.m = d.m * 10 + static_cast<uint64_t>(*c - '0');
    if (std::strtof(buf, nullptr) == std::fabs(v)) {
        out = d;
        return true;
    }
    for (uint64_t cand : {d.m - 1, d.m + 1}) {
        Digits n{cand, d.e, p};
        if (cand > 0 && reads_back(n, v)) {
            out = n;
            return true;
        }
    }
    return false;
}

// The shortest digits that read back as v; of several, the nearest to v. Reading back holds for
// every precision from the shortest on, so the precision is found by bisection.
Decimal shortest(float v) {
    const double x = std::fabs(static_cast<double>(v));
    if (x == 0) return {std::signbit(v), "0", 0};
    Digits best;
    int lo = 1, hi = 9;  // nine digits always read back
    nearest_reading_back(v, x, hi, best);
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        Digits d;
        if (nearest_reading_back(v, x, mid, d)) {
            best = d;
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    std::string digits = std::to_string(best.m);
    Decimal out{std::signbit(v), {}, best.e + static_cast<int>(digits.size()) - best.p};
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    out.digits = std::move(digits);
    return out;
}

const char* special(float v) {
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    return nullptr;
}

std::string scientific(const Decimal& d) {
    std::string out = d.negative ? "-" : "";
    out += d.digits[0];
    if (d.digits.size() > 1) {
        out += '.';
        out.append(d.digits, 1);
    }
    const int a = std::abs(d.exponent);
    out += d.exponent < 0 ? "e-" : "e+";
    if (a < 10) out += '0';
    out += std::to_string(a);
    return out;
}

}  // namespace

namespace detail {

std::string shortest_scientific_fallback(float v) {
    if (const char* s = special(v)) return s;
    return scientific(shortest(v));
}

std::string shortest_text_fallback(float v) {
    if (const char* s = special(v)) return s;
    const Decimal d = shortest(v);
    const std::string sci = scientific(d);
    const int n = static_cast<int>(d.digits.size());
    const size_t sign = d.negative ? 1 : 0;
    size_t fixed_len;
    if (d.exponent < 0)
        fixed_len = sign + 2 + static_cast<size_t>(-d.exponent - 1) + n;  // 0.00ddd
    else if (n <= d.exponent + 1)
        fixed_len = sign + static_cast<size_t>(d.exponent) + 1;  // a whole number
    else
        fixed_len = sign + n + 1;  // ddd.ddd
    if (sci.size() < fixed_len) return sci;
    std::string out = d.negative ? "-" : "";
    if (d.exponent < 0) {
        out += "0." + std::string(static_cast<size_t>(-d.exponent - 1), '0') + d.digits;
    } else if (n <= d.exponent + 1) {
        // The exact whole number, not the shortest digits padded with zeros.
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.0f", std::fabs(static_cast<double>(v)));
        out += buf;
    } else {
        out.append(d.digits, 0, static_cast<size_t>(d.exponent) + 1);
        out += '.';
        out.append(d.digits, static_cast<size_t>(d.exponent) + 1);
    }
    return out;
}

}  // namespace detail

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
std::string shortest_text(float v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
std::string shortest_scientific(float v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    return std::string(buf, r.ptr);
}
#else
std::string shortest_text(float v) {
    return detail::shortest_text_fallback(v);
}
std::string shortest_scientific(float v) {
    return detail::shortest_scientific_fallback(v);
}
#endif

}  // namespace tt
