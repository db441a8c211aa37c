// BuildProntoCode with any header text and any telegram fields.
#include "fuzz_input.h"
#include "pronto/code_assembly.h"
#include "reference.h"

using namespace lumitel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The last six bytes: address (2), bit size, data (2), flags; the rest
    // before them is the header text.
    if (size < 6) return 0;
    const std::uint8_t* tail = data + size - 6;
    Telegram telegram;
    telegram.groupAddress = static_cast<std::uint16_t>(tail[0] << 8 | tail[1]);
    telegram.bits = static_cast<std::int8_t>(tail[2]);
    telegram.data = static_cast<std::uint16_t>(tail[3] << 8 | tail[4]);
    auto variant = (tail[5] & 1) ? ProntoVariant::Ng : ProntoVariant::Standard;
    bool repetition = (tail[5] & 2) != 0;
    std::string header = fuzz::Fields(data, size - 6, 1)[0];

    std::string code = BuildProntoCode(telegram, variant, repetition, header);
    LUMITEL_FUZZ_CHECK(code == fuzz::ReferenceProntoCode(telegram, variant, repetition, header));
    return 0;
}
