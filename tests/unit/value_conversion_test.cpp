/*
 * Checks the way from typed text to a telegram's data word. DecimalToInt and DecimalToReal read
 * the number, EncodeEis5Float packs a real into 16 bits, SwapBytes16 exchanges the two bytes, and
 * ConvertValue joins these steps according to the type code. The early tests pin each step alone,
 * so a failure in the ConvertValue tables can be traced to its step. Bad or oversized text is
 * expected to yield a definite value, not an error. One test changes the process locale and must
 * put it back for the others.
 */
#include "telegram/value_conversion.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace lumitel {
namespace {

TEST(DecimalToInt, FollowsAtoiAndWraps) {
    struct Case {
        std::string_view text;
        std::int32_t value;
    };
    // Digits accumulate modulo 2^32 and the result is read as signed: 2147483648 turns into the
    // lowest value, and 4294967297 leaves 1. Twenty nines exceed even 64 bits and still follow the
    // rule, as 10^20 - 1 leaves 1661992959. One sign may stand directly before the digits. The
    // lowest value is written as a subtraction because the literal 2147483648 doesn't fit a 32-bit
    // int.
    const Case cases[] = {
        {"", 0},
        {"abc", 0},
        {"12abc", 12},
        {" \t\n\v\f\r7", 7},
        {"+5", 5},
        {"-5", -5},
        {"- 5", 0},
        {"+-5", 0},
        {"2147483647", 2147483647},
        {"2147483648", -2147483647 - 1},
        {"-2147483648", -2147483647 - 1},
        {"4294967296", 0},
        {"4294967297", 1},
        {"99999999999999999999", 1661992959},
        {"007", 7},
        {"1/2", 1},
        {"\xA0"
         "1",
         0},  // a no-break space is not white space in "C"
    };
    for (const Case& c : cases) EXPECT_EQ(DecimalToInt(c.text), c.value) << c.text;
}

TEST(DecimalToReal, FollowsAtofInTheCLocale) {
    struct Case {
        std::string_view text;
        double value;
    };
    // Reading stops at the first character that can't continue the number, and an exponent mark
    // without digits is dropped, so "1e+" gives 1. The letter d serves as an exponent mark too,
    // while hex, inf and nan, which strtod would accept, give 0. Values are compared exactly, down
    // to the smallest subnormal.
    const Case cases[] = {
        {"", 0.0},
        {"abc", 0.0},
        {".", 0.0},
        {"-", 0.0},
        {"e5", 0.0},
        {"12", 12.0},
        {"12.5", 12.5},
        {"12.", 12.0},
        {".5", 0.5},
        {"-.5", -0.5},
        {"+2.25", 2.25},
        {"  1e3", 1000.0},
        {"1E3", 1000.0},
        {"1d3", 1000.0},
        {"1D-2", 0.01},
        {"2.5e+1", 25.0},
        {"1e", 1.0},
        {"1e+", 1.0},
        {"1.5.3", 1.5},
        {"20,5", 20.0},  // the comma is not a point here
        {"0x10", 0.0},
        {"inf", 0.0},
        {"nan", 0.0},
        {"0.1", 0.1},
        {"1e-400", 0.0},
        {"4.9e-324", 4.9e-324},
        {"1.7976931348623157e308", 1.7976931348623157e308},
    };
    for (const Case& c : cases) EXPECT_EQ(DecimalToReal(c.text), c.value) << c.text;
    EXPECT_EQ(DecimalToReal("1e999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(DecimalToReal("-1e999"), -std::numeric_limits<double>::infinity());
    // These exponents are too large for 32 bits. They must saturate and not wrap, or a huge power
    // could come out as an ordinary number.
    EXPECT_EQ(DecimalToReal("0.0001e99999999999999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(DecimalToReal("12345e-99999999999999"), 0.0);
    // -0.0 compares equal to 0.0, so just the sign bit can tell them apart.
    EXPECT_TRUE(std::signbit(DecimalToReal("-0")));
}

TEST(DecimalToReal, GivesTheNearestDoubleForLongTexts) {
    // 0.1 written with many more digits than a double holds still rounds to 0.1.
    EXPECT_EQ(DecimalToReal("0.1000000000000000000000000000000001"), 0.1);
    // The digit count has no limit: a long run must neither overrun a buffer nor lose the scale of
    // the digits dropped.
    std::string many(100000, '9');
    EXPECT_EQ(DecimalToReal(many), std::numeric_limits<double>::infinity());
    EXPECT_EQ(DecimalToReal("1" + std::string(300, '0')), 1e300);
    EXPECT_EQ(DecimalToReal("0." + std::string(200, '0') + "1"), 1e-201);
}

TEST(DecimalToReal, AgreesWithStrtodOnRandomDecimals) {
    // glibc's strtod rounds correctly; both paths of ours must agree with it.
    std::mt19937 random(20261222);
    // The generator is captured by reference so that successive calls go on with the sequence.
    auto digitsOf = [&](int count) {
        std::string digits;
        for (int i = 0; i < count; ++i) digits += char('0' + random() % 10);
        return digits;
    };
    // Texts have up to 11 digits before the point and 13 after, more than the 53 bits of a double
    // can hold exactly, and exponents from -35 to 34. Either digit run may be empty, so "-" and
    // "." occur as well. Forms on which strtod differs, such as a d exponent or hex, are not
    // generated.
    for (int n = 0; n < 200000; ++n) {
        std::string text = random() % 4 == 0 ? "-" : "";
        text += digitsOf(random() % 12);
        if (random() % 2) {
            text += '.';
            text += digitsOf(random() % 14);
        }
        if (random() % 3 == 0) {
            text += 'e';
            text += std::to_string(int(random() % 70) - 35);
        }
        double expected = std::strtod(text.c_str(), nullptr);
        ASSERT_EQ(DecimalToReal(text), expected) << text;
    }
}

TEST(DecimalToReal, IgnoresTheProcessLocale) {
    // A decimal comma locale must not change the reading; skip if absent.
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned.
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "German_Germany.1252")) {
        GTEST_SKIP() << "no German locale";
    }
    EXPECT_EQ(DecimalToReal("2.5"), 2.5);
    EXPECT_EQ(DecimalToReal("2,5"), 2.0);
    // The checks above are EXPECT, which doesn't leave the function, so this line runs even after
    // a failure. Left in German, strtod in the random test would stop at the point.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(EncodeEis5Float, Words) {
    struct Case {
        double value;
        std::uint16_t word;
    };
    // A word holds a sign bit, four exponent bits E and eleven mantissa bits M in two's
    // complement, for 0.01 * M * 2^E. 20.5 is 2050 hundredths, too many for M, so it is halved to
    // 1025 with E = 1: 0x0800 + 0x0401 = 0x0C01. Fractions are cut toward zero: 0.29 * 100 lies
    // just under 29 as a double and gives 28. M stays within 2046 either way, so 20.47 already
    // moves to E = 1.
    const Case cases[] = {
        {20.5, 0x0C01},   {0.0, 0x0000},    {0.01, 0x0001},  {-0.01, 0x87FF},     {-1.0, 0x879C},
        {0.29, 0x001C},   {20.47, 0x0BFF},  {21.15, 0x0C21}, {-20.48, 0x8C00},    {100.0, 0x1CE2},
        {-273.0, 0xA156}, {1000.0, 0x361A}, {12.3, 0x04CE},  {670760.95, 0x7FFE}, {-0.005, 0x0000},
        {-0.0, 0x0000},   {20.46, 0x07FE},
    };
    for (const Case& c : cases) EXPECT_EQ(EncodeEis5Float(c.value), c.word) << c.value;
}

TEST(EncodeEis5Float, SaturatesBeyondTheFormatWithoutFlippingTheSign) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        std::uint16_t word;
    };
    // With E at 15, the limit is 2046 * 2^15 hundredths, or 670433.28. A further step would need E
    // = 16, which shifted left by 11 lands on the sign bit. Larger magnitudes therefore stay at M
    // = 2046 or -2046, and NaN becomes 0.
    const Case cases[] = {
        {670760.96, 0x7FFE},
        {1e6, 0x7FFE},
        {1e300, 0x7FFE},
        {inf, 0x7FFE},
        {-670433.28, 0xF802},
        {-670760.96, 0xF802},
        {-1e6, 0xF802},
        {-inf, 0xF802},
        {std::numeric_limits<double>::quiet_NaN(), 0x0000},
    };
    for (const Case& c : cases) EXPECT_EQ(EncodeEis5Float(c.value), c.word) << c.value;
}

TEST(SwapBytes16, ExchangesTheBytes) {
    EXPECT_EQ(SwapBytes16(0x0C01), 0x010C);
    EXPECT_EQ(SwapBytes16(0x00FF), 0xFF00);
    EXPECT_EQ(SwapBytes16(0x0000), 0x0000);
}

struct ConversionCase {
    std::uint32_t type;
    std::string_view text;
    std::uint16_t data;
};

void ExpectConversions(std::initializer_list<ConversionCase> cases) {
    for (const ConversionCase& c : cases) {
        // A failure is reported at this line for all callers, so the message has to name the type
        // and text.
        EXPECT_EQ(ConvertValue(c.type, c.text), c.data)
            << "type " << std::hex << c.type << " text '" << c.text << "'";
    }
}

TEST(ConvertValue, Eis5TypesReadCommaAsPoint) {
    // Both ends of the range are included, 0x5000 and 0x5FFF. The words are those of
    // EncodeEis5Float with the bytes exchanged: 20.5 gives 0x0C01, stored as 0x010C. Commas become
    // points before the number is read, so "12,3,4" still ends at the second one and gives 12.3.
    for (std::uint32_t type : {0x5001u, 0x5002u, 0x5006u, 0x5021u, 0x5000u, 0x5FFFu}) {
        ExpectConversions({
            {type, "20,5", 0x010C},
            {type, "20.5", 0x010C},
            {type, "0", 0x0000},
            {type, "0.01", 0x0100},
            {type, "-0,01", 0xFF87},
            {type, "-1", 0x9C87},
            {type, "0.29", 0x1C00},
            {type, "20.47", 0xFF0B},
            {type, "21.15", 0x210C},
            {type, "-20.48", 0x008C},
            {type, "100", 0xE21C},
            {type, "-273", 0x56A1},
            {type, "1e3", 0x1A36},
            {type, "12,3,4", 0xCE04},
            {type, "670760.95", 0xFE7F},
            {type, "-0,005", 0x0000},
            {type, "abc", 0x0000},
            {type,
             "2,5\xB0"
             "C",
             0xFA00},
            {type, "1e999", 0xFE7F},
            {type, "-1e999", 0x02F8},
            {type, "1e6", 0xFE7F},
            {type, " 1d3", 0x1A36},
        });
    }
}

TEST(ConvertValue, WholeNumberTypes) {
    // Percent scales by 255/100 and cuts: 50 gives 127.5, so 0x7F. The number is first reduced to
    // 16 bits, which makes 65586 count as 50 and -1 as 65535, above 100 and hence 0xFF. Wind
    // direction scales by 255/360 without that reduction, so 65586 is capped at 0xFF. Byte types
    // keep the low eight bits, 300 giving 0x2C; word types keep sixteen and exchange the bytes.
    ExpectConversions({
        {0x10, "0", 0x0000},       {0x10, "1", 0x0001},          {0x10, "-3", 0x0001},
        {0x10, "on", 0x0000},      {0x10, "4294967296", 0x0000}, {0x10, " 7", 0x0001},
        {0x20, "9", 0x0009},       {0x20, "15", 0x000F},         {0x20, "16", 0x0000},
        {0x20, "17", 0x0001},      {0x20, "-1", 0x000F},         {0x20, "12abc", 0x000C},
        {0x6001, "0", 0x0000},     {0x6001, "1", 0x0002},        {0x6001, "50", 0x007F},
        {0x6001, "99", 0x00FC},    {0x6001, "100", 0x00FF},      {0x6001, "101", 0x00FF},
        {0x6001, "-1", 0x00FF},    {0x6001, "65586", 0x007F},    {0x6002, "50", 0x007F},
        {0x6002, "65586", 0x007F}, {0x6003, "1", 0x0000},        {0x6003, "2", 0x0001},
        {0x6003, "90", 0x003F},    {0x6003, "180", 0x007F},      {0x6003, "359", 0x00FE},
        {0x6003, "360", 0x00FF},   {0x6003, "361", 0x00FF},      {0x6003, "-5", 0x00FF},
        {0x6003, "65586", 0x00FF}, {0x6100, "127", 0x007F},      {0x6100, "128", 0x0080},
        {0x6100, "256", 0x0000},   {0x6100, "300", 0x002C},      {0x6100, "-1", 0x00FF},
        {0x6100, "-128", 0x0080},  {0x6101, "127", 0x007F},      {0x6101, "-1", 0x00FF},
        {0x6101, "-128", 0x0080},  {0x6101, "12abc", 0x000C},    {0x10000, "1", 0x0100},
        {0x10000, "1000", 0xE803}, {0x10000, "32767", 0xFF7F},   {0x10000, "-1", 0xFFFF},
        {0x10000, "-2", 0xFEFF},   {0x10000, "65536", 0x0000},   {0x10000, "-32768", 0x0080},
        {0x10001, "1000", 0xE803}, {0x10001, "-32768", 0x0080},  {0x10001, "12abc", 0x0C00},
    });
}

TEST(ConvertValue, TypesThatIgnoreTheValue) {
    // The codes include direct neighbours of converting ranges, 0x6000 and 0x6004. The u suffixes
    // give the list one element type, which the range-for needs to deduce it.
    for (std::uint32_t type :
         {0x70u, 0x71u, 0x75u, 0x80u, 0xF000u, 0xF001u, 0xF002u, 0xFFFFu, 0x30u, 0x6000u, 0x6004u,
          0x9000u, 0x11000u, 0x15000u, 0u, 0xFFFFFFFFu}) {
        ExpectConversions({{type, "1", 0}, {type, "255", 0}, {type, "-1", 0}, {type, "20,5", 0}});
    }
}

}  // namespace
}  // namespace lumitel
