/*
 * Takes telegrams through the infrared code formats and back. The usual path is ComposeTelegram,
 * BuildProntoCode, ExportCode into a format, DetectIrFormat, ReadIrFormat and DecodeSignal, which
 * has to return the telegram it began with. A code that was read holds its durations and, beside
 * them, one place name for each, so that a timing error can name the spot in the user's own text.
 * Other tests fix the exact output of single formats, the rules for code names and headers, the
 * timing tolerances and the error messages.
 */
#include "pronto/ir_formats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pronto/code_assembly.h"
#include "telegram/composition.h"
#include "tests/common/examples.h"

namespace lumitel {
namespace {

// Parses a Pronto text that the test expects to be valid. EXPECT is used because ASSERT cannot
// leave a function that returns a value; a parse error is reported and the code is handed back
// regardless.
ProntoCode Words(std::string_view text) {
    ProntoParse parse = ParseProntoCode(text);
    EXPECT_FALSE(parse.error) << parse.error.message;
    return parse.code;
}

// A base with two fields added stays an aggregate, so a row can begin with a ready example and
// then give the variant and the repetition.
struct Telegrams : ExampleTelegram {
    ProntoVariant variant;
    bool repetition;
};

// Both variants occur with and without repetition, and the values reach their ends: the highest
// address that the padded text can show, and 255 for an 8-bit number.
constexpr Telegrams RoundTrips[] = {
    {SwitchOn, ProntoVariant::Standard, false},
    {Temperature, ProntoVariant::Ng, false},
    // No summary: these tests read none.
    {{.address = "15/7/255", .type = 0x6100, .value = "255", .summary = ""},
     ProntoVariant::Ng,
     true},
    {Counter, ProntoVariant::Standard, true},
    {{.address = "0/0/1", .type = 0x0020, .value = "100", .summary = ""},
     ProntoVariant::Standard,
     false},
};

TEST(IrFormats, EveryExportReadsBackToItsTelegram) {
    for (IrFormat format : AllIrFormats) {
        // Pronto is the form that the other exports are made from, so there is nothing to convert.
        if (format == IrFormat::Pronto) continue;
        for (const Telegrams& t : RoundTrips) {
            for (int times : {1, 3}) {
                SCOPED_TRACE(std::string(IrFormatName(format)) + " " + t.address + " " +
                             std::to_string(times));
                ComposedTelegram composed = ComposeTelegram(t.address, t.value, t.type, 0);
                std::string code =
                    BuildProntoCode(composed.telegram, t.variant, t.repetition, DefaultHeader);
                // The batch's words without the text are the text's words.
                ProntoCode words = ProntoWordsOf(composed.telegram, t.variant, t.repetition, 0x6D);
                EXPECT_EQ(words.bursts, Words(code).bursts);
                EXPECT_EQ(words.onceCount, Words(code).onceCount);
                EXPECT_EQ(words.repeatCount, Words(code).repeatCount);
                ExportResult made = ExportCode(format, Words(code), times, "x");
                ASSERT_EQ(made.error, "");
                // Detection is checked apart from reading, because ReadIrFormat is told the format
                // and would not notice a wrong guess.
                ASSERT_EQ(DetectIrFormat(made.text), format) << made.text;
                FormatReading read = ReadIrFormat(format, made.text);
                ASSERT_EQ(read.error, "") << made.text;
                // One code even when it is sent three times: copies within a signal are for
                // DecodeSignal to find, not for the reader.
                ASSERT_EQ(read.codes.size(), 1u);
                SignalReading signal = DecodeSignal(read.codes[0]);
                ASSERT_EQ(signal.error, "") << made.text;
                const Telegram& back = signal.reading.telegram;
                EXPECT_EQ(back.groupAddress, composed.telegram.groupAddress);
                EXPECT_EQ(back.data, composed.telegram.data);
                EXPECT_EQ(back.bits, composed.telegram.bits);
                EXPECT_EQ(signal.reading.variant, t.variant);
                // Sent more than once where the format can say so.
                if (t.repetition && times > 1) {
                    EXPECT_TRUE(signal.reading.repetition);
                }
                // Exports are exact but for each format's rounding (a
                // Broadlink tick is 30.45 µs).
                EXPECT_LT(std::abs(signal.worstOff), format == IrFormat::Broadlink ? 0.07 : 0.002);
            }
        }
    }
}

TEST(IrFormats, BroadlinkPacketInTicksWithTheLongEscapeAndEndMarker) {
    // 7993.9 µs is 262.49 ticks of 8192/269 µs: 262, too long for a byte,
    // so 00 01 06; 999 µs is 32.8 ticks, 33; the final space is the end marker.
    ExportResult made =
        ExportCode(IrFormat::Broadlink, Words("0000 006D 0002 0000 0130 0026 0026 03dc"), 1, "x");
    // After the type 26 and the repeat byte 00, the bytes 08 00 are the length, low byte first: 3
    // bytes for the long pulse, 2 for the short values and 3 for the end. The count after an
    // escape has its high byte first, so 01 06 is 262. The last space of the code, 03dc, is not
    // written; the end marker takes its place.
    EXPECT_EQ(made.text, "b64:JgAIAAABBiEhAA0F");  // 26 00 08 00 | 00 01 06 21 21 00 0D 05
    // The repeat byte sends the packet again: --times 3 repeats twice more.
    made =
        ExportCode(IrFormat::Broadlink, Words("0000 006D 0000 0002 0130 0026 0026 03dc"), 3, "x");
    // The pairs stand in the repeat part this time. The byte counts the sendings after the first,
    // so three times gives 02.
    EXPECT_EQ(made.text.substr(0, 8), "b64:JgII");  // 26 02 08 ...
}

// The numbers are carrier periods, straight from the Pronto words: 0026 is 38 and 0130 is 304.
// After the frequency come the count and the offset, the place from which the repeats start,
// counted from 1. One pair sent once puts the repeat part at value 3. A code without a repeat part
// is sent once even if four times are asked for, so both numbers are 1.
TEST(IrFormats, GlobalCacheCountsPeriodsAndOffsetsTheRepeatPart) {
    ProntoCode code = Words("0000 006D 0001 0001 0026 0030 0098 0130");
    EXPECT_EQ(ExportCode(IrFormat::GlobalCache, code, 4, "x").text,
              "sendir,1:1,1,38029,4,3,38,48,152,304");
    code = Words("0000 006D 0002 0000 0026 0030 0098 0130");
    EXPECT_EQ(ExportCode(IrFormat::GlobalCache, code, 4, "x").text,
              "sendir,1:1,1,38029,1,1,38,48,152,304");
}

// The list of a LIRC code ends with a pulse, so the last space moves to the gap: 304 periods at
// 38029 Hz are 7994 µs. The three values left are 38, 48 and 152 periods.
TEST(IrFormats, LircTakesTheFinalSpaceAsGap) {
    std::string text =
        ExportCode(IrFormat::Lirc, Words("0000 006D 0002 0000 0026 0030 0098 0130"), 1, "k").text;
    EXPECT_NE(text.find("  frequency 38029\n  gap   7994\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    name k\n      999 1262 3997\n"), std::string::npos) << text;
}

// Word 0073 is 115, which gives 36045 Hz, and the durations follow from that carrier: 38 periods
// are 1054 µs and 48 are 1332 µs. Spaces are negative. The code has only a repeat part, so the
// number of times goes into the repeat block.
TEST(IrFormats, EsphomeAlwaysWritesItsCarrier) {
    std::string text =
        ExportCode(IrFormat::Esphome, Words("0000 0073 0000 0001 0026 0030"), 2, "k").text;
    EXPECT_EQ(text,
              "- remote_transmitter.transmit_raw:\n    carrier_frequency: 36045Hz\n    code: "
              "[1054, -1332]\n    repeat:\n      times: 2\n      wait_time: 0ms\n");
}

TEST(IrFormats, NamesValidForEveryFormat) {
    const struct {
        const char* given;
        const char* valid;
    } cases[] = {
        {"", "code"},
        {"a.b+c-d_e", "a.b+c-d_e"},
        // Umlauts and ß spelled out, as German writes them without.
        {"K\xC3\xBC"
         "che Licht/1",
         "Kueche_Licht_1"},
        {"\xC3\x84rger \xC3\x96l \xC3\x9C"
         "ber Stra\xC3\x9F"
         "e",
         "Aerger_Oel_Ueber_Strasse"},
        {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", "aeoeuess"},
        {"\xE1\xBA\x9E", "SS"},  // capital sharp s
        // Other accented letters: their base letter; ligatures spelled out.
        {"Caf\xC3\xA9 \xC3\x85rhus \xC3\xB1", "Cafe_Arhus_n"},
        {"\xC5\x81\xC3\xB3"
         "d\xC5\xBA \xC5\x92uvre \xC3\x86"
         "ble \xC3\x9Eing",
         "Lodz_OEuvre_AEble_Thing"},
        {"\xC8\x98"
         "coal\xC4\x83 \xC8\x9A"
         "ar\xC4\x83",
         "Scoala_Tara"},
        // Written with combining marks: a diaeresis on a, o, u is the umlaut.
        {"Ku\xCC\x88"
         "che",
         "Kueche"},
        {"Cafe\xCC\x81", "Cafe"},
        {"\xCC\x88"
         "x",
         "_x"},
        // No letters: one _ per character, whatever its length in UTF-8.
        {"2\xC3\x97"
         "3 \xE2\x82\xAC \xF0\x9F\x92\xA1",
         "2_3____"},
        {"\xCE\xB1\xCE\xB2", "__"},
        // Bytes of no UTF-8 sequence: one _ each, their continuation bytes with them.
        {"a\xFF\x80\x80"
         "b\xC3",
         "a_b_"},
    };
    // Each unusable character has its own _, and neighbours are not merged: after the 3 come a
    // blank, the euro sign, a blank and a picture sign, which makes four. A combining mark with no
    // letter before it counts as such a character too.
    for (const auto& c : cases) EXPECT_EQ(ValidCodeName(c.given), c.valid) << c.given;
    // A name built from address, type and value is cleaned in the same way, so the slashes and the
    // comma become _.
    EXPECT_EQ(CodeNameOf("1/2/3", "5001", "20,5"), "ga1_2_3_t5001_v20_5");
}

// A key serves only for comparing: two codes whose keys are equal would clash in one of the
// formats. The minus sign stays what it is, and _ is not dropped, so a-b and a_b remain apart, as
// do light1 and light_1.
TEST(IrFormats, NameKeysAreWhatTheFormsCompare) {
    // LIRC ignores case; ESPHome's object ids make '.' and '+' into '_'.
    const std::pair<const char*, const char*> same[] = {
        {"Light", "light"}, {"a.b", "a_b"}, {"a+b", "A_B"}, {"x-1", "X-1"}};
    for (const auto& [a, b] : same) EXPECT_EQ(CodeNameKey(a), CodeNameKey(b)) << a << " " << b;
    const std::pair<const char*, const char*> different[] = {
        {"a-b", "a_b"}, {"light1", "light_1"}, {"Kueche", "Kuche"}};
    for (const auto& [a, b] : different) EXPECT_NE(CodeNameKey(a), CodeNameKey(b)) << a << " " << b;
}

// A header is two words of four hex digits: the format 0000 and a frequency that is not 0. Blanks
// after it do no harm. An empty answer means that there is no problem.
TEST(IrFormats, HeaderProblems) {
    const std::pair<const char*, const char*> cases[] = {
        {"0000 006D", ""},
        {"0000 006D  \t", ""},
        {"0000 0000", "frequency word is 0000"},
        {"", "the header is empty"},
        {"   ", "the header is empty"},
        {"0000", "has 1 words"},
        {"0000 006D 0000", "has 3 words"},
        {"0000 6D", "'6D' is not four hexadecimal digits"},
        {"0100 006D", "format word is 0100"},
    };
    for (auto [header, problem] : cases) {
        std::string got = HeaderProblem(header);
        // An expected text that is empty is found in any string, so the good headers need a full
        // comparison.
        if (*problem == 0) {
            EXPECT_EQ(got, "") << header;
        } else {
            EXPECT_NE(got.find(problem), std::string::npos) << header << ": " << got;
        }
    }
}

// Bends the timings of a good code as a learning receiver might and checks how far DecodeSignal
// follows. Three things are varied: the clock, the length of pulses against spaces, and whether
// the carrier is known.
TEST(IrFormats, LearnedTimingsWithinTheTolerance) {
    std::string code = BuildProntoCode(ComposeTelegram("1/2/3", "20,5", 0x5001, 0).telegram,
                                       ProntoVariant::Standard, false, DefaultHeader);
    IrSignal exact = SignalOfPronto(Words(code));
    // A clock 4 % fast, pulses 100 µs long and spaces 100 µs short.
    auto learned = [&](double scale, double skew, double carrierHz = 0) {
        ReadCode read;
        read.signal.carrierHz = carrierHz;
        read.carrierStated = carrierHz > 0;
        for (std::size_t i = 0; i < exact.once.size(); ++i) {
            // Even places are pulses and odd ones spaces. What a pulse gains the next space loses,
            // so the starts of the pulses stay on the scaled grid. With 1.04 and 100, a pulse of
            // 999 µs becomes 1139 and a space of 999 becomes 939, together two cells of 1039.
            read.signal.once.push_back(exact.once[i] * scale + (i % 2 == 0 ? skew : -skew));
            read.where.push_back("value " + std::to_string(i + 1));
        }
        return DecodeSignal(read);
    };
    SignalReading ok = learned(1.04, 100);
    ASSERT_EQ(ok.error, "");
    EXPECT_EQ(ok.reading.telegram.data, 0x010C);
    // The skew cancels out within a pair, so only the 4 % of the clock shows in the cell. The skew
    // appears in worstOff instead.
    EXPECT_NEAR(ok.cellOff, 0.04, 0.005);
    EXPECT_GT(ok.worstOff, 0.05);  // a one-cell pulse, 100 µs long on 1 ms
    // 10 % off the carrier a code states is too far; where none is stated
    // the cell implies it, within about 12 %.
    EXPECT_NE(learned(0.90, 0, 38029).error.find("off 38 periods"), std::string::npos);
    EXPECT_EQ(learned(0.93, 0, 38029).error, "");
    EXPECT_EQ(learned(0.90, 0).error, "");
    EXPECT_NE(learned(0.80, 0).error.find("off 38 periods"), std::string::npos);
    // A pulse half a cell long is no edge on the grid: named by its place.
    ReadCode broken;
    broken.signal.once = exact.once;
    // The durations add up, so this one shift moves each later edge as well. The message has to
    // name the first edge that is off, the end of value 5, which is index 4.
    broken.signal.once[4] += 500;
    for (std::size_t i = 0; i < exact.once.size(); ++i)
        broken.where.push_back("value " + std::to_string(i + 1));
    std::string error = DecodeSignal(broken).error;
    EXPECT_NE(error.find("value 5"), std::string::npos) << error;
}

// Places count from 1 in the terms of each format. In Raw the third value is a second space in a
// row. The offset 2 in field 6 would start a repeat on a space. Broadlink characters count with
// the "b64:" before them, so the $ is number 11, and the next Broadlink text has 15 characters of
// base64 where 16 would be whole groups.
TEST(IrFormats, ReadErrorsNameTheirPlace) {
    const std::tuple<IrFormat, const char*, const char*> cases[] = {
        {IrFormat::Raw, "+10 -10 -10", "value 3"},
        {IrFormat::GlobalCache, "sendir,1:1,1,38000,1,2,38,38", "field 6"},
        {IrFormat::GlobalCache, "sendir,1:1,1,38000,1,1,38,38,38", "odd count"},
        {IrFormat::Broadlink, "b64:JgAIAA$=", "character 11"},
        {IrFormat::Broadlink, "b64:JgAIAAABBiEhAA0", "multiple of 4"},
        {IrFormat::Flipper, "Filetype: IR signals file\nVersion: 2\n", "line 2"},
        {IrFormat::Esphome, "- remote_transmitter.transmit_raw:\n    code: [10, 10]\n",
         "line 2, value 2"},
    };
    for (auto [format, text, where] : cases) {
        FormatReading read = ReadIrFormat(format, text);
        EXPECT_NE(read.error.find(where), std::string::npos) << text << ": " << read.error;
    }
}

// YAML keys come in any order and each once: a repeat: times: before the
// code once read the code as sent once, and a second times: dropped the
// durations read so far while their places stayed.
TEST(IrFormats, EsphomeKeysInAnyOrderEachOnce) {
    const std::string before =
        "- remote_transmitter.transmit_raw:\n    carrier_frequency: 38029Hz\n    repeat:\n"
        "      times: 3\n    code: [999, -999, 2998, -25980]\n";
    FormatReading read = ReadIrFormat(IrFormat::Esphome, before);
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.codes.size(), 1u);
    const IrSignal& signal = read.codes[0].signal;
    // A repeated ESPHome code is one part sent several times, so its values belong in the repeat
    // part and the other stays empty. The signs only tell pulse from space and are not kept.
    EXPECT_TRUE(signal.once.empty());
    EXPECT_EQ(signal.repeat, (std::vector<double>{999, 999, 2998, 25980}));
    EXPECT_EQ(signal.times, 3);
    // One place for each duration; if the two lists differed in length, later messages would name
    // the wrong value.
    EXPECT_EQ(read.codes[0].where.size(), 4u);

    const std::pair<const char*, const char*> twice[] = {
        {"    code: [10, -10]\n    repeat:\n      times: 2\n    code: [10, -10]\n",
         "line 5: a second code in one transmit_raw action (the first in line 2)"},
        {"    code: [10, -10]\n    repeat:\n      times: 2\n      times: 3\n",
         "line 5: a second times"},
        {"    carrier_frequency: 38kHz\n    carrier_frequency: 36kHz\n    code: [10, -10]\n",
         "line 3: a second carrier_frequency"},
    };
    for (auto [keys, error] : twice) {
        read = ReadIrFormat(IrFormat::Esphome,
                            "- remote_transmitter.transmit_raw:\n" + std::string(keys));
        EXPECT_NE(read.error.find(error), std::string::npos) << keys << ": " << read.error;
    }
    // One key each in two actions is no repetition.
    read = ReadIrFormat(IrFormat::Esphome, before + before);
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.codes.size(), 2u);
}

// A closing burst 15 periods early and a space of 1: a gap of -14 periods,
// which the message once wrote as "0.-3" cells.
TEST(CodeReading, NegativeTimesAreWellFormedNumbers) {
    // A cell is 38 periods, so -14 periods are -0.37 cells and round to -0.4. The sign has to come
    // first, before the whole part, which is 0 here.
    TelegramReading reading = DecodeTelegramCode(
        "0000 006D 0010 0000 0026 0026 0072 0026 0026 0026 003d 0001 0098 0026 00be 0072 0026 "
        "0026 0130 0072 017c 0072 0026 0026 0130 0072 004c 0026 0026 0026 0026 0026 0026 0026 "
        "0026 03dc");
    EXPECT_EQ(reading.error.problem, CodeProblem::BadGap);
    EXPECT_NE(reading.error.message.find("a gap of -0.4 cells"), std::string::npos)
        << reading.error.message;
    EXPECT_EQ(reading.error.message.find(".-"), std::string::npos);
}

}  // namespace
}  // namespace lumitel

