/*
 * Checks how exports of group addresses become a list of names, address words, datapoint types and
 * range names, from CSV in three column layouts and from XML. ExpectAddresses runs ReadEtsExport
 * on a text held in memory and compares the outcome field by field; the files that must be refused
 * are matched by a piece of their message. Beneath that, ReadXml and ParseExportAddress are tried
 * on their own. The last test covers CleanCodeName, which makes a plain name, and UniqueNames,
 * which remembers the names it has given out.
 */
#include "project/ets_export.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/code_names.h"
#include "project/xml_reader.h"

namespace lumitel::project {
namespace {

// One expected group address: name, word, address text, datapoint types
// (joined by '|'), range names (joined by '|'), line.
struct Expected {
    std::string name;
    // The main group fills the top five bits, the middle group the next three and the subgroup the
    // low eight: 1/3/10 is 0x0800 + 0x0300 + 0x0A = 0x0B0A.
    std::uint16_t address;
    // An address written with slashes keeps its levels, so 4/100 stays as it is. A bare number is
    // turned into three levels: 2563 is 0x0A03 and reads 1/2/3.
    std::string addressText;
    std::string types;
    std::string ranges;
    // The line on which the record begins, counted from 1. Line breaks inside quoted fields count
    // too, so they move the records after them.
    std::size_t line;
};

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    // The separator goes in only once there is text before it, so one part stands bare and an
    // empty list gives an empty text.
    for (const std::string& part : parts) text += (text.empty() ? "" : "|") + part;
    return text;
}

// Returns nothing because the ASSERT macros leave a function by a plain return. They end only this
// helper: a test that called it would go on after the call.
void ExpectAddresses(std::string_view bytes, std::string_view layout, std::string_view encoding,
                     const std::vector<Expected>& want) {
    std::string error;
    std::optional<EtsExport> got = ReadEtsExport(bytes, error);
    // The checks below read through the optional, so a refused file has to stop here, with its
    // message shown.
    ASSERT_TRUE(got) << error;
    EXPECT_EQ(got->layout, layout);
    EXPECT_EQ(got->encoding, encoding);
    // The sizes must agree before the loop, which indexes the result by the expected list.
    ASSERT_EQ(got->addresses.size(), want.size()) << layout;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const EtsGroupAddress& a = got->addresses[i];
        EXPECT_EQ(a.name, want[i].name) << layout << " #" << i;
        EXPECT_EQ(a.address, want[i].address) << layout << " #" << i;
        EXPECT_EQ(a.addressText, want[i].addressText) << layout << " #" << i;
        EXPECT_EQ(Joined(a.datapointTypes), want[i].types) << layout << " #" << i;
        EXPECT_EQ(Joined(a.ranges), want[i].ranges) << layout << " #" << i;
        EXPECT_EQ(a.line, want[i].line) << layout << " #" << i;
    }
}

TEST(ReadEtsExport, OneByOneWithRangeRowsQuotesAndLineBreaks) {
    ExpectAddresses(
        "\xEF\xBB\xBF\"Group name\";\"Address\";\"Central\";\"Unfiltered\";\"Description\";"
        "\"DatapointType\";\"Security\"\r\n"
        "\"Ground floor\";\"1/-/-\";\"\";\"\";\"\";\"\";\"Auto\"\r\n"
        "\"Hall\";\"1/3/-\";\"\";\"\";\"\";\"\";\"Auto\"\r\n"
        "\"Light \"\"main\"\"; "
        "left\";\"1/3/10\";\"\";\"\";\"two\r\nlines\";\"DPST-1-1\";\"Auto\"\r\n"
        "\"Dimmer\";\"1/3/11\";\"\";\"\";\"\";\"DPST-1-1,DPST-5-1\";\"Auto\"\r\n"
        "\r\n"
        "\"Outside\";\"2/-/-\";\"\";\"\";\"\";\"\";\"Auto\"\r\n"
        "\"Lamp\";\"2/7/255\";\"\";\"\";\"\";\"\";\"Auto\"",
        "CSV 1/1", "UTF-8 with BOM",
        {{"Light \"main\"; left", 0x0B0A, "1/3/10", "DPST-1-1", "Ground floor|Hall", 4},
         {"Dimmer", 0x0B0B, "1/3/11", "DPST-1-1|DPST-5-1", "Ground floor|Hall", 6},
         {"Lamp", 0x17FF, "2/7/255", "", "Outside", 9}});
}

