#include "cli/profile_file.h"

#include <cstdio>
#include <utility>

#include "cli/console.h"
#include "telegram/text_encoding.h"
#include "telegram/text_format.h"
#include "telegram/value_conversion.h"

namespace lumitel::cli {

// Debian's libinih cannot stand in here: it is built for lines of at most
// 200 characters, joins indented lines to the key before them and cuts
// values at " ;", none of which the platform's profile reading does.

std::optional<ProfileFile> ProfileFile::Load(const std::string& path, InputStatus& status) {
    status = InputStatus::CannotRead;
#ifdef _WIN32
    bool tooLong = false;
    if (std::optional<ProfileFile> file = LoadForSystem(path, tooLong); file || !tooLong) {
        if (file) status = InputStatus::Read;
        return file;
    }
#endif
    InputBytes read = ReadInput(path, MaxTextInputBytes);
    status = read.status;
    if (read.status != InputStatus::Read) return std::nullopt;
    ProfileFile file;
    file.m_text = std::move(read.bytes);
    if (file.m_text.starts_with("\xEF\xBB\xBF")) file.m_text.erase(0, 3);
    // UTF-16 with its byte-order mark, as Notepad saves "Unicode": read as
    // the profile calls read it.
    const bool little = file.m_text.starts_with("\xFF\xFE");
    if (little || file.m_text.starts_with("\xFE\xFF")) {
        std::size_t problemAt = 0;
        file.m_text = Utf16ToUtf8(std::string_view(file.m_text).substr(2), !little, problemAt);
    }
    return file;
}

namespace {

// The keys of a section as the system's reader sees them: only the first
// section of a name counts (a later one of the same name is not searched),
// and a line without "=" is no key. Each key and its value, trimmed, in
// order, until `take` returns false.
template <class Take>
void VisitSection(std::string_view text, std::string_view section, Take&& take) {
    std::string_view rest = text;
    bool inSection = false;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = Trim(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty()) continue;
        if (line.front() == '[') {
            if (inSection) return;
            std::size_t close = line.rfind(']');
            std::string_view name =
                line.substr(1, close == std::string_view::npos ? line.npos : close - 1);
            inSection = EqualsNoCase(Trim(name), section);
            continue;
        }
        if (!inSection) continue;
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        if (!take(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)))) return;
    }
}

}  // namespace

// The first key of a name wins.
std::optional<std::string_view> ProfileFile::Find(std::string_view section,
                                                  std::string_view key) const {
    std::optional<std::string_view> found;
    VisitSection(m_text, section, [&](std::string_view name, std::string_view value) {
        if (!EqualsNoCase(name, key)) return true;
        found = value;
        return false;
    });
    return found;
}

std::string ProfileFile::String(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
#ifdef _WIN32
    if (!m_path.empty()) return SystemString(section, key, defaultValue);
#endif
    std::optional<std::string_view> found = Find(section, key);
    std::string_view value = found ? *found : defaultValue;
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value.substr(0, MaxProfileValue));
}

int ProfileFile::Int(std::string_view section, std::string_view key, int defaultValue) const {
#ifdef _WIN32
    if (!m_path.empty()) return SystemInt(section, key, defaultValue);
#endif
    std::optional<std::string_view> found = Find(section, key);
    if (!found || found->empty()) return defaultValue;
    return DecimalToInt(*found);
}

std::vector<std::string> ProfileFile::Keys(std::string_view section) const {
#ifdef _WIN32
    if (!m_path.empty()) return SystemKeys(section);
#endif
    std::vector<std::string> keys;
    VisitSection(m_text, section, [&keys](std::string_view key, std::string_view) {
        bool seen = false;
        for (const std::string& known : keys) seen = seen || EqualsNoCase(known, key);
        if (!seen) keys.emplace_back(key);
        return true;
    });
    return keys;
}

}  // namespace lumitel::cli
