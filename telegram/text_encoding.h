#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lumitel {

// The program's narrow texts (Windows-1252: °, ², ³, ä...) in UTF-8. The
// five bytes that code page leaves undefined become the control characters
// of the same number, as Windows' own conversion makes them.
std::string Windows1252ToUtf8(std::string_view text);

// UTF-16 text (without its byte-order mark) in UTF-8. An unpaired
// surrogate or an odd last byte becomes U+FFFD, and `problemAt` the offset
// of the first such (npos when there is none), for a reader that refuses.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian, std::size_t& problemAt);

// The code point of the UTF-8 sequence at `at`, and its length; none for a
// byte that begins no valid sequence (cut short, overlong, a surrogate,
// past U+10FFFF).
std::optional<char32_t> Utf8At(std::string_view text, std::size_t at, std::size_t& length);

// One code point (at most U+10FFFF) appended in UTF-8.
void AppendUtf8(std::string& out, char32_t point);

// A text as one line that shows what it holds, for messages: control
// characters (C0, DEL, C1, the Unicode line and paragraph separators) and
// bytes that are no UTF-8 as \xNN, so that no input echoed in a message (a
// group name with a line break, a terminal's escape sequence) forges a
// line or reaches the terminal as a control.
std::string OneLine(std::string_view text);

// The characters of a UTF-8 text, for lining up columns.
std::size_t Utf8Length(std::string_view text);

}  // namespace lumitel
