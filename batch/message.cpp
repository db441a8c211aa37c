#include "batch/message.h"

#include "telegram/text_encoding.h"

namespace lumitel {

Message::~Message() {
    // Nothing escapes a destructor; a message that cannot be made is lost.
    try {
        m_out << OneLine(m_text.str()) << '\n';
    } catch (...) {
    }
}

}  // namespace lumitel