TEST(ReadEtsExport, AFileReadWholeKnowsNoLimitsOfFieldsOrLines) {
    // A name of many lines and bytes, and many columns: an export is read
    // whole, so nothing in it is too large to read.
    std::string bytes = "Group name;Address;DatapointType";
    // Each row below ends in 1100 semicolons to match these columns: 3 + 1100 fields in header and
    // row alike. A row with another count of fields is refused.
    for (int i = 0; i < 1100; ++i) bytes += ";Column";
    std::string name(70000, 'n');
    name.append(20, '\n').append("end");
    bytes.append("\n\"").append(name).append("\";1/2/3;DPST-1-1").append(1100, ';');
    bytes.append("\nnext;1/2/4;DPST-1-1").append(1100, ';');
    std::string error;
    std::optional<EtsExport> got = ReadEtsExport(bytes, error);
    // The message is cut because it might quote the input, which is very long here.
    ASSERT_TRUE(got) << error.substr(0, 200);
    ASSERT_EQ(got->addresses.size(), 2u);
    EXPECT_EQ(got->addresses[0].name, name);
    EXPECT_EQ(got->addresses[0].addressText, "1/2/3");
    EXPECT_EQ(got->addresses[1].line, 23u);
}

// The header is matched without regard to case or blanks, so "datapoint type" serves for
// DatapointType. The three address forms can be mixed in one file: 3/1/2 is 0x1902, and 4/100 is
// 0x2000 + 0x64 = 0x2064, where the second part fills eleven bits. Without range rows the list of
// ranges stays empty.
TEST(ReadEtsExport, HeaderNamesNotPositionsDecide) {
    // Columns in another order, names in other case and spacing, commas.
    ExpectAddresses(
        "datapoint type,Security,ADDRESS,group name\n"
        "DPST-9-1,Auto,3/1/2,Temp\n"
        "DPT-1,Auto,4/100,Two levels\n"
        "DPST-7-1,Auto,2563,Free\n",
        "CSV 1/1", "UTF-8",
        {{"Temp", 0x1902, "3/1/2", "DPST-9-1", "", 2},
         {"Two levels", 0x2064, "4/100", "DPT-1", "", 3},
         {"Free", 2563, "1/2/3", "DPST-7-1", "", 4}});
}

// Here the level of a row shows in which of the three name columns is filled, and the names above
// carry down. The byte FC before "che" is no valid UTF-8 and there is no byte order mark, so the
// text is taken as Windows-1252. The names still come out as UTF-8: FC becomes C3 BC.
TEST(ReadEtsExport, ThreeByOneInWindows1252) {
    ExpectAddresses(
        "\"Main\",\"Middle\",\"Sub\",\"Address\",\"DatapointType\"\r\n"
        "\"K\xFC"
        "che\",\"\",\"\",\"5/-/-\",\"\"\r\n"
        "\"\",\"Herd\",\"\",\"5/1/-\",\"\"\r\n"
        "\"\",\"\",\"L\xE4mpchen\",\"5/1/9\",\"DPST-1-1\"\r\n",
        "CSV 3/1", "Windows-1252",
        {{"L\xC3\xA4mpchen", 0x2909, "5/1/9", "DPST-1-1",
          "K\xC3\xBC"
          "che|Herd",
          4}});
}

