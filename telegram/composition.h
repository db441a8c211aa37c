#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "telegram/eis_catalogue.h"
#include "telegram/telegram.h"
#include "telegram/value_conversion.h"

namespace lumitel {

struct ComposedTelegram {
    Telegram telegram;
    std::string summary;  // "GA: 01/2/003 - Bits: 16 - Data: [010C]"
};

// The three inputs as typed, and the GADual flag, into a telegram. Never
// fails: what was made of the input shows only in the summary.
ComposedTelegram ComposeTelegram(std::string_view groupAddressText, std::string_view valueText,
                                 std::uint32_t typeCode, int gaDual);

// The summary line of a telegram, as ComposeTelegram writes it.
std::string FormatSummary(const Telegram& telegram, int gaDual);

// What the data word means for one offered type of the telegram's bit size.
struct TypedReading {
    const EisTypeEntry* type;
    ValueReading reading;
};

// The readings for every offered type of the telegram's bit size, in
// catalogue order; none for a size that no offered type has, and none for
// bit size 0, of which no code is made.
std::vector<TypedReading> ReadTelegramValue(const Telegram& telegram);

}  // namespace lumitel
