#pragma once

// Texts and paths for the platform's wide calls.
//
// The program's narrow texts are Windows-1252 (°, ², ³, ä...), whatever the
// system's code page; the platform's wide calls take them as UTF-16.

#include <string>
#include <string_view>

std::wstring WideFrom1252(std::string_view text);
// Characters that Windows-1252 lacks become '?'.
std::string Windows1252From(std::wstring_view text);

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

// A full path as the wide file calls take it: past MAX_PATH in the
// extended-length form (\\?\ in front), which they accept at any length;
// shorter paths as they are.
std::wstring ExtendedLengthPath(const std::wstring& path);

// A path named in UTF-8 as the wide calls take it: full, and in the
// extended-length form, so that any letters and paths past MAX_PATH work.
std::wstring WidePath(const std::string& path);