// The names stand in the first three columns and the numbers in the next three, and an empty
// number is filled from the rows above. Light states only 3 and gets 1/2/3; Fan repeats its main
// and middle number, which is allowed too. Garden starts a new main group and clears the middle
// one, so Pump becomes the two-level 3/9, word 0x1800 + 9 = 0x1809.
TEST(ReadEtsExport, ThreeByThreeCarriesGroupNumbersDown) {
    ExpectAddresses(
        "Main\tMiddle\tSub\tMain\tMiddle\tSub\tDatapointType\n"
        "House\t\t\t1\t\t\t\n"
        "\tHall\t\t1\t2\t\t\n"
        "\t\tLight\t\t\t3\tDPST-1-1\n"
        "\t\tFan\t1\t2\t4\tDPST-1-1\n"
        "Garden\t\t\t3\t\t\t\n"
        "\t\tPump\t\t\t9\tDPST-1-1\n",
        "CSV 3/3", "UTF-8",
        {{"Light", 0x0A03, "1/2/3", "DPST-1-1", "House|Hall", 4},
         {"Fan", 0x0A04, "1/2/4", "DPST-1-1", "House|Hall", 5},
         {"Pump", 0x1809, "3/9", "DPST-1-1", "Garden", 7}});
}

// The range names are those of the elements still open around an address: Middle is closed before
// Top, which therefore has only "A & B". The blanks around an address and after the comma in DPTs
// are dropped. Number 228 and hex 20AC become the UTF-8 bytes C3 A4 and E2 82 AC. The line is that
// of the opening tag, even where its attributes run on to the next.
TEST(ReadEtsExport, XmlNestingEntitiesAndUtf16) {
    const std::string xml =
        "<?xml version='1.0' encoding='utf-16'?>\n"
        "<!-- a comment -->\n"
        "<GroupAddress-Export xmlns=\"http://knx.org/xml/ga-export/01\">\n"
        "  <GroupRange Name=\"A &amp; B\" RangeStart=\"1\" RangeEnd=\"2047\">\n"
        "    <GroupRange Name=\"Middle\">\n"
        "      <GroupAddress Name=\"&lt;x&gt; &#228;&#x20AC;&apos;\" Address=\" 0/0/1 \"\n"
        "                    DPTs=\"DPST-1-1, DPST-1-8\"/>\n"
        "    </GroupRange>\n"
        "    <GroupAddress Name=\"Top\" Address=\"513\"></GroupAddress>\n"
        "  </GroupRange>\n"
        "</GroupAddress-Export>\n";
    // The bytes FF FE mark little-endian UTF-16. Adding a zero byte after each character is enough
    // because the text above is plain ASCII; a character beyond it would need real conversion.
    std::string utf16 = "\xFF\xFE";
    for (char c : xml) {
        utf16 += c;
        utf16 += '\0';
    }
    ExpectAddresses(
        utf16, "XML", "UTF-16LE",
        {{"<x> \xC3\xA4\xE2\x82\xAC'", 1, "0/0/1", "DPST-1-1|DPST-1-8", "A & B|Middle", 6},
         {"Top", 513, "0/2/1", "", "A & B", 9}});
}

