#include "batch/csv.h"

#include <initializer_list>
#include <string>

namespace lumitel {

CsvReader::CsvReader(std::istream& in) : m_in(&in) {}

CsvReader::CsvReader(std::string_view text)
    : m_own(std::make_unique<std::istringstream>(std::string(text))), m_in(m_own.get()) {}

bool CsvReader::Has() {
    if (m_at < m_buffer.size()) return true;
    std::string line;
    if (!std::getline(*m_in, line)) return false;
    m_buffer += line;
    if (!m_in->eof()) m_buffer += '\n';
    if (!m_started) {
        m_started = true;
        if (m_buffer.starts_with("\xEF\xBB\xBF")) m_at = 3;  // spreadsheets write a BOM
    }
    return m_at < m_buffer.size() || Has();
}

void CsvReader::EndOfLine() {
    if (m_buffer[m_at++] == '\r' && Has() && m_buffer[m_at] == '\n') ++m_at;
    ++m_line;
}

void CsvReader::SkipLine() {
    while (Has() && m_buffer[m_at] != '\n' && m_buffer[m_at] != '\r') ++m_at;
    if (Has()) EndOfLine();
}

bool CsvReader::Next(CsvRecord& record) {
    record.fields.clear();
    record.error.clear();
    if (m_at > (1u << 16)) {
        m_buffer.erase(0, m_at);
        m_at = 0;
    }
    if (!Has()) return false;
    record.line = m_line;
    for (;;) {
        std::string& field = record.fields.emplace_back();
        if (Has() && m_buffer[m_at] == '"') {
            const std::size_t quoteAt = m_at, quoteLine = m_line;
            std::size_t breaks = 0;
            ++m_at;
            for (;;) {
                bool more = Has();
                if (!more || breaks > MaxQuotedLineBreaks) {
                    record.error =
                        "a quoted field opened in line " + std::to_string(quoteLine) +
                        " is not closed " +
                        (more ? "within " + std::to_string(MaxQuotedLineBreaks) + " line breaks"
                              : std::string("by the end of the input")) +
                        "; read on from line " + std::to_string(quoteLine + 1);
                    m_at = quoteAt;
                    m_line = quoteLine;
                    SkipLine();
                    return true;
                }
                char c = m_buffer[m_at++];
                if (c == '"') {
                    if (Has() && m_buffer[m_at] == '"') {
                        field += '"';
                        ++m_at;
                        continue;
                    }
                    break;
                }
                if (c == '\n' || (c == '\r' && (!Has() || m_buffer[m_at] != '\n'))) {
                    ++m_line;
                    ++breaks;
                }
                field += c;
            }
            if (Has() && m_buffer[m_at] != ',' && m_buffer[m_at] != '\r' &&
                m_buffer[m_at] != '\n') {
                record.error = "text after the closing quote of a field";
                SkipLine();
                return true;
            }
        } else {
            // The buffer holds whole lines, and such a field ends on its own.
            const char* begin = m_buffer.data() + m_at;
            const char* end = m_buffer.data() + m_buffer.size();
            const char* p = begin;
            while (p != end && *p != ',' && *p != '\r' && *p != '\n' && *p != '"') ++p;
            m_at += static_cast<std::size_t>(p - begin);
            if (p != end && *p == '"') {
                record.error = "a quote inside a field that does not begin with one";
                SkipLine();
                return true;
            }
            field.assign(begin, p);
        }
        if (!Has()) return true;
        if (m_buffer[m_at] != ',') {
            EndOfLine();
            return true;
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
    for (std::size_t at = 0;;) {
        std::size_t quote = field.find('"', at);
        out += field.substr(at, quote == std::string_view::npos ? quote : quote + 1 - at);
        if (quote == std::string_view::npos) break;
        out += '"';  // doubled
        at = quote + 1;
    }
    out += '"';
}

void AppendCsvRecord(std::string& out, const std::vector<std::string_view>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i != 0) out += ',';
        AppendCsvField(out, fields[i]);
    }
    out += "\r\n";
}

}  // namespace lumitel
