#include "telegram/value_conversion.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace lumitel {

namespace {

// The "C" locale's isspace, independent of the process locale.
constexpr bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipSpace(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    return i;
}

// DecimalToReal, where the EIS 5 types read every comma as a point.
double ParseReal(std::string_view text, bool commaIsPoint) {
    auto at = [&](std::size_t i) {
        char c = i < text.size() ? text[i] : '\0';
        return commaIsPoint && c == ',' ? '.' : c;
    };
    std::size_t i = SkipSpace(text);
    bool negative = false;
    if (at(i) == '+' || at(i) == '-') negative = at(i++) == '-';

    const std::size_t begin = i;
    std::size_t digits = 0;
    // The decimal magnitude of the leading digit, counted from the point,
    // tells overflow from underflow when from_chars gives up.
    std::int64_t leadMagnitude = 0;
    bool seenPoint = false;
    bool seenSignificant = false;
    bool rewrite = false;  // from_chars cannot take the text as it stands
    // The digits as a whole number, while they fit, for the exact fast path.
    std::uint64_t mantissa = 0;
    int significantDigits = 0;
    int fractionDigits = 0;
    for (;; ++i) {
        char c = at(i);
        if (IsDigit(c)) {
            ++digits;
            seenSignificant = seenSignificant || c != '0';
            if (!seenPoint && seenSignificant) ++leadMagnitude;
            if (seenPoint && !seenSignificant) --leadMagnitude;
            bool kept = seenSignificant && ++significantDigits <= 19;
            if (kept) mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            if (seenPoint && (kept || !seenSignificant)) ++fractionDigits;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
            rewrite = rewrite || text[i] == ',';
        } else {
            break;
        }
    }
    if (digits == 0) return 0.0;

    std::size_t end = i;
    std::int64_t exponent = 0;
    char letter = at(i);
    if (letter == 'e' || letter == 'E' || letter == 'd' || letter == 'D') {
        std::size_t j = i + 1;
        bool negativeExponent = false;
        if (at(j) == '+' || at(j) == '-') negativeExponent = at(j++) == '-';
        if (IsDigit(at(j))) {
            for (; IsDigit(at(j)); ++j) {
                // Far beyond any double's range; keeps the sum below finite.
                if (exponent < 1'000'000'000) exponent = exponent * 10 + (at(j) - '0');
            }
            if (negativeExponent) exponent = -exponent;
            end = j;
            rewrite = rewrite || letter == 'd' || letter == 'D';
        }
    }

    // Clinger's fast path: a mantissa below 2^53 and a power of ten up to
    // 10^22 are both exact doubles, so one multiplication or division
    // rounds correctly.
    static constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    std::int64_t scale = exponent - fractionDigits;
    if (significantDigits <= 15 && scale >= -22 && scale <= 22) {
        double value = static_cast<double>(mantissa);
        value = scale < 0 ? value / powersOfTen[-scale] : value * powersOfTen[scale];
        return negative ? -value : value;
    }

    std::string_view number = text.substr(begin, end - begin);
    std::string rewritten;
    if (rewrite) {
        rewritten.assign(number);
        for (char& c : rewritten) {
            if (c == ',') c = '.';
            if (c == 'd' || c == 'D') c = 'e';
        }
        number = rewritten;
    }
    double value = 0.0;
    auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        value = leadMagnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

}  // namespace

std::int32_t DecimalToInt(std::string_view text) {
    std::size_t i = SkipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::uint32_t value = 0;  // unsigned, so overflow wraps as defined
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    }
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}

double DecimalToReal(std::string_view text) { return ParseReal(text, false); }

std::uint16_t EncodeEis5Float(double value) {
    double y = value * 100.0;
    if (std::isnan(y)) return 0;
    bool negative = y < 0.0;
    double m = std::fabs(y);
    int exponent = 0;
    while (m >= 2047.0 && exponent < 16) {
        m *= 0.5;
        ++exponent;
    }
    if (exponent == 16) {
        // 0x7FFE is 2046 * 2^15, 0xF802 is -2046 * 2^15: the largest words
        // of each sign that the format holds.
        return negative ? 0xF802 : 0x7FFE;
    }
    auto mantissa = static_cast<std::uint16_t>(m);  // truncated, 0..2046
    if (!negative) return static_cast<std::uint16_t>(exponent * 2048 + mantissa);
    if (mantissa == 0) return 0;
    return static_cast<std::uint16_t>(0x8000 + exponent * 2048 + ((0u - mantissa) & 0x7FF));
}

std::uint16_t ConvertValue(std::uint32_t typeCode, std::string_view valueText) {
    if (typeCode == 0x10) return DecimalToInt(valueText) != 0 ? 1 : 0;
    if (typeCode == 0x20) return static_cast<std::uint16_t>(DecimalToInt(valueText) & 0x0F);
    if (typeCode >= 0x5000 && typeCode <= 0x5FFF) {
        return SwapBytes16(EncodeEis5Float(ParseReal(valueText, true)));
    }
    if (typeCode == 0x6001 || typeCode == 0x6002) {
        // Cut to 16 bits before the limit, so 65586 counts as 50.
        std::uint32_t v = static_cast<std::uint32_t>(DecimalToInt(valueText)) & 0xFFFF;
        if (v > 100) v = 100;
        return static_cast<std::uint16_t>(v * 255 / 100);
    }
    if (typeCode == 0x6003) {
        std::uint32_t v = static_cast<std::uint32_t>(DecimalToInt(valueText));
        if (v > 360) v = 360;
        return static_cast<std::uint16_t>(v * 255 / 360);
    }
    if (typeCode == 0x6100 || typeCode == 0x6101) {
        return static_cast<std::uint16_t>(DecimalToInt(valueText) & 0xFF);
    }
    if (typeCode == 0x10000 || typeCode == 0x10001) {
        return SwapBytes16(static_cast<std::uint16_t>(DecimalToInt(valueText)));
    }
    // 0x70..0x80, 0xF000..0xFFFF and every other code ignore the value.
    return 0;
}

}  // namespace lumitel
