/*
 * Reads CSV one record at a time through a buffer that holds only part of the input, and writes
 * fields and records with quotes where they are needed. Next asks Has before it looks at a
 * character, and Has calls Fill for more bytes once the buffer is used up. Positions that must
 * survive the dropping of old bytes are kept as offsets from the start of the input, and m_keep
 * stops Fill from dropping an open quoted field. A malformed record comes back with its error set
 * and reading goes on at a later line, while a failed read is remembered in m_failed.
 */
#include "batch/csv.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace lumitel {

namespace {

constexpr std::size_t BlockBytes = std::size_t{1} << 16;

}  // namespace

// Only the address is kept, so the stream has to outlive the reader.
CsvReader::CsvReader(std::istream& in) : m_in(&in) {}

// The text is copied into a stream of the reader's own, so the view may end after construction.
CsvReader::CsvReader(std::string_view text)
    : m_own(std::make_unique<std::istringstream>(std::string(text))), m_in(m_own.get()) {}

// Adds bytes behind those still in the buffer. The end of the input and a failure both set m_end,
// after which the source is not asked again.
bool CsvReader::Fill() {
    if (m_end) return false;
    // What is read and not kept goes, a block at a time.
    const std::size_t drop =
        static_cast<std::size_t>(std::min<std::uint64_t>(Offset(), m_keep) - m_base);
    // Erasing moves the rest of the buffer to the front, so it waits for a full block or for a
    // buffer with nothing left to move. m_base gains what m_at loses, which leaves Offset()
    // unchanged.
    if (drop >= BlockBytes || drop == m_buffer.size()) {
        m_buffer.erase(0, drop);
        m_base += drop;
        m_at -= drop;
    }
    // Working on the stream buffer directly lets its exceptions arrive here; the stream's own read
    // functions would normally turn them into a state bit.
    try {
        // Whatever the source has at hand, so that a pipe is read as it comes.
        std::streambuf* source = m_in->rdbuf();
        using Traits = std::streambuf::traits_type;
        if (source == nullptr || Traits::eq_int_type(source->sgetc(), Traits::eof())) {
            m_end = true;
            return false;
        }
        // The sgetc above has waited for a first character, and in_avail tells how many more are
        // at hand. An answer of 0 or -1 becomes a read of one byte.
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
        // A pipe may deliver single bytes, so three are gathered before the comparison. Shorter
        // input ends the loop through Fill.
        while (m_buffer.size() < 3 && Fill()) {
        }
        if (m_buffer.starts_with("\xEF\xBB\xBF")) m_at = 3;  // spreadsheets write a BOM
    }
    while (m_at >= m_buffer.size()) {
        if (!Fill()) return false;
    }
    return true;
}

