/*
 * Checks the way from an ETS export of group addresses to written IR codes. ReadEtsExport reads
 * the CSV text, ParseValueOptions and ParseRanges read the user's options, MakeCodeRows combines
 * them into rows and a list of skipped addresses, and WriteCodeRows writes the rows out. Several
 * tests share the House export, so a line added there shifts the line numbers, row indexes and
 * counted names they expect. RowTexts and SkipTexts turn a result into text, so that one
 * comparison covers both content and order.
 */
#include "project/project_codes.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pronto/code_assembly.h"
#include "pronto/ir_formats.h"
#include "telegram/composition.h"

namespace lumitel::project {
namespace {

// A small house in the 1/1 layout: one-bit types, types that need values,
// a main type alone, a duplicate name, a nameless address and the three
// kinds of skip.
constexpr std::string_view House =
    "\"Group name\";\"Address\";\"DatapointType\"\r\n"
    "\"Ground floor\";\"1/-/-\";\"\"\r\n"
    "\"Living room\";\"1/1/-\";\"\"\r\n"
    "\"Ceiling light\";\"1/1/1\";\"DPST-1-1\"\r\n"
    "\"Dimmer\";\"1/1/2\";\"DPST-5-1\"\r\n"
    "\"Blinds\";\"1/1/3\";\"DPST-1-5,DPST-1-8\"\r\n"
    "\"Kitchen\";\"1/2/-\";\"\"\r\n"
    "\"ceiling LIGHT\";\"1/2/1\";\"DPST-1-1\"\r\n"
    "\"Temperature\";\"1/2/2\";\"DPST-9-1\"\r\n"
    "\"Humidity\";\"1/2/3\";\"DPST-9-7\"\r\n"
    "\"Status\";\"1/2/4\";\"\"\r\n"
    "\"Clock\";\"1/2/5\";\"DPST-10-1\"\r\n"
    "\"Odd\";\"1/2/6\";\"DPST-x\"\r\n"
    "\"\";\"2/300\";\"DPT-1\"\r\n";

EtsExport ReadHouse() {
    std::string error;
    std::optional<EtsExport> house = ReadEtsExport(House, error);
    EXPECT_TRUE(house) << error;
    // A failed read has already been reported by the EXPECT above; the empty export lets the
    // calling test go on without dereferencing an empty optional.
    return house.value_or(EtsExport{});
}

// Parses options that are expected to be valid. A mistake in them shows up as a failure here, with
// the parser's own message, and the test goes on with no lists.
std::vector<ValueList> Values(const std::vector<std::string>& options) {
    std::string error;
    std::optional<std::vector<ValueList>> lists = ParseValueOptions(options, error);
    EXPECT_TRUE(lists) << error;
    return lists.value_or(std::vector<ValueList>{});
}

// name|address|type|value for each row, one per line.
std::string RowTexts(const CodeRows& made) {
    std::string text;
    for (const CodeRow& row : made.rows) {
        text += row.name + '|' + row.groupAddress + '|' + row.type + '|' + row.value + '\n';
    }
    return text;
}

std::string SkipTexts(const CodeRows& made) {
    std::string text;
    for (const SkippedAddress& skipped : made.skipped) text += SkippedText(skipped) + '\n';
    return text;
}

TEST(MakeCodeRows, OneBitWordsValuesNamesAndSkips) {
    const EtsExport house = ReadHouse();
    CodeRowOptions options;
    // One list for a single type and one for a whole main type: '9' serves both 9.001 and 9.007,
    // so 'Temperature' and 'Humidity' get two rows each.
    options.values = Values({"5.001=0,50,100", "9=21.5,-3"});
    const CodeRows made = MakeCodeRows(house, options);
    EXPECT_EQ(RowTexts(made),
              "Ceiling light off|1/1/1|0010|0\n"
              "Ceiling light on|1/1/1|0010|1\n"
              "Dimmer 0|1/1/2|6001|0\n"
              "Dimmer 50|1/1/2|6001|50\n"
              "Dimmer 100|1/1/2|6001|100\n"
              "Blinds up|1/1/3|0010|0\n"  // the address's own type, listed last
              "Blinds down|1/1/3|0010|1\n"
              "ceiling LIGHT off 2|1/2/1|0010|0\n"  // unique without regard to case
              "ceiling LIGHT on 2|1/2/1|0010|1\n"
              "Temperature 21.5|1/2/2|5001|21.5\n"  // 9.001 from the main type's list
              "Temperature -3|1/2/2|5001|-3\n"
              "Humidity 21.5|1/2/3|5001|21.5\n"
              "Humidity -3|1/2/3|5001|-3\n"
              "2/300 0|2/300|0010|0\n"  // no name: the address; DPT-1 has no words
              "2/300 1|2/300|0010|1\n");
    // Skips follow the order of the export. Each gives the line, the address, the name and a
    // reason of its own: no type at all, a type no EIS type can send, and a text that is no type.
    EXPECT_EQ(SkipTexts(made),
              "line 11, 1/2/4 'Status': no datapoint type; skipped\n"
              "line 12, 1/2/5 'Clock': no EIS type of the list sends DPT 10.001; skipped\n"
              "line 13, 1/2/6 'Odd': datapoint type 'DPST-x' is not one (DPST-main-sub or "
              "DPT-main); skipped\n");
    // Row 3 is 'Dimmer 50': two rows of the ceiling light come first, then 'Dimmer 0'.
    const CodeRow& dimmer = made.rows[3];
    // 1/1/2 packed into 16 bits: main 1 shifted by 11 is 0x0800, middle 1 shifted by 8 is 0x0100,
    // and sub 2 makes 0x0902.
    EXPECT_EQ(dimmer.address, 0x0902);
    EXPECT_EQ(dimmer.eisType, 0x6001u);
    EXPECT_EQ(DatapointTypeText(dimmer.datapointType), "5.001");
    // The index leads from a row back to its entry in the export the rows were made from, where
    // the name has no value added yet.
    EXPECT_EQ(house.addresses[dimmer.addressIndex].name, "Dimmer");
}

TEST(MakeCodeRows, ATypeWithoutValuesIsSkippedAndAnOwnListWinsOverTheMainType) {
    const EtsExport house = ReadHouse();
    CodeRowOptions options;
    // No list fits 5.001, so 'Dimmer' has to be skipped. 9.007 has a list of its own beside the
    // one for 9, and 1.008 is given only one of its two values.
    options.values = Values({"9=20", "9.007=40", "1.008=1"});
    const CodeRows made = MakeCodeRows(house, options);
    const std::string rows = RowTexts(made);
    EXPECT_NE(rows.find("Temperature 20|1/2/2|5001|20\n"), std::string::npos) << rows;
    EXPECT_NE(rows.find("Humidity 40|1/2/3|5001|40\n"), std::string::npos) << rows;
    // 'Humidity' takes 40 from its own list instead of 20; the two lists are not merged.
    EXPECT_EQ(rows.find("Humidity 20"), std::string::npos) << rows;
    // A one-bit type with a list of its own takes only those values.
    EXPECT_NE(rows.find("Blinds down|1/1/3|0010|1\n"), std::string::npos) << rows;
    EXPECT_EQ(rows.find("Blinds up"), std::string::npos) << rows;
    // The reason names the option that would help, with the type already filled in.
    EXPECT_NE(SkipTexts(made).find("line 5, 1/1/2 'Dimmer': no values given for DPT 5.001 "
                                   "(--values 5.001=LIST); skipped\n"),
              std::string::npos)
        << SkipTexts(made);
}

TEST(MakeCodeRows, FiltersTakeNamesOrGroupNamesAndRanges) {
    const EtsExport house = ReadHouse();
    struct Case {
        std::vector<std::string> match;
        std::vector<std::string> ranges;
        std::string names;    // the first word of each row's name, joined
        std::string skipped;  // the lines of the skipped addresses, joined
    };
    const Case cases[] = {
        {.match = {"KITCHEN"},
         .ranges = {},
         .names = "ceiling ceiling",
         .skipped = "9 10 11 12 13"},
        {.match = {"living"},
         .ranges = {},
         .names = "Ceiling Ceiling Blinds Blinds",
         .skipped = "5"},
        {.match = {"light"},
         .ranges = {},
         .names = "Ceiling Ceiling ceiling ceiling",
         .skipped = ""},
        {.match = {"blinds", "2/300"}, .ranges = {}, .names = "Blinds Blinds", .skipped = ""},
        {.match = {"floor"},
         .ranges = {"1/2"},
         .names = "ceiling ceiling",
         .skipped = "9 10 11 12 13"},
        {.match = {}, .ranges = {"2"}, .names = "2/300 2/300", .skipped = ""},
        {.match = {},
         .ranges = {"1/1/3", "2/1/44"},
         .names = "Blinds Blinds 2/300 2/300",
         .skipped = ""},
        {.match = {}, .ranges = {"1/2/4"}, .names = "", .skipped = "11"},
        {.match = {"cellar"}, .ranges = {}, .names = "", .skipped = ""},
    };
    for (const Case& c : cases) {
        CodeRowOptions options;
        options.match = c.match;
        std::string error;
        // Ranges are compared by address and not by spelling. 2/300 is the same address as 2/1/44,
        // because 300 = 1 * 256 + 44, so the range '2/1/44' finds it.
        std::optional<std::vector<AddressRange>> ranges = ParseRanges(c.ranges, error);
        ASSERT_TRUE(ranges) << error;
        options.ranges = *ranges;
        const CodeRows made = MakeCodeRows(house, options);
        std::string names;
        for (const CodeRow& row : made.rows) {
            if (!names.empty()) names += ' ';
            // Cuts at the first space, so 'Ceiling light off' gives 'Ceiling'. This keeps the case
            // of the letters, which tells the two lights apart.
            names += row.name.substr(0, row.name.find(' '));
        }
        std::string skipped;
        for (const SkippedAddress& address : made.skipped) {
            if (!skipped.empty()) skipped += ' ';
            skipped += std::to_string(address.line);
        }
        // Index 0 is valid because each case has at least one match or one range; a case with
        // neither would read past an empty vector.
        const std::string what = c.match.empty() ? c.ranges[0] : c.match[0];
        EXPECT_EQ(names, c.names) << what;
        EXPECT_EQ(skipped, c.skipped) << what;
    }
}

TEST(MakeCodeRows, DocumentNamesAreValidAndUniqueInThatForm) {
    std::string error;
    // Unlike House, this export uses commas, bare line feeds and mostly unquoted fields, and the
    // same reader has to take it. The 'c' after the umlaut is written as \x63 because a hex escape
    // takes in every hex digit that follows, so a plain 'c' would become part of \xBC.
    std::optional<EtsExport> project = ReadEtsExport(
        "Group name,Address,DatapointType\n"
        "\"A b\",1/1/1,DPST-1-1\n"
        "A_b,1/1/2,DPST-1-1\n"
        "\"K\xC3\xBC\x63he; links\",1/1/3,DPST-1-1\n",
        error);
    ASSERT_TRUE(project) << error;
    CodeRowOptions options;
    // In this form 'A b' and 'A_b' both become 'A_b', so the second pair gets '_2'. Uniqueness has
    // to be judged after the conversion, not on the names as exported.
    options.documentNames = true;
    EXPECT_EQ(RowTexts(MakeCodeRows(*project, options)),
              "A_b_off|1/1/1|0010|0\n"
              "A_b_on|1/1/1|0010|1\n"
              "A_b_off_2|1/1/2|0010|0\n"
              "A_b_on_2|1/1/2|0010|1\n"
              "Kueche_links_off|1/1/3|0010|0\n"
              "Kueche_links_on|1/1/3|0010|1\n");
    // The same export without the conversion: 'A b' and 'A_b' now differ and need no number, and
    // the umlaut stays. The semicolon is dropped in this form too.
    options.documentNames = false;
    EXPECT_EQ(RowTexts(MakeCodeRows(*project, options)),
              "A b off|1/1/1|0010|0\n"
              "A b on|1/1/1|0010|1\n"
              "A_b off|1/1/2|0010|0\n"
              "A_b on|1/1/2|0010|1\n"
              "K\xC3\xBC\x63he links off|1/1/3|0010|0\n"
              "K\xC3\xBC\x63he links on|1/1/3|0010|1\n");
}

TEST(ParseValueList, EachConversionTakesItsNumbers) {
    struct Case {
        std::string dpt;
        std::string text;
        std::string values;  // joined by '|', or the error
    };
    // Values keep the text they were given, as '+7', '.5' and '1E+2' show, with only the spaces
    // around them removed. An empty entry is an error and not a gap to pass over, so '1,,2' and an
    // empty list are both refused.
    const Case cases[] = {
        {.dpt = "1.001", .text = "0, 1", .values = "0|1"},
        {.dpt = "1.001", .text = "2", .values = "'2' is not 0 or 1"},
        {.dpt = "5.001", .text = " 0 ,50,100", .values = "0|50|100"},
        {.dpt = "5.001", .text = "12.5", .values = "'12.5' is not a whole number"},
        {.dpt = "5.001", .text = "1,,2", .values = "'' is not a whole number"},
        {.dpt = "8.001", .text = "-5,+7", .values = "-5|+7"},
        {.dpt = "9.001", .text = "21.5,-3,.5,2e1,1E+2", .values = "21.5|-3|.5|2e1|1E+2"},
        {.dpt = "9.001", .text = "2x", .values = "'2x' is not a number (with '.' for decimals)"},
        {.dpt = "9.001", .text = "20,5", .values = "20|5"},  // the comma separates
        {.dpt = "9.001", .text = "1e", .values = "'1e' is not a number (with '.' for decimals)"},
        {.dpt = "9.001", .text = "", .values = "'' is not a number (with '.' for decimals)"},
    };
    for (const Case& c : cases) {
        // The parsed type is dereferenced unchecked, so each dpt in the table has to be a
        // well-formed type.
        const DatapointMapping* mapping = FindDatapointMapping(*ParseDatapointType(c.dpt));
        ASSERT_NE(mapping, nullptr) << c.dpt;
        std::string error;
        std::optional<std::vector<std::string>> values = ParseValueList(*mapping, c.text, error);
        // Starts as the error text and is replaced only if parsing succeeds, so that one string
        // can be compared in both cases.
        std::string got = error;
        if (values) {
            got.clear();
            for (const std::string& value : *values) {
                if (!got.empty()) got += '|';
                got += value;
            }
        }
        EXPECT_EQ(got, c.values) << c.dpt << " " << c.text;
    }
}

TEST(ParseValueList, AValueBeyondItsTypeIsRefused) {
    // Each would have sent another value: -5 % as 100 %, 70000 as 4464,
    // -129 as +127, and so on.
    struct Case {
        std::string dpt;
        std::string text;
        std::string error;  // empty: taken
    };
    // Both ends of a range are tried where it matters, as a value one step too far would be the
    // first to go wrong. 99999999999999999999 does not even fit 64 bits, yet it has to be reported
    // as out of range and not as something other than a number. 18.001 has a gap: 128 to 191 is 0
    // to 63 with 128 added, so 64 is refused although larger values are taken.
    const Case cases[] = {
        {.dpt = "5.001", .text = "-5", .error = "'-5' is outside the type's range, 0 to 100"},
        {.dpt = "5.001", .text = "0,100", .error = ""},
        {.dpt = "5.001", .text = "101", .error = "'101' is outside the type's range, 0 to 100"},
        {.dpt = "5.003", .text = "360", .error = ""},
        {.dpt = "5.003", .text = "361", .error = "'361' is outside the type's range, 0 to 360"},
        {.dpt = "5", .text = "255", .error = ""},
        {.dpt = "5.004", .text = "256", .error = "'256' is outside the type's range, 0 to 255"},
        {.dpt = "5.006", .text = "255", .error = "'255' is outside the type's range, 0 to 254"},
        {.dpt = "6", .text = "-128,127", .error = ""},
        {.dpt = "6", .text = "-129", .error = "'-129' is outside the type's range, -128 to 127"},
        {.dpt = "6.010", .text = "128", .error = "'128' is outside the type's range, -128 to 127"},
        {.dpt = "7", .text = "0,65535", .error = ""},
        {.dpt = "7", .text = "70000", .error = "'70000' is outside the type's range, 0 to 65535"},
        {.dpt = "7.600", .text = "-1", .error = "'-1' is outside the type's range, 0 to 65535"},
        {.dpt = "8", .text = "-32768,32767", .error = ""},
        {.dpt = "8.001",
         .text = "32768",
         .error = "'32768' is outside the type's range, -32768 to 32767"},
        {.dpt = "8",
         .text = "99999999999999999999",
         .error = "'99999999999999999999' is outside the type's range, -32768 to 32767"},
        {.dpt = "9.001", .text = "-273,670760.96", .error = ""},
        {.dpt = "9.001",
         .text = "-274",
         .error = "'-274' is outside the type's range, -273 to 670760.96"},
        {.dpt = "9.004",
         .text = "-0.5",
         .error = "'-0.5' is outside the type's range, 0 to 670760.96"},
        {.dpt = "9.002", .text = "-671088.64", .error = ""},
        {.dpt = "9.002",
         .text = "1e7",
         .error = "'1e7' is outside the type's range, -671088.64 to 670760.96"},
        {.dpt = "9.009", .text = "-1e3", .error = ""},  // a 9.x without a row: the format's range
        {.dpt = "3.007", .text = "15", .error = ""},
        {.dpt = "3.007", .text = "16", .error = "'16' is outside the type's range, 0 to 15"},
        {.dpt = "17.001", .text = "64", .error = "'64' is outside the type's range, 0 to 63"},
        {.dpt = "18.001", .text = "0,63,128,191", .error = ""},
        {.dpt = "18.001",
         .text = "64",
         .error = "'64' is outside the type's range, 0 to 63 or 128 to 191"},
        {.dpt = "18.001",
         .text = "192",
         .error = "'192' is outside the type's range, 0 to 63 or 128 to 191"},
        {.dpt = "20.102", .text = "256", .error = "'256' is outside the type's range, 0 to 255"},
    };
    for (const Case& c : cases) {
        const DatapointMapping* mapping = FindDatapointMapping(*ParseDatapointType(c.dpt));
        ASSERT_NE(mapping, nullptr) << c.dpt;
        std::string error;
        std::optional<std::vector<std::string>> values = ParseValueList(*mapping, c.text, error);
        // A result and an error exclude each other: a list that is taken must leave the error text
        // empty.
        EXPECT_EQ(values.has_value(), c.error.empty()) << c.dpt << " " << c.text;
        EXPECT_EQ(error, c.error) << c.dpt << " " << c.text;
    }
    // The option names the type, and the usage error is all ets says.
    std::string error;
    EXPECT_FALSE(ParseValueOptions({"5.001=-5"}, error));
    EXPECT_EQ(error, "--values 5.001: '-5' is outside the type's range, 0 to 100");
}

TEST(MakeCodeRows, AMainGroupBeyondTheTelegramIsSkipped) {
    // Main groups 16 to 31 exist in a project but not in an IR telegram,
    // which would send 20/1/1 as 4/1/1: skipped with the reason, in every
    // form the export writes an address.
    std::string error;
    // 15/7/255 is 0x7FFF, the last address that fits 15 bits, and 32768 is 0x8000, the first one
    // beyond. The two bounds thus sit next to each other in the table, in the three-part and the
    // free form.
    std::optional<EtsExport> project = ReadEtsExport(
        "Group name,Address,DatapointType\n"
        "Low,15/7/255,DPST-1-1\n"
        "Three,20/1/1,DPST-1-1\n"
        "Two,16/2047,DPST-1-1\n"
        "Free,32768,DPST-1-1\n"
        "Top,31/7/255,DPST-1-1\n",
        error);
    ASSERT_TRUE(project) << error;
    const CodeRows made = MakeCodeRows(*project, {});
    EXPECT_EQ(RowTexts(made), "Low off|15/7/255|0010|0\nLow on|15/7/255|0010|1\n");
    // The address 32768 is reported as 16/0/0, so that its main group can be seen, while 16/2047
    // keeps the form it has in the export.
    EXPECT_EQ(SkipTexts(made),
              "line 3, 20/1/1 'Three': main group 20 is beyond what an IR telegram carries (0 "
              "to 15); skipped\n"
              "line 4, 16/2047 'Two': main group 16 is beyond what an IR telegram carries (0 to "
              "15); skipped\n"
              "line 5, 16/0/0 'Free': main group 16 is beyond what an IR telegram carries (0 to "
              "15); skipped\n"
              "line 6, 31/7/255 'Top': main group 31 is beyond what an IR telegram carries (0 to "
              "15); skipped\n");
}

TEST(MakeCodeRows, ManyNamesAlikeAreCountedOnAndStayUnique) {
    std::string csv = "Group name,Address,DatapointType\n";
    // Fifty addresses with one name and, further down, one value each, so that all fifty rows
    // start out as 'Light 2'.
    for (int i = 0; i < 50; ++i)
        csv.append("Light,1/1/").append(std::to_string(i)).append(",DPST-9-1\n");
    // Two more names made to come close to the counted ones: 'Light 2 2' is what the second
    // 'Light' turns into, and 'light.2' differs from 'Light 2' only in case and one character.
    csv += "\"Light 2 2\",1/2/1,DPST-9-1\nlight.2,1/2/2,DPST-9-1\n";
    std::string error;
    std::optional<EtsExport> project = ReadEtsExport(csv, error);
    ASSERT_TRUE(project) << error;
    CodeRowOptions options;
    options.values = Values({"9.001=2"});
    // Both forms are run because each has a separator and a rule of its own for when two names are
    // the same.
    for (bool document : {false, true}) {
        options.documentNames = document;
        const CodeRows made = MakeCodeRows(*project, options);
        ASSERT_EQ(made.rows.size(), 52u);
        const char separator = document ? '_' : ' ';
        // The first 'Light' keeps the plain name; its 2 is the value. The second gets a further 2
        // as its number, and the fiftieth gets 50, so the count goes by how often the name has
        // come up.
        EXPECT_EQ(made.rows[0].name, std::string("Light") + separator + "2");
        EXPECT_EQ(made.rows[1].name, std::string("Light") + separator + "2" + separator + "2");
        EXPECT_EQ(made.rows[49].name, std::string("Light") + separator + "2" + separator + "50");
        std::set<std::string> keys;
        for (const CodeRow& row : made.rows) {
            if (document) {
                // A name that is already valid comes back unchanged, so equality here shows that
                // adding the value and the number has not made it invalid.
                EXPECT_EQ(ValidCodeName(row.name), row.name);
            }
            // Compared by key and not by the name itself, since two names that differ only in case
            // must not both appear.
            const std::string key = document ? CodeNameKey(row.name) : LowerAscii(row.name);
            EXPECT_TRUE(keys.insert(key).second) << row.name;
        }
    }
}

TEST(ParseValueOptions, ErrorsNameTheOption) {
    struct Case {
        std::vector<std::string> options;
        std::string error;
    };
    // Duplicates are found by the parsed type and not by its spelling: '9.001' and 'DPST-9-1' are
    // the same type, as are '9' and 'DPT-9', which the message shows as '9.*'.
    const Case cases[] = {
        {.options = {"9.001"}, .error = "--values '9.001': expected DPT=LIST, e.g. 9.001=19,21,23"},
        {.options = {"x=1"}, .error = "--values 'x=1': expected DPT=LIST, e.g. 9.001=19,21,23"},
        {.options = {"9.001=20,2x"},
         .error = "--values 9.001: '2x' is not a number (with '.' for decimals)"},
        {.options = {"10.001=1"},
         .error = "--values 10.001: no EIS type of the list sends DPT 10.001 (lumitel-cli ets "
                  "--types lists those that do)"},
        {.options = {"9.001=1", "DPST-9-1=2"}, .error = "--values 9.001 is given twice"},
        {.options = {"9=1", "DPT-9=2"}, .error = "--values 9.* is given twice"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseValueOptions(c.options, error)) << c.options[0];
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    // A list for one type and one for its main group are no duplicates. The exact type comes first
    // here and second in the MakeCodeRows test, and its own list wins either way.
    std::optional<std::vector<ValueList>> lists =
        ParseValueOptions({"DPST-9-1=19", "9=20,21"}, error);
    ASSERT_TRUE(lists) << error;
    EXPECT_EQ(ValuesFor(*lists, *ParseDatapointType("9.001"))->values,
              std::vector<std::string>{"19"});
    EXPECT_EQ(ValuesFor(*lists, *ParseDatapointType("9.004"))->values,
              (std::vector<std::string>{"20", "21"}));
    // A null pointer is how a missing list is told; MakeCodeRows reports such a type as having no
    // values given.
    EXPECT_EQ(ValuesFor(*lists, *ParseDatapointType("5.001")), nullptr);
}

TEST(ParseRanges, MainMiddleAndSubWithinTheirLimits) {
    // Covers one, two and three parts, the largest number of each (31, 7 and 255) and spaces
    // around the numbers.
    const std::string good[] = {"1", "31", "1/7", "0/0/0", "31/7/255", " 1 / 2 "};
    for (const std::string& text : good) {
        std::string error;
        EXPECT_TRUE(ParseRanges({text}, error)) << text << ": " << error;
    }
    // Each of the first three is one above a limit. '1/8' is refused because the second of two
    // parts is a middle group, up to 7, and not a sub address of the two-part form, which could be
    // far larger. '0001' shows that a number with too many digits is refused even though its value
    // would fit.
    const std::string bad[] = {"32", "1/8", "1/1/256", "a", "1//1", "", "1/2/3/4", "0001"};
    for (const std::string& text : bad) {
        std::string error;
        EXPECT_FALSE(ParseRanges({text}, error)) << text;
        EXPECT_EQ(error, "--range '" + text +
                             "': expected a main group, main/middle or main/middle/sub, e.g. 1/2");
    }
}

TEST(TypesTakingValues, EachTypeThatNeedsValuesOnceInOrder) {
    std::string text;
    // The text ends in a space because one is added after each type. Addresses without a type, or
    // with one that cannot be read, add nothing either.
    for (const DatapointType& type : TypesTakingValues(ReadHouse())) {
        text += DatapointTypeText(type) + ' ';
    }
    // Not the one-bit types, nor 10.001 that no EIS type sends.
    EXPECT_EQ(text, "5.001 9.001 9.007 ");
}

// What WriteCodeRows writes, all of it; its exit code in `code`.
std::string Written(const std::vector<CodeRow>& rows, const BatchOptions& options,
                    std::ostream& errors, int& code) {
    std::string written;
    code = WriteCodeRows(
        rows, options,
        [&](std::string_view bytes) {
            written += bytes;
            return true;
        },
        errors);
    return written;
}

// The rows as batch makes them: the codes are ComposeTelegram's and
// BuildProntoCode's, the names as the list has them, also for a few rows
// alone.
TEST(WriteCodeRows, BatchMakesTheCodesAndKeepsTheNames) {
    CodeRowOptions rowOptions;
    rowOptions.values = Values({"5.001=50", "9.001=21.5"});
    const CodeRows made = MakeCodeRows(ReadHouse(), rowOptions);
    // Rows 6 and 2 are 'ceiling LIGHT on 2' and 'Dimmer 50', given against the order of the list.
    // The first keeps its ' 2' although the name it would clash with is not among them, so the
    // names must not be counted anew here.
    const std::vector<CodeRow> some{made.rows[6], made.rows[2]};
    BatchOptions options;
    options.command = "ets";
    options.settings.header = "0000 006D";
    options.settings.variant = ProntoVariant::Ng;
    options.settings.repetition = true;
    std::ostringstream errors;
    int code = -1;
    std::string written = Written(some, options, errors, code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(errors.str(), "");
    // The expected text is built from the same functions the codes should come from, so this
    // checks how they are put together and not the codes themselves. The header, variant and
    // repetition passed below have to match options.settings above.
    std::string want = "name,group_address,type,value,summary,code\r\n";
    for (const CodeRow& row : some) {
        const ComposedTelegram composed =
            ComposeTelegram(row.groupAddress, row.value, row.eisType, 0);
        // Joining with bare commas is enough, as the names, addresses and values of these two rows
        // contain neither commas nor quotes.
        want += row.name + ',' + row.groupAddress + ',' + row.type + ',' + row.value + ',' +
                composed.summary + ',' +
                BuildProntoCode(composed.telegram, ProntoVariant::Ng, true, "0000 006D") + "\r\n";
    }
    EXPECT_EQ(written, want);
    EXPECT_NE(written.find("\r\nceiling LIGHT on 2,1/2/1,0010,1,"), std::string::npos);

    // The same rows and options again, with only the format changed. This format writes the names
    // with underscores, and the number at the end has to survive that.
    options.format = IrFormat::Flipper;
    written = Written(some, options, errors, code);
    EXPECT_EQ(code, 0);
    EXPECT_NE(written.find("\nname: ceiling_LIGHT_on_2\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\nname: Dimmer_50\n"), std::string::npos) << written;
}

TEST(WriteCodeRows, AFailedWriteIsReported) {
    // No values are given, which leaves the one-bit addresses: eight rows, enough for the write to
    // be tried.
    const CodeRows made = MakeCodeRows(ReadHouse(), {});
    BatchOptions options;
    options.command = "ets";
    options.settings.header = "0000 006D";
    std::ostringstream errors;
    EXPECT_EQ(WriteCodeRows(
                  made.rows, options, [](std::string_view) { return false; }, errors),
              1);
    // The whole text is compared, so the failure is reported once and not for each of the rows.
    // The command's name at the start comes from options.command.
    EXPECT_EQ(errors.str(), "lumitel-cli ets: cannot write the output\n");
}

}  // namespace
}  // namespace lumitel::project
