#include "cli/csv.h"

#include <initializer_list>

namespace lumitel::cli {

CsvReader::CsvReader(std::string_view text) : text_(text) {
    if (text_.starts_with("\xEF\xBB\xBF")) at_ = 3;  // spreadsheets write a BOM
}

void CsvReader::EndOfLine() {
    if (text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ++at_;
    ++at_;
    ++line_;
}

void CsvReader::SkipLine() {
    while (at_ < text_.size() && text_[at_] != '\n' && text_[at_] != '\r') ++at_;
    if (at_ < text_.size()) EndOfLine();
}

bool CsvReader::Next(CsvRecord& record) {
    record.fields.clear();
    record.error.clear();
    record.line = line_;
    if (at_ >= text_.size()) return false;
    for (;;) {
        std::string& field = record.fields.emplace_back();
        if (at_ < text_.size() && text_[at_] == '"') {
            ++at_;
            for (;;) {
                if (at_ >= text_.size()) {
                    record.error = "a quoted field is not closed";
                    return true;
                }
                char c = text_[at_++];
                if (c == '"') {
                    if (at_ < text_.size() && text_[at_] == '"') {
                        field += '"';
                        ++at_;
                        continue;
                    }
                    break;
                }
                if (c == '\n' || (c == '\r' && (at_ >= text_.size() || text_[at_] != '\n')))
                    ++line_;
                field += c;
            }
            if (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '\r' &&
                text_[at_] != '\n') {
                record.error = "text after the closing quote of a field";
                SkipLine();
                return true;
            }
        } else {
            std::size_t begin = at_;
            while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '\r' &&
                   text_[at_] != '\n') {
                if (text_[at_] == '"') {
                    record.error = "a quote inside a field that does not begin with one";
                    SkipLine();
                    return true;
                }
                ++at_;
            }
            field.assign(text_.substr(begin, at_ - begin));
        }
        if (at_ >= text_.size()) return true;
        if (text_[at_] != ',') {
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
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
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
