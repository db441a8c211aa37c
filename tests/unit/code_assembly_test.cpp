/*
 * Checks complete Pronto codes built from a telegram, from the header words to the trailer. Four
 * literal codes fix the exact text, and smaller tests then vary one thing at a time: repetition,
 * data byte order, header and bit size. ExpectWellFormed checks only the shape, so it can run over
 * many composed telegrams without expected texts. The last test goes the whole way from address
 * and value text to the burst frames.
 */
#include "pronto/code_assembly.h"

#include <gtest/gtest.h>

#include <string>

#include "telegram/composition.h"

namespace lumitel {
namespace {

// The third word counts the burst pairs: 0010 is 16, and 4 + 2 * 16 = 36 words of five characters
// give the length 180. The frames are 0x51, 08, 01, 00, 01 and the trailer; the low digit of the
// first is the size code for 1 bit.
constexpr std::string_view ExampleA =
    "0000 006D 0010 0000 0026 0026 0072 0026 0026 0026 004c 0072 0098 0026 00be 0072 0026 0026 "
    "0130 0072 017c 0072 0026 0026 0130 0072 004c 0026 0026 0026 0026 0026 0026 0026 0026 03dc ";
// The same telegram as ExampleA in Ng: the gaps are 00be instead of 0072, and the trailer has six
// pairs instead of five, so the count is 17.
constexpr std::string_view ExampleB =
    "0000 006D 0011 0000 0026 0026 0072 0026 0026 0026 004c 00be 0098 0026 00be 00be 0026 0026 "
    "0130 00be 017c 00be 0026 0026 0130 00be 004D 0025 0026 0026 0026 0026 0026 0026 0026 0180 "
    "0011 0018 ";
// A repeated code, so the count 0012 stands in the fourth word and the third is 0.
constexpr std::string_view ExampleC =
    "0000 006D 0000 0012 0072 0026 0026 0026 0026 0026 004c 00be 004c 0026 0026 0026 00be 00be "
    "0026 0050 0100 00BE 017c 00be 0026 012B 002B 00BE 004D 0025 0026 0026 0026 0026 0026 0026 "
    "0026 0180 0011 0018 ";
// At 16 bits the data word 0x0C1A goes out as 1A and then 0C.
constexpr std::string_view ExampleD =
    "0000 006D 0014 0000 0026 0026 0026 0026 0026 0026 0026 0026 004c 0072 004c 0026 004c 0026 "
    "0098 0072 0026 004c 010a 0072 004c 0026 0026 004c 0098 0072 0072 004c 00be 0072 004c 0026 "
    "0026 0026 0026 0026 0026 0026 0026 03dc ";

TEST(BuildProntoCode, CompleteCodes) {
    struct Case {
        Telegram telegram;
        ProntoVariant variant;
        bool repetition;
        std::string_view code;
        std::size_t length;
    };
    const Case cases[] = {
        {.telegram = {0x0801, 1, 0x0001},
         .variant = ProntoVariant::Standard,
         .repetition = false,
         .code = ExampleA,
         .length = 180},
        {.telegram = {0x0801, 1, 0x0001},
         .variant = ProntoVariant::Ng,
         .repetition = false,
         .code = ExampleB,
         .length = 190},
        {.telegram = {0x0A03, 8, 0x00FF},
         .variant = ProntoVariant::Ng,
         .repetition = true,
         .code = ExampleC,
         .length = 200},
        {.telegram = {0x1203, 16, 0x0C1A},
         .variant = ProntoVariant::Standard,
         .repetition = false,
         .code = ExampleD,
         .length = 220},
    };
    for (const Case& c : cases) {
        std::string code = BuildProntoCode(c.telegram, c.variant, c.repetition, DefaultHeader);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(code.size(), c.length);
    }
}

TEST(BuildProntoCode, RepetitionMovesTheCountToTheSecondWord) {
    std::string code =
        BuildProntoCode({0x0801, 1, 0x0001}, ProntoVariant::Standard, true, DefaultHeader);
    std::string expected(ExampleA);
    // Characters 10 to 19 are the two count words. The count 0010 moves from the first to the
    // second and the bursts stay as they are.
    expected.replace(10, 10, "0000 0010 ");
    EXPECT_EQ(code, expected);
}

TEST(BuildProntoCode, DataByteOrderFollowsTheSizeCode) {
    // The same data word, 16 bits (low byte first) and 8 bits (high byte first).
    std::string sixteen = BuildProntoCode({0x1203, 16, 0x0C1A}, ProntoVariant::Standard, false, "");
    std::string eight = BuildProntoCode({0x1203, 8, 0x0C1A}, ProntoVariant::Standard, false, "");
    std::string data1A(BurstsForValue(0x1A, ProntoVariant::Standard).text);
    std::string data0C(BurstsForValue(0x0C, ProntoVariant::Standard).text);
    EXPECT_NE(sixteen.find(data1A + data0C), std::string::npos);
    EXPECT_NE(eight.find(data0C + data1A), std::string::npos);
    // The empty header still leaves its separating blank in front. The size code for 8 bits is 4
    // and for 16 bits 5, so the lead byte is 0x54 here; it has four pairs where 0x55 has five,
    // which makes the count 0013 instead of 0014.
    EXPECT_EQ(eight.substr(0, 21), " 0013 0000 0072 0026 ");  // lead byte 0x54
}

TEST(BuildProntoCode, Headers) {
    Telegram telegram{0x0801, 1, 0x0001};
    // Drops "0000 006D " with its blank, since each expected text brings its own header and
    // separator.
    std::string tail(ExampleA.substr(10));
    struct Case {
        std::string_view header;
        std::string expected;
    };
    // Whitespace is cut only at the end of the header; leading blanks, an inner tab and the letter
    // case stay. One blank is then added, even after an empty header. The number of header words
    // is not fixed, as the last case shows.
    const Case cases[] = {
        {"0000 006D \t \r\n\v\f", std::string(ExampleA)},
        {"  0000 006D", "  0000 006D " + tail},
        {"0000\t006d", "0000\t006d " + tail},
        {"", " " + tail},
        {" \t ", " " + tail},
        {"0100 0071 0000", "0100 0071 0000 " + tail},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildProntoCode(telegram, ProntoVariant::Standard, false, c.header), c.expected)
            << c.header;
    }
}

TEST(BuildProntoCode, BitSizeZeroGivesNoCode) {
    // Not even the header is returned, so a caller can test for an empty text.
    EXPECT_EQ(BuildProntoCode({0x0A03, 0, 0x1234}, ProntoVariant::Ng, true, DefaultHeader), "");
}

TEST(SizeCodeForBits, Table) {
    // Sizes without a code give 0, and so do zero and negative ones.
    const std::pair<int, int> cases[] = {{1, 1}, {2, 2},  {4, 3},  {8, 4},   {16, 5}, {0, 0},
                                         {3, 0}, {24, 0}, {32, 0}, {112, 0}, {-1, 0}};
    for (auto [bits, code] : cases) EXPECT_EQ(SizeCodeForBits(bits), code) << bits;
}

// Checks a code text's shape: words of four digits and one blank each, and
// a pair count that matches the burst words.
void ExpectWellFormed(const std::string& code, bool repetition) {
    // An empty text passes this check and is caught by the word count below. A failed ASSERT
    // leaves only this helper, so the calling loop goes on with the next code.
    ASSERT_EQ(code.size() % 5, 0u) << code;
    std::vector<int> words;
    for (std::size_t at = 0; at < code.size(); at += 5) {
        ASSERT_EQ(code[at + 4], ' ') << code;
        words.push_back(std::stoi(code.substr(at, 4), nullptr, 16));
    }
    ASSERT_GE(words.size(), 4u);
    int pairs = repetition ? words[3] : words[2];
    EXPECT_EQ(repetition ? words[2] : words[3], 0);
    // The four leading words are not bursts. The ASSERT_GE above also keeps this unsigned
    // subtraction from wrapping.
    EXPECT_EQ(static_cast<std::size_t>(pairs) * 2, words.size() - 4) << code;
}

TEST(BuildProntoCode, EveryComposedCodeIsWellFormed) {
    // Odd inputs such as "0/-1/0" and "1e9" are in the lists on purpose: whatever telegram they
    // yield must still give a code of the right shape. The lists make 5 * 9 * 8 * 2 * 2 = 1440
    // codes.
    for (const char* address : {"0/0/0", "1/2/3", "31/7/255", "15/2047", "0/-1/0"}) {
        for (std::uint32_t type :
             {0x10u, 0x20u, 0x5001u, 0x6001u, 0x6003u, 0x6101u, 0x10001u, 0x9000u, 0x1234u}) {
            for (const char* value : {"0", "1", "-1", "255", "20,5", "-273", "1e9", "65535"}) {
                for (ProntoVariant variant : {ProntoVariant::Standard, ProntoVariant::Ng}) {
                    for (bool repetition : {false, true}) {
                        Telegram telegram = ComposeTelegram(address, value, type, 0).telegram;
                        ExpectWellFormed(
                            BuildProntoCode(telegram, variant, repetition, DefaultHeader),
                            repetition);
                    }
                }
            }
        }
    }
}

TEST(ComposeAndBuild, TheDialogsExample) {
    ComposedTelegram composed = ComposeTelegram("1/2/3", "20,5", 0x5001, 0);
    std::string code =
        BuildProntoCode(composed.telegram, ProntoVariant::Standard, false, DefaultHeader);
    EXPECT_EQ(code.substr(0, 20), "0000 006D 0013 0000 ");
    std::string frames;
    // 0x55 is the lead byte for 16 bits, 0x0A and 0x03 are the address 1/2/3, and 0x0C and 0x01
    // are the data, low byte first. Their pairs, 5 + 3 + 2 + 2 + 2 and 5 for the trailer, make the
    // 19 that the header gives as 0013.
    for (int index : {0x55, 0x0A, 0x03, 0x0C, 0x01, TrailerIndex}) {
        frames += BurstsForValue(index, ProntoVariant::Standard).text;
    }
    EXPECT_EQ(code.substr(20), frames);
}

}  // namespace
}  // namespace lumitel
