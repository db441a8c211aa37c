#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lumitel::cli {

// One record of a CSV text as RFC 4180 has it: fields split at commas,
// quoted fields with "" for a quote, taking commas and line breaks.
struct CsvRecord {
    std::vector<std::string> fields;
    std::size_t line = 0;  // where the record begins, from 1
    std::string error;     // why the record is malformed; empty when it is not
};

// Records end at CR LF, LF or CR outside quotes. A malformed record is
// reported and skipped to the end of its line, so one bad row spoils no
// other.
class CsvReader {
public:
    explicit CsvReader(std::string_view text);

    // False once the text is used up.
    bool Next(CsvRecord& record);

private:
    void SkipLine();
    void EndOfLine();

    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
};

// Appends a field, quoted only when it holds a comma, a quote, CR or LF.
void AppendCsvField(std::string& out, std::string_view field);

// Appends fields, comma-separated, and the record's CR LF.
void AppendCsvRecord(std::string& out, const std::vector<std::string_view>& fields);

}  // namespace lumitel::cli
