#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/console.h"

namespace lumitel::cli {

// Reads LUMITEL.INI as the program's profile calls read it: sections and
// keys without regard to case, values trimmed and unquoted, at most
// MaxProfileValue characters. On Windows it is those calls
// (GetPrivateProfileStringW, GetPrivateProfileIntW); elsewhere, and on
// Windows for paths past MAX_PATH (which those calls cannot open), a reader
// of our own that follows them (tests/cli/settings_test.sh holds the cases).
class ProfileFile {
public:
    // None when the file cannot be read or is past MaxTextInputBytes (status tells).
    static std::optional<ProfileFile> Load(const std::string& path, InputStatus& status);

    // GetPrivateProfileStringW: the default when the section or key is missing.
    std::string String(std::string_view section, std::string_view key,
                       std::string_view defaultValue) const;
    // GetPrivateProfileIntW: the default when missing or empty.
    int Int(std::string_view section, std::string_view key, int defaultValue) const;
    // GetPrivateProfileStringW without a key: the section's key names in
    // the file's order, each once.
    std::vector<std::string> Keys(std::string_view section) const;

private:
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

    std::string m_text;  // the file, for our own reader
#ifdef _WIN32
    // The full path for the system's calls (a bare name would be looked for
    // in the Windows folder); empty when our own reader reads m_text.
    std::wstring m_path;
    // The file for the system's calls; tooLong when its path passes MAX_PATH.
    static std::optional<ProfileFile> LoadForSystem(const std::string& path, bool& tooLong);
    std::string SystemString(std::string_view section, std::string_view key,
                             std::string_view defaultValue) const;
    int SystemInt(std::string_view section, std::string_view key, int defaultValue) const;
    std::vector<std::string> SystemKeys(std::string_view section) const;
#endif
};

// A 255-character buffer holds 254 characters and the terminator.
inline constexpr std::size_t MaxProfileValue = 254;

}  // namespace lumitel::cli
