/*
 * Checks the table that maps datapoint types to EIS types. For each row a telegram is composed and
 * its bit count and data word are compared with those Encode works out independently from the same
 * value text. ValuesFor picks the values, and both functions switch on the main type, so a new
 * main type in the table needs a case in Encode and suitable values in ValuesFor. Further tests
 * cover the names of one-bit values, the lookup with its fallbacks, and the parsing of type names.
 */
#include "telegram/datapoint_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "telegram/composition.h"
#include "telegram/eis_catalogue.h"
#include "telegram/value_conversion.h"

namespace lumitel {
namespace {

// What a building bus sends for a datapoint type's value, written from the
// datapoint types' own definitions and independent of the EIS side: the
// bit size and the data word in bus order (a two-byte value's first byte
// as the word's low byte, as a Telegram holds it).
struct BusValue {
    int bits;
    std::uint16_t data;
};

// Swaps the two bytes: 0x0C01 becomes 0x010C.
std::uint16_t BusWord(std::uint16_t value) {
    return static_cast<std::uint16_t>(value >> 8 | (value & 0xFF) << 8);
}

// The two-byte float with the smallest exponent whose rounded mantissa
// fits 12 bits, two's complement.
std::uint16_t Float16(double value) {
    // Trying exponents upwards gives the finest step that fits. 20.5 is 2050 hundredths, too large
    // for exponent 0; exponent 1 gives 1025, and the word is 0x0800 | 0x0401 = 0x0C01.
    for (int exponent = 0; exponent < 16; ++exponent) {
        long mantissa = std::lround(value * 100.0 / std::ldexp(1.0, exponent));
        if (mantissa >= -2048 && mantissa <= 2047) {
            // The sign goes to the top bit and the low eleven bits of the two's complement
            // mantissa follow the exponent. For -1 the mantissa is -100, its low bits are 0x79C,
            // and the word is 0x879C.
            return static_cast<std::uint16_t>((mantissa < 0 ? 0x8000 : 0) | exponent << 11 |
                                              (mantissa & 0x7FF));
        }
    }
    // Reached above about 670760 or below the matching negative end. The failure is recorded
    // without an exception, so a value has to be returned all the same.
    ADD_FAILURE() << "no float word for " << value;
    return 0;
}

BusValue Encode(int main, int sub, const std::string& text) {
    const double value = std::strtod(text.c_str(), nullptr);
    // Rounded for the integer types; the scaled and float types below work from `value`, so their
    // fractions are not lost before scaling.
    const long number = std::lround(value);
    switch (main) {
        case 1:
            return {1, static_cast<std::uint16_t>(number & 1)};
        case 3:
            return {4, static_cast<std::uint16_t>(number & 0x0F)};
        case 5:
            // The full range of 100 percent is spread over 255 steps, so 20 becomes 51. For
            // subtype 3 the range is 360 degrees, and 72 gives the same 51.
            if (sub == 1) return {8, static_cast<std::uint16_t>(std::lround(value * 255 / 100))};
            if (sub == 3) return {8, static_cast<std::uint16_t>(std::lround(value * 255 / 360))};
            return {8, static_cast<std::uint16_t>(number & 0xFF)};
        case 6:
        case 17:
        case 18:
        case 20:
            // The mask leaves the two's complement byte of a negative value: -1 becomes 0xFF and
            // -128 becomes 0x80.
            return {8, static_cast<std::uint16_t>(number & 0xFF)};
        case 7:
        case 8:
            // Signed and unsigned values share this path, as masking -32768 gives 0x8000, which is
            // 0x0080 in bus order.
            return {16, BusWord(static_cast<std::uint16_t>(number & 0xFFFF))};
        case 9:
            return {16, BusWord(Float16(value))};
        default:
            ADD_FAILURE() << "no definition of main type " << main << " in the test";
            return {0, 0};
    }
}

// Values each datapoint type is checked with: every value a one-bit and a
// four-bit type has, the ends and the middle of the ranges, and for the
// scaled and float types values that land on a step of the bus encoding.
std::vector<std::string> ValuesFor(int main, int sub) {
    switch (main) {
        case 1:
            return {"0", "1"};
        case 3: {
            std::vector<std::string> all;
            for (int n = 0; n < 16; ++n) all.push_back(std::to_string(n));
            return all;
        }
        case 5:
            // Steps of 20 percent are exactly 51 bus steps each, so the comparison does not depend
            // on how either side rounds. The angles below, 72 degrees apart, are chosen the same
            // way.
            if (sub == 1) return {"0", "20", "40", "60", "80", "100"};
            if (sub == 3) return {"0", "72", "144", "216", "288", "360"};
            return {"0", "1", "127", "128", "255"};
        case 6:
            return {"-128", "-1", "0", "1", "127"};
        case 7:
            return {"0", "1", "255", "256", "1000", "32767", "65535"};
        case 8:
            return {"-32768", "-1", "0", "1", "255", "256", "32767"};
        case 9:
            // The values take several exponents, each with an exact mantissa: 20.5 and 21 need 1,
            // 100 needs 3 with 1250, and 655.36 needs 6 with 1024.
            return {"0", "0.01", "-1", "-0.5", "20.5", "-20.5", "21", "100", "655.36"};
        case 17:
            return {"0", "1", "63"};
        case 18:
            return {"0", "1", "63", "128", "191"};
        default:
            return {"0", "1", "2", "3", "4", "255"};
    }
}

TEST(DatapointMappings, EveryPairSendsTheDatapointTypesBits) {
    int checked = 0;
    for (const DatapointMapping& row : DatapointMappings()) {
        const std::string pair = std::to_string(row.main) + "." + std::to_string(row.sub) + " -> " +
                                 std::to_string(row.eisType);
        const EisTypeEntry* type = FindEisType(row.eisType);
        // Stops the test, because the search below would otherwise look for a null pointer.
        ASSERT_NE(type, nullptr) << pair;
        const auto offered = OfferedEisTypes();
        // The search compares addresses, so the lookup and the offered list must point to the same
        // entries, not to equal copies.
        EXPECT_NE(std::find(offered.begin(), offered.end(), type), offered.end())
            << pair << ": not in the dialog's list";
        for (const std::string& value : ValuesFor(row.main, row.sub)) {
            const Telegram telegram = ComposeTelegram("1/2/3", value, row.eisType, 0).telegram;
            const BusValue bus = Encode(row.main, row.sub, value);
            EXPECT_EQ(telegram.bits, bus.bits) << pair << " value " << value;
            EXPECT_EQ(telegram.data, bus.data) << pair << " value " << value;
            ++checked;
        }
    }
    // Guards against a table that is empty or has lost most of its rows, with which the loops
    // above would pass without checking much.
    EXPECT_GT(checked, 300);
}

TEST(DatapointMappings, OneBitTypesNameBothValuesAndOthersNone) {
    for (const DatapointMapping& row : DatapointMappings()) {
        const std::string pair = std::to_string(row.main) + "." + std::to_string(row.sub);
        // The names of the two values make sense only for a single bit. There both must be given
        // and differ, or a user could not tell which value to send.
        if (BitSizeOfType(row.eisType) == 1) {
            EXPECT_FALSE(row.zero.empty()) << pair;
            EXPECT_FALSE(row.one.empty()) << pair;
            EXPECT_NE(row.zero, row.one) << pair;
        } else {
            EXPECT_TRUE(row.zero.empty() && row.one.empty()) << pair;
        }
        EXPECT_FALSE(row.meaning.empty()) << pair;
    }
}

TEST(DatapointMappings, EachPairOnce) {
    const auto rows = DatapointMappings();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Starting after i compares each two rows once and no row with itself. A pair listed twice
        // would leave open which EIS type serves it.
        for (std::size_t j = i + 1; j < rows.size(); ++j) {
            EXPECT_FALSE(rows[i].main == rows[j].main && rows[i].sub == rows[j].sub)
                << rows[i].main << "." << rows[i].sub;
        }
    }
}

// 0070 and 0071 send 0 whatever the value, so they can carry no one-bit
// datapoint type: up and down would be the same code.
TEST(DatapointMappings, MotorTypesCannotCarryTheBit) {
    // Whole telegrams are compared, so the two values give no difference in any part that the
    // comparison covers.
    EXPECT_EQ(ComposeTelegram("1/2/3", "0", 0x70, 0).telegram,
              ComposeTelegram("1/2/3", "1", 0x70, 0).telegram);
    EXPECT_EQ(ComposeTelegram("1/2/3", "0", 0x71, 0).telegram,
              ComposeTelegram("1/2/3", "1", 0x71, 0).telegram);
    for (const DatapointMapping& row : DatapointMappings()) {
        EXPECT_NE(row.eisType, 0x70u);
        EXPECT_NE(row.eisType, 0x71u);
    }
}

TEST(FindDatapointMapping, TheIssuesExamplesAndTheFallbacks) {
    struct Case {
        std::string_view text;
        std::uint32_t eisType;  // 0: none serves it
        std::string_view zero, one;
    };
    // A type without a subtype and an unknown subtype are different questions: DPT-5 is served by
    // 0x6100, yet DPST-5-99 by nothing. For main types 1 and 9 both get the same EIS type, and for
    // main type 1 the values are then named plainly "0" and "1".
    const Case cases[] = {
        {"DPST-1-1", 0x10, "off", "on"},  {"DPST-1-7", 0x10, "decrease", "increase"},
        {"DPST-1-8", 0x10, "up", "down"}, {"DPST-5-1", 0x6001, "", ""},
        {"DPST-9-1", 0x5001, "", ""},     {"DPST-9-4", 0x5004, "", ""},
        {"DPST-7-1", 0x10000, "", ""},    {"DPST-8-1", 0x10001, "", ""},
        {"DPST-3-7", 0x20, "", ""},       {"DPT-9", 0x5001, "", ""},
        {"DPT-1", 0x10, "0", "1"},        {"DPT-5", 0x6100, "", ""},
        {"DPST-1-1200", 0x10, "0", "1"},  // a subtype of a later day: the bit decides
        {"DPST-9-99", 0x5001, "", ""},    {"DPST-5-99", 0, "", ""},  // might be scaled: not guessed
        {"DPST-7-3", 0, "", ""},                                     // counted in 10 ms
        {"DPST-8-10", 0, "", ""},                                    // counted in 0.01 %
        {"DPST-2-1", 0, "", ""},  // two bits: no EIS type has them
        {"DPST-14-68", 0, "", ""},        {"DPT-16", 0, "", ""},
    };
    for (const Case& c : cases) {
        std::optional<DatapointType> type = ParseDatapointType(c.text);
        ASSERT_TRUE(type) << c.text;
        const DatapointMapping* row = FindDatapointMapping(*type);
        // The text parsed well, so a null result means a valid datapoint type that no EIS type
        // serves, not a spelling error.
        if (c.eisType == 0) {
            EXPECT_EQ(row, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(row, nullptr) << c.text;
        EXPECT_EQ(row->eisType, c.eisType) << c.text;
        EXPECT_EQ(row->zero, c.zero) << c.text;
        EXPECT_EQ(row->one, c.one) << c.text;
    }
}

TEST(ParseDatapointType, TheWaysAProjectWritesThem) {
    struct Case {
        std::string_view text;
        int main;
        int sub;  // -1: main type alone; -2: not a datapoint type
    };
    // DPST needs a main type and a subtype joined by hyphens, DPT takes the main type alone, and
    // bare numbers use a dot. Letter case, outer blanks and leading zeros as in 004 do not matter,
    // but a second type after the first makes the text invalid.
    const Case cases[] = {
        {.text = "DPST-1-1", .main = 1, .sub = 1},   {.text = "dpst-9-004", .main = 9, .sub = 4},
        {.text = " DPT-9 ", .main = 9, .sub = -1},   {.text = "9.001", .main = 9, .sub = 1},
        {.text = "1.1", .main = 1, .sub = 1},        {.text = "20", .main = 20, .sub = -1},
        {.text = "", .main = 0, .sub = -2},          {.text = "DPST-1", .main = 0, .sub = -2},
        {.text = "DPT-1-1", .main = 0, .sub = -2},   {.text = "DPST-1.1", .main = 0, .sub = -2},
        {.text = "9.", .main = 0, .sub = -2},        {.text = "9.x", .main = 0, .sub = -2},
        {.text = "DPST--1-1", .main = 0, .sub = -2}, {.text = "1.0010000", .main = 0, .sub = -2},
        {.text = "DPS-1-1", .main = 0, .sub = -2},   {.text = "9.001 9.002", .main = 0, .sub = -2},
    };
    for (const Case& c : cases) {
        std::optional<DatapointType> type = ParseDatapointType(c.text);
        if (c.sub == -2) {
            EXPECT_FALSE(type) << c.text;
            continue;
        }
        ASSERT_TRUE(type) << c.text;
        EXPECT_EQ(type->main, c.main) << c.text;
        // A missing subtype becomes -1 here, so it cannot be mistaken for a subtype 0.
        EXPECT_EQ(type->sub.value_or(-1), c.sub) << c.text;
    }
    // The subtype is padded to three digits, so 1 is written 001 while 100 stays as it is; a
    // missing one is shown as a star.
    EXPECT_EQ(DatapointTypeText({9, 1}), "9.001");
    EXPECT_EQ(DatapointTypeText({1, 100}), "1.100");
    EXPECT_EQ(DatapointTypeText({9, std::nullopt}), "9.*");
}

}  // namespace
}  // namespace lumitel
