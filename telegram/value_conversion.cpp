#include "telegram/value_conversion.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

#include "telegram/text_format.h"

namespace lumitel {

namespace {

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

double DecodeEis5Float(std::uint16_t word) {
    int exponent = (word >> 11) & 0x0F;
    int mantissa = word & 0x7FF;
    if ((word & 0x8000) != 0) mantissa -= 0x800;  // bit 15 is the mantissa's sign bit
    // The exact number of hundredths, divided once: the nearest double.
    return static_cast<double>(static_cast<std::int64_t>(mantissa) *
                               (std::int64_t{1} << exponent)) /
           100.0;
}

ValueConversion ValueConversionOf(std::uint32_t typeCode) {
    if (typeCode == 0x10) return ValueConversion::Switch;
    if (typeCode == 0x20) return ValueConversion::DimValue;
    if (typeCode >= 0x5000 && typeCode <= 0x5FFF) return ValueConversion::Eis5Float;
    if (typeCode == 0x6001 || typeCode == 0x6002) return ValueConversion::Percent;
    if (typeCode == 0x6003) return ValueConversion::WindDirection;
    if (typeCode == 0x6100) return ValueConversion::UnsignedByte;
    if (typeCode == 0x6101) return ValueConversion::SignedByte;
    if (typeCode == 0x10000) return ValueConversion::UnsignedWord;
    if (typeCode == 0x10001) return ValueConversion::SignedWord;
    // 0x70..0x80, 0xF000..0xFFFF and every other code ignore the value.
    return ValueConversion::Ignored;
}

std::string_view ValueConversionName(ValueConversion conversion) {
    switch (conversion) {
        case ValueConversion::Switch:
            return "switch";
        case ValueConversion::DimValue:
            return "dim value";
        case ValueConversion::Eis5Float:
            return "EIS 5 float";
        case ValueConversion::Percent:
            return "percent";
        case ValueConversion::WindDirection:
            return "wind direction";
        case ValueConversion::UnsignedByte:
            return "unsigned 8-bit number";
        case ValueConversion::SignedByte:
            return "signed 8-bit number";
        case ValueConversion::UnsignedWord:
            return "unsigned 16-bit number";
        case ValueConversion::SignedWord:
            return "signed 16-bit number";
        case ValueConversion::Ignored:
            break;
    }
    return "value ignored";
}

std::uint16_t ConvertValue(std::uint32_t typeCode, std::string_view valueText) {
    switch (ValueConversionOf(typeCode)) {
        case ValueConversion::Switch:
            return DecimalToInt(valueText) != 0 ? 1 : 0;
        case ValueConversion::DimValue:
            return static_cast<std::uint16_t>(DecimalToInt(valueText) & 0x0F);
        case ValueConversion::Eis5Float:
            return SwapBytes16(EncodeEis5Float(ParseReal(valueText, true)));
        case ValueConversion::Percent: {
            // Cut to 16 bits before the limit, so 65586 counts as 50.
            std::uint32_t v = static_cast<std::uint32_t>(DecimalToInt(valueText)) & 0xFFFF;
            if (v > 100) v = 100;
            return static_cast<std::uint16_t>(v * 255 / 100);
        }
        case ValueConversion::WindDirection: {
            std::uint32_t v = static_cast<std::uint32_t>(DecimalToInt(valueText));
            if (v > 360) v = 360;
            return static_cast<std::uint16_t>(v * 255 / 360);
        }
        case ValueConversion::UnsignedByte:
        case ValueConversion::SignedByte:
            return static_cast<std::uint16_t>(DecimalToInt(valueText) & 0xFF);
        case ValueConversion::UnsignedWord:
        case ValueConversion::SignedWord:
            return SwapBytes16(static_cast<std::uint16_t>(DecimalToInt(valueText)));
        case ValueConversion::Ignored:
            break;
    }
    return 0;
}

namespace {

// A decimal of (mantissa + quarters / 4) * 2^E / 100: exact in at most
// four decimals, shortest form.
std::string Eis5Text(std::uint16_t word, int quarters) {
    int exponent = (word >> 11) & 0x0F;
    int mantissa = word & 0x7FF;
    if ((word & 0x8000) != 0) mantissa -= 0x800;
    std::int64_t magnitude = mantissa < 0 ? -mantissa : mantissa;
    std::int64_t tenThousandths = (magnitude * 4 + quarters) * 25 << exponent;
    std::string text;
    if (mantissa < 0) text += '-';
    text += DecimalText(tenThousandths / 10000);
    char fraction[5];
    WriteDecimal(fraction, tenThousandths % 10000, 4);
    int decimals = 4;
    while (decimals > 0 && fraction[decimals - 1] == '0') --decimals;
    if (decimals > 0) text.append(".").append(fraction, static_cast<std::size_t>(decimals));
    return text;
}

}  // namespace

ValueReading ReadValue(std::uint32_t typeCode, std::uint16_t data) {
    ValueReading reading;
    reading.conversion = ValueConversionOf(typeCode);
    const unsigned byte = data & 0xFF;
    // Texts that may give the word back; ConvertValue has the last word.
    std::string candidates[3];
    switch (reading.conversion) {
        case ValueConversion::Switch:
            reading.value = data & 0x01;
            candidates[0] = DecimalText(data & 0x01);
            break;
        case ValueConversion::DimValue:
            reading.value = data & 0x0F;
            candidates[0] = DecimalText(data & 0x0F);
            break;
        case ValueConversion::Eis5Float: {
            std::uint16_t word = SwapBytes16(data);
            reading.value = DecodeEis5Float(word);
            candidates[0] = Eis5Text(word, 0);
            // The encoder truncates value * 100, which in doubles can fall
            // just short of the mantissa (0.29); a thousandth more stays
            // inside the same mantissa step of at least a hundredth.
            candidates[1] = candidates[0];
            if (candidates[1].find('.') == std::string::npos) candidates[1] += '.';
            while (candidates[1].size() - candidates[1].find('.') < 3) candidates[1] += '0';
            candidates[1] += '1';
            // It halves at 2047, so mantissa 1023 with an exponent above 0
            // comes only from the upper half of its step.
            candidates[2] = Eis5Text(word, 3);
            break;
        }
        case ValueConversion::Percent:
            reading.value = byte * 100.0 / 255.0;
            // The least whole number that scales up to the byte, if one does.
            candidates[0] = DecimalText((byte * 100 + 254) / 255);
            break;
        case ValueConversion::WindDirection:
            reading.value = byte * 360.0 / 255.0;
            candidates[0] = DecimalText((byte * 360 + 254) / 255);
            break;
        case ValueConversion::UnsignedByte:
            reading.value = byte;
            candidates[0] = DecimalText(byte);
            break;
        case ValueConversion::SignedByte:
            reading.value = static_cast<std::int8_t>(byte);
            candidates[0] = DecimalText(static_cast<std::int8_t>(byte));
            break;
        case ValueConversion::UnsignedWord:
            reading.value = SwapBytes16(data);
            candidates[0] = DecimalText(SwapBytes16(data));
            break;
        case ValueConversion::SignedWord:
            reading.value = static_cast<std::int16_t>(SwapBytes16(data));
            candidates[0] = DecimalText(static_cast<std::int16_t>(SwapBytes16(data)));
            break;
        case ValueConversion::Ignored:
            candidates[0] = DecimalText(0);
            break;
    }
    for (std::string& candidate : candidates) {
        if (!candidate.empty() && ConvertValue(typeCode, candidate) == data) {
            reading.valueText = std::move(candidate);
            break;
        }
    }
    return reading;
}

}  // namespace lumitel
