/*
 * Pins the CSV reader and writer to exact fields, line numbers and error texts. ReadAll drains a
 * reader into plain Read values, so a whole input is compared in one step. Text reaches the reader
 * as a view or through a stream, and Trickle feeds that stream in portions of a chosen size or
 * makes it fail part way. A recurring rule is that a malformed record costs only itself: the rows
 * after it must still come out, with their true line numbers.
 */
#include "csv/csv.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <streambuf>

namespace lumitel {
namespace {

// Holds copies of a record's fields, line and error. The problem code and its line are left out; a
// test of their own checks them.
struct Read {
    std::vector<std::string> fields;
    std::size_t line;
    std::string error;
};

std::vector<Read> ReadAll(CsvReader& reader) {
    std::vector<Read> all;
    // One record serves each call of Next, so its contents have to be copied out before the next
    // call overwrites them.
    CsvRecord record;
    while (reader.Next(record)) all.push_back({record.fields, record.line, record.error});
    return all;
}

std::vector<Read> ReadAll(std::string_view text) {
    CsvReader reader(text);
    return ReadAll(reader);
}

// Comparing two vectors of Read needs this; std::vector finds it through the namespace Read lives
// in.
bool operator==(const Read& a, const Read& b) {
    return a.fields == b.fields && a.line == b.line && a.error == b.error;
}

// An input that comes `step` bytes at a time, as a pipe does, and fails
// after `failAt` bytes: with an I/O error, or out of memory.
class Trickle : public std::streambuf {
public:
    enum class Failure { None, Io, Memory };
    // `step` must be at least 1: with 0 the get area would stay empty while underflow still
    // reports a character. The default failAt lies beyond any text, so the source then simply
    // ends.
    Trickle(std::string text, std::size_t step, std::size_t failAt = std::string::npos,
            Failure failure = Failure::None)
        : m_text(std::move(text)), m_step(step), m_failAt(failAt), m_failure(failure) {}
    // Counts the bytes handed to the stream, including those the reader has not looked at yet. It
    // shows how far ahead a reader pulls.
    std::size_t Delivered() const { return m_at; }

protected:
    // The stream calls this when the get area is used up. The failure checks come before the end
    // check, so a failAt equal to the text's length still fails instead of ending. An istream's
    // own read functions turn an exception from here into badbit.
    int_type underflow() override {
        if (m_at >= m_failAt && m_failure == Failure::Io) throw std::runtime_error("I/O error");
        if (m_at >= m_failAt && m_failure == Failure::Memory) throw std::bad_alloc();
        if (m_at >= m_text.size()) return traits_type::eof();
        // With 16 bytes, a step of 4 and failAt 9 the portions are 4, 4 and 1 bytes; the call
        // after that throws.
        std::size_t end = std::min({m_at + m_step, m_text.size(), m_failAt});
        char* begin = m_text.data() + m_at;
        // The get area points straight into m_text, so that string must not change while the
        // stream is in use.
        setg(begin, begin, m_text.data() + end);
        m_at = end;
        // Without to_int_type a byte 0xFF could turn into -1 where char is signed, and be taken
        // for the end of the input.
        return traits_type::to_int_type(*begin);
    }

private:
    std::string m_text;
    std::size_t m_step, m_failAt;
    Failure m_failure;
    std::size_t m_at = 0;
};

TEST(CsvReader, FieldsQuotesAndLineNumbers) {
    std::vector<Read> all = ReadAll(
        "\xEF\xBB\xBF"
        "a,b,c\r\n"
        "1/2/3,5001,\"20,5\"\n"
        "\"say \"\"hi\"\"\",,\r\n"
        "\"two\r\nlines\",x,y\n"
        "\n"
        "last,row,\"\"");
    // An assertion that stops the test, since the indexes below would otherwise run past the end
    // of a shorter result.
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0].fields, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(all[1].fields, (std::vector<std::string>{"1/2/3", "5001", "20,5"}));
    EXPECT_EQ(all[2].fields, (std::vector<std::string>{"say \"hi\"", "", ""}));
    EXPECT_EQ(all[3].fields, (std::vector<std::string>{"two\r\nlines", "x", "y"}));
    // An empty line is a record with one empty field, not a record without fields and not skipped.
    EXPECT_EQ(all[4].fields, (std::vector<std::string>{""}));
    EXPECT_EQ(all[5].fields, (std::vector<std::string>{"last", "row", ""}));
    std::vector<std::size_t> lines;
    for (const Read& read : all) lines.push_back(read.line);
    EXPECT_EQ(lines, (std::vector<std::size_t>{1, 2, 3, 4, 6, 7}));
    for (const Read& read : all) EXPECT_EQ(read.error, "");
}

TEST(CsvReader, MalformedRecordsAreSkippedToTheirLineEnd) {
    // Six lines, ended by LF, CR LF and a lone CR in turn. Each kind counts as one line end, and
    // skipping a malformed record must stop at whichever comes.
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
    // Twenty rows without a quote, so the open one meets more than the 16 line breaks allowed.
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
    std::string note(1, '"');  // appended: GCC 12 warns falsely (restrict) on "\"" + ...
    // The closing quote follows the sixteenth line break directly, which is the last place where
    // it is still accepted.
    note.append(16, '\n').append("\",y\n");
    std::vector<Read> kept = ReadAll(note);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].fields, (std::vector<std::string>{std::string(16, '\n'), "y"}));
}

