/*
 * Checks the path from a typed group address to the 16-bit word of a telegram and back to text.
 * ParseGroupAddress is lenient and gives a word for each text tried here, GroupAddressOverflow
 * says in words what did not fit, and two formatters show the word, one padded and with a four-bit
 * main group, the other plain and with five bits. ComposeTelegram puts address, value and type
 * together into a telegram and its one-line summary.
 */
#include "telegram/group_address.h"

#include <gtest/gtest.h>

#include "telegram/composition.h"

namespace lumitel {
namespace {

// The parts are shifted into place and combined by OR, not added: 1/8/0 is 0x0800 | 0x0800 and
// stays 0x0800. A negative part sets its bit and those above it, so 0/-1/0 gives 0xFF00, and
// 4294967297 wraps to 1. Reading a part stops at the first letter, an empty part is 0, a fourth
// part is ignored, and a text without a slash gives 0.
TEST(GroupAddress, ParsesAndShowsInBothForms) {
    struct Case {
        std::string_view text;
        std::uint16_t word;
        // The padded forms show only the low four bits of the main group, so 16/0/0 with the word
        // 0x8000 reads 00/0/000.
        std::string_view threeLevel;
        std::string_view twoLevel;
    };
    const Case cases[] = {
        {"1/2/3", 0x0A03, "01/2/003", "01/0515"},
        {"0/0/0", 0x0000, "00/0/000", "00/0000"},
        {"1/5", 0x0805, "01/0/005", "01/0005"},
        {"3/7/200", 0x1FC8, "03/7/200", "03/1992"},
        {"15/2047", 0x7FFF, "15/7/255", "15/2047"},
        {"31/7/255", 0xFFFF, "15/7/255", "15/2047"},
        {"16/0/0", 0x8000, "00/0/000", "00/0000"},
        {"40/0", 0x4000, "08/0/000", "08/0000"},
        {"0/8/0", 0x0800, "01/0/000", "01/0000"},
        {"1/8/0", 0x0800, "01/0/000", "01/0000"},
        {"0/0/256", 0x0100, "00/1/000", "00/0256"},
        {"0/0/-1", 0xFFFF, "15/7/255", "15/2047"},
        {"0/-1/0", 0xFF00, "15/7/000", "15/1792"},
        {"-1/0", 0xF800, "15/0/000", "15/0000"},
        {"1/3000", 0x0BB8, "01/3/184", "01/0952"},
        {"1/2/3/4", 0x0A03, "01/2/003", "01/0515"},
        {"1a/2b/3c", 0x0A03, "01/2/003", "01/0515"},
        {"1//3", 0x0803, "01/0/003", "01/0003"},
        {"/5", 0x0005, "00/0/005", "00/0005"},
        {"5", 0x0000, "00/0/000", "00/0000"},
        {"", 0x0000, "00/0/000", "00/0000"},
        {"1 / 2 / 3", 0x0A03, "01/2/003", "01/0515"},
        {"-1/-1/-1", 0xFFFF, "15/7/255", "15/2047"},
        {"1/-1", 0xFFFF, "15/7/255", "15/2047"},
        {"4294967297/0/0", 0x0800, "01/0/000", "01/0000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseGroupAddress(c.text), c.word) << c.text;
        EXPECT_EQ(FormatGroupAddress(c.word, 0), c.threeLevel) << c.text;
        EXPECT_EQ(FormatGroupAddress(c.word, 1), c.twoLevel) << c.text;
        // Any value but 0 asks for two levels; a negative one is no exception.
        EXPECT_EQ(FormatGroupAddress(c.word, -7), c.twoLevel) << c.text;
    }
}

// Unlike the padded form, this one loses nothing: 0x8000 reads 16/0/0. Parsing the text again
// therefore gives the same word in both forms, which the loop checks.
TEST(GroupAddress, PlainTextShowsEveryBitOfTheMainGroup) {
    struct Case {
        std::uint16_t word;
        std::string_view threeLevel;
        std::string_view twoLevel;
    };
    const Case cases[] = {
        {0x0A03, "1/2/3", "1/515"},      {0x0000, "0/0/0", "0/0"},
        {0x7FFF, "15/7/255", "15/2047"}, {0x8000, "16/0/0", "16/0"},
        {0xFFFF, "31/7/255", "31/2047"}, {0x1FC8, "3/7/200", "3/1992"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlainGroupAddress(c.word, false), c.threeLevel);
        EXPECT_EQ(PlainGroupAddress(c.word, true), c.twoLevel);
        EXPECT_EQ(ParseGroupAddress(c.threeLevel), c.word) << c.threeLevel;
        EXPECT_EQ(ParseGroupAddress(c.twoLevel), c.word) << c.twoLevel;
    }
}

TEST(ComposeTelegram, Summaries) {
    struct Case {
        std::string_view address;
        std::uint32_t type;
        std::string_view value;
        int gaDual;
        Telegram telegram;
        std::string_view summary;
    };
    // The telegram lists address, bits and data. Sixteen-bit data stand with the low byte first:
    // -2 is FFFE and appears as FEFF. 50 % of 255 is 127.5, cut to 127 or 7F, and the comma in
    // "20,5" is a decimal one. Types without a catalogue entry send 1 bit of data 0 whatever the
    // value; the text type keeps its 112 bits, but its data word is 0.
    const Case cases[] = {
        {.address = "1/2/3",
         .type = 0x5001,
         .value = "20,5",
         .gaDual = 0,
         .telegram = {0x0A03, 16, 0x010C},
         .summary = "GA: 01/2/003 - Bits: 16 - Data: [010C]"},
        {.address = "1/2/3",
         .type = 0x6001,
         .value = "50",
         .gaDual = 0,
         .telegram = {0x0A03, 8, 0x007F},
         .summary = "GA: 01/2/003 - Bits: 8 - Data: [007F]"},
        {.address = "1/5",
         .type = 0x10,
         .value = "1",
         .gaDual = 1,
         .telegram = {0x0805, 1, 0x0001},
         .summary = "GA: 01/0005 - Bits: 1 - Data: [0001]"},
        {.address = "0/0/0",
         .type = 0x80,
         .value = "123",
         .gaDual = 0,
         .telegram = {0x0000, 0, 0x0000},
         .summary = "GA: 00/0/000 - Bits: 0 - Data: [0000]"},
        {.address = "0/0/0",
         .type = 0x10,
         .value = "0",
         .gaDual = 0,
         .telegram = {0, 1, 0},
         .summary = "GA: 00/0/000 - Bits: 1 - Data: [0000]"},
        {.address = "0/0",
         .type = 0x10,
         .value = "0",
         .gaDual = 1,
         .telegram = {0, 1, 0},
         .summary = "GA: 00/0000 - Bits: 1 - Data: [0000]"},
        {.address = "16/0/0",
         .type = 0x10,
         .value = "1",
         .gaDual = 0,
         .telegram = {0x8000, 1, 1},
         .summary = "GA: 00/0/000 - Bits: 1 - Data: [0001]"},
        {.address = "1/2/3",
         .type = 0xFFFFFFFF,
         .value = "99",
         .gaDual = 0,
         .telegram = {0x0A03, 1, 0},
         .summary = "GA: 01/2/003 - Bits: 1 - Data: [0000]"},
        {.address = "1/2/3",
         .type = 0x1234,
         .value = "99",
         .gaDual = 0,
         .telegram = {0x0A03, 1, 0},
         .summary = "GA: 01/2/003 - Bits: 1 - Data: [0000]"},
        {.address = "1/2/3",
         .type = 0x15000,
         .value = "hello",
         .gaDual = 0,
         .telegram = {0x0A03, 112, 0},
         .summary = "GA: 01/2/003 - Bits: 112 - Data: [0000]"},
        {.address = "1/2/3",
         .type = 0x10001,
         .value = "-2",
         .gaDual = 0,
         .telegram = {0x0A03, 16, 0xFEFF},
         .summary = "GA: 01/2/003 - Bits: 16 - Data: [FEFF]"},
    };
    for (const Case& c : cases) {
        ComposedTelegram composed = ComposeTelegram(c.address, c.value, c.type, c.gaDual);
        EXPECT_EQ(composed.telegram, c.telegram) << c.summary;
        EXPECT_EQ(composed.summary, c.summary);
    }
}

// Neither text may overrun a buffer or wrap to a chance number. The value lies far beyond the
// type's range and ends at the word 7FFE, shown low byte first as FE7F.
TEST(ComposeTelegram, TakesVeryLongTexts) {
    std::string address(100000, '7');
    std::string value(100000, '1');
    ComposedTelegram composed = ComposeTelegram(address, value, 0x5001, 0);
    EXPECT_EQ(composed.telegram.groupAddress, 0);  // no slash
    EXPECT_EQ(composed.summary, "GA: 00/0/000 - Bits: 16 - Data: [FE7F]");
}

// An empty answer means that the address fits. The main group is limited to 15 here although the
// word has room for 31, because the padded text could not show more. The subgroup's limit depends
// on the levels: 255 with three parts, 2047 with two.
TEST(GroupAddressOverflow, NamesThePartTheWordCannotHold) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"1/2/3", ""},
        {"15/7/255", ""},
        {"0/0/0", ""},
        {"15/2047", ""},
        {"1a/2b/3c", ""},  // read as 1/2/3
        {" 1 / 2 / 3 ", ""},
        {"5", ""},  // no slash: 0/0/0 by the rules
        {"", ""},
        {"16/2/8", "main group 16 is beyond 0 to 15"},
        {"31/7/255", "main group 31 is beyond 0 to 15"},
        {"0/8/0", "middle group 8 is beyond 0 to 7"},
        {"0/0/256", "subgroup 256 is beyond 0 to 255"},
        {"0/0/-1", "subgroup -1 is beyond 0 to 255"},
        {"-1/0", "main group -1 is beyond 0 to 15"},
        {"1/3000", "subgroup 3000 is beyond 0 to 2047"},
        {"16/0", "main group 16 is beyond 0 to 15"},
        {"1/2/3/999", ""},  // a fourth part is never read
    };
    for (const auto& [text, overflow] : cases) {
        EXPECT_EQ(GroupAddressOverflow(text), overflow) << text;
        // What it says is what the word shows: in range, the word is the typed address.
        if (overflow.empty() && text.find('/') != std::string_view::npos) {
            // A main group of 16 or more would set the top bit. Texts without a slash are left out
            // because they are read as 0/0/0, not as typed.
            EXPECT_EQ(ParseGroupAddress(text) & 0x8000, 0) << text;
        }
    }
}

}  // namespace
}  // namespace lumitel
