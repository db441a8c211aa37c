// The readers of the export formats over any text, as decode meets it:
// the format told from the text, or forced. The text lies in a buffer of
// exactly its size, so a read past its end is caught. Whatever a reader
// accepts and turns into a telegram must, made again in the same format
// from that telegram, read back as the same telegram, variant and
// repetition (and in LIRC, Flipper and ucremote files under the same
// name); what decode prints of it (the repetition line, the frames'
// places) is made without fault.
//
// Input: FORMAT NUL TEXT, FORMAT a format's name, or anything else to tell
// it from the text.
#include <cstdio>
#include <memory>

#include "fuzz_input.h"
#include "pronto/code_assembly.h"
#include "pronto/ir_formats.h"

using namespace lumitel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> fields = fuzz::Fields(data, size, 2);
    const std::string& field = fields[1];
    std::unique_ptr<char[]> exact(new char[field.size()]);
    std::copy(field.begin(), field.end(), exact.get());
    const std::string_view text(exact.get(), field.size());

    std::optional<IrFormat> forced = IrFormatOfName(fields[0]);
    IrFormat format = forced ? *forced : DetectIrFormat(text);
    if (format == IrFormat::Pronto) return 0;  // fuzz_decode's ground
    FormatReading read = ReadIrFormat(format, text);
    // On an error the codes read before it may stand; callers take none.
    if (!read.error.empty()) return 0;
    LUMITEL_FUZZ_CHECK(!read.codes.empty());

    for (const ReadCode& code : read.codes) {
        const std::size_t durations = code.signal.once.size() + code.signal.repeat.size();
        LUMITEL_FUZZ_CHECK(durations > 0);
        LUMITEL_FUZZ_CHECK(code.where.size() == durations);
        SignalReading signal = DecodeSignal(code);
        if (!signal.error.empty()) continue;
        const TelegramReading& reading = signal.reading;
        LUMITEL_FUZZ_CHECK(!reading.error);
        LUMITEL_FUZZ_CHECK(signal.copies >= 1);
        LUMITEL_FUZZ_CHECK(!RepetitionText(format, code, signal).empty());
        const BurstPlace where = [&code](std::size_t i) {
            return i < code.where.size() ? code.where[i] : std::string("the end");
        };
        for (const TelegramFrame& frame : reading.frames)
            LUMITEL_FUZZ_CHECK(!FramePlaces(frame, where).empty());
        // Without a stated carrier the cell gives one within its bounds.
        if (signal.carrierImplied) {
            LUMITEL_FUZZ_CHECK(reading.pronto.frequency >= LowestImpliedFrequencyWord &&
                               reading.pronto.frequency <= HighestImpliedFrequencyWord);
        }

        // Size code 0 stands for every size without a code of its own.
        Telegram telegram = reading.telegram;
        if (reading.sizeCode == 0) telegram.bits = 32;
        ProntoCode words =
            ProntoWordsOf(telegram, reading.variant, reading.repetition, reading.pronto.frequency);
        // Formats that unroll the repeat part say "repeated" by two copies.
        const int times = reading.repetition ? 2 : 1;
        const std::string name = ValidCodeName(code.name);
        ExportResult again = ExportCode(format, words, times, name);
        if (!again.error.empty()) {
            // A carrier near the iTach's 500 kHz is read, but the nearest
            // frequency word (8: 518 kHz) lies beyond what it sends.
            std::printf("export: %s\n", again.error.c_str());
            LUMITEL_FUZZ_CHECK(format == IrFormat::GlobalCache &&
                               again.error.starts_with("carrier ") &&
                               reading.pronto.frequency <= 8);
            continue;
        }
        LUMITEL_FUZZ_CHECK(DetectIrFormat(again.text) == format);
        FormatReading back = ReadIrFormat(format, again.text);
        if (!back.error.empty()) std::printf("%s\n%s\n", again.text.c_str(), back.error.c_str());
        LUMITEL_FUZZ_CHECK(back.error.empty());
        LUMITEL_FUZZ_CHECK(back.codes.size() == 1);
        // A lone ESPHome action has no name; the other documents name each code.
        if (format == IrFormat::Lirc || format == IrFormat::Flipper ||
            format == IrFormat::Ucremote) {
            LUMITEL_FUZZ_CHECK(back.codes[0].name == name);
        }
        SignalReading second = DecodeSignal(back.codes[0]);
        if (!second.error.empty())
            std::printf("%s\n%s\n", again.text.c_str(), second.error.c_str());
        LUMITEL_FUZZ_CHECK(second.error.empty());
        LUMITEL_FUZZ_CHECK(second.reading.telegram.groupAddress == reading.telegram.groupAddress);
        LUMITEL_FUZZ_CHECK(second.reading.telegram.data == reading.telegram.data);
        LUMITEL_FUZZ_CHECK(second.reading.sizeCode == reading.sizeCode);
        LUMITEL_FUZZ_CHECK(second.reading.variant == reading.variant);
        LUMITEL_FUZZ_CHECK(second.reading.repetition == reading.repetition);
    }
    return 0;
}
