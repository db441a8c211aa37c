#include "batch/csv.h"

#include <gtest/gtest.h>

namespace lumitel {
namespace {

struct Read {
    std::vector<std::string> fields;
    std::size_t line;
    std::string error;
};

std::vector<Read> ReadAll(std::string_view text) {
    std::vector<Read> all;
    CsvReader reader(text);
    CsvRecord record;
    while (reader.Next(record)) all.push_back({record.fields, record.line, record.error});
    return all;
}

TEST(CsvReader, FieldsQuotesAndLineNumbers) {
    std::vector<Read> all = ReadAll(
        "\xEF\xBB\xBF"
        "a,b,c\r\n"
        "1/2/3,5001,\"20,5\"\n"
        "\"say \"\"hi\"\"\",,\r\n"
        "\"two\r\nlines\",x,y\n"
        "\n"
        "last,row,\"\"");
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0].fields, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(all[1].fields, (std::vector<std::string>{"1/2/3", "5001", "20,5"}));
    EXPECT_EQ(all[2].fields, (std::vector<std::string>{"say \"hi\"", "", ""}));
    EXPECT_EQ(all[3].fields, (std::vector<std::string>{"two\r\nlines", "x", "y"}));
    EXPECT_EQ(all[4].fields, (std::vector<std::string>{""}));
    EXPECT_EQ(all[5].fields, (std::vector<std::string>{"last", "row", ""}));
    std::vector<std::size_t> lines;
    for (const Read& read : all) lines.push_back(read.line);
    EXPECT_EQ(lines, (std::vector<std::size_t>{1, 2, 3, 4, 6, 7}));
    for (const Read& read : all) EXPECT_EQ(read.error, "");
}

TEST(CsvReader, MalformedRecordsAreSkippedToTheirLineEnd) {
    std::vector<Read> all = ReadAll("a\"b,c\nok,1\n\"x\"y,2\r\nok,3\r\"open,4\nstill open");
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0].error, "a quote inside a field that does not begin with one");
    EXPECT_EQ(all[1].fields, (std::vector<std::string>{"ok", "1"}));
    EXPECT_EQ(all[2].error, "text after the closing quote of a field");
    EXPECT_EQ(all[3].fields, (std::vector<std::string>{"ok", "3"}));
    EXPECT_EQ(all[3].line, 4u);
    // An open quote spoils only its own line: reading goes on from the next.
    EXPECT_EQ(all[4].error,
              "a quoted field opened in line 5 is not closed by the end of the input; read on "
              "from line 6");
    EXPECT_EQ(all[4].line, 5u);
    EXPECT_EQ(all[5].fields, (std::vector<std::string>{"still open"}));
    EXPECT_EQ(all[5].line, 6u);
    EXPECT_TRUE(ReadAll("").empty());
    EXPECT_EQ(ReadAll("a,b\n").size(), 1u);  // a last line break ends the last record
}

TEST(CsvReader, AQuoteOpenForTooManyLinesIsGivenUp) {
    std::string text = "a,\"note\n";
    for (int i = 0; i < 20; ++i) text += "row" + std::to_string(i) + ",x\n";
    std::vector<Read> all = ReadAll(text);
    ASSERT_EQ(all.size(), 21u);
    EXPECT_EQ(all[0].error,
              "a quoted field opened in line 1 is not closed within 16 line breaks; read on "
              "from line 2");
    EXPECT_EQ(all[1].fields, (std::vector<std::string>{"row0", "x"}));
    EXPECT_EQ(all[20].fields, (std::vector<std::string>{"row19", "x"}));
    EXPECT_EQ(all[20].line, 21u);
    // Sixteen line breaks in one field are still a field.
    std::string note = "\"" + std::string(16, '\n') + "\",y\n";
    std::vector<Read> kept = ReadAll(note);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].fields, (std::vector<std::string>{std::string(16, '\n'), "y"}));
}

TEST(CsvReader, ReadsAStreamALineAtATime) {
    std::istringstream in("a,b\r\n1,\"x\ny\"\r\n2,3");
    CsvReader reader(in);
    CsvRecord record;
    std::vector<std::vector<std::string>> rows;
    while (reader.Next(record)) rows.push_back(record.fields);
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"a", "b"}, {"1", "x\ny"}, {"2", "3"}}));
}

TEST(CsvWriter, QuotesOnlyWhatNeedsIt) {
    std::string out;
    AppendCsvRecord(out, {"plain", "20,5", "say \"hi\"", "two\nlines", "", " blank "});
    EXPECT_EQ(out, "plain,\"20,5\",\"say \"\"hi\"\"\",\"two\nlines\",, blank \r\n");
    std::vector<Read> back = ReadAll(out);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].fields, (std::vector<std::string>{"plain", "20,5", "say \"hi\"", "two\nlines",
                                                        "", " blank "}));
}

}  // namespace
}  // namespace lumitel
