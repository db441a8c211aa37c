// ComposeTelegram over any address text, value text, type code and GADual;
// then BuildProntoCode of what it made, in both variants.
#include <cstdio>

#include "fuzz_input.h"
#include "pronto/code_assembly.h"
#include "reference.h"
#include "telegram/composition.h"
#include "telegram/eis_catalogue.h"
#include "telegram/value_conversion.h"

using namespace lumitel;

// Cuts the input into four texts, composes a telegram from them and checks each part of the result
// before passing the telegram on to the code builder. Address, summary and code are held against
// the reference functions. Bit size and data are held against BitSizeOfType and ConvertValue, so
// composing must pass their results on unchanged.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // address NUL value NUL type (hex) NUL GADual (decimal)
    auto fields = fuzz::Fields(data, size, 4);
    std::uint32_t type = fuzz::HexField(fields[2]);
    int gaDual = fuzz::ReferenceDecimalToInt(fields[3].c_str());

    ComposedTelegram composed = ComposeTelegram(fields[0], fields[1], type, gaDual);
    const Telegram& telegram = composed.telegram;
    LUMITEL_FUZZ_CHECK(telegram.groupAddress == fuzz::ReferenceParseGroupAddress(fields[0].c_str()));
    LUMITEL_FUZZ_CHECK(telegram.bits == BitSizeOfType(type));
    LUMITEL_FUZZ_CHECK(telegram.data == ConvertValue(type, fields[1]));

    char summary[96];
    // The data is padded to four hex digits, so 0x1F must appear as [001F]. GADual affects only
    // how the address is written.
    std::snprintf(summary, sizeof summary, "GA: %s - Bits: %d - Data: [%04X]",
                  fuzz::ReferenceFormatGroupAddress(telegram.groupAddress, gaDual).c_str(),
                  telegram.bits, telegram.data);
    LUMITEL_FUZZ_CHECK(composed.summary == summary);

    // Each input gives four codes, both variants with and without repetition.
    for (ProntoVariant variant : {ProntoVariant::Standard, ProntoVariant::Ng}) {
        for (bool repetition : {false, true}) {
            std::string code = BuildProntoCode(telegram, variant, repetition, DefaultHeader);
            LUMITEL_FUZZ_CHECK(code == fuzz::ReferenceProntoCode(telegram, variant, repetition,
                                                                 std::string(DefaultHeader)));
        }
    }
    return 0;
}
