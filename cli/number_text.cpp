/*
 * Formats doubles with std::to_chars, which takes no notice of the locale, so the decimal
 * separator is a dot everywhere.
 */
#include "cli/number_text.h"

#include <charconv>

namespace lumitel::cli {

std::string FixedText(double value, int decimals) {
    char text[64];
    auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    std::string out(text, result.ptr);
    // -0.04 with one decimal gives "-0.0"; nothing but zeros follows the sign, so it becomes
    // "0.0".
    if (out.starts_with("-") && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
    return out;
}

std::string ShortestText(double value) {
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

}  // namespace lumitel::cli
