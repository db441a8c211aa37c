#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "telegram/text_format.h"

namespace lumitel {

// A text as the readers' messages quote what was typed, fit for one line:
// its first 24 bytes, printable ASCII as it stands, every other byte (a
// quote and a backslash too) as \xNN, and "..." where it is cut short.
inline std::string QuotedText(std::string_view text) {
    constexpr std::size_t shown = 24;
    std::string quoted = "\"";
    for (std::size_t i = 0; i < text.size() && i < shown; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            quoted += static_cast<char>(c);
        } else {
            quoted += ByteEscape(c);
        }
    }
    if (text.size() > shown) quoted += "...";
    return quoted + "\"";
}

}  // namespace lumitel
