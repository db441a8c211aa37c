#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumitel {

// The address word: the main group in bits 15 to 11, the middle group in
// 10 to 8 and the subgroup in 7 to 0; in two levels the subgroup takes
// bits 10 to 0.
inline constexpr int MaxMainGroup = 31;
inline constexpr int MaxMiddleGroup = 7;
inline constexpr int MaxSubgroup = 255;
inline constexpr int MaxTwoLevelSubgroup = 2047;

// The telegram's address word holds main groups in four bits; bit 15 is
// sent but read by no one as a main group.
inline constexpr int MaxTelegramMainGroup = 15;

// The word of the parts; a part beyond its field spills into its
// neighbours' bits, and a negative one (two's complement) sets the high bits.
constexpr std::uint16_t GroupAddressWord(std::uint32_t main, std::uint32_t middle,
                                         std::uint32_t sub) {
    return static_cast<std::uint16_t>(main << 11 | middle << 8 | sub);
}
constexpr std::uint16_t TwoLevelGroupAddressWord(std::uint32_t main, std::uint32_t sub) {
    return static_cast<std::uint16_t>(main << 11 | sub);
}

constexpr int MainGroupOf(std::uint16_t word) { return word >> 11; }
constexpr int MiddleGroupOf(std::uint16_t word) { return word >> 8 & MaxMiddleGroup; }
constexpr int SubgroupOf(std::uint16_t word) { return word & MaxSubgroup; }
constexpr int TwoLevelSubgroupOf(std::uint16_t word) { return word & MaxTwoLevelSubgroup; }
static_assert(GroupAddressWord(MaxMainGroup, MaxMiddleGroup, MaxSubgroup) == 0xFFFF &&
              TwoLevelGroupAddressWord(MaxMainGroup, MaxTwoLevelSubgroup) == 0xFFFF);
static_assert(MainGroupOf(0x0A03) == 1 && MiddleGroupOf(0x0A03) == 2 && SubgroupOf(0x0A03) == 3 &&
              TwoLevelSubgroupOf(0x0A03) == 515);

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

// The word's parts as typed, without padding: "1/2/3", or "1/515" in two
// levels; the main group in all its five bits.
std::string PlainGroupAddress(std::uint16_t groupAddress, bool twoLevel);

// The same into a buffer of at least MaxGroupAddressText characters.
inline constexpr std::size_t MaxGroupAddressText = 8;
char* WriteGroupAddress(char* out, std::uint16_t groupAddress, int gaDual);

}  // namespace lumitel
