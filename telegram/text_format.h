#pragma once

#include <cstdint>

namespace lumitel {

// The "C" locale's isspace, whatever the process locale is.
constexpr bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// printf's "%0*d" into a buffer, without its locale; returns the new end.
// The buffer takes at least 21 characters, or minDigits + 1.
inline char* WriteDecimal(char* out, long long value, int minDigits = 1) {
    char digits[20];
    bool negative = value < 0;
    auto magnitude = negative ? 0ull - static_cast<unsigned long long>(value)
                              : static_cast<unsigned long long>(value);
    char* start = digits + sizeof digits;
    do {
        *--start = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) *out++ = '-';
    for (auto width = digits + sizeof digits - start; width < minDigits; ++width) *out++ = '0';
    for (char* d = start; d != digits + sizeof digits; ++d) *out++ = *d;
    return out;
}

// printf's "%04X" or "%04x" of a 16-bit word; returns the new end.
inline char* WriteHex4(char* out, std::uint16_t word, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    for (int shift = 12; shift >= 0; shift -= 4) *out++ = digits[(word >> shift) & 0xF];
    return out;
}

}  // namespace lumitel