TEST(ReadEtsExport, BadFilesSayWhere) {
    const std::string head = "Group name;Address;DatapointType\n";
    struct Case {
        std::string bytes;
        std::string error;
    };
    // Inputs with a NUL byte are built with their length, since a plain literal would end at the
    // NUL. FF and E9 could be read as Windows-1252, but a byte order mark or a declaration that
    // says UTF-8 is binding, so here they are errors. Byte positions in those two messages count
    // from 1 with the mark included: EF BB BF and the letter a are four bytes, so FF is byte 5.
    const Case cases[] = {
        {.bytes = "",
         .error = "the file is empty; expected the header of an ETS group address export"},
        {.bytes = "Name;Address\nx;1/1/1\n",
         .error = "line 1: unknown column layout ('Name', 'Address'); expected"},
        {.bytes = "Main;Middle;Sub;Main;Middle\n", .error = "line 1: unknown column layout"},
        {.bytes = head + "a;1/1/1;DPST-1-1\nb;1/1/2\n",
         .error = "line 3: 2 fields, the header has 3"},
        {.bytes = head + "a;1/1/256;DPST-1-1\n",
         .error = "line 2: Address '1/1/256' is not a group address"},
        {.bytes = head + "a;32/0;DPST-1-1\n",
         .error = "line 2: Address '32/0' is not a group address"},
        {.bytes = head + "a;1/2/3/4;DPST-1-1\n",
         .error = "line 2: Address '1/2/3/4' is not a group address"},
        {.bytes = head + "a;-/1/-;\n", .error = "line 2: Address '-/1/-' is not a group address"},
        {.bytes = head + "a;1/-/3;\n", .error = "line 2: Address '1/-/3' is not a group address"},
        {.bytes = head + "a;x\"y;\n",
         .error = "line 2: a quote inside a field that does not begin with one"},
        {.bytes = head + "\"a\"b;1/1/1;\n",
         .error = "line 2: text after the closing quote of a field"},
        {.bytes = head + "a;1/1/1;\"DPST-1-1\n\n",
         .error = "line 2: a quoted field opens here and never closes"},
        // The line the problem stands on, and the whole text split before any row is read.
        {.bytes = head + "\"a\nb\"c;1/1/1;\n",
         .error = "line 3: text after the closing quote of a field"},
        {.bytes = head + "a;1/1/256;\nb;1/1/1;x\"\n",
         .error = "line 3: a quote inside a field that does not begin with one"},
        {.bytes = "Main\tMiddle\tSub\tMain\tMiddle\tSub\n\t\tLight\t\t\t3\n",
         .error = "line 2: a group address without a main group"},
        {.bytes = "Main\tMiddle\tSub\tMain\tMiddle\tSub\nA\t\t\t32\t\t\n",
         .error = "line 2: Main '32' is not a number up to 31"},
        {.bytes = std::string("\xFE\xFF\x00", 3),
         .error = "the UTF-16 text has an odd number of bytes"},
        {.bytes = std::string("\xFF\xFE\x00\xDC", 4),
         .error = "an unpaired UTF-16 surrogate at byte 2"},
        {.bytes = std::string("a\0b", 3), .error = "NUL bytes"},
        {.bytes = "\xEF\xBB\xBF"
                  "a\xFF",
         .error = "byte 5 is not valid UTF-8"},
        {.bytes = "<?xml version=\"1.0\" encoding=\"utf-8\"?><a>\xE9</a>",
         .error = "byte 42 is not valid UTF-8"},
        {.bytes = "<?xml version=\"1.0\" encoding=\"shift_jis\"?><a/>",
         .error = "the XML declaration names the encoding 'shift_jis'"},
        {.bytes = "<GroupAddress-Export><GroupAddress Name=\"x\"/></GroupAddress-Export>",
         .error = "line 1: <GroupAddress Name=\"x\">: no Address attribute"},
        {.bytes = "<GroupAddress-Export>\n<GroupRange><Device/></GroupRange></GroupAddress-Export>",
         .error = "line 2: <Device>: an element that a group address export does not have here"},
        {.bytes = "<Export/>",
         .error = "line 1: <Export>: the root element of a group address export is"},
        {.bytes = "<GroupAddress-Export>",
         .error = "malformed XML: line 1, column 22: the document ends inside "
                  "<GroupAddress-Export> of line 1"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ReadEtsExport(c.bytes, error)) << c.bytes;
        // Only a piece of the message is compared, so its wording may go on after it. The place at
        // its start is part of that piece in the row errors.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.bytes << "\n  gave: " << error;
    }
}

