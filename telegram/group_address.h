#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumitel {

// "main/middle/sub" or "main/sub" into the group address word. Parts out of
// range are OR-ed into their neighbours, never refused.
std::uint16_t ParseGroupAddress(std::string_view text);

// The word as shown: "%02d/%d/%03d", or "%02d/%04d" when gaDual is non-zero.
std::string FormatGroupAddress(std::uint16_t groupAddress, int gaDual);

// The same into a buffer of at least MaxGroupAddressText characters.
inline constexpr std::size_t MaxGroupAddressText = 8;
char* WriteGroupAddress(char* out, std::uint16_t groupAddress, int gaDual);

}  // namespace lumitel
