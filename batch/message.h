#pragma once

#include <ostream>
#include <sstream>

namespace lumitel {

// One message line: what is written to it goes out as OneLine, and its line
// end, when the statement ends, so that every message is one line whatever
// input it echoes.
//   Message(std::cerr) << "lumitel-cli batch: line " << line << ": " << what;
class Message {
public:
    explicit Message(std::ostream& out) : m_out(out) {}
    ~Message();
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
    template <typename Part>
    Message& operator<<(const Part& part) {
        m_text << part;
        return *this;
    }

private:
    std::ostream& m_out;
    std::ostringstream m_text;
};

}  // namespace lumitel
