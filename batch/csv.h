#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace lumitel {

// One record of a CSV text as RFC 4180 has it: fields split at commas,
// quoted fields with "" for a quote, taking commas and line breaks.
struct CsvRecord {
    std::vector<std::string> fields;
    std::size_t line = 0;  // where the record begins, from 1
    std::string error;     // why the record is malformed; empty when it is not
};

// A quoted field may span this many line breaks. No field of a telegram
// spans lines; a quote left open must not swallow the rest of the file.
inline constexpr std::size_t MaxQuotedLineBreaks = 16;

// Records end at CR LF, LF or CR outside quotes. A malformed record is
// reported and skipped to the end of its line, so one bad row spoils no
// other; a quote that stays open is reported where it opened, and reading
// goes on from the next line. The input is read a line at a time, so
// memory stays flat whatever its size.
class CsvReader {
public:
    explicit CsvReader(std::istream& in);
    explicit CsvReader(std::string_view text);

    // False once the input is used up.
    bool Next(CsvRecord& record);

private:
    bool Has();  // a character at m_at, reading another line when needed
    void SkipLine();
    void EndOfLine();

    std::unique_ptr<std::istringstream> m_own;
    std::istream* m_in;
    std::string m_buffer;
    std::size_t m_at = 0;
    std::size_t m_line = 1;
    bool m_started = false;
};

// Appends a field, quoted only when it holds a comma, a quote, CR or LF.
void AppendCsvField(std::string& out, std::string_view field);

// Appends fields, comma-separated, and the record's CR LF.
void AppendCsvRecord(std::string& out, const std::vector<std::string_view>& fields);

}  // namespace lumitel
