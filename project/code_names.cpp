#include "project/code_names.h"

#include "telegram/text_format.h"

namespace lumitel::project {

namespace {

bool IsSeparator(unsigned char c) {
    switch (c) {
        case ',':
        case ';':
        case '"':
        case '\'':
        case '`':
        case '\\':
        case '|':
        case '=':
        case '#':
        case 0x7F:
            return true;
        default:
            return c < 0x20;
    }
}

}  // namespace

std::string CleanCodeName(std::string_view text) {
    std::string name;
    bool blank = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // U+0080..U+009F, the C1 controls, and U+00A0, the no-break space.
        bool c1 = c == 0xC2 && i + 1 < text.size() &&
                  static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                  static_cast<unsigned char>(text[i + 1]) <= 0xA0;
        if (c == ' ' || IsSeparator(c) || c1) {
            if (c1) ++i;
            blank = !name.empty();
            continue;
        }
        if (blank) name += ' ';
        blank = false;
        name += static_cast<char>(c);
    }
    return name.empty() ? "code" : name;
}

std::string UniqueNames::Take(const std::string& name) {
    std::string unique = name;
    for (int n = 2; !m_taken.insert(LowerAscii(unique)).second; ++n) {
        unique = name + ' ' + std::to_string(n);
    }
    return unique;
}

}  // namespace lumitel::project
