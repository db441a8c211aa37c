#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "telegram/telegram.h"

namespace lumitel {

struct ComposedTelegram {
    Telegram telegram;
    std::string summary;  // "GA: 01/2/003 - Bits: 16 - Data: [010C]"
};

// The three inputs as typed, and the GADual flag, into a telegram. Never
// fails: what was made of the input shows only in the summary.
ComposedTelegram ComposeTelegram(std::string_view groupAddressText, std::string_view valueText,
                                 std::uint32_t typeCode, int gaDual);

}  // namespace lumitel