// Line and column count from 1 and point at the character that is wrong. In the attribute value "a
// & b" that is the ampersand in column 9, not the value's opening quote in column 6. An element
// closed by the wrong tag names both places: where the closing tag stands and on which line the
// open one began.
TEST(ReadXml, RefusesWhatItDoesNotTake) {
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    const Case cases[] = {
        {.text = "", .error = "line 1, column 1: no root element"},
        {.text = "x<a/>", .error = "line 1, column 1: text before the root element"},
        {.text = "<a/><b/>", .error = "line 1, column 5: a second root element"},
        {.text = "<a/>x", .error = "line 1, column 5: text after the root element"},
        {.text = " <?xml version=\"1.0\"?><a/>",
         .error = "line 1, column 2: a processing instruction"},
        {.text = "<a><?pi x?></a>", .error = "line 1, column 4: a processing instruction"},
        {.text = "<!DOCTYPE a><a/>", .error = "line 1, column 1: a DOCTYPE"},
        {.text = "<a><![CDATA[x]]></a>", .error = "line 1, column 4: a CDATA section"},
        {.text = "<a><!-- x -- y --></a>", .error = "line 1, column 11: \"--\" inside a comment"},
        {.text = "<a><!-- x </a>", .error = "line 1, column 4: a comment that is not closed"},
        {.text = "<a b=\"1\" b=\"2\"/>", .error = "the attribute b twice"},
        {.text = "<a b=\"1\"c=\"2\"/>",
         .error = "line 1, column 9: expected a blank before the attribute"},
        {.text = "<a b=1/>", .error = "line 1, column 6: expected a quoted attribute value"},
        {.text = "<a b=\"<\"/>", .error = "line 1, column 7: '<' inside an attribute value"},
        {.text = "<a b=\"&amp\"/>", .error = "line 1, column 7: '&' that begins no entity"},
        {.text = "<a b=\"a & b\"/>", .error = "line 1, column 9: '&' that begins no entity"},
        {.text = "<a b=\"&#0;\"/>", .error = "a character reference to no XML character"},
        {.text = "<a b=\"&#xD800;\"/>", .error = "a character reference to no XML character"},
        {.text = "<a b=\"&#x110000;\"/>", .error = "a character reference to no XML character"},
        {.text = "<a b=\"&#12a;\"/>", .error = "a character reference with a bad digit"},
        {.text = "<a>\n  <b>\n</a>", .error = "line 3, column 1: </a> closes <b> of line 2"},
        {.text = "<a></a >x", .error = "line 1, column 9: text after the root element"},
        {.text = "<a></a x>", .error = "line 1, column 8: expected '>' to close </a>"},
        {.text = "<1/>", .error = "line 1, column 2: expected a name"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ReadXml(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << "\n  gave: " << error;
    }
    // No tag here is ever closed, so the text is also incomplete. The message must still be the
    // one about depth, which shows that reading stops at the limit instead of going through 100000
    // levels.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    std::string error;
    EXPECT_FALSE(ReadXml(deep, error));
    EXPECT_NE(error.find("nested deeper than 64"), std::string::npos) << error;
}

TEST(ReadXml, ATwiceNamedAttributeIsFoundAmongMany) {
    // Past a few attributes the names are looked up differently: either
    // way a name given twice is refused, at the second one.
    auto element = [](int count, int again) {
        std::string text = "<a";
        for (int i = 0; i < count; ++i) text += " n" + std::to_string(i) + "=\"v\"";
        // The repeated name carries another value, so the refusal rests on the name alone. A
        // negative number adds no repeat and gives the well-formed element.
        if (again >= 0) text += " n" + std::to_string(again) + "=\"w\"";
        return text + "/>";
    };
    for (int count : {3, 15, 16, 17, 200}) {
        // No repeat, a repeat of the first name, and a repeat of the last one, so the lookup is
        // tried at both ends of the names read so far.
        for (int again : {-1, 0, count - 1}) {
            std::string error;
            std::optional<XmlElement> root = ReadXml(element(count, again), error);
            if (again < 0) {
                ASSERT_TRUE(root) << count << ": " << error;
                EXPECT_EQ(root->attributes.size(), static_cast<std::size_t>(count));
            } else {
                EXPECT_FALSE(root) << count << ", again " << again;
                EXPECT_NE(error.find("the attribute n" + std::to_string(again) + " twice"),
                          std::string::npos)
                    << error;
            }
        }
    }
}

TEST(ReadXml, KeepsAttributesInOrderAndChildren) {
    std::string error;
    std::optional<XmlElement> root = ReadXml(
        "<?xml version=\"1.0\"?>\r\n<r a=\"1\" b='x\ty'>text &amp; <c/><!-- -->\r\n<d "
        "e=\"\"></d></r>\r\n",
        error);
    ASSERT_TRUE(root) << error;
    EXPECT_EQ(root->name, "r");
    ASSERT_EQ(root->attributes.size(), 2u);
    EXPECT_EQ(root->attributes[0].first, "a");
    // Attribute hands back a pointer, null for a name the element does not have, so that a missing
    // attribute differs from an empty one.
    EXPECT_EQ(*root->Attribute("b"), "x y");
    EXPECT_EQ(root->Attribute("z"), nullptr);
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->children[1].name, "d");
    EXPECT_EQ(root->children[1].line, 3u);
}

// Strict reading: a part out of range, an empty part, a sign or a letter refuses the address, and
// only blanks around the parts are forgiven. The limits are 31/7/255, 31/2047 and 65535. The three
// forms can give one word: 1/2/3, 1/515 and 2563 are each 0x0A03, since 515 is 0x0203.
TEST(ParseExportAddress, ThreeTwoAndFreeLevels) {
    struct Case {
        std::string_view text;
        int word;  // -1: refused
    };
    const Case cases[] = {
        {.text = "1/2/3", .word = 0x0A03},   {.text = "31/7/255", .word = 0xFFFF},
        {.text = "0/0/0", .word = 0},        {.text = "1/515", .word = 0x0A03},
        {.text = "31/2047", .word = 0xFFFF}, {.text = "2563", .word = 2563},
        {.text = "65535", .word = 0xFFFF},   {.text = " 1 / 2 / 3 ", .word = 0x0A03},
        {.text = "32/0/0", .word = -1},      {.text = "1/8/0", .word = -1},
        {.text = "1/0/256", .word = -1},     {.text = "1/2048", .word = -1},
        {.text = "65536", .word = -1},       {.text = "", .word = -1},
        {.text = "1//3", .word = -1},        {.text = "1/2/x", .word = -1},
        {.text = "-1/0", .word = -1},        {.text = "1/-/-", .word = -1},
        {.text = "+1/2", .word = -1},        {.text = "123456", .word = -1},
    };
    for (const Case& c : cases) {
        std::optional<std::uint16_t> word = ParseExportAddress(c.text);
        // The expected word is an int so that -1 can stand for a refusal: each value from 0 to
        // 65535 is a possible address, and 0/0/0 must be accepted.
        if (c.word < 0) {
            EXPECT_FALSE(word) << c.text;
        } else {
            ASSERT_TRUE(word) << c.text;
            EXPECT_EQ(*word, c.word) << c.text;
        }
    }
}

TEST(CodeNames, CleanAndUnique) {
    struct Case {
        std::string_view text, name;
    };
    // A run of blanks, control characters and special signs becomes one blank, and none is left at
    // the ends. If nothing remains, the name is "code".
    const Case cases[] = {
        {"Ceiling light on", "Ceiling light on"},
        {"  Light,\tleft;  \"main\" ", "Light left main"},
        {"a=b#c|d\\e`f'g", "a b c d e f g"},
        {"line\r\nbreak", "line break"},
        {"K\xC3\xBC"
         "che\xC2\xA0"
         "2",
         "K\xC3\xBC"
         "che 2"},              // no-break space
        {"x\xC2\x85y", "x y"},  // a C1 control
        {";,;", "code"},
        {"", "code"},
    };
    for (const Case& c : cases) EXPECT_EQ(CleanCodeName(c.text), c.name) << c.text;

    // One object for all the calls, since each answer depends on the names given before. Case is
    // ignored when comparing but kept in the answer: "light ON" is the second of its name and gets
    // 2, and the next "Light on" gets 3. "Light on 2" then meets the "light ON 2" already given
    // out and becomes "Light on 2 2".
    UniqueNames names;
    EXPECT_EQ(names.Take("Light on"), "Light on");
    EXPECT_EQ(names.Take("light ON"), "light ON 2");
    EXPECT_EQ(names.Take("Light on"), "Light on 3");
    EXPECT_EQ(names.Take("Light on 2"), "Light on 2 2");
    EXPECT_EQ(names.Take("Light off"), "Light off");
}

}  // namespace
}  // namespace lumitel::project
