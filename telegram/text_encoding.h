#pragma once

#include <string>
#include <string_view>

namespace lumitel {

// The program's narrow texts (Windows-1252: °, ², ³, ä...) in UTF-8. The
// five bytes that code page leaves undefined become the control characters
// of the same number, as Windows' own conversion makes them.
std::string Windows1252ToUtf8(std::string_view text);

// One code point (at most U+10FFFF) appended in UTF-8.
void AppendUtf8(std::string& out, char32_t point);

// The characters of a UTF-8 text, for lining up columns.
std::size_t Utf8Length(std::string_view text);

}  // namespace lumitel