namespace lumitel {
namespace {

// Reads a text that should hold one code. If it holds none, the caller gets an empty code, so the
// test fails by its checks and does not index an empty list.
ReadCode OnlyCode(IrFormat format, const std::string& text) {
    FormatReading read = ReadIrFormat(format, text);
    EXPECT_EQ(read.error, "") << text;
    EXPECT_EQ(read.codes.size(), 1u) << text;
    return read.codes.empty() ? ReadCode{} : read.codes[0];
}

// The telegram for 1/0/1 switched on: address word 0x0801, 1 bit, data 1. The tests below compare
// what they decode with these numbers.
std::string SwitchOnCode(std::string_view header = DefaultHeader, bool ng = false,
                         bool repetition = false) {
    return BuildProntoCode(ComposeTelegram("1/0/1", "1", 0x0010, 0).telegram,
                           ng ? ProntoVariant::Ng : ProntoVariant::Standard, repetition, header);
}

// Raw and Broadlink state no carrier: the cell gives it, 38 periods of
// frequency words 0062 to 007C.
TEST(IrFormats, CarrierlessFormsImplyTheirCarrier) {
    for (IrFormat format : {IrFormat::Raw, IrFormat::Broadlink}) {
        // The last two words lie one step outside the range at either end, to show that the limits
        // are exact.
        for (unsigned word : {0x62u, 0x68u, 0x6Du, 0x73u, 0x7Cu, 0x61u, 0x7Du}) {
            const std::string header = "0000 " + WordText(static_cast<std::uint16_t>(word));
            SCOPED_TRACE(std::string(IrFormatName(format)) + " " + header);
            ExportResult made = ExportCode(format, Words(SwitchOnCode(header)), 1, "x");
            SignalReading signal = DecodeSignal(OnlyCode(format, made.text));
            EXPECT_TRUE(signal.carrierImplied);
            if (word < LowestImpliedFrequencyWord || word > HighestImpliedFrequencyWord) {
                // Without a stated carrier the cell length is all there is to go by, so a cell too
                // short or too long is an error of its own and the message gives the range.
                EXPECT_EQ(signal.reading.error.problem, CodeProblem::CellOff);
                EXPECT_NE(signal.error.find("frequency words 0062 to 007C"), std::string::npos)
                    << signal.error;
                continue;
            }
            ASSERT_EQ(signal.error, "");
            EXPECT_EQ(signal.reading.telegram, (Telegram{0x0801, 1, 0x0001}));
            // Broadlink's ticks of 30.45 µs round the cell by up to 15 µs.
            const int slack = format == IrFormat::Broadlink ? 1 : 0;
            EXPECT_NEAR(signal.reading.pronto.frequency, word, slack);
            // The cell grows with the frequency word, and 006D is the norm: 7C is 124 / 109 - 1,
            // about 14 % long, and 62 is 98 / 109 - 1, about 10 % short.
            EXPECT_NEAR(signal.cellOff, word / double(0x6D) - 1, 0.02);
        }
    }
}

// Covers writing and reading of the CSV codesets. The number of times leaves no trace in the
// output, since the form holds a Pronto code and no count. For several codes the head is written
// once, then an entry each, and the tail adds nothing.
TEST(IrFormats, UcremoteCodesetAsThePublishedOnes) {
    const ProntoCode code = Words("0000 006D 0000 0002 0026 0030 0098 0130");
    EXPECT_EQ(ExportCode(IrFormat::Ucremote, code, 3, "Power_Toggle").text,
              "\"key\",\"format\",\"code\"\n"
              "\"Power_Toggle\",\"PRONTO\",\"0000 006D 0000 0002 0026 0030 0098 0130\"\n");
    EXPECT_EQ(DocumentHead(IrFormat::Ucremote, 0x6D, 0) +
                  DocumentEntry(IrFormat::Ucremote, code, 1, "a").text +
                  DocumentEntry(IrFormat::Ucremote, code, 1, "b").text +
                  DocumentTail(IrFormat::Ucremote),
              "\"key\",\"format\",\"code\"\n\"a\",\"PRONTO\",\"0000 006D 0000 0002 0026 0030 0098 "
              "0130\"\n\"b\",\"PRONTO\",\"0000 006D 0000 0002 0026 0030 0098 0130\"\n");
    EXPECT_TRUE(IsDocumentFormat(IrFormat::Ucremote));

    // Read as the codesets come: more columns, CR LF, quotes doubled,
    // blank lines, lower-case words.
    const std::string code1 = SwitchOnCode();
    const std::string text =
        "\"manufacturer\",\"device\",\"key\",\"format\",\"code\"\r\n"
        "\"Custom\",\"EIB\",\"Licht \"\"an\"\"\",\"PRONTO\",\"" +
        code1 + "\"\r\n\r\n\"Custom\",\"EIB\",\"NG\",\"pronto\",\"" +
        SwitchOnCode(DefaultHeader, true) + "\"\r\n";
    EXPECT_EQ(DetectIrFormat(text), IrFormat::Ucremote);
    EXPECT_EQ(DetectIrFormat("key,format,code\nx,PRONTO,0000 006D 0000 0000\n"),
              IrFormat::Ucremote);
    // Without a format column the text is not taken for a codeset, and detection falls back to
    // Pronto.
    EXPECT_EQ(DetectIrFormat("\"key\",\"code\"\n"), IrFormat::Pronto);
    FormatReading read = ReadIrFormat(IrFormat::Ucremote, text);
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.codes.size(), 2u);
    EXPECT_EQ(read.codes[0].name, "Licht \"an\"");
    EXPECT_EQ(read.codes[0].prontoWhere, "line 2");
    EXPECT_EQ(read.codes[1].prontoWhere, "line 4");
    // The first four words are the head of a Pronto code, so the first duration is word 5.
    EXPECT_EQ(read.codes[1].where[0], "line 4, word 5");
    for (const ReadCode& one : read.codes) {
        SignalReading signal = DecodeSignal(one);
        ASSERT_EQ(signal.error, "");
        EXPECT_EQ(signal.reading.telegram, (Telegram{0x0801, 1, 0x0001}));
        EXPECT_EQ(signal.reading.differentWord, 0);
    }
    EXPECT_EQ(DecodeSignal(read.codes[1]).reading.variant, ProntoVariant::Ng);

