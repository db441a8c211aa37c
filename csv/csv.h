#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumitel {

// The limits a dialect starts with. No field of a telegram row is long,
// and no row is wide: past these a record is malformed, so that one huge
// field costs no memory and spoils no other row.
inline constexpr std::size_t MaxFieldBytes = std::size_t{1} << 16;
inline constexpr std::size_t MaxRecordFields = 1024;
inline constexpr std::size_t MaxRecordBytes = std::size_t{1} << 20;

// A quoted field may span this many line breaks. No field of a telegram
// spans lines; a quote left open must not swallow the rest of the file.
inline constexpr std::size_t MaxQuotedLineBreaks = 16;

// A limit that no input reaches: for texts already held whole.
inline constexpr std::size_t CsvUnlimited = SIZE_MAX / 4;

// What the writers of a CSV text may differ in. The grammar is RFC 4180's
// whatever the dialect: fields split at the separator, quoted fields with
// "" for a quote, taking separators and line breaks.
struct CsvDialect {
    char separator = ',';
    bool byteOrderMark = true;        // a UTF-8 byte-order mark at the start is passed over
    bool blanksAroundQuotes = false;  // blanks before and after a quoted field are passed over
    std::size_t quotedLineBreaks = MaxQuotedLineBreaks;
    std::size_t fieldBytes = MaxFieldBytes;
    std::size_t recordFields = MaxRecordFields;
    std::size_t recordBytes = MaxRecordBytes;
};

enum class CsvProblem {
    None,
    QuoteNotClosed,  // by the end of the input or within the line breaks allowed
    TextAfterQuote,  // after the closing quote of a field
    QuoteInField,    // in a field that does not begin with one
    FieldTooLong,
    TooManyFields,
    RecordTooLong,
};

// One record of a CSV text.
struct CsvRecord {
    std::vector<std::string> fields;
    std::size_t line = 0;  // where the record begins, from 1
    std::string error;     // why the record is malformed; empty when it is not
    CsvProblem problem = CsvProblem::None;
    std::size_t problemLine = 0;  // where the problem was found (an open quote: where it opened)
};

// Records end at CR LF, LF or CR outside quotes. A malformed record is
// reported and skipped to the end of its line, so one bad row spoils no
// other; a quote that stays open is reported where it opened, and reading
// goes on from the next line. The input is read in blocks, whatever its
// line ends, so memory stays flat whatever its size.
class CsvReader {
public:
    explicit CsvReader(std::istream& in, const CsvDialect& dialect = {});
    // The text is read where it lies: it must outlive the reader.
    explicit CsvReader(std::string_view text, const CsvDialect& dialect = {});

    // False once the input is used up, or when a read of it failed.
    bool Next(CsvRecord& record);

    // True when reading stopped because the input could not be read (a
    // failed read, no memory), not at its end.
    bool Failed() const { return m_failed; }

    // The line the next record begins on.
    std::size_t Line() const { return m_line; }

private:
    bool Has();  // a byte at m_at, reading another block when needed
    bool Fill();
    char At() const { return m_buffer[m_at]; }
    bool AtBlank() const { return At() == ' ' || At() == '\t'; }
    std::uint64_t Offset() const { return m_base + m_at; }
    void SkipLine();
    void EndOfLine();
    void SkipBlanks();
    // Each gives none when the field is read, else what Next returns.
    std::optional<bool> ReadField(CsvRecord& record, std::string& field);
    std::optional<bool> ReadPlain(CsvRecord& record, std::string& field);
    std::optional<bool> ReadQuoted(CsvRecord& record, std::string& field);
    bool Refuse(CsvRecord& record, CsvProblem problem, std::string why);

    CsvDialect m_dialect;
    std::istream* m_in = nullptr;  // none: the text is m_text
    std::string_view m_text;       // what is not read yet
    std::string m_buffer;
    std::size_t m_at = 0;
    std::uint64_t m_base = 0;           // the input's offset of m_buffer[0]
    std::uint64_t m_keep = UINT64_MAX;  // bytes from here on stay, to be read again
    std::size_t m_line = 1;
    bool m_started = false;
    bool m_end = false;
    bool m_failed = false;
};

// Appends a field, quoted only when it holds a comma, a quote, CR or LF.
void AppendCsvField(std::string& out, std::string_view field);

// Appends fields, comma-separated, and the record's CR LF.
void AppendCsvRecord(std::string& out, const std::vector<std::string_view>& fields);

}  // namespace lumitel
