#include "cli/profile_file.h"

#include <fstream>
#include <sstream>

#include "telegram/value_conversion.h"

namespace lumitel::cli {

namespace {

// Debian's libinih cannot stand in here: it is built for lines of at most
// 200 characters, joins indented lines to the key before them and cuts
// values at " ;", none of which the platform's profile reading does.

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

std::optional<ProfileFile> ProfileFile::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    ProfileFile file;
    file.text_ = content.str();
    if (file.text_.starts_with("\xEF\xBB\xBF")) file.text_.erase(0, 3);
    return file;
}

std::optional<std::string_view> ProfileFile::Find(std::string_view section,
                                                  std::string_view key) const {
    std::string_view rest = text_;
    bool inSection = false;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = Trim(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty()) continue;
        if (line.front() == '[') {
            std::size_t close = line.rfind(']');
            std::string_view name =
                line.substr(1, close == std::string_view::npos ? line.npos : close - 1);
            inSection = EqualsNoCase(Trim(name), section);
            continue;
        }
        if (!inSection) continue;
        std::size_t equals = line.find('=');
        std::string_view name = Trim(line.substr(0, equals));
        if (!EqualsNoCase(name, key)) continue;
        return equals == std::string_view::npos ? std::string_view()
                                                : Trim(line.substr(equals + 1));
    }
    return std::nullopt;
}

std::string ProfileFile::String(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    std::optional<std::string_view> found = Find(section, key);
    std::string_view value = found ? *found : defaultValue;
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value.substr(0, MaxProfileValue));
}

int ProfileFile::Int(std::string_view section, std::string_view key, int defaultValue) const {
    std::optional<std::string_view> found = Find(section, key);
    if (!found || found->empty()) return defaultValue;
    return DecimalToInt(*found);
}

}  // namespace lumitel::cli
