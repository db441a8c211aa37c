/*
 * Tests the reading of a Pronto code in two stages: ParseProntoCode turns text into a frequency
 * word, two counts and burst words, and DecodeTelegramCode cuts those bursts into six frames and a
 * telegram. The helpers go the other way, from burst words or frame bytes to text, so a test can
 * take a good code, change one word and read it back. Other tests send the generator's codes round
 * the full circle, then disturb their timing as a receiver would. Words and frames count from 1,
 * and durations are in carrier periods, CellLength of them to a cell.
 */
#include "pronto/code_reading.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pronto/code_assembly.h"
#include "telegram/composition.h"
#include "telegram/eis_catalogue.h"

namespace lumitel {
namespace {

// Sent once, 0010 = 16 pairs. A frame is a start cell with the carrier on, eight bits with the
// lowest first (0 is on, 1 is off), a closing cell that is on, then the gap. The first eight words
// are byte 0x51: 0026 start, 0026 off for bit 0, 0072 on for bits 1 to 3, 0026 off for bit 4, 0026
// on for bit 5, 0026 off for bit 6, 004c on for bit 7 and the closing cell, 0072 a gap of three
// cells.
constexpr std::string_view ExampleA =
    "0000 006D 0010 0000 0026 0026 0072 0026 0026 0026 004c 0072 0098 0026 00be 0072 0026 0026 "
    "0130 0072 017c 0072 0026 0026 0130 0072 004c 0026 0026 0026 0026 0026 0026 0026 0026 03dc ";
// Repeated, 0012 = 18 pairs, with gaps of five cells (00be). Some frames use fixed words that are
// off the cell grid: 0026 0050 0100 for byte 0x03 puts its edges at 38, 118 and 374 periods, where
// whole cells give 38, 114 and 380. The last pair, 0011 0018, comes after the trailer's gap and
// belongs to no bit.
constexpr std::string_view ExampleC =
    "0000 006D 0000 0012 0072 0026 0026 0026 0026 0026 004c 00be 004c 0026 0026 0026 00be 00be "
    "0026 0050 0100 00BE 017c 00be 0026 012B 002B 00BE 004D 0025 0026 0026 0026 0026 0026 0026 "
    "0026 0180 0011 0018 ";

// A code from burst words, its count in the first or second count word.
std::string CodeOf(const std::vector<std::uint16_t>& bursts, bool repetition = false,
                   std::string_view header = DefaultHeader) {
    // Four digits, a space and the terminator take six bytes; the mask below keeps a larger value
    // from printing more digits.
    char word[8];
    auto hex = [&word](unsigned value) {
        std::snprintf(word, sizeof word, "%04X ", value & 0xFFFF);
        return std::string(word);
    };
    // An odd number of bursts rounds down, so the count then disagrees with the words and the
    // parser reports CountMismatch.
    unsigned pairs = static_cast<unsigned>(bursts.size() / 2);
    std::string code =
        std::string(header) + " " + (repetition ? "0000 " + hex(pairs) : hex(pairs) + "0000 ");
    for (std::uint16_t burst : bursts) code += hex(burst);
    return code;
}

// EXPECT and not ASSERT, because ASSERT returns without a value and so compiles only in functions
// returning void. After a failed parse the caller still goes on with the bursts it got.
std::vector<std::uint16_t> BurstsOf(std::string_view code) {
    ProntoParse parse = ParseProntoCode(code);
    EXPECT_FALSE(parse.error) << parse.error.message;
    return parse.code.bursts;
}

// Starts from raw frame values instead of a telegram, so it can also build codes that no telegram
// gives, such as one with lead byte 0x41.
std::vector<std::uint16_t> FrameBursts(const FrameSequence& frames,
                                       ProntoVariant variant = ProntoVariant::Standard) {
    return BurstsOf(BuildProntoCodeOfFrames(frames, variant, false, DefaultHeader));
}

TEST(ParseProntoCode, StrictErrorsNameTheWordAndWhatWasExpected) {
    // One refused text and the error it must give. The message is matched as a part of the full
    // text, so a case quotes only what matters to it.
    struct Case {
        std::string text;
        CodeProblem problem;
        // Counts from 1 over the whole code, header included. Where something is missing, it is
        // the position the next word would have had: three words given, word 4 reported.
        int word;
        std::string_view message;
    };
    // For count mismatches the word is the first one missing or the first one too many. Counts 2 +
    // 0 ask for four burst words, 5 to 8; with two given, word 7 is missing. Counts 1 + 0 ask for
    // words 5 and 6, so with four given, word 7 is surplus.
    const Case cases[] = {
        {.text = "",
         .problem = CodeProblem::TooFewWords,
         .word = 1,
         .message = "word 1: the code is empty; expected at least four"},
        {.text = " \r\n",
         .problem = CodeProblem::TooFewWords,
         .word = 1,
         .message = "the code is empty"},
        {.text = "0000 006D 0001",
         .problem = CodeProblem::TooFewWords,
         .word = 4,
         .message = "word 4: the code ends after 3 words"},
        {.text = "0000",
         .problem = CodeProblem::TooFewWords,
         .word = 2,
         .message = "ends after 1 word;"},
        {.text = "0000 006D 0001 0000 0026 00G6",
         .problem = CodeProblem::NotAWord,
         .word = 6,
         .message = "word 6: \"00G6\" is not four hexadecimal digits"},
        {.text = "0000 006D 0001 0000 0026 00260",
         .problem = CodeProblem::NotAWord,
         .word = 6,
         .message = "\"00260\""},
        {.text = "0000 006D 0001 0000 026 0026",
         .problem = CodeProblem::NotAWord,
         .word = 5,
         .message = "\"026\""},
        {.text = "0000 006D,0001 0000",
         .problem = CodeProblem::NotAWord,
         .word = 2,
         .message = "\"006D,0001\""},
        {.text = "0000 006D\x01 0001 0000",
         .problem = CodeProblem::NotAWord,
         .word = 2,
         .message = "\"006D\\x01\""},
        {.text = "0x00 006D 0001 0000",
         .problem = CodeProblem::NotAWord,
         .word = 1,
         .message = "word 1:"},
        {.text = "0000 006D " + std::string(40, 'f'),
         .problem = CodeProblem::NotAWord,
         .word = 3,
         .message = "ffff...\""},
        {.text = "5000 0073 0000 0001 0001 0002",
         .problem = CodeProblem::UnsupportedFormat,
         .word = 1,
         .message =
             "word 1: format 5000 (RC5) is not supported; expected 0000 (learned, modulated)"},
        {.text = "0100 006D 0001 0000 0026 0026",
         .problem = CodeProblem::UnsupportedFormat,
         .word = 1,
         .message = "0100 (learned, unmodulated)"},
        {.text = "6001 0073 0000 0001 0001 0002",
         .problem = CodeProblem::UnsupportedFormat,
         .word = 1,
         .message = "6001 (RC6A)"},
        {.text = "9999 0073 0000 0000",
         .problem = CodeProblem::UnsupportedFormat,
         .word = 1,
         .message = "9999 (unknown)"},
        {.text = "0000 0000 0001 0000 0026 0026",
         .problem = CodeProblem::ZeroFrequency,
         .word = 2,
         .message = "word 2: frequency word 0000; expected a non-zero"},
        {.text = "0000 006D 0002 0000 0026 0026",
         .problem = CodeProblem::CountMismatch,
         .word = 7,
         .message =
             "word 7: the code ends after 2 burst words, but words 3 and 4 count 2 + 0 burst pairs "
             "(4 burst words)"},
        {.text = "0000 006D 0001 0000 0026 0026 0026 0026",
         .problem = CodeProblem::CountMismatch,
         .word = 7,
         .message =
             "word 7: expected the end of the code, as words 3 and 4 count 1 + 0 burst pairs (2 "
             "burst words), but 4 follow"},
        {.text = "0000 006D 0001 0001 0026 0026 0026",
         .problem = CodeProblem::CountMismatch,
         .word = 8,
         .message = "count 1 + 1"},
        {.text = "0000 006D 0000 0000 0026",
         .problem = CodeProblem::CountMismatch,
         .word = 5,
         .message = "count 0 + 0"},
        {.text = "0000 006D 0001 0000 0026 0000",
         .problem = CodeProblem::ZeroDuration,
         .word = 6,
         .message = "word 6: duration 0000; expected a non-zero duration"},
    };
    for (const Case& c : cases) {
        ProntoParse parse = ParseProntoCode(c.text);
        EXPECT_EQ(parse.error.problem, c.problem) << c.text << ": " << parse.error.message;
        EXPECT_EQ(parse.error.word, c.word) << c.text;
        // Frame 0 means that no frame is concerned, as the parser knows words but not frames.
        EXPECT_EQ(parse.error.frame, 0) << c.text;
        EXPECT_NE(parse.error.message.find(c.message), std::string::npos)
            << parse.error.message << "\nlacks: " << c.message;
        // A message stays on one line even when the text it quotes held control characters; those
        // appear escaped, as \x01 does above.
        EXPECT_EQ(parse.error.message.find('\n'), std::string::npos);
        // Splits the two stages: a parse problem means the text is no usable Pronto code, a
        // framing problem that it is one but holds no telegram.
        EXPECT_FALSE(IsFramingProblem(parse.error.problem));
    }
}

TEST(ParseProntoCode, TakesAnyWhiteSpaceAndEitherCase) {
    // Tabs, line ends, doubled spaces and mixed case in one text; the last two words must come out
    // as 00AB and 00CD.
    ProntoParse parse = ParseProntoCode("\t0000\t006d\r\n0001  0000 00aB 00Cd\r\n");
    ASSERT_FALSE(parse.error) << parse.error.message;
    EXPECT_EQ(parse.code.frequency, 0x006D);
    EXPECT_EQ(parse.code.onceCount, 1);
    EXPECT_EQ(parse.code.repeatCount, 0);
    EXPECT_EQ(parse.code.bursts, (std::vector<std::uint16_t>{0x00AB, 0x00CD}));
    // Four words and no pairs is still a Pronto code, though no telegram.
    EXPECT_FALSE(ParseProntoCode("0000 006D 0000 0000").error);
}

TEST(Carrier, FrequencyAndTimeFromTheFrequencyWord) {
    // The frequency word is the carrier's period in steps of about 0.241246 microseconds: 0x006D =
    // 109 steps make 26.296 microseconds, hence 38.029 kHz.
    EXPECT_NEAR(CarrierKilohertz(0x006D), 38.029, 0.001);
    EXPECT_NEAR(CarrierKilohertz(0x0073), 36.044, 0.001);
    // A zero word gives 0.0 instead of a division by zero. The parser refuses such a code, but the
    // function must stand on its own.
    EXPECT_EQ(CarrierKilohertz(0), 0.0);
    // A cell of 38 periods at 38.029 kHz lasts just under a millisecond.
    EXPECT_NEAR(PeriodsToMilliseconds(CellLength, 0x006D), 0.99924, 0.00001);
    EXPECT_NEAR(PeriodsToMilliseconds(1000, 0x0073), 27.744, 0.001);
}

TEST(DecodeTelegramCode, TheFourExamplesBack) {
    // What one code must decode to, frame by frame as well as in sum.
    struct Case {
        std::string code;
        Telegram telegram;
        ProntoVariant variant;
        bool repetition;
        // The six frame bytes in sending order: lead byte, address high, address low, two data
        // bytes, trailer.
        std::vector<int> values;
        // Whether the frame was sent with NG's fixed words and not with those the cell rule gives.
        std::vector<bool> ngFixed;
    };
    // The data bytes change order with the size. One bit of 0x0001 travels as 00 01, high byte
    // first, but 16 bits of 0x0C1A as 1A 0C, low byte first. The low digit of the lead byte is the
    // size code that tells them apart.
    const Case cases[] = {
        {.code = std::string(ExampleA),
         .telegram = {0x0801, 1, 0x0001},
         .variant = ProntoVariant::Standard,
         .repetition = false,
         .values = {0x51, 0x08, 0x01, 0x00, 0x01, 0xAA},
         .ngFixed = {false, false, false, false, false, false}},
        {.code = BuildProntoCode({0x0801, 1, 0x0001}, ProntoVariant::Ng, false, DefaultHeader),
         .telegram = {0x0801, 1, 0x0001},
         .variant = ProntoVariant::Ng,
         .repetition = false,
         .values = {0x51, 0x08, 0x01, 0x00, 0x01, 0xAA},
         .ngFixed = {false, false, false, false, false, true}},
        {.code = std::string(ExampleC),
         .telegram = {0x0A03, 8, 0x00FF},
         .variant = ProntoVariant::Ng,
         .repetition = true,
         .values = {0x54, 0x0A, 0x03, 0x00, 0xFF, 0xAA},
         .ngFixed = {false, false, true, false, true, true}},
        {.code =
             BuildProntoCode({0x1203, 16, 0x0C1A}, ProntoVariant::Standard, false, DefaultHeader),
         .telegram = {0x1203, 16, 0x0C1A},
         .variant = ProntoVariant::Standard,
         .repetition = false,
         .values = {0x55, 0x12, 0x03, 0x1A, 0x0C, 0xAA},
         .ngFixed = {false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        TelegramReading reading = DecodeTelegramCode(c.code);
        ASSERT_FALSE(reading.error) << reading.error.message;
        EXPECT_EQ(reading.telegram, c.telegram);
        EXPECT_EQ(reading.variant, c.variant);
        EXPECT_EQ(reading.repetition, c.repetition);
        EXPECT_EQ(reading.differentWord, 0);
        ASSERT_EQ(reading.frames.size(), 6u);
        // Walks the frames to show that they follow each other without a hole or an overlap, each
        // starting at the word after the last one's end.
        int word = FirstBurstWord;
        for (std::size_t f = 0; f < 6; ++f) {
            EXPECT_EQ(reading.frames[f].value, c.values[f]) << "frame " << f + 1;
            EXPECT_EQ(reading.frames[f].ngFixed, c.ngFixed[f]) << "frame " << f + 1;
            EXPECT_EQ(reading.frames[f].firstWord, word);
            EXPECT_EQ(reading.frames[f].trailer, f == 5);
            word += reading.frames[f].words;
        }
        // The frames together use up all burst words. For NG this holds only if the trailer's
        // count of words includes the closing pair after its gap.
        EXPECT_EQ(word, FirstBurstWord + static_cast<int>(reading.pronto.bursts.size()));
        EXPECT_EQ(reading.ngTrailer, c.variant == ProntoVariant::Ng);
    }
    // Example A's frames: 13 cells each, the trailer 36, from the first burst on.
    TelegramReading a = DecodeTelegramCode(ExampleA);
    // Starts and lengths are in periods: the third frame begins after two frames of ten cells plus
    // a gap of three, 2 * 13 * 38 = 988.
    EXPECT_EQ(a.frames[2].start, 2 * 13 * CellLength);
    // Ten cells of the byte and a gap of 26 (03dc = 988 periods).
    EXPECT_EQ(a.frames[5].length, 36 * CellLength);
    EXPECT_EQ(a.frames[0].gap, 3 * CellLength);
    EXPECT_EQ(a.sizeCode, 1);
}

// The rows of the description that are no telegram, each built from a
// real code with one thing changed.
TEST(DecodeTelegramCode, FramingErrorsNameFrameWordAndWhatWasExpected) {
    // TrailerIndex in the last place asks the generator for the trailer; a plain byte there, as in
    // one case below, gives an ordinary frame with the ordinary gap.
    const FrameSequence frames{0x55, 0x0A, 0x03, 0x0C, 0x01, TrailerIndex};
    const std::vector<std::uint16_t> good = FrameBursts(frames);
    // Replaces one duration, which shifts every later edge by the difference. Index i is word 5 +
    // i of the code, so index 7 shows up as word 12 in the messages.
    auto changed = [&good](std::size_t index, std::uint16_t word) {
        std::vector<std::uint16_t> bursts = good;
        bursts[index] = word;
        return bursts;
    };
    // Lead byte 0x55 takes words 5 to 14, 0x0A words 15 to 20, 0x03 21 to 24.
    auto moved = [&good](std::size_t index, int periods) {
        // Takes from one duration what it gives to the next, so a single edge moves and everything
        // after it stays in place.
        std::vector<std::uint16_t> bursts = good;
        bursts[index] = static_cast<std::uint16_t>(bursts[index] + periods);
        bursts[index + 1] = static_cast<std::uint16_t>(bursts[index + 1] - periods);
        return bursts;
    };
    // The trailer is ten words long, the closing pair being NG's alone, so five whole frames
    // remain and end at word 32.
    std::vector<std::uint16_t> noTrailer(good.begin(), good.end() - 10);
    // Ten words of the lead byte and two of the next frame, 004C 0026, which are three cells.
    std::vector<std::uint16_t> cutInFrame(good.begin(), good.begin() + 12);
    // A pair of whole cells is no closing pair, and two closing pairs are one more than may follow
    // a trailer. Both must be refused at the first word after the trailer, 5 + 38 = 43.
    std::vector<std::uint16_t> extraPair = good;
    extraPair.insert(extraPair.end(), {0x0026, 0x0026});
    std::vector<std::uint16_t> extraShortPairs = good;
    extraShortPairs.insert(extraShortPairs.end(), {0x0011, 0x0018, 0x0011, 0x0018});

    // As for the parser, but with the frame as well; frame 0 is for problems of the code as a
    // whole.
    struct Case {
        std::string code;
        CodeProblem problem;
        int frame;
        int word;
        std::string_view message;
    };
    // In the case with both counts used, 0008 and 000B add up to the 19 pairs present, so the
    // parser accepts the code and only the framing refuses it. The substr(20) there drops the four
    // header words, five characters each. The byte 0xAB comes from moving the trailer's first edge
    // one cell earlier, which turns bit 0 off and leaves the rest alone.
    const Case cases[] = {
        {.code = "0000 006D 0000 0000",
         .problem = CodeProblem::NoBurstPairs,
         .frame = 0,
         .word = 3,
         .message = "word 3: no burst pairs"},
        {.code = "0000 006D 0008 000B " + CodeOf(good).substr(20),
         .problem = CodeProblem::BothCountsUsed,
         .frame = 0,
         .word = 4,
         .message = "word 4: 000B repeated pairs after 0008 sent once; expected 0000 in one"},
        {.code = CodeOf(FrameBursts({0x41, 0x0A, 0x03, 0x0C, 0x01, TrailerIndex})),
         .problem = CodeProblem::NotALeadByte,
         .frame = 1,
         .word = 5,
         .message = "frame 1 (lead byte), word 5: byte 0x41; expected a lead byte, 0x50 to 0x55"},
        {.code = CodeOf(FrameBursts({0x56, 0x0A, 0x03, 0x0C, 0x01, TrailerIndex})),
         .problem = CodeProblem::NotALeadByte,
         .frame = 1,
         .word = 5,
         .message = "byte 0x56;"},
        {.code = CodeOf(noTrailer),
         .problem = CodeProblem::CodeEnds,
         .frame = 6,
         .word = 33,
         .message = "frame 6 (trailer), word 33: the code ends after word 32; expected six frames"},
        {.code = CodeOf(cutInFrame),
         .problem = CodeProblem::CodeEnds,
         .frame = 2,
         .word = 17,
         .message = "frame 2 (address high), word 17: the code ends after cell 3 of the frame"},
        {.code = CodeOf(FrameBursts({0x55, 0x0A, 0x03, 0x0C, 0x01, 0x12})),
         .problem = CodeProblem::NotATrailer,
         .frame = 6,
         .word = 33,
         .message = "frame 6 (trailer), word 33: byte 0x12 with a gap of 3.0 cells; expected the "
                    "trailer, 0xAA with a gap of at least 8 cells"},
        // 0xAB with the trailer's gap: the byte is wrong, not the gap.
        {.code = CodeOf(moved(28, -CellLength)),
         .problem = CodeProblem::NotATrailer,
         .frame = 6,
         .word = 33,
         .message = "byte 0xAB"},
        // The closing cell off: the space of bit 6 runs on through it.
        {.code = CodeOf(changed(7, 3 * CellLength)),
         .problem = CodeProblem::BadClosingCell,
         .frame = 1,
         .word = 12,
         .message =
             "frame 1 (lead byte), word 12: the carrier is off in the closing cell (cell 10); "
             "expected on"},
        {.code = CodeOf(changed(8, 3 * CellLength)),
         .problem = CodeProblem::CarrierInGap,
         .frame = 1,
         .word = 13,
         .message = "the carrier stays on until cell 11; expected the gap"},
        {.code = CodeOf(changed(0, 0x0005)),
         .problem = CodeProblem::ShortRun,
         .frame = 1,
         .word = 5,
         .message = "a burst of 5 periods"},
        {.code = CodeOf(moved(2, 18)),
         .problem = CodeProblem::OffGrid,
         .frame = 1,
         .word = 7,
         .message = "word 7: the burst ends 132 periods (3.5 cells) after the frame's start, 18 "
                    "from a cell "
                    "boundary; expected at most 17"},
        {.code = CodeOf(moved(3, -18)),
         .problem = CodeProblem::OffGrid,
         .frame = 1,
         .word = 8,
         .message = "the space ends 134 periods"},
        {.code = CodeOf(changed(9, 0x0098)),
         .problem = CodeProblem::BadGap,
         .frame = 1,
         .word = 14,
         .message =
             "frame 1 (lead byte), word 14: a gap of 4.0 cells after the closing cell; expected 3 "
             "(Standard) or 5 (NG) cells, or at least 8 after the trailer"},
        {.code = CodeOf(changed(15, 0x00BE)),
         .problem = CodeProblem::MixedGaps,
         .frame = 2,
         .word = 20,
         .message =
             "frame 2 (address high), word 20: a gap of 5.0 cells; expected 3 like the lead byte's "
             "(Standard)"},
        {.code = CodeOf(changed(19, 0x03DC)),
         .problem = CodeProblem::EarlyTrailer,
         .frame = 3,
         .word = 24,
         .message = "frame 3 (address low), word 24: a gap of 26.0 cells after byte 0x03"},
        {.code = CodeOf(extraPair),
         .problem = CodeProblem::ExtraWords,
         .frame = 0,
         .word = 43,
         .message = "word 43: expected the end of the code after the trailer"},
        {.code = CodeOf(extraShortPairs),
         .problem = CodeProblem::ExtraWords,
         .frame = 0,
         .word = 43,
         .message = "after the trailer"},
    };
    for (const Case& c : cases) {
        TelegramReading reading = DecodeTelegramCode(c.code);
        EXPECT_EQ(reading.error.problem, c.problem) << c.code << "\n" << reading.error.message;
        EXPECT_EQ(reading.error.frame, c.frame) << reading.error.message;
        EXPECT_EQ(reading.error.word, c.word) << reading.error.message;
        EXPECT_NE(reading.error.message.find(c.message), std::string::npos)
            << reading.error.message << "\nlacks: " << c.message;
        // Each of these texts passed the parser, so a parse problem here would mean that the case
        // is built wrongly.
        EXPECT_TRUE(IsFramingProblem(reading.error.problem));
        // The frames read before the failure are kept, for the picture.
        int read = c.frame == 0 ? (c.problem == CodeProblem::ExtraWords ? 6 : 0) : c.frame - 1;
        // These four problems show only when a frame has been read whole and is then judged by its
        // value or gap, so the failing frame is among those kept. With the others it broke off
        // part of the way.
        if (c.problem == CodeProblem::NotALeadByte || c.problem == CodeProblem::NotATrailer ||
            c.problem == CodeProblem::EarlyTrailer || c.problem == CodeProblem::MixedGaps) {
            ++read;
        }
        EXPECT_EQ(static_cast<int>(reading.frames.size()), read) << reading.error.message;
    }
}

TEST(DecodeTelegramCode, CodeProblemNamesAreDistinct) {
    std::vector<std::string_view> names;
    // ExtraWords closes the range, so a problem added to the enumeration must come before it to be
    // tested here.
    for (int p = 0; p <= static_cast<int>(CodeProblem::ExtraWords); ++p) {
        std::string_view name = CodeProblemName(static_cast<CodeProblem>(p));
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
        EXPECT_NE(name, "unknown");
        names.push_back(name);
    }
}

TEST(DecodeTelegramCode, ForeignButFramedCodesDecodeAndShowWhereTheyDiffer) {
    // Upper-case table words are the same words.
    std::string upper(ExampleA);
    // toupper is undefined for negative values, hence the cast to unsigned char first.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(DecodeTelegramCode(upper).differentWord, 0);

    // A Standard code with NG's closing pair after its trailer is read, but
    // is not what the generator makes.
    std::vector<std::uint16_t> bursts = BurstsOf(ExampleA);
    bursts.insert(bursts.end(), {0x0011, 0x0018});
    TelegramReading reading = DecodeTelegramCode(CodeOf(bursts));
    ASSERT_FALSE(reading.error) << reading.error.message;
    // The closing pair and the variant are told apart: the gaps between the frames decide the
    // variant, and the pair after the trailer does not overrule them.
    EXPECT_TRUE(reading.ngTrailer);
    EXPECT_EQ(reading.variant, ProntoVariant::Standard);
    EXPECT_EQ(reading.differentWord, 3);  // the count: 17 pairs, 16 generated

    // The NG rule's own words where the fixed text belongs.
    std::vector<std::uint16_t> rule = BurstsOf(ExampleC);
    rule[15] = 0x004C;  // frame 3, 0x03: 0026 004c 010a 00be by the rule
    rule[16] = 0x010A;
    reading = DecodeTelegramCode(CodeOf(rule, true));
    ASSERT_FALSE(reading.error) << reading.error.message;
    EXPECT_EQ(reading.telegram, (Telegram{0x0A03, 8, 0x00FF}));
    // The same byte 0x03 is read either way; only the flag tells which words carried it. The
    // telegram is therefore equal and differentWord points at the first changed word, 5 + 15 = 20.
    EXPECT_FALSE(reading.frames[2].ngFixed);
    EXPECT_EQ(reading.differentWord, FirstBurstWord + 15);

    // Another carrier: the periods are what count.
    reading = DecodeTelegramCode(
        BuildProntoCode({0x0A03, 8, 0x0042}, ProntoVariant::Standard, false, "0000 0073"));
    ASSERT_FALSE(reading.error) << reading.error.message;
    EXPECT_EQ(reading.pronto.frequency, 0x0073);
    // The carrier is not held against the code: it matches the generator's words for its own
    // frequency word.
    EXPECT_EQ(reading.differentWord, 0);
}

TEST(DecodeTelegramCode, SizeCodeZeroKeepsAddressAndData) {
    // The catalogue ends with an entry whose code is 0. Types without bits make no telegram and
    // are skipped.
    for (const EisTypeEntry* entry = EisTypeCatalogue; entry->code != 0; ++entry) {
        if (entry->bits == 0) continue;
        // Two unequal data bytes, so that swapping them would show.
        Telegram telegram{0x1FC8, entry->bits, 0x1234};
        TelegramReading reading =
            DecodeTelegramCode(BuildProntoCode(telegram, ProntoVariant::Ng, false, DefaultHeader));
        ASSERT_FALSE(reading.error) << reading.error.message;
        EXPECT_EQ(reading.sizeCode, SizeCodeForBits(entry->bits)) << entry->code;
        EXPECT_EQ(reading.telegram.groupAddress, telegram.groupAddress);
        EXPECT_EQ(reading.telegram.data, telegram.data);
        // A size without a code of its own is sent as size code 0, and the reader cannot tell
        // which size it was. It reports 0 bits but still returns address and data as sent.
        EXPECT_EQ(reading.telegram.bits, reading.sizeCode == 0 ? 0 : entry->bits);
        EXPECT_EQ(reading.differentWord, 0);
    }
}

// Encodes and decodes one telegram and expects no loss. ASSERT leaves only this helper, so the
// calling loop goes on after a failure; hence the code is in the messages.
void ExpectRoundTrip(const Telegram& telegram, ProntoVariant variant, bool repetition) {
    std::string code = BuildProntoCode(telegram, variant, repetition, DefaultHeader);
    TelegramReading reading = DecodeTelegramCode(code);
    ASSERT_FALSE(reading.error) << code << "\n" << reading.error.message;
    ASSERT_EQ(reading.telegram, telegram) << code;
    ASSERT_EQ(reading.variant, variant) << code;
    ASSERT_EQ(reading.repetition, repetition) << code;
    ASSERT_EQ(reading.differentWord, 0) << code;
}

TEST(DecodeTelegramCode, RoundTripEveryAddress) {
    for (ProntoVariant variant : {ProntoVariant::Standard, ProntoVariant::Ng}) {
        for (bool repetition : {false, true}) {
            // The full address range, with data that varies along with it: 7 is odd, so each run
            // of 256 addresses goes through all 256 data bytes.
            for (unsigned address = 0; address <= 0xFFFF; ++address) {
                ExpectRoundTrip({static_cast<std::uint16_t>(address), 8,
                                 static_cast<std::uint16_t>((address * 7) & 0xFF)},
                                variant, repetition);
            }
        }
    }
}

TEST(DecodeTelegramCode, RoundTripEveryDataWordOfEverySize) {
    for (ProntoVariant variant : {ProntoVariant::Standard, ProntoVariant::Ng}) {
        for (bool repetition : {false, true}) {
            for (unsigned data = 0; data <= 0xFFFF; ++data) {
                // The odd multiplier makes this a permutation of the 16 bit values, so each data
                // word meets a different address and all addresses occur. The largest product,
                // 65535 * 40503, still fits 32 bits.
                auto address = static_cast<std::uint16_t>(data * 40503u);
                ExpectRoundTrip({address, 16, static_cast<std::uint16_t>(data)}, variant,
                                repetition);
            }
            // Data is not cut to the size: 0xFF with one bit must come back as 0xFF.
            for (int bits : {1, 2, 4, 8}) {
                for (unsigned data = 0; data <= 0xFF; ++data) {
                    ExpectRoundTrip({0x0A03, bits, static_cast<std::uint16_t>(data)}, variant,
                                    repetition);
                }
            }
        }
    }
}

TEST(DecodeTelegramCode, RoundTripComposedTelegramsOfEveryOfferedType) {
    // Includes an empty address, one with letters and one below zero. The count at the end shows
    // that the composer makes a telegram from each of them.
    const char* addresses[] = {"0/0/0",  "1/2/3",   "31/7/255", "15/2047", "16/0/0",
                               "0/0/-1", "3/7/200", "1/5",      "",        "1a/2b/3c"};
    const char* values[] = {"0",    "1",     "-1",  "20,5", "0.29", "100", "255",   "256",
                            "-128", "65535", "1e3", "-273", "50",   "360", "99999", "abc"};
    // Guards against a test that passes because the loops skipped their work.
    int made = 0;
    for (const EisTypeEntry* type : OfferedEisTypes()) {
        for (const char* address : addresses) {
            for (const char* value : values) {
                ComposedTelegram composed = ComposeTelegram(address, value, type->code, 0);
                // No bits means that the type makes no code, so there is nothing to send round.
                if (composed.telegram.bits == 0) continue;
                for (ProntoVariant variant : {ProntoVariant::Standard, ProntoVariant::Ng}) {
                    for (bool repetition : {false, true}) {
                        ExpectRoundTrip(composed.telegram, variant, repetition);
                        ++made;
                    }
                }
                TelegramReading reading = DecodeTelegramCode(
                    BuildProntoCode(composed.telegram, ProntoVariant::Ng, false, DefaultHeader));
                // The reading must give the user the same summary as composing did, not just the
                // same bits.
                ASSERT_EQ(FormatSummary(reading.telegram, 0), composed.summary);
            }
        }
    }
    EXPECT_EQ(made, 24 * 10 * 16 * 4);  // all but 0080, which makes no code
}

// Learned codes: bursts stretched or shortened by the receiver and every
// edge sampled a period early or late, on top of NG's fixed texts.
std::vector<std::uint16_t> Learned(const std::vector<std::uint16_t>& bursts, int stretch,
                                   int jitter, unsigned seed) {
    // Seeded by the caller, so a failing trial can be run again with the same jitter.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> sample(-jitter, jitter);
    std::vector<std::int64_t> edges;
    std::int64_t t = 0;
    for (std::size_t i = 0; i < bursts.size(); ++i) {
        t += bursts[i];
        // Even indexes are bursts, so the stretch moves the end of a burst and leaves its start
        // alone. With stretch 4 and no jitter, 38 38 becomes 42 34: the burst gains what the space
        // loses.
        edges.push_back(t + (i % 2 == 0 ? stretch : 0) + sample(random));
    }
    std::vector<std::uint16_t> learned;
    // Durations are taken from edge to edge, so jitter does not add up along the code. One period
    // of jitter changes a duration by two at most.
    std::int64_t last = 0;
    for (std::int64_t edge : edges) {
        learned.push_back(static_cast<std::uint16_t>(edge - last));
        last = edge;
    }
    return learned;
}

TEST(DecodeTelegramCode, AcceptsTheJitterOfLearnedCodes) {
    std::mt19937 random(7);
    int decoded = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        Telegram telegram{static_cast<std::uint16_t>(random()), 16,
                          static_cast<std::uint16_t>(random())};
        // Frames with NG's fixed texts, where the edges sit furthest off.
        if (trial % 4 == 0) telegram = {0x4003, 8, static_cast<std::uint16_t>(0xC0 + trial % 64)};
        // Address 0x80FE and data 0x02FF are sent as the bytes 80 FE FF 02.
        if (trial % 4 == 1) telegram = {0x80FE, 16, 0x02FF};
        // Even trials are NG, so the fixed telegrams of every fourth trial above are sent as NG,
        // with low address byte 0x03 and data from 0xC0 to 0xFC.
        ProntoVariant variant = trial % 2 == 0 ? ProntoVariant::Ng : ProntoVariant::Standard;
        std::string code = BuildProntoCode(telegram, variant, trial % 3 == 0, DefaultHeader);
        ProntoParse parse = ParseProntoCode(code);
        // What common IR receivers do to a burst: 5 periods shorter to 6 longer.
        int stretch = trial % 12 - 5;
        std::vector<std::uint16_t> learned =
            Learned(parse.code.bursts, stretch, 1, static_cast<unsigned>(trial));
        // The count must sit in the same half as in the code built above, so the learned code
        // keeps its place in the once or the repeat part.
        TelegramReading reading = DecodeTelegramCode(CodeOf(learned, trial % 3 == 0));
        ASSERT_FALSE(reading.error) << "stretch " << stretch << ": " << reading.error.message;
        EXPECT_EQ(reading.telegram, telegram);
        EXPECT_EQ(reading.variant, variant);
        ++decoded;
    }
    EXPECT_EQ(decoded, 4000);
}

TEST(DecodeTelegramCode, TheToleranceIsSeventeenPeriodsEitherWay) {
    // Standard 0x00: one on run of 10 cells, then the gap; move its edge.
    const std::vector<std::uint16_t> good =
        FrameBursts({0x50, 0x00, 0x00, 0x00, 0x00, TrailerIndex});
    // Stops at 20 because beyond that the edge nears the next boundary: it belongs at 380 periods,
    // and at 380 + 21 = 401 it would be 17 from 418, within tolerance again but as another cell.
    for (int shift = -20; shift <= 20; ++shift) {
        std::vector<std::uint16_t> bursts = good;
        // The lead byte 0x50 takes six words, and each 0x00 two (ten cells on, then the gap), so
        // frame 4 starts at index 10. Its gap below takes the shift back, which keeps the later
        // frames in place.
        bursts[10] = static_cast<std::uint16_t>(bursts[10] + shift);  // frame 4's burst
        bursts[11] = static_cast<std::uint16_t>(bursts[11] - shift);
        TelegramReading reading = DecodeTelegramCode(CodeOf(bursts));
        // 380 + 17 = 397 still counts as the boundary at 380; 398 does not.
        bool inside = shift >= -EdgeTolerance && shift <= EdgeTolerance;
        EXPECT_EQ(!reading.error, inside) << shift << ": " << reading.error.message;
        if (inside) {
            // Lead byte 0x50 carries size code 0, so the bits read as 0.
            EXPECT_EQ(reading.telegram, (Telegram{0x0000, 0, 0x0000}));
        } else {
            EXPECT_EQ(reading.error.problem, CodeProblem::OffGrid) << shift;
        }
    }
}

}  // namespace
}  // namespace lumitel

namespace lumitel {
namespace {

// Puts whole copies end to end under a single count: two copies of example A give 32 pairs, 0020.
std::string Repeated(const std::vector<std::uint16_t>& bursts, int copies, bool repetition) {
    std::vector<std::uint16_t> all;
    for (int c = 0; c < copies; ++c) all.insert(all.end(), bursts.begin(), bursts.end());
    return CodeOf(all, repetition);
}

// Copies in the once or the repeat part are read, as the timing forms
// read them; each must send the same telegram.
TEST(DecodeTelegramCode, CopiesInOnePartReadAsCopies) {
    const std::vector<std::uint16_t> a = BurstsOf(ExampleA), c = BurstsOf(ExampleC);
    // The copies are found from the bursts, in whichever count word their number stands, and do
    // not change variant or repetition.
    struct Case {
        std::string code;
        int copies;
        ProntoVariant variant;
        bool repetition;
    };
    const Case cases[] = {
        {.code = Repeated(a, 2, false),
         .copies = 2,
         .variant = ProntoVariant::Standard,
         .repetition = false},
        {.code = Repeated(a, 5, true),
         .copies = 5,
         .variant = ProntoVariant::Standard,
         .repetition = true},
        {.code = Repeated(c, 2, true),
         .copies = 2,
         .variant = ProntoVariant::Ng,
         .repetition = true},
        {.code = Repeated(c, 3, false),
         .copies = 3,
         .variant = ProntoVariant::Ng,
         .repetition = false},
    };
    for (const Case& k : cases) {
        TelegramReading reading = DecodeTelegramCode(k.code);
        ASSERT_FALSE(reading.error) << reading.error.message;
        EXPECT_EQ(reading.copies, k.copies);
        EXPECT_EQ(reading.variant, k.variant);
        EXPECT_EQ(reading.repetition, k.repetition);
        EXPECT_EQ(reading.frames.size(), 6u);  // the first copy's
        EXPECT_EQ(reading.differentWord, 0) << "encode makes these copies";
    }
    // A single telegram counts as one copy, not none.
    EXPECT_EQ(DecodeTelegramCode(ExampleA).copies, 1);
}

TEST(DecodeTelegramCode, CopiesThatAreNoneAreRefusedWhereTheyFail) {
    const std::vector<std::uint16_t> a = BurstsOf(ExampleA);
    // Differs from example A in the low address byte alone, so it is a good telegram by itself and
    // fails only in the comparison.
    std::vector<std::uint16_t> other = FrameBursts({0x51, 0x08, 0x02, 0x00, 0x01, TrailerIndex});
    std::vector<std::uint16_t> twoTelegrams = a;
    twoTelegrams.insert(twoTelegrams.end(), other.begin(), other.end());
    // Twenty words of a second copy: 8 + 4 + 4 + 2 make four frames, and two more words are two
    // cells of frame 5.
    std::vector<std::uint16_t> cut = a;
    cut.insert(cut.end(), a.begin(), a.begin() + 20);
    std::vector<std::uint16_t> ngAfterStandard = a;
    const std::vector<std::uint16_t> c = BurstsOf(ExampleC);
    // Each half is a complete telegram in its own variant.
    ngAfterStandard.insert(ngAfterStandard.end(), c.begin(), c.end());
    struct Case {
        std::vector<std::uint16_t> bursts;
        CodeProblem problem;
        int word;
        int frame;
        std::string_view message;
    };
    // Example A has 32 burst words, so telegram 2 starts at word 5 + 32 = 37, and the copy cut
    // after 20 words ends where word 57 would be. Frame 0 marks a difference between whole
    // telegrams; a copy that breaks off names its own frame.
    const Case cases[] = {
        {.bursts = twoTelegrams,
         .problem = CodeProblem::CopiesDiffer,
         .word = 37,
         .frame = 0,
         .message = "telegram 2, from word 37: it sends group address word 0802, data [0001], size "
                    "code 1, Standard; expected the same telegram as telegram 1 (group address "
                    "word 0801"},
        {.bursts = ngAfterStandard,
         .problem = CodeProblem::CopiesDiffer,
         .word = 37,
         .frame = 0,
         .message = "size code 4, NG; expected the same telegram"},
        {.bursts = cut,
         .problem = CodeProblem::CodeEnds,
         .word = 57,
         .frame = 5,
         .message = "telegram 2: frame 5 (data byte 2), word 57: the code ends after cell 2"},
    };
    for (const Case& k : cases) {
        TelegramReading reading = DecodeTelegramCode(CodeOf(k.bursts));
        EXPECT_EQ(reading.error.problem, k.problem) << reading.error.message;
        EXPECT_EQ(reading.error.word, k.word) << reading.error.message;
        EXPECT_EQ(reading.error.frame, k.frame) << reading.error.message;
        EXPECT_NE(reading.error.message.find(k.message), std::string::npos)
            << reading.error.message << "\nlacks: " << k.message;
        EXPECT_TRUE(IsFramingProblem(reading.error.problem));
    }
}

// NG's fixed trailer closes with 0011 0018; a learned code ends with a
// longer lead-out, and any space of at least 0.4 cell closes the pair.
TEST(DecodeTelegramCode, NgClosingPairTakesAnyLongerFinalSpace) {
    std::vector<std::uint16_t> c = BurstsOf(ExampleC);
    struct Case {
        std::uint16_t burst, space;
        bool read;
    };
    // Each limit is tried from both sides: a space of 15 periods (0F) is read and 14 is not, a
    // burst of 25 (19) is read and 26 is not. Upwards the space has no limit, even at FFFF.
    const Case cases[] = {
        {0x11, 0x18, true},   {0x11, 0x19, true},   {0x11, 0x0100, true},
        {0x11, 0x0400, true}, {0x11, 0xFFFF, true}, {0x11, 0x0F, true},
        {0x19, 0x18, true},   {0x11, 0x0E, false},  {0x1A, 0x18, false},
    };
    for (const Case& k : cases) {
        std::vector<std::uint16_t> bursts = c;
        // The last two words are the closing pair, words 39 and 40 of example C.
        bursts[bursts.size() - 2] = k.burst;
        bursts.back() = k.space;
        TelegramReading reading = DecodeTelegramCode(CodeOf(bursts, true));
        EXPECT_EQ(!reading.error, k.read)
            << k.burst << " " << k.space << ": " << reading.error.message;
        if (k.read) {
            EXPECT_TRUE(reading.ngTrailer);
            EXPECT_EQ(reading.telegram, (Telegram{0x0A03, 8, 0x00FF}));
        } else {
            // A pair outside the limits is not taken for the closing pair, so it is surplus after
            // a complete trailer and the error names its burst.
            EXPECT_EQ(reading.error.problem, CodeProblem::ExtraWords) << reading.error.message;
            EXPECT_EQ(reading.error.word, 39);
        }
    }
}

// Widens the words to double, as MeasureTiming also takes durations that are not whole.
std::vector<double> Periods(const std::vector<std::uint16_t>& bursts) {
    return {bursts.begin(), bursts.end()};
}

TEST(MeasureTiming, CellAndMarkExcessFromTheCodeItself) {
    // The generator's codes, NG's fixed texts among them, measure exactly.
    for (std::string_view code : {ExampleA, ExampleC}) {
        // The second argument is the cell expected, from which the fit starts and to which it
        // returns when there is nothing to measure.
        TimingFit fit = MeasureTiming(Periods(BurstsOf(code)), CellLength);
        EXPECT_EQ(fit.cell, CellLength) << code;
        EXPECT_EQ(fit.markExcess, 0) << code;
        EXPECT_GT(fit.pairs, 3u);
    }
    // A clock off and bursts stretched: both found, in the durations' unit.
    const std::vector<std::uint16_t> a = BurstsOf(ExampleA);
    // Clock scales every duration; stretch is then added to bursts and taken from spaces. With
    // 1.05 and 0 a cell becomes 39.9, with 1.0 and 4 a burst of one cell becomes 42 and a space
    // 34, yet the cell is still 38.
    const struct {
        double clock, stretch;
    } cases[] = {{1.0, 4}, {1.05, 0}, {0.95, -4}, {1.12, 3.8}, {0.88, -3.8}};
    for (auto [clock, stretch] : cases) {
        std::vector<double> learned;
        for (std::size_t i = 0; i < a.size(); ++i)
            learned.push_back(a[i] * clock + (i % 2 == 0 ? stretch : -stretch));
        TimingFit fit = MeasureTiming(learned, CellLength);
        EXPECT_NEAR(fit.cell, CellLength * clock, 0.01) << clock << " " << stretch;
        EXPECT_NEAR(fit.markExcess, stretch, 0.01) << clock << " " << stretch;
        // Taken out again: the generator's words.
        EXPECT_EQ(GridBursts(learned, fit), a) << clock << " " << stretch;
    }
    // Nothing to measure: the cell as expected, taken as given.
    TimingFit none = MeasureTiming({400, 400}, CellLength);
    EXPECT_EQ(none.pairs, 0u);
    // 400 is about 10.5 cells, so pulling it to the grid would change it. Without a measured pair
    // the durations pass through as they are.
    EXPECT_EQ(GridBursts({400, 400}, none), (std::vector<std::uint16_t>{400, 400}));
}

TEST(DecodeTelegramCode, LearnedClockAndStretchAreTakenOut) {
    const std::vector<std::uint16_t> a = BurstsOf(ExampleA);
    struct Case {
        double clock;
        int stretch;
        CodeProblem problem;
    };
    // The cell may be 8.5 % off 38, which is 34.77 to 41.23 periods. A clock of 1.08 gives 41.04
    // and is read; 1.10 gives 41.8 and 0.90 gives 34.2, and both are refused.
    const Case cases[] = {
        {1.05, 0, CodeProblem::None},    {0.95, 0, CodeProblem::None},
        {1.05, 4, CodeProblem::None},    {0.95, -4, CodeProblem::None},
        {1.08, 0, CodeProblem::None},    {1.10, 0, CodeProblem::CellOff},
        {0.90, 0, CodeProblem::CellOff}, {1.20, 0, CodeProblem::CellOff},
    };
    for (const Case& k : cases) {
        std::vector<std::uint16_t> learned;
        for (std::size_t i = 0; i < a.size(); ++i) {
            // At a clock of 1.05 the ten cell burst of example A lasts 399 periods, 19 from the
            // boundaries at 380 and 418 and so beyond the 17 allowed. The code can be read only
            // after the measured cell has replaced the expected one.
            double d = a[i] * k.clock + (i % 2 == 0 ? k.stretch : -k.stretch);
            learned.push_back(static_cast<std::uint16_t>(std::lround(d)));
        }
        TelegramReading reading = DecodeTelegramCode(CodeOf(learned));
        EXPECT_EQ(reading.error.problem, k.problem) << k.clock << ": " << reading.error.message;
        if (k.problem == CodeProblem::None) {
            EXPECT_EQ(reading.telegram, (Telegram{0x0801, 1, 0x0001}));
            // Rounding to whole periods blurs the measured cell a little, hence the wider margin
            // than for exact durations.
            EXPECT_NEAR(reading.timing.cell, CellLength * k.clock, 0.4);
            // The telegram is right, but the words are the learned ones and not the generator's,
            // and the reading still says so.
            EXPECT_NE(reading.differentWord, 0);
        } else {
            EXPECT_NE(reading.error.message.find("off 38; expected within 8.5 %"),
                      std::string::npos)
                << reading.error.message;
        }
    }
}

}  // namespace
}  // namespace lumitel
