/*
 * Turns a telegram into Pronto code text by way of six frame indices, and frame indices back into
 * a telegram. BuildProntoCode gets the indices from TelegramFrames and hands them to
 * BuildProntoCodeOfFrames, which looks up the burst text of each and joins the pieces.
 * TelegramOfFrames reverses the first step, so the two must keep to the same byte order.
 */
#include "pronto/code_assembly.h"

#include <algorithm>
#include <array>

#include "telegram/text_format.h"

namespace lumitel {

namespace {

// The bit size of each size code; size code 0 stands for every other size.
constexpr std::array<int, 6> SizeCodeBits = {0, 1, 2, 4, 8, 16};

}  // namespace

int SizeCodeForBits(int bits) {
    for (std::size_t code = 1; code < SizeCodeBits.size(); ++code) {
        if (SizeCodeBits[code] == bits) return static_cast<int>(code);
    }
    return 0;
}

int BitsForSizeCode(int sizeCode) {
    if (sizeCode < 0 || sizeCode >= static_cast<int>(SizeCodeBits.size())) return 0;
    return SizeCodeBits[static_cast<std::size_t>(sizeCode)];
}

FrameSequence TelegramFrames(const Telegram& telegram) {
    int sizeCode = SizeCodeForBits(telegram.bits);
    int dataHigh = telegram.data >> 8;
    int dataLow = telegram.data & 0xFF;
    // A 16-bit value's word holds its bytes exchanged, so low goes first.
    bool lowFirst = sizeCode == 5;
    // With 16 bits and data 0x1234 the lead byte is 0x55 and the data frames are 0x34, then 0x12;
    // with 8 bits it is 0x54, and 0x12 comes before 0x34.
    return {
        LeadByteBase | sizeCode,       telegram.groupAddress >> 8,    telegram.groupAddress & 0xFF,
        lowFirst ? dataLow : dataHigh, lowFirst ? dataHigh : dataLow, TrailerIndex,
    };
}

Telegram TelegramOfFrames(const FrameSequence& frames) {
    int sizeCode = frames[0] & 0x0F;
    bool lowFirst = sizeCode == 5;
    int first = frames[3] & 0xFF;
    int second = frames[4] & 0xFF;
    Telegram telegram;
    telegram.groupAddress =
        static_cast<std::uint16_t>((frames[1] & 0xFF) << 8 | (frames[2] & 0xFF));
    // A lead byte whose high nibble is not 5 gives 0 bits, and so does size code 0;
    // BuildProntoCode returns an empty text for such a telegram.
    telegram.bits = (frames[0] & 0xF0) == LeadByteBase ? BitsForSizeCode(sizeCode) : 0;
    telegram.data =
        static_cast<std::uint16_t>(lowFirst ? second << 8 | first : first << 8 | second);
    return telegram;
}

std::string BuildProntoCode(const Telegram& telegram, ProntoVariant variant, bool repetition,
                            std::string_view header) {
    if (telegram.bits == 0) return {};
    return BuildProntoCodeOfFrames(TelegramFrames(telegram), variant, repetition, header);
}

std::string BuildProntoCodeOfFrames(const FrameSequence& frames, ProntoVariant variant,
                                    bool repetition, std::string_view header) {
    std::array<BurstText, 6> bursts;
    std::size_t burstLength = 0;
    int pairs = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // An index outside 0 to 256 adds neither text nor pairs, so the count still agrees with
        // the words written.
        bursts[i] = BurstsForValue(frames[i], variant);
        burstLength += bursts[i].text.size();
        pairs += bursts[i].pairs;
    }

    header = TrimEnd(header);
    constexpr std::size_t countLength = 10;  // "%04X 0000 " or "0000 %04X "
    // The length has to be exact, as everything below writes through a bare pointer. The blanks
    // filled in here serve as separators, which is why the code steps over them with ++out and out
    // + 1.
    std::string code(header.size() + 1 + countLength + burstLength, ' ');
    char* out = std::copy(header.begin(), header.end(), code.data());
    ++out;
    auto count = static_cast<std::uint16_t>(pairs);
    if (repetition) {
        out = WriteHex4(out, 0, true);
        out = WriteHex4(out + 1, count, true);
    } else {
        out = WriteHex4(out, count, true);
        out = WriteHex4(out + 1, 0, true);
    }
    ++out;
    for (const BurstText& burst : bursts)
        out = std::copy(burst.text.begin(), burst.text.end(), out);
    return code;
}

}  // namespace lumitel
