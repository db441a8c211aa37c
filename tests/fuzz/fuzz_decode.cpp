// The Pronto decoder over any text: whatever it accepts must re-encode to
// the same telegram, variant and repetition (as many copies as it read),
// and what it calls "the generator's own words" must be exactly that. The
// cell it measured lies within the tolerance.
#include <cctype>
#include <cmath>
#include <cstdio>

#include "fuzz_input.h"
#include "pronto/code_assembly.h"
#include "pronto/code_reading.h"

using namespace lumitel;

namespace {

// The words of a code, upper-cased, one blank after each.
std::string NormalWords(std::string_view text) {
    std::string words;
    bool inWord = false;
    for (char c : text) {
        bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (!space) words += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (space && inWord) words += ' ';
        inWord = !space;
    }
    if (inWord) words += ' ';
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text = fuzz::Fields(data, size, 1)[0];
    TelegramReading reading = DecodeTelegramCode(text);
    if (reading.error) {
        LUMITEL_FUZZ_CHECK(!reading.error.message.empty());
        LUMITEL_FUZZ_CHECK(reading.error.frame >= 0 && reading.error.frame <= TelegramFrameCount);
        return 0;
    }
    LUMITEL_FUZZ_CHECK(reading.frames.size() == TelegramFrameCount);
    LUMITEL_FUZZ_CHECK(reading.copies >= 1);
    LUMITEL_FUZZ_CHECK(reading.timing.pairs == 0 ||
                       std::abs(reading.timing.cell / CellLength - 1) <= CellTolerance);

    // Size code 0 stands for every size without a code of its own; any of
    // them makes the same frames.
    Telegram telegram = reading.telegram;
    if (reading.sizeCode == 0) telegram.bits = 32;
    LUMITEL_FUZZ_CHECK(SizeCodeForBits(telegram.bits) == reading.sizeCode);
    char header[16];
    std::snprintf(header, sizeof header, "0000 %04X", reading.pronto.frequency);
    std::string one = BuildProntoCode(telegram, reading.variant, reading.repetition, header);
    // The same words once for every copy, the pairs counted for all.
    ProntoCode words = ParseProntoCode(one).code;
    const unsigned pairs =
        (words.onceCount + words.repeatCount) * static_cast<unsigned>(reading.copies);
    char counts[16];
    std::snprintf(counts, sizeof counts, reading.repetition ? "0000 %04X " : "%04X 0000 ", pairs);
    std::string again = std::string(header) + " " + counts;
    const std::string bursts = one.substr(20);
    for (int c = 0; c < reading.copies; ++c) again += bursts;

    TelegramReading second = DecodeTelegramCode(again);
    LUMITEL_FUZZ_CHECK(second.copies == reading.copies);
    LUMITEL_FUZZ_CHECK(!second.error);
    LUMITEL_FUZZ_CHECK(second.telegram.groupAddress == reading.telegram.groupAddress);
    LUMITEL_FUZZ_CHECK(second.telegram.data == reading.telegram.data);
    LUMITEL_FUZZ_CHECK(second.sizeCode == reading.sizeCode);
    LUMITEL_FUZZ_CHECK(second.variant == reading.variant);
    LUMITEL_FUZZ_CHECK(second.repetition == reading.repetition);
    LUMITEL_FUZZ_CHECK(second.differentWord == 0);
    if (reading.differentWord == 0) LUMITEL_FUZZ_CHECK(NormalWords(text) == NormalWords(again));
    return 0;
}
