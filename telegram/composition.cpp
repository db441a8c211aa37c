#include "telegram/composition.h"

#include <algorithm>

#include "telegram/eis_catalogue.h"
#include "telegram/group_address.h"
#include "telegram/text_format.h"
#include "telegram/value_conversion.h"

namespace lumitel {

ComposedTelegram ComposeTelegram(std::string_view groupAddressText, std::string_view valueText,
                                 std::uint32_t typeCode, int gaDual) {
    ComposedTelegram result;
    Telegram& telegram = result.telegram;
    telegram.groupAddress = ParseGroupAddress(groupAddressText);
    telegram.bits = BitSizeOfType(typeCode);
    telegram.data = ConvertValue(typeCode, valueText);

    // Written into a buffer first, so the summary is allocated once.
    constexpr std::string_view ga = "GA: ", bits = " - Bits: ", data = " - Data: [";
    char text[ga.size() + MaxGroupAddressText + bits.size() + 21 + data.size() + 5];
    char* out = std::copy(ga.begin(), ga.end(), text);
    out = WriteGroupAddress(out, telegram.groupAddress, gaDual);
    out = std::copy(bits.begin(), bits.end(), out);
    out = WriteDecimal(out, telegram.bits);
    out = std::copy(data.begin(), data.end(), out);
    out = WriteHex4(out, telegram.data, true);
    *out++ = ']';
    result.summary.assign(text, out);
    return result;
}

}  // namespace lumitel