TEST(CsvReader, ReadsAStreamALineAtATime) {
    // The second row's quoted field runs over a line end, so the reader must join two lines of the
    // stream into one record.
    std::istringstream in("a,b\r\n1,\"x\ny\"\r\n2,3");
    CsvReader reader(in);
    CsvRecord record;
    std::vector<std::vector<std::string>> rows;
    while (reader.Next(record)) rows.push_back(record.fields);
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"a", "b"}, {"1", "x\ny"}, {"2", "3"}}));
}

TEST(CsvReader, ReadsAlikeWhateverSizeTheReadsAre) {
    // BOM, CR LF, quotes and doubled quotes split across reads of any size.
    const std::string texts[] = {
        "\xEF\xBB\xBF"
        "a,b,c\r\n1/2/3,5001,\"20,5\"\n\"say \"\"hi\"\"\",,\r\n\"two\r\nlines\",x,y\n\nlast",
        "a\"b,c\nok,1\n\"x\"y,2\r\nok,3\r\"open,4\nstill open",
        "cr\ronly\rline,ends\r\r",
    };
    for (const std::string& text : texts) {
        // Reading the text as one view gives the reference; the streamed result must equal it in
        // errors and line numbers too.
        const std::vector<Read> whole = ReadAll(text);
        // With a step of 1 each CR is the last byte of its read, so whether an LF belongs to it is
        // known only after another read. The same holds for a quote that may be doubled.
        for (std::size_t step : {1, 2, 3, 7}) {
            Trickle source(text, step);
            std::istream in(&source);
            CsvReader reader(in);
            EXPECT_EQ(ReadAll(reader), whole) << "step " << step << ": " << text;
            EXPECT_FALSE(reader.Failed());
        }
    }
}

TEST(CsvReader, StreamsWhateverTheLineEnds) {
    // Rows ended by CR alone are read as they come, not the input held whole.
    std::string rows;
    // Each row has 14 bytes, so the text comes to 1.4 million bytes, far more than the reader may
    // take in for its first record.
    for (int i = 0; i < 100000; ++i) rows += "1/2/3,5001,20\r";
    for (std::string_view end : {"\r", "\n", "\r\n"}) {
        std::string text = rows;
        if (end != "\r") {
            text.clear();
            for (int i = 0; i < 100000; ++i) text += "1/2/3,5001,20" + std::string(end);
        }
        Trickle source(text, 4096);
        std::istream in(&source);
        CsvReader reader(in);
        CsvRecord record;
        ASSERT_TRUE(reader.Next(record));
        EXPECT_EQ(record.fields, (std::vector<std::string>{"1/2/3", "5001", "20"}));
        // At most 131072 bytes may have been pulled for one row, less than a tenth of the text. A
        // reader that searched for an LF in input ended by CR alone would take all of it.
        EXPECT_LE(source.Delivered(), 2 * 65536u) << "line end " << end.size();
        std::size_t count = 1;
        while (reader.Next(record)) ++count;
        EXPECT_EQ(count, 100000u);
        // Checked after Next has returned false: the record still carries the last row's line. CR
        // LF must count once, or this would be 200000 minus one or so.
        EXPECT_EQ(record.line, 100000u);
    }
}

