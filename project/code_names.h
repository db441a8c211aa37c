#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace lumitel::project {

// A code's name from a project's texts (UTF-8): one printable line without
// the characters that separate or comment in the text formats a name goes
// into (, ; " ' ` \ | = # and controls), runs of blanks made one, trimmed;
// "code" when nothing is left.
std::string CleanCodeName(std::string_view text);

// Names made unique: a name already taken (case ignored) gets " 2", " 3"...
// Names for the formats that name codes (lirc, flipper, esphome) are told
// apart as those forms tell them (CodeNameKey) and get "_2", "_3"..., so
// that they stay valid and unique there.
class UniqueNames {
public:
    explicit UniqueNames(bool documentNames = false) : m_documentNames(documentNames) {}
    std::string Take(const std::string& name);

private:
    std::string Key(std::string_view name) const;

    bool m_documentNames;
    std::unordered_set<std::string> m_taken;
    std::unordered_map<std::string, int> m_next;  // per name: the number to try next
};

}  // namespace lumitel::project
