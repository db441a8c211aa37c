/*
 * Reads CSV records from a stream or from a text in memory, and writes fields and records out
 * again. Next builds a record by calling ReadField for each field, which tries ReadPlain first and
 * goes to ReadQuoted at an opening quote. They see the input through Has, which calls Fill when
 * the buffer is used up, so At needs a Has that gave true. An empty optional from a field reader
 * means go on; one with a value is what Next returns at once. Fill shifts buffer positions when it
 * drops old bytes, so longer-lived positions are kept as input offsets.
 */
#include "csv/csv.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>

namespace lumitel {

namespace {

constexpr std::size_t BlockBytes = std::size_t{1} << 16;

}  // namespace

// Only a pointer to the stream is kept, so the stream must outlive the reader. Nothing is read
// before the first Next.
CsvReader::CsvReader(std::istream& in, const CsvDialect& dialect) : m_dialect(dialect), m_in(&in) {}

CsvReader::CsvReader(std::string_view text, const CsvDialect& dialect)
    : m_dialect(dialect), m_text(text) {}

bool CsvReader::Fill() {
    if (m_end) return false;
    // What is read and not kept goes, a block at a time.
    const std::size_t drop =
        static_cast<std::size_t>(std::min<std::uint64_t>(Offset(), m_keep) - m_base);
    // Waiting for a full block, or a buffer that is used up, spares moving the remaining bytes at
    // every small read. With m_base 0 and m_at 70000 in a buffer of 70000 bytes, the buffer
    // empties, m_base becomes 70000 and m_at 0, so Offset() stays the same.
    if (drop >= BlockBytes || drop == m_buffer.size()) {
        m_buffer.erase(0, drop);
        m_base += drop;
        m_at -= drop;
    }
    try {
        if (m_in == nullptr) {
            if (m_text.empty()) {
                m_end = true;
                return false;
            }
            const std::string_view block = m_text.substr(0, BlockBytes);
            m_buffer.append(block);
            m_text.remove_prefix(block.size());
            return true;
        }
        // Whatever the source has at hand, so that a pipe is read as it comes.
        std::streambuf* source = m_in->rdbuf();
        using Traits = std::streambuf::traits_type;
        // sgetc makes the source fetch input without consuming a byte, so that in_avail below can
        // tell how much there is.
        if (source == nullptr || Traits::eq_int_type(source->sgetc(), Traits::eof())) {
            m_end = true;
            return false;
        }
        // in_avail may give 0 or -1 when it knows of no count; one byte is then asked for, the one
        // sgetc has just seen.
        const std::streamsize want = std::clamp<std::streamsize>(
            source->in_avail(), 1, static_cast<std::streamsize>(BlockBytes));
        const std::size_t old = m_buffer.size();
        m_buffer.resize(old + static_cast<std::size_t>(want));
        const std::streamsize got = source->sgetn(m_buffer.data() + old, want);
        m_buffer.resize(old + static_cast<std::size_t>(std::max<std::streamsize>(got, 0)));
        if (got <= 0) {
            m_end = true;
            return false;
        }
    } catch (...) {
        // A read that fails (the device, no memory) is no end of the input.
        m_failed = true;
        m_end = true;
        return false;
    }
    return true;
}

bool CsvReader::Has() {
    if (!m_started) {
        m_started = true;
        // The three bytes of the mark may come in separate reads, so reading goes on until they
        // are there or the input ends.
        while (m_buffer.size() < 3 && Fill()) {
        }
        // Spreadsheets write a BOM.
        if (m_dialect.byteOrderMark && m_buffer.starts_with("\xEF\xBB\xBF")) m_at = 3;
    }
    while (m_at >= m_buffer.size()) {
        if (!Fill()) return false;
    }
    return true;
}

void CsvReader::EndOfLine() {
    // Must be called at a CR or LF. Has() may load the next block here, so a CR LF split between
    // two blocks still counts as one line.
    if (m_buffer[m_at++] == '\r' && Has() && At() == '\n') ++m_at;
    ++m_line;
}

void CsvReader::SkipLine() {
    while (Has()) {
        const char* begin = m_buffer.data() + m_at;
        const char* end = m_buffer.data() + m_buffer.size();
        const char* p = std::find_if(begin, end, [](char c) { return c == '\n' || c == '\r'; });
        m_at += static_cast<std::size_t>(p - begin);
        if (p != end) {
            EndOfLine();
            return;
        }
    }
}

void CsvReader::SkipBlanks() {
    while (Has() && AtBlank()) ++m_at;
}

// The line is noted before SkipLine moves m_line on. Fields read so far stay in the record, and
// the result is true, a record with an error, unless a read has failed.
bool CsvReader::Refuse(CsvRecord& record, CsvProblem problem, std::string why) {
    record.error = std::move(why);
    record.problem = problem;
    record.problemLine = m_line;
    SkipLine();
    return !m_failed;
}

// Whole blocks at a time: a plain field ends at a separator, a line end or a quote.
std::optional<bool> CsvReader::ReadPlain(CsvRecord& record, std::string& field) {
    const char separator = m_dialect.separator;
    while (Has()) {
        const char* begin = m_buffer.data() + m_at;
        const char* end = m_buffer.data() + m_buffer.size();
        const char* p = std::find_if(begin, end, [separator](char c) {
            return c == separator || c == '\r' || c == '\n' || c == '"';
        });
        field.append(begin, p);
        m_at += static_cast<std::size_t>(p - begin);
        // Checked after each chunk, so a field can pass the limit by what was buffered, but grows
        // no further. Exactly fieldBytes is still allowed. The number in the message counts from
        // 1, since Next has already added the current field.
        if (field.size() > m_dialect.fieldBytes) {
            return Refuse(record, CsvProblem::FieldTooLong,
                          "field " + std::to_string(record.fields.size()) + " holds more than " +
                              std::to_string(m_dialect.fieldBytes) + " bytes");
        }
        if (p != end) break;
    }
    // Has() is false after a failed read too, and a field cut short by that must not pass for a
    // complete one.
    if (m_failed) return false;
    return std::nullopt;
}

// From the opening quote, which is At(), to the closing one.
std::optional<bool> CsvReader::ReadQuoted(CsvRecord& record, std::string& field) {
    const std::uint64_t quoteAt = Offset();
    const std::size_t quoteLine = m_line;
    // Without this mark Fill could drop the opening quote, and the way back to it below would be
    // lost.
    m_keep = quoteAt;  // an open quote is read again from here
    std::size_t breaks = 0;
    ++m_at;
    for (;;) {
        const bool more = Has();
        if (!more && m_failed) return false;
        // Raw bytes too: doubled quotes count twice there.
        const bool tooLong = field.size() > m_dialect.fieldBytes ||
                             Offset() - quoteAt > 2 * std::uint64_t{m_dialect.fieldBytes} + 2;
        // With 16 breaks allowed, the 17th stops the field. With fieldBytes 4, a field of four
        // quotes takes 4 * 2 + 2 = 10 raw bytes, the most that a field within the limit can need.
        if (!more || breaks > m_dialect.quotedLineBreaks || tooLong) {
            std::string why = "a quoted field opened in line " + std::to_string(quoteLine);
            if (tooLong) {
                why += " holds more than " + std::to_string(m_dialect.fieldBytes) + " bytes";
            } else {
                why +=
                    " is not closed " +
                    (more ? "within " + std::to_string(m_dialect.quotedLineBreaks) + " line breaks"
                          : std::string("by the end of the input"));
            }
            why += "; read on from line " + std::to_string(quoteLine + 1);
            m_at = static_cast<std::size_t>(quoteAt - m_base);
            m_line = quoteLine;
            m_keep = UINT64_MAX;
            return Refuse(record, tooLong ? CsvProblem::FieldTooLong : CsvProblem::QuoteNotClosed,
                          std::move(why));
        }
        const char c = At();
        ++m_at;
        if (c == '"') {
            // A second quote makes the pair one quote of text; anything else, or the end of the
            // input, means the field was closed.
            if (Has() && At() == '"') {
                field += '"';
                ++m_at;
                continue;
            }
            break;
        }
        // A CR before an LF leaves the counting to the LF, so CR LF is one break, though both
        // bytes go into the field.
        if (c == '\n' || (c == '\r' && (!Has() || At() != '\n'))) {
            ++m_line;
            ++breaks;
        }
        field += c;
    }
    m_keep = UINT64_MAX;
    return std::nullopt;
}

std::optional<bool> CsvReader::ReadField(CsvRecord& record, std::string& field) {
    // This asks whether the optional holds a value, not whether that value is true.
    if (std::optional<bool> stop = ReadPlain(record, field)) return stop;
    if (!Has() || At() != '"') return std::nullopt;
    // The field now holds what stood before the quote: blanks may be dropped if the dialect allows
    // them, but ab"c is refused.
    if (!field.empty()) {
        const bool blanks = field.find_first_not_of(" \t") == std::string::npos;
        if (!m_dialect.blanksAroundQuotes || !blanks) {
            return Refuse(record, CsvProblem::QuoteInField,
                          "a quote inside a field that does not begin with one");
        }
        field.clear();
    }
    if (std::optional<bool> stop = ReadQuoted(record, field)) return stop;
    if (m_dialect.blanksAroundQuotes) SkipBlanks();
    if (Has() && At() != m_dialect.separator && At() != '\r' && At() != '\n') {
        return Refuse(record, CsvProblem::TextAfterQuote,
                      "text after the closing quote of a field");
    }
    return std::nullopt;
}

bool CsvReader::Next(CsvRecord& record) {
    record.fields.clear();
    record.error.clear();
    record.problem = CsvProblem::None;
    record.problemLine = 0;
    if (!Has()) return false;
    record.line = m_line;
    std::size_t recordBytes = 0;
    for (;;) {
        // With a limit of 3, a,b,c passes, and a,b,c,d is refused once the third comma is behind.
        if (record.fields.size() == m_dialect.recordFields) {
            return Refuse(record, CsvProblem::TooManyFields,
                          "more than " + std::to_string(m_dialect.recordFields) + " fields");
        }
        std::string& field = record.fields.emplace_back();
        if (std::optional<bool> stop = ReadField(record, field)) return *stop;
        recordBytes += field.size();
        if (recordBytes > m_dialect.recordBytes) {
            return Refuse(
                record, CsvProblem::RecordTooLong,
                "the row holds more than " + std::to_string(m_dialect.recordBytes) + " bytes");
        }
        // The last record needs no line end. If the input ends right after a separator, the loop
        // has by now added an empty last field.
        if (!Has()) return !m_failed;
        if (At() != m_dialect.separator) {
            EndOfLine();
            // EndOfLine looks past a CR, so a read may fail even here, and the record is then not
            // reported as read.
            return !m_failed;
        }
        ++m_at;
    }
}

namespace {

// One search per character, each a memchr over the field: codes are long,
// and find_first_of would call memchr for every character of the field.
bool NeedsQuotes(std::string_view field) {
    for (char c : {',', '"', '\r', '\n'}) {
        if (field.find(c) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace

void AppendCsvField(std::string& out, std::string_view field) {
    if (!NeedsQuotes(field)) {
        out += field;
        return;
    }
    out += '"';
    // Each piece is copied up to and including its quote, then the quote is added once more: a"b
    // becomes "a""b". After a quote at the very end, the last piece is empty.
    for (std::size_t at = 0;;) {
        std::size_t quote = field.find('"', at);
        out += field.substr(at, quote == std::string_view::npos ? quote : quote + 1 - at);
        if (quote == std::string_view::npos) break;
        out += '"';  // doubled
        at = quote + 1;
    }
    out += '"';
}

// An empty list gives a bare line end, which CsvReader reads back as a record with one empty
// field.
void AppendCsvRecord(std::string& out, const std::vector<std::string_view>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i != 0) out += ',';
        AppendCsvField(out, fields[i]);
    }
    out += "\r\n";
}

}  // namespace lumitel
