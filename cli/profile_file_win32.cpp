/*
 * Reads the settings file through Windows' own profile calls. LoadForSystem turns the path into a
 * full one and keeps it in m_path; a non-empty m_path is what makes the public methods of
 * ProfileFile choose the functions here over the portable reader. The file's text is not kept:
 * each query hands the path to the system again, with names converted to UTF-16 and results back
 * to UTF-8.
 */
#include <windows.h>

#include <vector>

#include "cli/profile_file.h"
#include "framework/wide_text.h"

namespace lumitel::cli {

std::optional<ProfileFile> ProfileFile::LoadForSystem(const std::string& path, bool& tooLong) {
    if (path.empty()) return std::nullopt;
    const std::wstring wide = WideFromUtf8(path);
    // Asked with no buffer, the call returns the size needed with the terminator; the second call
    // returns the length without it. A length not below size means the path grew in between.
    DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return std::nullopt;
    std::vector<wchar_t> full(size);
    DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return std::nullopt;
    // MAX_PATH (260) counts the terminator, so 259 characters still fit. Load falls back to the
    // portable reader only when this flag is set; other failures here are final.
    tooLong = length >= MAX_PATH;
    if (tooLong) return std::nullopt;
    ProfileFile file;
    file.m_path.assign(full.data(), length);
    // The profile calls give defaults for a missing file; we tell the user.
    DWORD attributes = GetFileAttributesW(file.m_path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    return file;
}

std::string ProfileFile::SystemString(std::string_view section, std::string_view key,
                                      std::string_view defaultValue) const {
    // The program's buffer of 255 characters, kept on purpose.
    wchar_t value[MaxProfileValue + 1];
    DWORD length = GetPrivateProfileStringW(
        WideFromUtf8(section).c_str(), WideFromUtf8(key).c_str(),
        WideFromUtf8(defaultValue).c_str(), value, MaxProfileValue + 1, m_path.c_str());
    return Utf8FromWide(std::wstring_view(value, length));
}

int ProfileFile::SystemInt(std::string_view section, std::string_view key, int defaultValue) const {
    // The call returns an unsigned number; the cast brings back a negative default such as -1.
    return static_cast<int>(GetPrivateProfileIntW(
        WideFromUtf8(section).c_str(), WideFromUtf8(key).c_str(), defaultValue, m_path.c_str()));
}

std::vector<std::string> ProfileFile::SystemKeys(std::string_view section) const {
    // The names come NUL-separated; a full buffer is grown and read again.
    std::vector<wchar_t> names(1024);
    for (;;) {
        DWORD length =
            GetPrivateProfileStringW(WideFromUtf8(section).c_str(), nullptr, L"", names.data(),
                                     static_cast<DWORD>(names.size()), m_path.c_str());
        // Without a key, a list cut short returns the buffer size minus 2: 1022 of 1024 means grow
        // to 4096, while 1021 is complete.
        if (length + 2 < names.size()) {
            std::vector<std::string> keys;
            // An empty name ends the list, so a section without keys gives an empty vector.
            for (const wchar_t* name = names.data(); *name != 0; name += wcslen(name) + 1) {
                keys.push_back(Utf8FromWide(name));
            }
            return keys;
        }
        names.resize(names.size() * 4);
    }
}

}  // namespace lumitel::cli
