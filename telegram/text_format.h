#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumitel {

// The "C" locale's isspace, whatever the process locale is.
constexpr bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The "C" locale's isblank: a field's padding in lists and tables.
constexpr bool IsCBlank(char c) { return c == ' ' || c == '\t'; }

// `text` without the characters `isSpace` takes for white space at its ends.
constexpr std::string_view Trim(std::string_view text, bool (*isSpace)(char) = IsCSpace) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// A field of a list or table without the blanks and tabs around it.
constexpr std::string_view TrimBlanks(std::string_view text) { return Trim(text, IsCBlank); }

constexpr std::string_view TrimEnd(std::string_view text, bool (*isSpace)(char) = IsCSpace) {
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// The next run of non-space characters from `at` on, with `at` moved past
// it; empty when only white space is left.
constexpr std::string_view NextWord(std::string_view text, std::size_t& at) {
    while (at < text.size() && IsCSpace(text[at])) ++at;
    std::size_t begin = at;
    while (at < text.size() && !IsCSpace(text[at])) ++at;
    return text.substr(begin, at - begin);
}

// Only A to Z fold: names and keywords are ASCII, whatever the locale is.
constexpr char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = LowerAscii(c);
    return lower;
}

constexpr bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

constexpr bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// printf's "%0*d" into a buffer, without its locale; returns the new end.
// The buffer takes at least 21 characters, or minDigits + 1.
inline char* WriteDecimal(char* out, long long value, int minDigits = 1) {
    char digits[20];
    bool negative = value < 0;
    auto magnitude = negative ? 0ull - static_cast<unsigned long long>(value)
                              : static_cast<unsigned long long>(value);
    char* start = digits + sizeof digits;
    do {
        *--start = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) *out++ = '-';
    for (auto width = digits + sizeof digits - start; width < minDigits; ++width) *out++ = '0';
    for (char* d = start; d != digits + sizeof digits; ++d) *out++ = *d;
    return out;
}

inline std::string DecimalText(long long value) {
    char text[21];
    return std::string(text, WriteDecimal(text, value));
}

inline void AppendDecimal(std::string& out, long long value) {
    char text[21];
    out.append(text, WriteDecimal(text, value));
}

// A count of tenths with one decimal, the sign in front: -52 as "-5.2",
// never "0.-3".
inline std::string TenthsText(long long tenths) {
    const long long magnitude = tenths < 0 ? -tenths : tenths;
    return std::string(tenths < 0 ? "-" : "") + DecimalText(magnitude / 10) + "." +
           DecimalText(magnitude % 10);
}

// The value of a hexadecimal digit of either case; -1 for any other character.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// printf's "%0*X" or "%0*x" of the low `digits` nibbles; returns the new end.
constexpr char* WriteHex(char* out, std::uint32_t value, int digits, bool upperCase) {
    const char* hex = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) *out++ = hex[(value >> shift) & 0xF];
    return out;
}

// printf's "%04X" or "%04x" of a 16-bit word; returns the new end.
constexpr char* WriteHex4(char* out, std::uint16_t word, bool upperCase) {
    return WriteHex(out, word, 4, upperCase);
}

// C's "0x%0*X": "0x0000012C" for offsets and fields in messages.
inline std::string HexText(std::uint32_t value, int digits = 8) {
    char text[10] = {'0', 'x'};
    // A 32-bit value has eight digits, and the buffer room for no more.
    return std::string(text, WriteHex(text + 2, value, digits < 8 ? digits : 8, true));
}

// "0x0A": a byte as messages name it.
inline std::string ByteText(int value) {
    return HexText(static_cast<std::uint32_t>(value) & 0xFF, 2);
}

// "\x0A": a byte that a message cannot show as it is.
inline std::string ByteEscape(unsigned char byte) {
    char text[4] = {'\\', 'x'};
    return std::string(text, WriteHex(text + 2, byte, 2, true));
}

// A type code as the dialog's list shows it: upper-case hex, four digits at least.
inline std::string TypeCodeText(std::uint32_t code) {
    int digits = 4;
    while (digits < 8 && code >> (digits * 4) != 0) ++digits;
    char text[8];
    return std::string(text, WriteHex(text, code, digits, true));
}

// "010C": a word as a code writes it.
inline std::string WordText(std::uint16_t word) {
    char text[4];
    return std::string(text, WriteHex4(text, word, true));
}

}  // namespace lumitel
