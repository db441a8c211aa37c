/*
 * Checks the text helpers against tables of input and expected output: conversion from
 * Windows-1252 and UTF-16 to UTF-8, trimming, word splitting, ASCII case folding, number
 * formatting, and the display of unprintable bytes. A row goes straight through the helper under
 * test, and the two streaming helpers also report a position through a reference argument that the
 * tests compare. The tests share no state. Inputs are spelled as byte escapes where the encoding
 * matters, so the results don't hang on how the source is saved.
 */
#include "telegram/text_encoding.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

#include "telegram/eis_catalogue.h"
#include "telegram/text_format.h"

namespace lumitel {
namespace {

TEST(Windows1252ToUtf8, CodePageBytes) {
    struct Case {
        std::string_view narrow;
        std::string_view utf8;
    };
    // A hex escape takes in every hex digit that follows, so "\xC2\xB0" must be closed before the
    // letter C, while an octal escape such as \260 ends after three digits. The five bytes 81, 8D,
    // 8F, 90 and 9D have no character in the code page and become the control code points of the
    // same number. The row with a NUL passes its length, since a bare literal would end there.
    const Case cases[] = {
        {"", ""},
        {"m/s", "m/s"},
        {"\260C",
         "\xC2\xB0"
         "C"},
        {"m\262 m\263", "m\xC2\xB2 m\xC2\xB3"},
        {"Lichtintensit\344t", "Lichtintensit\xC3\xA4t"},
        {"\200", "\xE2\x82\xAC"},  // euro sign
        {"\226\237", "\xE2\x80\x93\xC5\xB8"},
        {"\201\215\217\220\235", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {"\377", "\xC3\xBF"},
        {std::string_view("a\0b", 3), std::string_view("a\0b", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(Windows1252ToUtf8(c.narrow), c.utf8);
}

TEST(Windows1252ToUtf8, EveryCatalogueTextKeepsItsCharacters) {
    for (std::uint16_t id = FirstEisTextId; id <= LastEisTextId; ++id) {
        for (TextLanguage language : {TextLanguage::German, TextLanguage::English}) {
            std::string_view narrow = EisTypeText(id, language);
            // A byte of a single-byte code page becomes exactly one code point, so the count of
            // characters must equal the count of bytes, although the UTF-8 text may be longer:
            // "m\262" is two bytes and becomes three, still two characters.
            EXPECT_EQ(Utf8Length(Windows1252ToUtf8(narrow)), narrow.size()) << id;
        }
    }
    EXPECT_EQ(Windows1252ToUtf8(UnitOfType(0x5001)),
              "\xC2\xB0"
              "C");
}

// The text helpers every layer shares: each one job, whatever the locale.
TEST(TextFormat, TrimTakesOnlyItsOwnWhiteSpace) {
    struct Case {
        std::string_view text;
        bool (*isSpace)(char);
        std::string_view trimmed;
        std::string_view trimmedEnd;
    };
    // The same characters run through both predicates: IsCSpace takes six kinds of white space,
    // IsCBlank just space and tab, so a \r or \n stops the trimming even when blanks lie beyond
    // it. Byte A0, the no-break space of Windows-1252, counts as text.
    const Case cases[] = {
        {.text = " \t\r\n\v\fa b\f\v\n\r\t ",
         .isSpace = IsCSpace,
         .trimmed = "a b",
         .trimmedEnd = " \t\r\n\v\fa b"},
        {.text = " \t\ra b\n\t ",
         .isSpace = IsCBlank,
         .trimmed = "\ra b\n",
         .trimmedEnd = " \t\ra b\n"},
        {.text = " \t \n", .isSpace = IsCSpace, .trimmed = "", .trimmedEnd = ""},
        {.text = "", .isSpace = IsCBlank, .trimmed = "", .trimmedEnd = ""},
        {.text = "\xA0x\xA0",
         .isSpace = IsCSpace,
         .trimmed = "\xA0x\xA0",
         .trimmedEnd = "\xA0x\xA0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Trim(c.text, c.isSpace), c.trimmed) << c.text;
        EXPECT_EQ(TrimEnd(c.text, c.isSpace), c.trimmedEnd) << c.text;
    }
    EXPECT_EQ(Trim("\n x \r"), "x") << "C white space by default";
}

TEST(TextFormat, NextWordSplitsAtCWhiteSpace) {
    const std::string_view text = "  0000\t006D\r\n\v0001 \f";
    std::vector<std::string_view> words;
    std::size_t at = 0;
    for (std::string_view word = NextWord(text, at); !word.empty(); word = NextWord(text, at)) {
        words.push_back(word);
    }
    EXPECT_EQ(words, (std::vector<std::string_view>{"0000", "006D", "0001"}));
    // The call that returns the empty word has still skipped the trailing space and form feed, so
    // the position ends at 20, the full length. It must go back to 0 before the next, shorter
    // text.
    EXPECT_EQ(at, text.size());
    at = 0;
    EXPECT_EQ(NextWord(" \t\n", at), "");
}

TEST(TextFormat, CaseFoldsOnlyAsciiLetters) {
    EXPECT_EQ(LowerAscii("DPST-1-1 Küche \xC4"), "dpst-1-1 küche \xC4");
    EXPECT_TRUE(EqualsNoCase("Standard", "sTANDARD"));
    EXPECT_FALSE(EqualsNoCase("ng", "ngx"));
    // C4 and E4 differ by 0x20, just as A and a do, and so do [ and { below. A fold that sets that
    // bit without checking for a letter first would wrongly match both pairs.
    EXPECT_FALSE(EqualsNoCase("\xC4", "\xE4")) << "no code page folding";
    EXPECT_FALSE(EqualsNoCase("[", "{")) << "only A to Z fold";
    EXPECT_TRUE(StartsWithNoCase("DPT-9", "dpt-"));
    EXPECT_FALSE(StartsWithNoCase("DP", "dpt-"));
    EXPECT_TRUE(StartsWithNoCase("x", ""));
}

TEST(TextFormat, DecimalAndHexTextAsPrintfWritesThem) {
    EXPECT_EQ(DecimalText(0), "0");
    EXPECT_EQ(DecimalText(-42), "-42");
    // The magnitude of LLONG_MIN is one more than LLONG_MAX, so negating it as a signed number
    // before writing the digits would overflow.
    EXPECT_EQ(DecimalText(LLONG_MIN), "-9223372036854775808");
    EXPECT_EQ(DecimalText(LLONG_MAX), "9223372036854775807");
    std::string out = "x=";
    AppendDecimal(out, 38029);
    EXPECT_EQ(out, "x=38029");
    char padded[8];
    // The width counts digits and leaves out the sign, so -7 at width 3 takes four characters. The
    // returned value bounds the text; no terminator is relied on, which also lets the four-byte
    // buffer below suffice.
    EXPECT_EQ(std::string(padded, WriteDecimal(padded, -7, 3)), "-007");
    EXPECT_EQ(HexText(0x12C), "0x0000012C");
    EXPECT_EQ(HexText(0xFFFFFFFF), "0xFFFFFFFF");
    EXPECT_EQ(HexText(0xBEEF, 4), "0xBEEF");
    EXPECT_EQ(ByteText(0x0A), "0x0A");
    EXPECT_EQ(ByteText(0x1FF), "0xFF") << "the low byte only";
    EXPECT_EQ(ByteText(-1), "0xFF");
    EXPECT_EQ(WordText(0x010C), "010C");
    EXPECT_EQ(ByteEscape(0x01), "\\x01");
    EXPECT_EQ(ByteEscape(0xE9), "\\xE9");
    char word[4];
    EXPECT_EQ(std::string(word, WriteHex4(word, 0xABCD, false)), "abcd");
}

TEST(TextFormat, HexDigitValueOfEitherCase) {
    std::string digits;
    for (int c = 0; c < 256; ++c) {
        const int value = HexDigitValue(static_cast<char>(c));
        // A negative value marks a byte that is no hex digit. Skipping it also keeps std::stoi
        // from throwing. The accepted bytes gather in ascending order, hence upper case before
        // lower case.
        if (value < 0) continue;
        digits += static_cast<char>(c);
        EXPECT_EQ(value, std::stoi(std::string(1, static_cast<char>(c)), nullptr, 16));
    }
    EXPECT_EQ(digits, "0123456789ABCDEFabcdef");
}

TEST(Utf16ToUtf8, BothByteOrdersSurrogatesAndProblems) {
    const struct {
        std::string_view little;  // the units little-endian; big-endian swaps each pair
        std::string_view utf8;
        std::size_t problemAt;
    } cases[] = {
        {"", "", std::string_view::npos},
        {std::string_view("a\0=\0", 4), "a=", std::string_view::npos},
        {std::string_view("\xE4\0\xAC\x20", 4), "\xC3\xA4\xE2\x82\xAC", std::string_view::npos},
        {"\x3D\xD8\x61\xDE", "\xF0\x9F\x99\xA1", std::string_view::npos},  // a surrogate pair
        {std::string_view("\x3D\xD8x\0", 4), "\xEF\xBF\xBDx", 0},          // a high surrogate alone
        {std::string_view("x\0\x61\xDE", 4), "x\xEF\xBF\xBD", 2},          // a low one alone
        {std::string_view("x\0y", 3), "x\xEF\xBF\xBD", 2},                 // an odd last byte
    };
    for (const auto& c : cases) {
        // Starting at 0 shows that a call without a problem still writes npos. Otherwise the
        // position is a byte offset into the input, not a count of units: a lone surrogate after
        // "x" is reported at 2.
        std::size_t at = 0;
        EXPECT_EQ(Utf16ToUtf8(c.little, false, at), c.utf8);
        EXPECT_EQ(at, c.problemAt);
        std::string big(c.little);
        // The bound i + 1 leaves an odd last byte in place and holds for an empty string, where
        // size() - 1 would wrap around.
        for (std::size_t i = 0; i + 1 < big.size(); i += 2) std::swap(big[i], big[i + 1]);
        EXPECT_EQ(Utf16ToUtf8(big, true, at), c.utf8);
        EXPECT_EQ(at, c.problemAt);
    }
}

TEST(OneLine, ControlsAndBytesOfNoUtf8ShowAsHex) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"plain text 1/2/3", "plain text 1/2/3"},
        {"K\xC3\xBC"
         "che \xE2\x82\xAC \xF0\x9F\x92\xA1",
         "K\xC3\xBC"
         "che \xE2\x82\xAC \xF0\x9F\x92\xA1"},
        {"a\nb\r\tc", "a\\x0Ab\\x0D\\x09c"},
        {"\x1B[31mred\x1B[0m", "\\x1B[31mred\\x1B[0m"},
        {"\x7F", "\\x7F"},
        {"\xC2\x9B"
         "31m \xC2\x85 \xC2\xA0",
         "\\xC2\\x9B31m \\xC2\\x85 \xC2\xA0"},  // C1; a no-break space stays
        {"line\xE2\x80\xA8sep\xE2\x80\xA9", "line\\xE2\\x80\\xA8sep\\xE2\\x80\\xA9"},
        {"\xFF\xC3", "\\xFF\\xC3"},
        {std::string_view("nul\0!", 5), "nul\\x00!"},
        {"back\\slash", "back\\slash"},
    };
    // A backslash in the input passes unchanged, so the result is for display and can't be turned
    // back: a line feed and the typed characters \x0A look alike.
    for (const auto& [text, line] : cases) EXPECT_EQ(OneLine(text), line) << text;
}

TEST(Utf8At, CodePointsAndWhatIsNoSequence) {
    const struct {
        std::string_view text;
        std::optional<char32_t> point;
        std::size_t length;  // when there is a point
    } cases[] = {
        {"a", U'a', 1},
        {"\xC3\xA4", U'\u00E4', 2},
        {"\xE2\x82\xAC", U'\u20AC', 3},
        {"\xF0\x9F\x92\xA1", U'\U0001F4A1', 4},
        {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
        {"\xC0\x80", std::nullopt, 0},          // overlong, and C0 leads nothing
        {"\xE0\x80\x80", std::nullopt, 0},      // overlong
        {"\xED\xA0\x80", std::nullopt, 0},      // a surrogate
        {"\xF4\x90\x80\x80", std::nullopt, 0},  // past U+10FFFF
        {"\xE2\x82", std::nullopt, 0},          // cut short
        {"\x80", std::nullopt, 0},              // a continuation byte alone
        {"\xC3(", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        std::size_t length = 0;
        EXPECT_EQ(Utf8At(c.text, 0, length), c.point) << c.text;
        // The length is compared just for a valid sequence; the zeros in the other rows are
        // fillers.
        if (c.point) {
            EXPECT_EQ(length, c.length) << c.text;
        }
    }
}

}  // namespace
}  // namespace lumitel
