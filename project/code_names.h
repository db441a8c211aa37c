#pragma once

#include <set>
#include <string>
#include <string_view>

namespace lumitel::project {

// A code's name from a project's texts (UTF-8): one printable line without
// the characters that separate or comment in the text formats a name goes
// into (, ; " ' ` \ | = # and controls), runs of blanks made one, trimmed;
// "code" when nothing is left.
std::string CleanCodeName(std::string_view text);

// Names made unique: a name already taken (case ignored) gets " 2", " 3"...
class UniqueNames {
public:
    std::string Take(const std::string& name);

private:
    std::set<std::string> m_taken;
};

}  // namespace lumitel::project
