#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumitel {

// atoi in the "C" locale, wrapping on overflow instead of saturating.
std::int32_t DecimalToInt(std::string_view text);

// atof in the "C" locale, with d/D also taken as exponent letters; the
// result is the nearest double to the recognised number.
double DecimalToReal(std::string_view text);

// The EIS 5 two-byte float word. Values beyond the format saturate at the
// largest word of their sign, so a large temperature never turns negative.
std::uint16_t EncodeEis5Float(double value);

constexpr std::uint16_t SwapBytes16(std::uint16_t word) {
    return static_cast<std::uint16_t>((word & 0xFF) << 8 | word >> 8);
}

// The value an EIS 5 word stands for: 0.01 * M * 2^E, M the 12-bit
// two's-complement mantissa.
double DecodeEis5Float(std::uint16_t word);

// How a type code's value text is read. ConvertValue and ReadValue both go
// by it, so reading a data word back never disagrees with making it.
enum class ValueConversion {
    Switch,         // 0x10: any number but 0 is 1
    DimValue,       // 0x20: the low four bits
    Eis5Float,      // 0x5000..0x5FFF
    Percent,        // 0x6001, 0x6002: 0..100 onto 0..255
    WindDirection,  // 0x6003: 0..360 degrees onto 0..255
    UnsignedByte,   // 0x6100
    SignedByte,     // 0x6101
    UnsignedWord,   // 0x10000
    SignedWord,     // 0x10001
    Ignored,        // every other code: data word 0
};

ValueConversion ValueConversionOf(std::uint32_t typeCode);

// "EIS 5 float", "percent", "signed 16-bit number"...
std::string_view ValueConversionName(ValueConversion conversion);

// The data word of a value text, its bytes in bus order.
std::uint16_t ConvertValue(std::uint32_t typeCode, std::string_view valueText);

// What a data word means for a type: the value it stands for (1 or 0 for
// a switch, percent, degrees, the number...) and a value text that
// ConvertValue turns into exactly this word, empty when no text does
// (0x7FFF as EIS 5, 0x0003 for a switch...).
struct ValueReading {
    ValueConversion conversion = ValueConversion::Ignored;
    double value = 0.0;
    std::string valueText;
};

ValueReading ReadValue(std::uint32_t typeCode, std::uint16_t data);

}  // namespace lumitel
