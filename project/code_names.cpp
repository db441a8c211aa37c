/*
 * Turns free project text into names for the text formats. Cleaning keeps no state, while a
 * UniqueNames object remembers each name it gave out, so names that must differ have to go through
 * the same object. Take does not clean its input.
 */
#include "project/code_names.h"

#include "pronto/ir_formats.h"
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
        // The separator is only noted here and written before the next kept character, which drops
        // leading and trailing ones: " a,;b " gives "a b". A C1 match skips its second byte too,
        // or a stray UTF-8 continuation byte would stay in the name.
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

std::string UniqueNames::Key(std::string_view name) const {
    return m_documentNames ? CodeNameKey(name) : LowerAscii(name);
}

std::string UniqueNames::Take(const std::string& name) {
    std::string key = Key(name);
    if (m_taken.insert(key).second) return name;
    // Counted on from where this name stopped: a project of many lights
    // named alike takes linear time, not a count from 2 for each.
    int& next = m_next.try_emplace(std::move(key), 2).first->second;
    // Passes over numbers already taken as names themselves: after "Lamp 2" and "Lamp", another
    // "Lamp" becomes "Lamp 3".
    for (;; ++next) {
        std::string unique = name;
        unique.append(1, m_documentNames ? '_' : ' ').append(std::to_string(next));
        if (m_taken.insert(Key(unique)).second) {
            ++next;
            return unique;
        }
    }
}

}  // namespace lumitel::project
