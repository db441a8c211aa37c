/*
 * Checks the table of EIS types and the lookups on it: which types are offered and in what order,
 * their German and English texts, and the bit size and unit that a code gives. Two of the tests
 * walk EisTypeCatalogue itself and stop at the entry whose code is 0, so that closing entry must
 * stay. The others go through the lookup functions. Texts hold single-byte characters, such as B0
 * for the degree sign, and are compared byte for byte.
 */
#include "telegram/eis_catalogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace lumitel {
namespace {

std::vector<std::string> OfferedTexts(TextLanguage language) {
    std::vector<std::string> texts;
    for (const EisTypeEntry* entry : OfferedEisTypes()) {
        texts.emplace_back(EisTypeText(entry->textId, language));
    }
    return texts;
}

// Sixteen bits is the size of a type's value, not of its code: 0x10000 takes 17 bits to write but
// stands for a 16-bit number. The 24-bit type 0x0030 is left out, while 0x0080 with its 0 bits is
// in. The codes are not sorted: 0x0070 comes after 0x6101.
TEST(EisCatalogue, OffersTheTypesOfAtMostSixteenBitsInCatalogueOrder) {
    std::vector<std::uint32_t> codes;
    for (const EisTypeEntry* entry : OfferedEisTypes()) codes.push_back(entry->code);
    const std::vector<std::uint32_t> expected{
        0x0010, 0x0020, 0x5001, 0x5002, 0x5003, 0x5004,  0x5005, 0x5006, 0x5010,
        0x5011, 0x5020, 0x5021, 0x6001, 0x6002, 0x6003,  0x6100, 0x6101, 0x0070,
        0x0071, 0x0080, 0xF000, 0xF001, 0xF002, 0x10000, 0x10001};
    EXPECT_EQ(codes, expected);
}

TEST(EisCatalogue, OfferedTextsInBothLanguages) {
    auto english = OfferedTexts(TextLanguage::English);
    ASSERT_EQ(english.size(), 25u);
    EXPECT_EQ(english[0], "0010:Switch");
    EXPECT_EQ(english[1], "0020:Dim value");
    // The literal is split after B0 because a hex escape swallows each hex digit that follows, and
    // the C of the unit is one.
    EXPECT_EQ(english[2],
              "5001:Temperature [\xB0"
              "C] 16-Bit");
    EXPECT_EQ(english[22], "F002:nxm status");
    EXPECT_EQ(english[23], "10000:unsigned number [16-Bit]");
    EXPECT_EQ(english[24], "10001:signed number [16-Bit]");

    auto german = OfferedTexts(TextLanguage::German);
    ASSERT_EQ(german.size(), 25u);
    EXPECT_EQ(german[0], "0010:Schalter");
    EXPECT_EQ(german[1], "0020:Dimmwert");
    EXPECT_EQ(german[23], "10000:Vorzl. Zahl [16-Bit]");
    EXPECT_EQ(german[24], "10001:Zahl [16-Bit]");
}

TEST(EisCatalogue, EveryDisplayTextBeginsWithItsCodeInUpperCaseHex) {
    int entries = 0;
    for (const EisTypeEntry* entry = EisTypeCatalogue; entry->code != 0; ++entry, ++entries) {
        char prefix[16];
        // Four digits are the least width: 0x0010 gives "0010:" and 0x10000 gives "10000:". The
        // longest 32-bit code needs eight digits, the colon and the end byte, which is ten of the
        // sixteen bytes.
        std::snprintf(prefix, sizeof prefix, "%04X:", static_cast<unsigned>(entry->code));
        for (auto language : {TextLanguage::German, TextLanguage::English}) {
            std::string_view text = EisTypeText(entry->textId, language);
            EXPECT_EQ(text.substr(0, std::strlen(prefix)), prefix) << text;
        }
    }
    // The count catches a stray code 0 inside the table, which would end the walk early and leave
    // later rows unchecked.
    EXPECT_EQ(entries, 111);
}

TEST(EisCatalogue, CodesAndTextIdsAreUnique) {
    std::set<std::uint32_t> codes;
    std::set<std::uint16_t> ids;
    for (const EisTypeEntry* entry = EisTypeCatalogue; entry->code != 0; ++entry) {
        EXPECT_TRUE(codes.insert(entry->code).second) << entry->code;
        EXPECT_TRUE(ids.insert(entry->textId).second) << entry->textId;
    }
    EXPECT_EQ(*ids.begin(), 201);
    EXPECT_EQ(*ids.rbegin(), 311);
    // With 201 and 311 as the ends, 111 different ids leave no gap: 311 - 201 + 1 = 111.
    EXPECT_EQ(ids.size(), 111u);
}

TEST(EisCatalogue, OddTextsAreKeptByteForByte) {
    struct Case {
        std::uint16_t id;
        TextLanguage language;
        std::string_view text;
    };
    const Case cases[] = {
        {245, TextLanguage::German, "9024:Elek. Fluss  [C]"},
        {299, TextLanguage::German, "9078:Kraft  [N]"},
        {254, TextLanguage::English, "9033:Frequency [Hz]"},
        {254, TextLanguage::German, "9033:Frequenz [1/s]"},
        {298, TextLanguage::German, "9077:Volumendurchflu\xE1 [m\xB3/s]"},
        {224, TextLanguage::German, "9003:Radioakivit\xE4t [1/s]"},
        {230, TextLanguage::German, "9009:Winkelsgschwindigkeit [rad/s]"},
        {243, TextLanguage::German, "9022:[C/m\xB2]"},
        {218, TextLanguage::English, "0070:Sense of rotat. of motor"},
        {308, TextLanguage::English, "6100:unsigned number [8-Bit]"},
        {311, TextLanguage::German, "15001:Text [10 Zeichen]"},
    };
    for (const Case& c : cases) EXPECT_EQ(EisTypeText(c.id, c.language), c.text) << c.id;
    // One id below and one above the range: the answer is an empty text, not a failure.
    EXPECT_EQ(EisTypeText(200, TextLanguage::English), "");
    EXPECT_EQ(EisTypeText(312, TextLanguage::German), "");
}

TEST(EisCatalogue, Lookups) {
    struct Case {
        std::uint32_t code;
        int bits;
        std::string_view unit;
    };
    const Case cases[] = {
        {0x0010, 1, ""},
        {0x0030, 24, ""},
        {0x0080, 0, ""},
        {0x5001, 16,
         "\xB0"
         "C"},
        {0x6001, 8, "%"},
        {0x6002, 8, "%"},
        {0x6003, 8, "\xB0"},
        {0x9000, 32, "m/s\xB2"},
        {0x9005, 32, ""},
        {0x9033, 32, "1/s"},
        {0x9061, 32, "Ohm m"},
        {0x15000, 112, ""},
        {0x15001, 80, ""},
        {0x10000, 16, ""},
        {0x11001, 32, ""},
        // Codes the catalogue lacks, the list's "no selection" value among them.
        {0, 1, ""},
        {0x5007, 1, ""},
        {0xFFFFFFFF, 1, ""},
    };
    // An unknown code counts as 1 bit without a unit, which differs from the known type 0x0080
    // with 0 bits. UnitOfType takes no language: for 0x9033 it gives the 1/s of the German text,
    // not the Hz of the English one.
    for (const Case& c : cases) {
        EXPECT_EQ(BitSizeOfType(c.code), c.bits) << std::hex << c.code;
        EXPECT_EQ(UnitOfType(c.code), c.unit) << std::hex << c.code;
    }
    // The code of the closing entry is not found as a type.
    EXPECT_EQ(FindEisType(0), nullptr);
    ASSERT_NE(FindEisType(0x10000), nullptr);
    EXPECT_EQ(FindEisType(0x10000)->textId, 304);
    EXPECT_EQ(FindEisType(0x6101)->kind, EisValueKind::SignedInteger);
    EXPECT_EQ(FindEisType(0x15000)->kind, EisValueKind::CharacterText);
}

}  // namespace
}  // namespace lumitel
