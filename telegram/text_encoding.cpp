/*
 * Converts Windows-1252 and UTF-16 to UTF-8, both through AppendUtf8, and reads UTF-8 back
 * strictly with Utf8At, on which OneLine relies to decide what a message may show unchanged. Bytes
 * are widened through unsigned char before they are compared or shifted, because char may be
 * signed.
 */
#include "telegram/text_encoding.h"

#include <cstdint>

#include "telegram/text_format.h"

namespace lumitel {

namespace {

// 0x80..0x9F; the rest of the code page is Latin-1.
constexpr char16_t HighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

std::string Windows1252ToUtf8(std::string_view text) {
    std::string out;
    // Only a first guess: a byte such as 0x80 (U+20AC) grows to three, and the string then
    // reallocates.
    out.reserve(text.size() + text.size() / 4);
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        char32_t point = byte >= 0x80 && byte <= 0x9F ? HighControls[byte - 0x80] : byte;
        AppendUtf8(out, point);
    }
    return out;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian, std::size_t& problemAt) {
    problemAt = std::string_view::npos;
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](std::size_t at) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return static_cast<char32_t>(bigEndian ? first << 8 | second : second << 8 | first);
    };
    // Keeps the first offset only and goes on, so the caller still gets the whole text.
    auto problem = [&](std::size_t at) {
        if (problemAt == std::string_view::npos) problemAt = at;
        AppendUtf8(out, 0xFFFD);
    };
    std::size_t at = 0;
    for (; at + 1 < bytes.size(); at += 2) {
        char32_t point = unit(at);
        // A pair needs four bytes, so a high surrogate in the last whole unit counts as unpaired.
        if (point >= 0xD800 && point <= 0xDBFF && at + 3 < bytes.size()) {
            const char32_t low = unit(at + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
                AppendUtf8(out, 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00));
                at += 2;
                continue;
            }
        }
        // Only the lone surrogate's own two bytes are consumed; the next unit is read afresh.
        if (point >= 0xD800 && point <= 0xDFFF) {
            problem(at);
        } else {
            AppendUtf8(out, point);
        }
    }
    // The loop stops short of an odd last byte, which is handled here; with an even size `at`
    // equals the size.
    if (at < bytes.size()) problem(at);
    return out;
}

// U+20AC takes the third branch and becomes E2 82 AC. Surrogates are not filtered here, so callers
// must do that.
void AppendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | point >> 6);
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | point >> 12);
        out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | point >> 18);
        out += static_cast<char>(0x80 | (point >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// `at` must lie inside the text. When nothing is returned, `length` may be 0 or the length the
// lead byte announced, so it must not be used to advance.
std::optional<char32_t> Utf8At(std::string_view text, std::size_t at, std::size_t& length) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned lead = byte(at);
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    // C0 and C1 could begin only overlong forms, and F5 upwards only points past U+10FFFF.
    length = lead >= 0xC2 && lead <= 0xDF   ? 2
             : lead >= 0xE0 && lead <= 0xEF ? 3
             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                            : 0;
    if (length == 0 || at + length > text.size()) return std::nullopt;
    // Keeps the lead byte's payload: five bits for length 2, four for 3, three for 4.
    char32_t point = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80) return std::nullopt;
        point = point << 6 | (byte(at + k) & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};  // shorter forms are overlong
    // E0 80 AF decodes to 0x2F, below the 0x800 that three bytes need, and is rejected.
    if (point < least[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        return std::nullopt;
    }
    return point;
}

std::string OneLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 0;
        const std::optional<char32_t> point = Utf8At(text, i, length);
        if (point && *point >= 0x20 && *point != 0x7F && !(*point >= 0x80 && *point <= 0x9F) &&
            *point != 0x2028 && *point != 0x2029) {
            line.append(text, i, length);
            i += length;
            continue;
        }
        // A control, or a byte of no sequence: each byte as \xNN.
        const std::size_t bytes = point ? length : 1;
        // U+0085 becomes \xC2\x85; an invalid byte is escaped alone, so in C3 41 the A survives.
        for (std::size_t k = i; k < i + bytes; ++k) {
            char hex[4] = {'\\', 'x'};
            WriteHex(hex + 2, static_cast<unsigned char>(text[k]), 2, true);
            line.append(hex, 4);
        }
        i += bytes;
    }
    return line;
}

std::size_t Utf8Length(std::string_view text) {
    std::size_t length = 0;
    // Continuation bytes are skipped, so ä (C3 A4) counts once; nothing is validated.
    for (char c : text) length += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return length;
}

}  // namespace lumitel
