/*
 * Turns a typed group address, value and type code into a telegram with its summary line, and
 * reads a telegram's data word back as values. ComposeTelegram fills the telegram first and hands
 * it to FormatSummary, so the summary shows what was parsed and converted, not what was typed.
 */
#include "telegram/composition.h"

#include <algorithm>

#include "telegram/group_address.h"
#include "telegram/text_format.h"

namespace lumitel {

namespace {

constexpr std::string_view SummaryGa = "GA: ", SummaryBits = " - Bits: ",
                           SummaryData = " - Data: [";
// Each part at its longest: 21 characters for the bit count, and a last 5 for four hex digits and
// the closing bracket. The writers are given no end of buffer, so a longer part needs more room
// here.
constexpr std::size_t MaxSummary =
    SummaryGa.size() + MaxGroupAddressText + SummaryBits.size() + 21 + SummaryData.size() + 5;

}  // namespace

// Written into a buffer first, so the summary is allocated once.
std::string FormatSummary(const Telegram& telegram, int gaDual) {
    char text[MaxSummary];
    char* out = std::copy(SummaryGa.begin(), SummaryGa.end(), text);
    out = WriteGroupAddress(out, telegram.groupAddress, gaDual);
    out = std::copy(SummaryBits.begin(), SummaryBits.end(), out);
    out = WriteDecimal(out, telegram.bits);
    out = std::copy(SummaryData.begin(), SummaryData.end(), out);
    out = WriteHex4(out, telegram.data, true);
    *out++ = ']';
    return std::string(text, out);
}

ComposedTelegram ComposeTelegram(std::string_view groupAddressText, std::string_view valueText,
                                 std::uint32_t typeCode, int gaDual) {
    ComposedTelegram result;
    Telegram& telegram = result.telegram;
    telegram.groupAddress = ParseGroupAddress(groupAddressText);
    telegram.bits = BitSizeOfType(typeCode);
    telegram.data = ConvertValue(typeCode, valueText);
    result.summary = FormatSummary(telegram, gaDual);
    return result;
}

std::vector<TypedReading> ReadTelegramValue(const Telegram& telegram) {
    std::vector<TypedReading> readings;
    // Bit size 0 sends no code, so no data word of it is ever read.
    if (telegram.bits <= 0) return readings;
    // A 16-bit telegram gets twelve readings: ten EIS 5 types and two integers.
    for (const EisTypeEntry* type : OfferedEisTypes()) {
        if (type->bits == telegram.bits)
            readings.push_back({type, ReadValue(type->code, telegram.data)});
    }
    return readings;
}

}  // namespace lumitel