    // The second case promises one burst pair, two words, but only word 5 is there, so the message
    // points to the missing word 6.
    const std::pair<std::string, std::string_view> bad[] = {
        {"\"key\",\"format\",\"code\"\n\"a\",\"HEX\",\"3;0x4B36D32C;32;0\"\n",
         "line 2: key \"a\" has the format \"HEX\"; only PRONTO codes carry a telegram"},
        {"\"key\",\"format\",\"code\"\n\"a\",\"PRONTO\",\"0000 006D 0001 0000 0026\"\n",
         "line 2, word 6: the code ends after 1 burst words"},
        {"\"key\",\"format\"\n\"a\",\"PRONTO\"\n", "line 1: expected the header"},
        {"\"key\",\"format\",\"code\"\n\"a\",\"PRONTO\"\n", "line 2: 2 fields, expected 3"},
        {"\"key\",\"format\",\"code\"\n\"a\",\"PRONTO\",\"0000 006D\n",
         "line 2: a quoted field is not closed"},
        {"\"key\",\"format\",\"code\"\n\n", "no code in the codeset"},
    };
    for (const auto& [input, error] : bad) {
        std::string got = ReadIrFormat(IrFormat::Ucremote, input).error;
        EXPECT_NE(got.find(error), std::string::npos) << input << ": " << got;
    }
    // A Pronto code that is no telegram is placed by its line.
    FormatReading lone =
        ReadIrFormat(IrFormat::Ucremote,
                     "\"key\",\"format\",\"code\"\n\"a\",\"PRONTO\",\"0000 006D 0001 0000 "
                     "0026 0026\"\n");
    ASSERT_EQ(lone.error, "");
    SignalReading signal = DecodeSignal(lone.codes[0]);
    // Reading succeeds here, since the Pronto code is well formed; only DecodeSignal finds that it
    // is no telegram. A find of 0 means that the message begins with the place. The code has six
    // words, so the seventh is the missing one.
    EXPECT_EQ(signal.error.find("line 2: frame 1 (lead byte), word 7: the code ends"), 0u)
        << signal.error;
    EXPECT_EQ(signal.reading.error.where, "line 2, word 7");
}

TEST(IrFormats, EsphomeWaitTimeAndCarrierAsItsSchemaTakesThem) {
    const std::string action =
        "- remote_transmitter.transmit_raw:\n    carrier_frequency: 38029Hz\n    code: [999, "
        "-999]\n    repeat:\n      times: 3\n";
    // The expected waits are in microseconds. -1 stands for a code that gives no wait_time, which
    // has to differ from a stated 0ms.
    const std::pair<std::string, double> waits[] = {
        {"", -1},
        {"      wait_time: 0ms\n", 0},
        {"      wait_time: 25ms\n", 25000},
        {"      wait_time: 250us\n", 250},
        {"      wait_time: 1.5s\n", 1.5e6},
        {"      wait_time: 2 ms\n", 2000},
    };
    for (const auto& [line, us] : waits) {
        ReadCode code = OnlyCode(IrFormat::Esphome, action + line);
        EXPECT_EQ(code.signal.waitMicroseconds, us) << line;
        EXPECT_EQ(code.signal.times, 3);
    }
    // Number conversion in the standard library accepts "nan" and "inf", so those spellings need a
    // refusal of their own. A wait_time has no meaning without times, and a missing
    // carrier_frequency is reported at the line of the action because there is no line of its own
    // to name.
    const std::pair<std::string, std::string_view> bad[] = {
        {action + "      wait_time: 25\n",
         "line 6: wait_time \"25\"; expected a time with its unit"},
        {action + "      wait_time: -1ms\n", "line 6: wait_time \"-1ms\""},
        {action + "      wait_time: nanms\n", "line 6: wait_time \"nanms\""},
        {"- remote_transmitter.transmit_raw:\n    carrier_frequency: 38029Hz\n    code: [999, "
         "-999]\n    repeat:\n      wait_time: 1ms\n",
         "line 5: wait_time without times"},
        {"- remote_transmitter.transmit_raw:\n    carrier_frequency: nanHz\n    code: [9, -9]\n",
         "line 2: carrier_frequency \"nanHz\"; expected a carrier above 0"},
        {"- remote_transmitter.transmit_raw:\n    carrier_frequency: 0Hz\n    code: [9, -9]\n",
         "line 2: carrier_frequency \"0Hz\""},
        {"- remote_transmitter.transmit_raw:\n    carrier_frequency: infkHz\n    code: [9, -9]\n",
         "line 2: carrier_frequency \"infkHz\""},
        {"- remote_transmitter.transmit_raw:\n    carrier_frequency: -38kHz\n    code: [9, -9]\n",
         "line 2: carrier_frequency \"-38kHz\""},
        {"- remote_transmitter.transmit_raw:\n    code: [9, -9]\n",
         "line 1: a transmit_raw action without carrier_frequency"},
    };
    for (const auto& [text, error] : bad) {
        std::string got = ReadIrFormat(IrFormat::Esphome, text).error;
        EXPECT_NE(got.find(error), std::string::npos) << text << ": " << got;
    }
}

// A code list over many lines: each value placed where it stands.
TEST(IrFormats, EsphomeCodeListOverManyLines) {
    ReadCode code = OnlyCode(IrFormat::Esphome,
                             "- remote_transmitter.transmit_raw:\n    carrier_frequency: 38kHz\n"
                             "    code: [\n      999,\n      -999, 2998,\n      -999\n    ]\n");
    EXPECT_EQ(code.signal.once, (std::vector<double>{999, 999, 2998, 999}));
    EXPECT_EQ(code.where, (std::vector<std::string>{"line 4, value 1", "line 5, value 2",
                                                    "line 5, value 3", "line 6, value 4"}));
    const std::pair<std::string, std::string_view> bad[] = {
        {"    code: [999,\n      999]\n", "line 4, value 2: \"999\"; expected a space"},
        {"    code: [999,\n      -999,\n", "line 3: the code list is not closed by ]"},
        {"    code: [999, -999] x\n", "line 3: \"x\" after the code list's ]"},
    };
    for (const auto& [list, error] : bad) {
        std::string got = ReadIrFormat(IrFormat::Esphome,
                                       "- remote_transmitter.transmit_raw:\n    carrier_frequency: "
                                       "38kHz\n" +
                                           list)
                              .error;
        EXPECT_NE(got.find(error), std::string::npos) << list << ": " << got;
    }
}

// decode's repetition line in each form's terms, for a code sent three times.
TEST(IrFormats, RepetitionInEachFormsOwnTerms) {
    const ProntoCode repeated = Words(SwitchOnCode(DefaultHeader, false, true));
    // The forms fall into two groups. Raw, LIRC and Flipper hold three copies in a row, while the
    // others hold the telegram once beside a count or a repeat part. OFFSET 1 means that the whole
    // telegram repeats, from its first value.
    const std::pair<IrFormat, std::string_view> cases[] = {
        {IrFormat::Raw, "raw has no repeat part: it holds the telegram 3 times in a row"},
        {IrFormat::Lirc,
         "LIRC sends the code again for as long as the key is held; it holds the telegram 3 "
         "times in a row"},
        {IrFormat::GlobalCache,
         "COUNT 3, OFFSET 1: sent once, then from value 1 2 times more; it holds the telegram "
         "once"},
        {IrFormat::Broadlink,
         "repeat byte 2: the packet is sent 3 times; it holds the telegram once"},
        {IrFormat::Flipper,
         "the Flipper sends the signal again for as long as the button is held; it holds the "
         "telegram 3 times in a row"},
        {IrFormat::Esphome,
         "repeat: times: 3, wait_time 0 \xC2\xB5s: sent 3 times; it holds the telegram once"},
        {IrFormat::Ucremote, "on, 16 burst pairs in word 4, repeated while the key is held"},
    };
    for (const auto& [format, text] : cases) {
        ExportResult made = ExportCode(format, repeated, 3, "x");
        ReadCode code = OnlyCode(format, made.text);
        SignalReading signal = DecodeSignal(code);
        ASSERT_EQ(signal.error, "") << made.text;
        EXPECT_EQ(RepetitionText(format, code, signal), text) << IrFormatName(format);
        // The reading reports a repetition in either group, whether it came from a count or from
        // copies that follow each other.
        EXPECT_TRUE(signal.reading.repetition);
    }
    TelegramReading once = DecodeTelegramCode(SwitchOnCode());
    // The same 16 pairs are counted in word 3 when the code is sent once and in word 4 when it
    // repeats.
    EXPECT_EQ(ProntoRepetitionText(once), "off, 16 burst pairs in word 3, sent once");
}

// The form's own places in every message, never a Pronto word; as many
// copies as a code holds, with no 16-bit count in the way.
TEST(IrFormats, TimingErrorsNameTheFormsPlaces) {
    IrSignal exact = SignalOfPronto(Words(SwitchOnCode()));
    auto raw = [](const std::vector<double>& us) {
        ReadCode code;
        code.signal.once = us;
        for (std::size_t i = 0; i < us.size(); ++i)
            code.where.push_back("value " + std::to_string(i + 1));
        return code;
    };
    std::vector<double> offGrid = exact.once;
    // The space gives back what the burst gained, so a single edge is off the grid and the rest
    // stays right. It lies half a cell past cell 10: 10.5 times 38 periods is 399.
    offGrid[6] += 500;
    offGrid[7] -= 500;
    // Cut after a whole byte, so what is missing is a frame and not part of one.
    std::vector<double> cut(exact.once.begin(), exact.once.begin() + 22);
    std::vector<double> twice = exact.once;
    // One telegram is 32 values, so 20 more end at value 52. The message counts places through the
    // whole text, but it also says that the second telegram is the broken one.
    twice.insert(twice.end(), exact.once.begin(), exact.once.begin() + 20);
    const struct {
        std::vector<double> us;
        CodeProblem problem;
        std::string_view where, message;
    } cases[] = {
        {offGrid, CodeProblem::OffGrid, "value 7",
         "frame 1 (lead byte), value 7: the burst ends 399 periods (10.5 cells)"},
        {cut, CodeProblem::CodeEnds, "value 22",
         "frame 5 (data byte 2), value 22: the code ends after byte 0x01; expected six frames"},
        {twice, CodeProblem::CodeEnds, "value 52",
         "telegram 2: frame 5 (data byte 2), value 52: the code ends after cell 1 of the frame"},
    };
    for (const auto& k : cases) {
        SignalReading signal = DecodeSignal(raw(k.us));
        EXPECT_EQ(signal.reading.error.problem, k.problem) << signal.error;
        EXPECT_EQ(signal.reading.error.where, k.where) << signal.error;
        EXPECT_NE(signal.error.find(k.message), std::string::npos) << signal.error;
        // "Word" is a term of Pronto, and someone who gave a raw list could not find such a place
        // in it.
        EXPECT_EQ(signal.error.find("word"), std::string::npos) << signal.error;
    }
    std::vector<double> many;
    // 5000 copies of 16 pairs are 80000 pairs, more than the 65535 that a Pronto count can hold.
    // The copies are therefore counted apart, and the Pronto code in the reading is that of one
    // telegram.
    for (int c = 0; c < 5000; ++c) many.insert(many.end(), exact.once.begin(), exact.once.end());
    SignalReading signal = DecodeSignal(raw(many));
    ASSERT_EQ(signal.error, "");
    EXPECT_EQ(signal.copies, 5000);
    EXPECT_EQ(signal.reading.pronto.onceCount + signal.reading.pronto.repeatCount, 16);
    EXPECT_EQ(signal.reading.differentWord, 0);
}

}  // namespace
}  // namespace lumitel