TEST(CsvReader, LongFieldsAndWideRowsAreMalformedAndSpoilNoOtherRow) {
    // One byte over the limit, against `most`, which fills it exactly and must still be accepted.
    const std::string big(MaxFieldBytes + 1, 'x');
    const std::string most(MaxFieldBytes, 'x');
    const std::string wide = std::string(MaxRecordFields, ',');  // one field too many
    std::string heavy;                                           // 17 fields of 64 KiB
    // Each field is just within its own limit, and 17 times 65536 is 1114112, so only the limit of
    // 1048576 for the whole row is broken.
    for (int i = 0; i < 17; ++i) heavy.append(i != 0 ? "," : "").append(most);
    const struct {
        std::string text;
        std::vector<Read> want;
    } cases[] = {
        {"a," + most + "\nb\n", {{{"a", most}, 1, ""}, {{"b"}, 2, ""}}},
        {"a," + big + ",c\nb\n", {{{}, 1, "field 2 holds more than 65536 bytes"}, {{"b"}, 2, ""}}},
        {"a," + big + "\rb\r", {{{}, 1, "field 2 holds more than 65536 bytes"}, {{"b"}, 2, ""}}},
        {"a,\"" + big + "\"\nb\n",
         {{{},
           1,
           "a quoted field opened in line 1 holds more than 65536 bytes; read on from line 2"},
          {{"b"}, 2, ""}}},
        // A quote over lines is read again from the line after it opened.
        {"a,\"note\nc,d\n" + big + "\"\nb\n",
         {{{},
           1,
           "a quoted field opened in line 1 holds more than 65536 bytes; read on from line 2"},
          {{"c", "d"}, 2, ""},
          {{}, 3, "field 1 holds more than 65536 bytes"},
          {{"b"}, 4, ""}}},
        {"x" + wide + "\nb\n", {{{}, 1, "more than 1024 fields"}, {{"b"}, 2, ""}}},
        {heavy + "\nb\n", {{{}, 1, "the row holds more than 1048576 bytes"}, {{"b"}, 2, ""}}},
    };
    for (const auto& c : cases) {
        std::vector<Read> got = ReadAll(c.text);
        for (Read& read : got) {
            // What a malformed record's fields hold is not pinned here, so they are emptied to
            // match the empty lists in `want`.
            if (!read.error.empty()) read.fields.clear();
        }
        EXPECT_EQ(got, c.want) << c.text.substr(0, 40);
    }
}

TEST(CsvReader, AFailedReadIsNoEndOfTheInput) {
    const std::string text = "a,b\n1,2\n3,4\n5,6\n";
    for (Trickle::Failure failure : {Trickle::Failure::Io, Trickle::Failure::Memory}) {
        // The ninth byte, the 3 that begins the third row, still arrives. This torn row must not
        // come out as a record: it would look like a complete row with one field.
        Trickle source(text, 4, 9, failure);  // fails after "a,b\n1,2\n"
        std::istream in(&source);
        CsvReader reader(in);
        std::vector<Read> got = ReadAll(reader);
        // Next returns false both at the end and on a failure, so a caller has to ask Failed to
        // tell a complete file from a cut one.
        EXPECT_TRUE(reader.Failed());
        EXPECT_EQ(got, (std::vector<Read>{{{"a", "b"}, 1, ""}, {{"1", "2"}, 2, ""}}));
    }
    Trickle whole(text, 4);
    std::istream in(&whole);
    CsvReader reader(in);
    EXPECT_EQ(ReadAll(reader).size(), 4u);
    EXPECT_FALSE(reader.Failed());
}

