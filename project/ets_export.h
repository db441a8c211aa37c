#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumitel::project {

// One group address of a building project's export, its texts in UTF-8.
struct EtsGroupAddress {
    std::string name;
    std::vector<std::string> ranges;  // names of the main and middle groups holding it
    std::uint16_t address = 0;
    std::string addressText;                  // "1/2/3", "1/515" or "1/2/3" for a free-level number
    std::vector<std::string> datapointTypes;  // as written; a group address's own comes last
    std::size_t line = 0;                     // the CSV record or XML element
};

struct EtsExport {
    std::string layout;    // "CSV 1/1", "CSV 3/1", "CSV 3/3" or "XML"
    std::string encoding;  // "UTF-8", "UTF-8 with BOM", "UTF-16LE", "UTF-16BE", "Windows-1252"
    std::vector<EtsGroupAddress> addresses;
};

// The bytes of a file in UTF-8: UTF-16 and UTF-8 by their byte-order mark;
// without one, UTF-8 when the bytes are valid UTF-8 (or an XML declaration
// says so), else Windows-1252.
std::optional<std::string> DecodeExportText(std::string_view bytes, std::string& encoding,
                                            std::string& error);

// No group address export comes near this; a larger file is refused
// unread, by both front ends, so that it cannot exhaust the memory of a
// 32-bit process.
inline constexpr std::uint64_t MaxExportBytes = std::uint64_t{256} << 20;

// A group address export, CSV in any of its three layouts or XML. Fails
// with the line (and for XML the element) of the first problem: nothing of
// a file that is not read whole is given.
std::optional<EtsExport> ReadEtsExport(std::string_view bytes, std::string& error);

// "1/2/3", "1/515" or a plain number (main * 2048 + middle * 256 + sub) into
// the group address word; none when it is none of these or out of range.
std::optional<std::uint16_t> ParseExportAddress(std::string_view text);

}  // namespace lumitel::project