namespace lumitel {
namespace {

// What a learner hands over is text of any form; one call reads it.
TEST(IrFormats, AnyCodeTextDecodedInOneCall) {
    const std::string pronto = SwitchOnCode();
    const ProntoCode words = Words(pronto);
    struct Case {
        std::string text;
        IrFormat format;
        std::size_t codes;
    };
    const Case cases[] = {
        {"  " + pronto + "\r\n", IrFormat::Pronto, 1},
        {ExportCode(IrFormat::Raw, words, 1, "x").text, IrFormat::Raw, 1},
        {ExportCode(IrFormat::GlobalCache, words, 1, "x").text, IrFormat::GlobalCache, 1},
        {DocumentHead(IrFormat::Flipper, 0x6D, 0) +
             DocumentEntry(IrFormat::Flipper, words, 1, "a").text +
             DocumentEntry(IrFormat::Flipper, words, 1, "b").text,
         IrFormat::Flipper, 2},
        {ExportCode(IrFormat::Ucremote, words, 1, "k").text, IrFormat::Ucremote, 1},
    };
    for (const Case& k : cases) {
        DecodedText decoded = DecodeCodeText(k.text);
        EXPECT_EQ(decoded.format, k.format) << k.text;
        ASSERT_EQ(decoded.error, "") << k.text;
        ASSERT_EQ(decoded.codes.size(), k.codes) << k.text;
        for (const DecodedCode& one : decoded.codes) {
            EXPECT_EQ(one.signal.error, "") << k.text;
            EXPECT_EQ(one.signal.reading.telegram, (Telegram{0x0801, 1, 0x0001})) << k.text;
            EXPECT_EQ(one.signal.copies, 1);
            // 38 periods of word 006D last 999.3 µs; the slack leaves room for formats that round
            // to whole microseconds.
            EXPECT_NEAR(one.signal.cellMicroseconds, 999.3, 1.5) << k.text;
        }
    }
    // A format given by the caller replaces detection, so a good Pronto text fails at its first
    // value when it is read as raw.
    EXPECT_EQ(DecodeCodeText(pronto, IrFormat::Raw).error.find("value 1: "), 0u);
    DecodedText bad = DecodeCodeText("0000 006D 0001 0000 0026 0026");
    // The text reads as one code, so there is an entry for it, and the error about the telegram is
    // found there.
    ASSERT_EQ(bad.codes.size(), 1u);
    EXPECT_NE(bad.codes[0].signal.error.find("frame 1 (lead byte)"), std::string::npos);
}

}  // namespace
}  // namespace lumitel
