/*
 * Converts texts between UTF-16 and a byte code page, and brings paths into the form the wide file
 * calls accept. Both directions measure first, then convert into a buffer of that size; WidePath
 * builds on them and on ExtendedLengthPath.
 */
#include "framework/wide_text.h"

#include <windows.h>

namespace {

constexpr UINT Windows1252 = 1252;

std::wstring ToWide(UINT codePage, std::string_view text) {
    // The platform call treats a size of 0 as an error, so empty text is answered here.
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string FromWide(UINT codePage, std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

}  // namespace

std::wstring WideFrom1252(std::string_view text) { return ToWide(Windows1252, text); }

std::string Windows1252From(std::wstring_view text) { return FromWide(Windows1252, text); }

std::wstring WideFromUtf8(std::string_view text) { return ToWide(CP_UTF8, text); }

std::string Utf8FromWide(std::wstring_view text) { return FromWide(CP_UTF8, text); }

std::wstring ExtendedLengthPath(const std::wstring& path) {
    // MAX_PATH counts the terminator, so 259 characters still pass unchanged and 260 do not. The
    // prefix test must precede the next one, which a prefixed path would match too.
    if (path.size() < MAX_PATH || path.starts_with(L"\\\\?\\")) return path;
    // \\server\share becomes \\?\UNC\server\share.
    if (path.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

std::wstring WidePath(const std::string& path) {
    const std::wstring wide = WideFromUtf8(path);
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::wstring full(size, L'\0');
    const DWORD length = size != 0 ? GetFullPathNameW(wide.c_str(), size, full.data(), nullptr) : 0;
    // The measuring call counts the terminator, the filling call does not: "C:\a" gives 5, then 4.
    // A length not below size means the path did not fit.
    full.resize(length != 0 && length < size ? length : 0);
    return full.empty() ? wide : ExtendedLengthPath(full);
}
