/*
 * Checks the way back from a data word to its meaning, and that it agrees with ConvertValue.
 * DecodeEis5Float inverts the packed float; ReadValue picks the conversion by type code and
 * returns the value with a text that, typed again, yields the same word. ReadTelegramValue applies
 * this to the offered types that fit a telegram's bit size. Two tests draw random input from fixed
 * seeds, encode it and decode it. Data words are in telegram byte order, the reverse of the words
 * DecodeEis5Float takes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "telegram/composition.h"
#include "telegram/eis_catalogue.h"
#include "telegram/value_conversion.h"

namespace lumitel {
namespace {

TEST(DecodeEis5Float, TheEncodersWordsBack) {
    struct Case {
        std::uint16_t word;
        double value;
    };
    // The lower eleven bits count down from 2048 when the sign bit is set: 0xA156 has M = 0x156 -
    // 2048 = -1706 and E = 4, so -1706 * 16 * 0.01 = -272.96. Words the encoder doesn't produce,
    // such as 0x7FFF and 0x8000, still decode, and 0x8000 and 0x8C00 both mean -20.48.
    const Case cases[] = {
        {0x0000, 0.0},       {0x0001, 0.01},      {0x0C01, 20.5},    {0x87FF, -0.01},
        {0x879C, -1.0},      {0x001C, 0.28},      {0x0BFF, 20.46},   {0x0C21, 21.14},
        {0x8C00, -20.48},    {0x1CE2, 100.0},     {0xA156, -272.96}, {0x361A, 999.68},
        {0x7FFE, 670433.28}, {0x7FFF, 670760.96}, {0x8000, -20.48},  {0xF800, -671088.64},
        {0x07FF, 20.47},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeEis5Float(c.word), c.value) << std::hex << c.word;
}

TEST(DecodeEis5Float, InvertsTheEncoderWithinItsStep) {
    // Encoding truncates toward zero, so the word stands for at most one
    // mantissa step less in magnitude than the value.
    std::mt19937 random(5);
    // The bounds stay inside the encodable range; a saturated value would miss by more than one
    // step. Dividing every second value by 10000 brings it below 67, so that small exponents get
    // their share.
    std::uniform_real_distribution<double> values(-670000.0, 670000.0);
    for (int i = 0; i < 100000; ++i) {
        double value = i % 2 == 0 ? values(random) : values(random) / 10000.0;
        std::uint16_t word = EncodeEis5Float(value);
        double back = DecodeEis5Float(word);
        // One mantissa step is worth 0.01 * 2^E, with E taken from bits 11 to 14: for 0x0C01, E is
        // 1 and the step 0.02.
        double step = 0.01 * (1 << ((word >> 11) & 0x0F));
        EXPECT_LE(std::fabs(back), std::fabs(value) + 1e-9) << value;
        EXPECT_LT(std::fabs(value) - std::fabs(back), step + 1e-9) << value;
        // The decoded value may sit a rounding error below its own step and encode one lower, as
        // 0.29 does. Half a step away from zero is clear of both edges and must give the same
        // word.
        EXPECT_EQ(EncodeEis5Float(back + (back < 0 ? -step / 2 : step / 2)), word) << value;
    }
}

TEST(ReadValue, MeaningsAndTextsThatGiveTheWordBack) {
    struct Case {
        std::uint32_t type;
        std::uint16_t data;
        ValueConversion conversion;
        double value;
        std::string_view text;
    };
    // An empty text means that no typed value makes the word. A switch converts to just 0 or 1, so
    // 0x0003 has none; percent 1 gives 2.55, cut to 2, so the word 1 has none either. The value is
    // still filled in. Where a text exists it need not equal the value: 127 of 255 is 49.8
    // percent, yet "50" is what makes it.
    const Case cases[] = {
        {0x10, 0x0001, ValueConversion::Switch, 1, "1"},
        {0x10, 0x0000, ValueConversion::Switch, 0, "0"},
        {0x10, 0x0003, ValueConversion::Switch, 1, ""},  // no text makes it
        {0x20, 0x000F, ValueConversion::DimValue, 15, "15"},
        {0x20, 0x0010, ValueConversion::DimValue, 0, ""},
        {0x5001, 0x010C, ValueConversion::Eis5Float, 20.5, "20.5"},
        {0x5021, 0x9C87, ValueConversion::Eis5Float, -1.0, "-1"},
        {0x5001, 0xFF87, ValueConversion::Eis5Float, -0.01, "-0.01"},
        // 0.29 typed gives M = 28; a thousandth more gives 29.
        {0x5001, 0x1D00, ValueConversion::Eis5Float, 0.29, "0.291"},
        {0x5001, 0x1C00, ValueConversion::Eis5Float, 0.28, "0.28"},
        {0x5001, 0x210C, ValueConversion::Eis5Float, 21.14, "21.14"},
        {0x5001, 0xFF7F, ValueConversion::Eis5Float, 670760.96, ""},  // mantissa 2047
        {0x5001, 0x0080, ValueConversion::Eis5Float, -20.48, ""},     // 0x8000: -2048
        {0x5001, 0x008C, ValueConversion::Eis5Float, -20.48, "-20.48"},
        // E 15, M 1023 is also 2046 * 2^14; only values from 2047 * 2^14 on make it.
        {0x5001, 0xFF7B, ValueConversion::Eis5Float, 335216.64, "335462.4"},
        {0x6001, 0x007F, ValueConversion::Percent, 127 * 100.0 / 255, "50"},
        {0x6002, 0x00FF, ValueConversion::Percent, 100, "100"},
        {0x6001, 0x0001, ValueConversion::Percent, 100.0 / 255, ""},
        {0x6001, 0x0002, ValueConversion::Percent, 200.0 / 255, "1"},
        {0x6003, 0x007F, ValueConversion::WindDirection, 127 * 360.0 / 255, "180"},
        {0x6003, 0x0000, ValueConversion::WindDirection, 0, "0"},
        {0x6100, 0x0080, ValueConversion::UnsignedByte, 128, "128"},
        {0x6101, 0x0080, ValueConversion::SignedByte, -128, "-128"},
        {0x6101, 0x00FF, ValueConversion::SignedByte, -1, "-1"},
        {0x10000, 0xE803, ValueConversion::UnsignedWord, 1000, "1000"},
        {0x10001, 0x0080, ValueConversion::SignedWord, -32768, "-32768"},
        {0x10000, 0xFFFF, ValueConversion::UnsignedWord, 65535, "65535"},
        {0x0070, 0x0000, ValueConversion::Ignored, 0, "0"},
        {0xF001, 0x0012, ValueConversion::Ignored, 0, ""},
    };
    for (const Case& c : cases) {
        ValueReading reading = ReadValue(c.type, c.data);
        EXPECT_EQ(reading.conversion, c.conversion) << std::hex << c.type << " " << c.data;
        // Values such as 127 * 100.0 / 255 aren't exact in binary, so a few units in the last
        // place are tolerated.
        EXPECT_DOUBLE_EQ(reading.value, c.value) << std::hex << c.type << " " << c.data;
        EXPECT_EQ(reading.valueText, c.text) << std::hex << c.type << " " << c.data;
    }
}

// Every data word that a typed value can make is read back into a text
// that makes it again.
TEST(ReadValue, EveryWordTheDialogCanMakeHasATextBack) {
    std::mt19937 random(11);
    // Read as hundredths this spans -700000 to 700000, beyond the float limit of about 670760, so
    // saturated words get their turn too.
    std::uniform_int_distribution<int> digits(-70000000, 70000000);
    for (const EisTypeEntry* type : OfferedEisTypes()) {
        for (int i = 0; i < 20000; ++i) {
            // The first thousand rounds walk from -500 to 499, which covers small values without
            // gaps.
            int n = i < 1000 ? i - 500 : digits(random);
            std::string text = std::to_string(n);
            if (ValueConversionOf(type->code) == ValueConversion::Eis5Float && i % 2 == 1) {
                // Adding 100 and dropping the first digit keeps two decimals: for 1205 the rest 5
                // becomes 105, then "05", giving "12.05".
                text = std::to_string(n / 100) + "." +
                       std::to_string(std::abs(n % 100) + 100).substr(1);
                // Integer division loses the sign between -99 and -1: -5 / 100 is 0, so "0.05"
                // needs its minus put back.
                if (n < 0 && n / 100 == 0) text = "-" + text;
            }
            std::uint16_t data = ConvertValue(type->code, text);
            ValueReading reading = ReadValue(type->code, data);
            // Checked before the round trip because an empty text converts to 0 and would pass
            // unnoticed for the word 0.
            ASSERT_FALSE(reading.valueText.empty()) << std::hex << type->code << " " << text;
            ASSERT_EQ(ConvertValue(type->code, reading.valueText), data) << reading.valueText;
        }
    }
}

// 0x5FFF and 0x6000 are neighbours on either side of the end of the float range.
TEST(ReadValue, ClassificationFollowsConvertValue) {
    // A code between catalogue rows converts by its range, as ConvertValue does.
    EXPECT_EQ(ValueConversionOf(0x5007), ValueConversion::Eis5Float);
    EXPECT_EQ(ValueConversionOf(0x5FFF), ValueConversion::Eis5Float);
    EXPECT_EQ(ValueConversionOf(0x6000), ValueConversion::Ignored);
    EXPECT_EQ(ValueConversionOf(0xFFFFFFFF), ValueConversion::Ignored);
    EXPECT_EQ(ValueConversionName(ValueConversion::Eis5Float), "EIS 5 float");
    EXPECT_EQ(ValueConversionName(ValueConversion::Ignored), "value ignored");
}

TEST(ReadTelegramValue, TheOfferedTypesOfTheBitSize) {
    std::vector<TypedReading> sixteen = ReadTelegramValue({0x0A03, 16, 0x010C});
    // The size is asserted, not just expected, because front() and back() on an empty vector are
    // undefined.
    ASSERT_EQ(sixteen.size(), 12u);
    EXPECT_EQ(sixteen.front().type->code, 0x5001u);
    EXPECT_EQ(sixteen.front().reading.value, 20.5);
    EXPECT_EQ(sixteen.back().type->code, 0x10001u);
    // The same data read as a signed word: the bytes are exchanged to 0x0C01, which is 3073 here
    // and 20.5 as a float.
    EXPECT_EQ(sixteen.back().reading.value, 0x0C01);
    std::vector<TypedReading> eight = ReadTelegramValue({0, 8, 0x00FF});
    ASSERT_EQ(eight.size(), 8u);
    EXPECT_EQ(eight[0].type->code, 0x6001u);
    EXPECT_EQ(eight[4].reading.value, -1);               // 0x6101
    EXPECT_EQ(ReadTelegramValue({0, 1, 1}).size(), 3u);  // 0010, 0070, 0071
    EXPECT_EQ(ReadTelegramValue({0, 4, 9}).size(), 1u);
    EXPECT_TRUE(ReadTelegramValue({0, 2, 1}).empty());
    EXPECT_TRUE(ReadTelegramValue({0, 0, 0}).empty());  // not 0080: no code has bit size 0
}

TEST(FormatSummary, IsComposeTelegramsSummary) {
    ComposedTelegram composed = ComposeTelegram("1/2/3", "20,5", 0x5001, 0);
    EXPECT_EQ(FormatSummary(composed.telegram, 0), composed.summary);
    // 0x0805 has 1 above its low eleven bits and 5 within them, written with two and four places.
    EXPECT_EQ(FormatSummary({0x0805, 1, 1}, 1), "GA: 01/0005 - Bits: 1 - Data: [0001]");
}

}  // namespace
}  // namespace lumitel