TEST(CsvReader, DialectsDifferInSeparatorBomBlanksAndLimits) {
    auto read = [](std::string_view text, const CsvDialect& dialect) {
        CsvReader reader(text, dialect);
        return ReadAll(reader);
    };
    CsvDialect semicolons;
    semicolons.separator = ';';
    // With another separator the comma is ordinary text and needs no quotes, as in "d,e".
    EXPECT_EQ(read("a;\"b;c\";d,e\n", semicolons),
              (std::vector<Read>{{{"a", "b;c", "d,e"}, 1, ""}}));
    CsvDialect tabs;
    tabs.separator = '\t';
    EXPECT_EQ(read("a\t\"x\ty\"\n", tabs), (std::vector<Read>{{{"a", "x\ty"}, 1, ""}}));

    CsvDialect bom;
    // Switched off, the three mark bytes are data and stay at the front of the first field.
    bom.byteOrderMark = false;
    EXPECT_EQ(read("\xEF\xBB\xBF"
                   "a,b\n",
                   bom),
              (std::vector<Read>{{{"\xEF\xBB\xBF"
                                   "a",
                                   "b"},
                                  1,
                                  ""}}));

    // Blanks around a quoted field go; blanks of a plain field stay.
    CsvDialect blanks;
    blanks.blanksAroundQuotes = true;
    EXPECT_EQ(read(" \"a,b\" ,\t\"c\"\t, d \n", blanks),
              (std::vector<Read>{{{"a,b", "c", " d "}, 1, ""}}));
    // Only blanks may stand beside the quotes: the x before and the y after make the same errors
    // as in the default dialect.
    EXPECT_EQ(read("x \"a\"\n\"b\" y\n", blanks)[0].error,
              "a quote inside a field that does not begin with one");
    EXPECT_EQ(read("x \"a\"\n\"b\" y\n", blanks)[1].error,
              "text after the closing quote of a field");
    // By default the leading blank already begins a plain field, so the quote after it is inside
    // that field.
    EXPECT_EQ(read(" \"a\" ,b\n", {})[0].error,
              "a quote inside a field that does not begin with one");

    // No line breaks in quotes: an open quote spoils its line alone.
    CsvDialect oneLine;
    oneLine.quotedLineBreaks = 0;
    std::vector<Read> lines = read("\"a\nb\",c\nd\n", oneLine);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].error,
              "a quoted field opened in line 1 is not closed within 0 line breaks; read on from "
              "line 2");
    EXPECT_EQ(lines[1].error, "a quote inside a field that does not begin with one");
    EXPECT_EQ(lines[2].fields, (std::vector<std::string>{"d"}));
    EXPECT_EQ(lines[2].line, 3u);

    CsvDialect unlimited;
    unlimited.quotedLineBreaks = unlimited.fieldBytes = unlimited.recordFields =
        unlimited.recordBytes = CsvUnlimited;
    const std::string big(MaxFieldBytes + 1, 'x');
    // Appended piece by piece: GCC 12 warns falsely (restrict) on "\"" + ...
    std::string text = big;
    // The first row has a field one byte over MaxFieldBytes and one field more than
    // MaxRecordFields; the second has one quoted line break too many. All of it must pass.
    text.append(MaxRecordFields, ',').append("\n\"");
    text.append(MaxQuotedLineBreaks + 1, '\n').append("\"\n");
    std::vector<Read> all = read(text, unlimited);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].error, "");
    EXPECT_EQ(all[0].fields.size(), MaxRecordFields + 1);
    EXPECT_EQ(all[0].fields[0], big);
    EXPECT_EQ(all[1].fields,
              (std::vector<std::string>{std::string(MaxQuotedLineBreaks + 1, '\n')}));
}

TEST(CsvReader, AMalformedRecordSaysItsProblemAndWhereItWasFound) {
    const struct {
        std::string text;
        CsvProblem problem;
        std::size_t line, problemLine;
    } cases[] = {
        {"ok\n\"a\nb\"x,c\n", CsvProblem::TextAfterQuote, 2, 3},
        {"ok\n\"a\nb\",c\"d\n", CsvProblem::QuoteInField, 2, 3},
        {"ok\nx,\"open\nmore\n", CsvProblem::QuoteNotClosed, 2, 2},
        {std::string("ok\n").append(MaxFieldBytes + 1, 'x'), CsvProblem::FieldTooLong, 2, 2},
        {std::string("ok\nx").append(MaxRecordFields, ','), CsvProblem::TooManyFields, 2, 2},
        {"ok\n", CsvProblem::None, 1, 0},
    };
    for (const auto& c : cases) {
        CsvReader reader(c.text);
        CsvRecord record;
        ASSERT_TRUE(reader.Next(record));
        EXPECT_EQ(record.problem, CsvProblem::None);
        if (c.problem == CsvProblem::None) continue;
        ASSERT_TRUE(reader.Next(record)) << c.text.substr(0, 20);
        EXPECT_EQ(record.problem, c.problem) << c.text.substr(0, 20);
        EXPECT_FALSE(record.error.empty());
        EXPECT_EQ(record.line, c.line) << c.text.substr(0, 20);
        EXPECT_EQ(record.problemLine, c.problemLine) << c.text.substr(0, 20);
    }
}

TEST(CsvWriter, QuotesOnlyWhatNeedsIt) {
    std::string out;
    // Separators, quotes and line breaks call for quotes; empty fields and outer blanks do not.
    // The row ends with CR LF.
    AppendCsvRecord(out, {"plain", "20,5", "say \"hi\"", "two\nlines", "", " blank "});
    EXPECT_EQ(out, "plain,\"20,5\",\"say \"\"hi\"\"\",\"two\nlines\",, blank \r\n");
    // Reading the row back proves that nothing is lost, including the blanks written without
    // quotes.
    std::vector<Read> back = ReadAll(out);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].fields, (std::vector<std::string>{"plain", "20,5", "say \"hi\"", "two\nlines",
                                                        "", " blank "}));
}

}  // namespace
}  // namespace lumitel