// Expects m_at to be on a line end. CR LF, a lone CR and a lone LF each count as one line; Has is
// asked in between because the LF may still be unread.
void CsvReader::EndOfLine() {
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

// Returns true for a bad record, so that the caller sees record.error and can go on with the
// following line. False means that the read failed.
bool CsvReader::Refuse(CsvRecord& record, std::string why) {
    record.error = std::move(why);
    SkipLine();
    return !m_failed;
}

// An empty line gives a record with one empty field, and "a," gives two fields, the second empty.
// record.line is the line where the record begins, even if quoted breaks carry it further.
bool CsvReader::Next(CsvRecord& record) {
    record.fields.clear();
    record.error.clear();
    if (!Has()) return false;
    record.line = m_line;
    std::size_t recordBytes = 0;
    for (;;) {
        if (record.fields.size() == MaxRecordFields) {
            return Refuse(record, "more than " + std::to_string(MaxRecordFields) + " fields");
        }
        std::string& field = record.fields.emplace_back();
        if (Has() && At() == '"') {
            const std::uint64_t quoteAt = Offset();
            const std::size_t quoteLine = m_line;
            m_keep = quoteAt;  // an open quote is read again from here
            std::size_t breaks = 0;
            ++m_at;
            for (;;) {
                const bool more = Has();
                if (!more && m_failed) return false;
                // Raw bytes too: doubled quotes count twice there.
                const bool tooLong =
                    field.size() > MaxFieldBytes || Offset() - quoteAt > 2 * MaxFieldBytes + 2;
                // A field made only of quotes takes two raw bytes for each, plus the opening and
                // closing one, hence the raw limit of 2 * MaxFieldBytes + 2.
                if (!more || breaks > MaxQuotedLineBreaks || tooLong) {
                    std::string why = "a quoted field opened in line " + std::to_string(quoteLine);
                    if (tooLong) {
                        why += " holds more than " + std::to_string(MaxFieldBytes) + " bytes";
                    } else {
                        why +=
                            " is not closed " +
                            (more ? "within " + std::to_string(MaxQuotedLineBreaks) + " line breaks"
                                  : std::string("by the end of the input"));
                    }
                    why += "; read on from line " + std::to_string(quoteLine + 1);
                    m_at = static_cast<std::size_t>(quoteAt - m_base);
                    m_line = quoteLine;
                    m_keep = UINT64_MAX;
                    return Refuse(record, std::move(why));
                }
                const char c = At();
                ++m_at;
                if (c == '"') {
                    if (Has() && At() == '"') {
                        field += '"';
                        ++m_at;
                        continue;
                    }
                    break;
                }
                // In CR LF only the LF counts, so the pair is one break; both characters stay in
                // the field.
                if (c == '\n' || (c == '\r' && (!Has() || At() != '\n'))) {
                    ++m_line;
                    ++breaks;
                }
                field += c;
            }
            m_keep = UINT64_MAX;
            if (Has() && At() != ',' && At() != '\r' && At() != '\n') {
                return Refuse(record, "text after the closing quote of a field");
            }
        } else {
            // Whole blocks at a time: a field ends at a separator, a line end or a quote.
            while (Has()) {
                const char* begin = m_buffer.data() + m_at;
                const char* end = m_buffer.data() + m_buffer.size();
                const char* p = std::find_if(begin, end, [](char c) {
                    return c == ',' || c == '\r' || c == '\n' || c == '"';
                });
                field.append(begin, p);
                m_at += static_cast<std::size_t>(p - begin);
                if (field.size() > MaxFieldBytes) {
                    return Refuse(record, "field " + std::to_string(record.fields.size()) +
                                              " holds more than " + std::to_string(MaxFieldBytes) +
                                              " bytes");
                }
                if (p != end) break;
            }
            // Without this, a field cut short by a failed read would pass for a whole one.
            if (m_failed) return false;
            if (Has() && At() == '"') {
                return Refuse(record, "a quote inside a field that does not begin with one");
            }
        }
        // Counts the contents of the fields, without separators and enclosing quotes.
        recordBytes += field.size();
        if (recordBytes > MaxRecordBytes) {
            return Refuse(record,
                          "the row holds more than " + std::to_string(MaxRecordBytes) + " bytes");
        }
        // The last record needs no line end.
        if (!Has()) return !m_failed;
        if (At() != ',') {
            EndOfLine();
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
    // Each round copies up to and including a quote and then adds the second one: a"b gives a""
    // and then b. After a quote in last place, one more round adds an empty rest and leaves.
    for (std::size_t at = 0;;) {
        std::size_t quote = field.find('"', at);
        out += field.substr(at, quote == std::string_view::npos ? quote : quote + 1 - at);
        if (quote == std::string_view::npos) break;
        out += '"';  // doubled
        at = quote + 1;
    }
    out += '"';
}

// Ends with CR LF on every platform, and an empty list still gives that line end.
void AppendCsvRecord(std::string& out, const std::vector<std::string_view>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i != 0) out += ',';
        AppendCsvField(out, fields[i]);
    }
    out += "\r\n";
}

}  // namespace lumitel
