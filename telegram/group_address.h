#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumitel {

// The telegram's address word holds main groups in four bits; bit 15 is
// sent but read by no one as a main group.
inline constexpr int MaxTelegramMainGroup = 15;

// Why the word of a typed address is not the address as typed: "main group
// 16 is beyond 0 to 15" for a part beyond its field (main group 0 to 15,
// middle group 0 to 7, subgroup 0 to 255, or 0 to 2047 in two levels) or a
// negative one, read by ParseGroupAddress's rules. Empty when the word
// holds the address as typed, and for a text without '/', which is 0/0/0
// by those rules.
std::string GroupAddressOverflow(std::string_view text);

// "main/middle/sub" or "main/sub" into the group address word. Parts out of
// range are OR-ed into their neighbours, never refused.
std::uint16_t ParseGroupAddress(std::string_view text);

// The word as shown: "%02d/%d/%03d", or "%02d/%04d" when gaDual is non-zero.
std::string FormatGroupAddress(std::uint16_t groupAddress, int gaDual);

// The same into a buffer of at least MaxGroupAddressText characters.
inline constexpr std::size_t MaxGroupAddressText = 8;
char* WriteGroupAddress(char* out, std::uint16_t groupAddress, int gaDual);

}  // namespace lumitel
