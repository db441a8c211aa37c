#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumitel::cli {

// Reads LUMITEL.INI as the program's profile calls read it: sections and
// keys without regard to case, values trimmed and unquoted, at most
// MaxProfileValue characters. On Windows it is those calls
// (GetPrivateProfileStringW, GetPrivateProfileIntW); elsewhere a reader of
// our own that follows them.
class ProfileFile {
public:
    static std::optional<ProfileFile> Load(const std::string& path);

    // GetPrivateProfileStringA: the default when the section or key is missing.
    std::string String(std::string_view section, std::string_view key,
                       std::string_view defaultValue) const;
    // GetPrivateProfileIntA: the default when missing or empty.
    int Int(std::string_view section, std::string_view key, int defaultValue) const;

private:
#ifdef _WIN32
    std::wstring path_;  // full, as a bare name would be looked for in the Windows folder
#else
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

    std::string text_;
#endif
};

// A 255-character buffer holds 254 characters and the terminator.
inline constexpr std::size_t MaxProfileValue = 254;

}  // namespace lumitel::cli
