/*
 * Turns typed group addresses into the 16-bit address word and the word back into text. Parsing
 * takes any input and reports nothing, so GroupAddressOverflow splits the same text in the same
 * way to tell whether a part was out of range. The two must stay in step.
 */
#include "telegram/group_address.h"

#include <cstdint>

#include "telegram/text_format.h"
#include "telegram/value_conversion.h"

namespace lumitel {

namespace {

// Address texts are short: a plain loop beats a call of memchr.
std::size_t FindSlash(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '/') return i;
    }
    return std::string_view::npos;
}

}  // namespace

std::uint16_t ParseGroupAddress(std::string_view text) {
    // DecimalToInt stops at the first non-digit, so each part is read without cutting off what
    // follows it; an empty part, as in 1//3, reads as 0.
    std::size_t firstSlash = FindSlash(text);
    if (firstSlash == std::string_view::npos) return 0;
    // Two's-complement bits on purpose: a negative part sets the high bits.
    auto first = static_cast<std::uint32_t>(DecimalToInt(text));
    std::string_view firstRest = text.substr(firstSlash + 1);
    auto second = static_cast<std::uint32_t>(DecimalToInt(firstRest));

    std::size_t secondSlash = FindSlash(firstRest);
    if (secondSlash == std::string_view::npos) return TwoLevelGroupAddressWord(first, second);
    auto third = static_cast<std::uint32_t>(DecimalToInt(firstRest.substr(secondSlash + 1)));
    // 1/9/3 gives 0x0903: the 9 reaches bit 11, which the main group has already set, so the word
    // reads back as 1/1/3.
    return GroupAddressWord(first, second, third);
}

std::string GroupAddressOverflow(std::string_view text) {
    std::size_t firstSlash = FindSlash(text);
    if (firstSlash == std::string_view::npos) return {};
    std::string_view rest = text.substr(firstSlash + 1);
    const bool three = FindSlash(rest) != std::string_view::npos;
    const std::int32_t parts[] = {DecimalToInt(text), DecimalToInt(rest),
                                  three ? DecimalToInt(rest.substr(FindSlash(rest) + 1)) : 0};
    const struct {
        const char* name;
        std::int32_t most;
    } fields[] = {
        {"main group", MaxTelegramMainGroup},
        {three ? "middle group" : "subgroup", three ? MaxMiddleGroup : MaxTwoLevelSubgroup},
        {"subgroup", MaxSubgroup}};
    // Two levels stop before the third row, and only the first part out of range is named.
    for (std::size_t i = 0; i < (three ? 3u : 2u); ++i) {
        if (parts[i] >= 0 && parts[i] <= fields[i].most) continue;
        return std::string(fields[i].name) + " " + DecimalText(parts[i]) + " is beyond 0 to " +
               DecimalText(fields[i].most);
    }
    return {};
}

char* WriteGroupAddress(char* out, std::uint16_t groupAddress, int gaDual) {
    // The mask drops bit 15: 0x8A03 shows main group 1 here, but 17 in PlainGroupAddress.
    out = WriteDecimal(out, MainGroupOf(groupAddress) & MaxTelegramMainGroup, 2);
    *out++ = '/';
    if (gaDual != 0) return WriteDecimal(out, TwoLevelSubgroupOf(groupAddress), 4);
    out = WriteDecimal(out, MiddleGroupOf(groupAddress));
    *out++ = '/';
    return WriteDecimal(out, SubgroupOf(groupAddress), 3);
}

std::string PlainGroupAddress(std::uint16_t groupAddress, bool twoLevel) {
    std::string text = DecimalText(MainGroupOf(groupAddress)) + '/';
    if (twoLevel) return text + DecimalText(TwoLevelSubgroupOf(groupAddress));
    return text + DecimalText(MiddleGroupOf(groupAddress)) + '/' +
           DecimalText(SubgroupOf(groupAddress));
}

std::string FormatGroupAddress(std::uint16_t groupAddress, int gaDual) {
    // The longest form, 01/2/003, fills the buffer exactly; no terminator is written, so the
    // returned end gives the length.
    char text[MaxGroupAddressText];
    return std::string(text, WriteGroupAddress(text, groupAddress, gaDual));
}

}  // namespace lumitel
