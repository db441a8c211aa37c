/*
 * Pins how text is made fit for a single terminal line: control characters and bytes that form no
 * valid UTF-8 come out as \xNN, other text stays as it is, and a streamed message gets the same
 * treatment.
 */
#include "cli/console.h"

#include <gtest/gtest.h>

#include <sstream>

namespace lumitel::cli {
namespace {

TEST(OneLine, ControlsAndBytesOfNoUtf8ShowAsHex) {
    // Some literals are split after a hex escape because \x takes in each hex digit that follows:
    // \xBC directly before "che" would swallow the c.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"plain text 1/2/3", "plain text 1/2/3"},
        {"K\xC3\xBC"
         "che \xE2\x82\xAC \xF0\x9F\x92\xA1",
         "K\xC3\xBC"
         "che \xE2\x82\xAC \xF0\x9F\x92\xA1"},
        {"a\nb\r\tc", "a\\x0Ab\\x0D\\x09c"},
        {"\x1B[31mred\x1B[0m", "\\x1B[31mred\\x1B[0m"},
        {"\x7F", "\\x7F"},
        {"\xC2\x9B"
         "31m \xC2\x85 \xC2\xA0",
         "\\xC2\\x9B31m \\xC2\\x85 \xC2\xA0"},  // C1; a no-break space stays
        {"line\xE2\x80\xA8sep\xE2\x80\xA9", "line\\xE2\\x80\\xA8sep\\xE2\\x80\\xA9"},
        {"\xFF\xC3", "\\xFF\\xC3"},
        {std::string_view("nul\0!", 5), "nul\\x00!"},
        {"back\\slash", "back\\slash"},
    };
    for (const auto& [text, line] : cases) EXPECT_EQ(OneLine(text), line) << text;
}

TEST(Message, WritesOneLineWhenTheStatementEnds) {
    std::ostringstream out;
    Message(out) << "lumitel-cli batch: line " << 3 << ": type '"
                 << "1\n2"
                 << "'";
    EXPECT_EQ(out.str(), "lumitel-cli batch: line 3: type '1\\x0A2'\n");
}

}  // namespace
}  // namespace lumitel::cli
