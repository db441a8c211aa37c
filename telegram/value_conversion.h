#pragma once

#include <cstdint>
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

// The data word of a value text, its bytes in bus order.
std::uint16_t ConvertValue(std::uint32_t typeCode, std::string_view valueText);

}  // namespace lumitel
