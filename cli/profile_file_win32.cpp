#include <windows.h>

#include <vector>

#include "cli/profile_file.h"

namespace lumitel::cli {

std::optional<ProfileFile> ProfileFile::Load(const std::string& path) {
    if (path.empty()) return std::nullopt;
    DWORD size = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return std::nullopt;
    std::vector<char> full(size);
    DWORD length = GetFullPathNameA(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return std::nullopt;
    // The profile calls give defaults for a missing file; we tell the user.
    DWORD attributes = GetFileAttributesA(full.data());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    ProfileFile file;
    file.path_.assign(full.data(), length);
    return file;
}

std::string ProfileFile::String(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    // The program's buffer of 255 characters, kept on purpose.
    char value[MaxProfileValue + 1];
    DWORD length = GetPrivateProfileStringA(std::string(section).c_str(), std::string(key).c_str(),
                                            std::string(defaultValue).c_str(), value, sizeof value,
                                            path_.c_str());
    return std::string(value, length);
}

int ProfileFile::Int(std::string_view section, std::string_view key, int defaultValue) const {
    return static_cast<int>(GetPrivateProfileIntA(
        std::string(section).c_str(), std::string(key).c_str(), defaultValue, path_.c_str()));
}

}  // namespace lumitel::cli
