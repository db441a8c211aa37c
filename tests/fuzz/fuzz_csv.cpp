// The CSV reader on any bytes, read whole and in reads of any size (the
// first byte's low six bits), as a pipe delivers them, in the dialect its
// two high bits choose: the same records either way, lines in order,
// fields and rows within their bounds, and every good record of the
// batch's dialect written out reads back as itself.
#include <algorithm>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "csv/csv.h"
#include "fuzz_input.h"

using namespace lumitel;

namespace {

class Trickle : public std::streambuf {
public:
    Trickle(std::string text, std::size_t step) : m_text(std::move(text)), m_step(step) {}

protected:
    int_type underflow() override {
        if (m_at >= m_text.size()) return traits_type::eof();
        const std::size_t end = std::min(m_at + m_step, m_text.size());
        setg(m_text.data() + m_at, m_text.data() + m_at, m_text.data() + end);
        m_at = end;
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string m_text;
    std::size_t m_step;
    std::size_t m_at = 0;
};

std::vector<CsvRecord> ReadAll(CsvReader& reader) {
    std::vector<CsvRecord> all;
    CsvRecord record;
    while (reader.Next(record)) all.push_back(record);
    return all;
}

bool Same(const CsvRecord& a, const CsvRecord& b) {
    return a.line == b.line && a.error == b.error && a.problem == b.problem &&
           a.problemLine == b.problemLine && (!a.error.empty() || a.fields == b.fields);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t step = data[0] % 64 + 1;
    CsvDialect dialect;
    switch (data[0] >> 6) {
        case 1:
            dialect.separator = ';';  // the ETS export's
            break;
        case 2:
            dialect.blanksAroundQuotes = true;  // the codeset's
            dialect.quotedLineBreaks = 0;
            break;
        case 3:
            dialect.separator = '\t';
            dialect.byteOrderMark = false;
            break;
        default:
            break;
    }
    const bool batch = data[0] >> 6 == 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    CsvReader whole(text, dialect);
    const std::vector<CsvRecord> records = ReadAll(whole);
    LUMITEL_FUZZ_CHECK(!whole.Failed());
    Trickle source(text, step);
    std::istream in(&source);
    CsvReader trickled(in, dialect);
    const std::vector<CsvRecord> again = ReadAll(trickled);
    LUMITEL_FUZZ_CHECK(records.size() == again.size());
    std::size_t line = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const CsvRecord& record = records[i];
        LUMITEL_FUZZ_CHECK(Same(record, again[i]));
        LUMITEL_FUZZ_CHECK(record.line > line);
        line = record.line;
        LUMITEL_FUZZ_CHECK(record.error.empty() == (record.problem == CsvProblem::None));
        if (!record.error.empty()) {
            LUMITEL_FUZZ_CHECK(record.problemLine >= record.line);
            continue;
        }
        LUMITEL_FUZZ_CHECK(!record.fields.empty() && record.fields.size() <= MaxRecordFields);
        for (const std::string& field : record.fields) {
            LUMITEL_FUZZ_CHECK(field.size() <= MaxFieldBytes);
        }
        if (!batch) continue;
        // After a first row: at the very start a leading BOM would be taken for the file's.
        std::string written = "x\r\n";
        AppendCsvRecord(written,
                        std::vector<std::string_view>(record.fields.begin(), record.fields.end()));
        CsvReader back(written);
        CsvRecord read;
        LUMITEL_FUZZ_CHECK(back.Next(read) && back.Next(read) && read.error.empty() &&
                           read.fields == record.fields);
    }
    return 0;
}
