/*
 * Reads CSV records from a stream line by line and writes fields and records as CSV text. Has
 * pulls the next line into buffer_ when at_ reaches its end, and Next moves at_ through the buffer
 * field by field, so a quoted field may run over several lines. A malformed record comes back with
 * its error set, and reading goes on at a later line. The Append functions do not depend on the
 * reader.
 */
#include "cli/csv.h"

#include <initializer_list>
#include <string>

namespace lumitel::cli {

CsvReader::CsvReader(std::istream& in) : in_(&in) {}

// The text is copied into a stream the reader owns, so the caller's view need not outlive the
// constructor.
CsvReader::CsvReader(std::string_view text)
    : own_(std::make_unique<std::istringstream>(std::string(text))), in_(own_.get()) {}

// True when at_ stands on a character, after reading on if needed. It only appends, so indexes
// taken earlier stay valid, but pointers into buffer_ may not.
bool CsvReader::Has() {
    if (at_ < buffer_.size()) return true;
    std::string line;
    if (!std::getline(*in_, line)) return false;
    buffer_ += line;
    // eof here means the last line had no line break, so none is made up.
    if (!in_->eof()) buffer_ += '\n';
    if (!started_) {
        started_ = true;
        if (buffer_.starts_with("\xEF\xBB\xBF")) at_ = 3;  // spreadsheets write a BOM
    }
    return at_ < buffer_.size() || Has();
}

void CsvReader::EndOfLine() {
    // CR LF is one break: an LF right after the CR is taken along.
    if (buffer_[at_++] == '\r' && Has() && buffer_[at_] == '\n') ++at_;
    ++line_;
}

void CsvReader::SkipLine() {
    while (Has() && buffer_[at_] != '\n' && buffer_[at_] != '\r') ++at_;
    if (Has()) EndOfLine();
}

bool CsvReader::Next(CsvRecord& record) {
    record.fields.clear();
    record.error.clear();
    // Consumed text is dropped here, between records, because quoteAt must stay a valid index
    // while a record is being read.
    if (at_ > (1u << 16)) {
        buffer_.erase(0, at_);
        at_ = 0;
    }
    if (!Has()) return false;
    record.line = line_;
    for (;;) {
        std::string& field = record.fields.emplace_back();
        if (Has() && buffer_[at_] == '"') {
            const std::size_t quoteAt = at_, quoteLine = line_;
            std::size_t breaks = 0;
            ++at_;
            for (;;) {
                bool more = Has();
                if (!more || breaks > MaxQuotedLineBreaks) {
                    record.error =
                        "a quoted field opened in line " + std::to_string(quoteLine) +
                        " is not closed " +
                        (more ? "within " + std::to_string(MaxQuotedLineBreaks) + " line breaks"
                              : std::string("by the end of the input")) +
                        "; read on from line " + std::to_string(quoteLine + 1);
                    // Steps back to the opening quote and gives up just that line, so the lines
                    // the open field had swallowed are read again as records.
                    at_ = quoteAt;
                    line_ = quoteLine;
                    SkipLine();
                    return true;
                }
                char c = buffer_[at_++];
                if (c == '"') {
                    if (Has() && buffer_[at_] == '"') {
                        field += '"';
                        ++at_;
                        continue;
                    }
                    break;
                }
                // CR LF inside quotes counts once, at its LF; a CR counts by itself when no LF
                // follows.
                if (c == '\n' || (c == '\r' && (!Has() || buffer_[at_] != '\n'))) {
                    ++line_;
                    ++breaks;
                }
                field += c;
            }
            if (Has() && buffer_[at_] != ',' && buffer_[at_] != '\r' && buffer_[at_] != '\n') {
                record.error = "text after the closing quote of a field";
                SkipLine();
                return true;
            }
        } else {
            // The buffer holds whole lines, and such a field ends on its own.
            const char* begin = buffer_.data() + at_;
            const char* end = buffer_.data() + buffer_.size();
            const char* p = begin;
            while (p != end && *p != ',' && *p != '\r' && *p != '\n' && *p != '"') ++p;
            at_ += static_cast<std::size_t>(p - begin);
            if (p != end && *p == '"') {
                record.error = "a quote inside a field that does not begin with one";
                SkipLine();
                return true;
            }
            field.assign(begin, p);
        }
        // After a trailing comma the loop runs once more with no input left, so "a," at the end of
        // the input gives two fields, the second empty.
        if (!Has()) return true;
        if (buffer_[at_] != ',') {
            EndOfLine();
            return true;
        }
        ++at_;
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
        // The piece takes its quote along and a second one follows: a"b goes out as a"" and then
        // b, inside the outer quotes.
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

}  // namespace lumitel::cli
