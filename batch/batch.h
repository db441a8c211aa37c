#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "pronto/ir_formats.h"
#include "pronto/pronto_variant.h"

namespace lumitel {

// What a code is made with, besides its telegram: the options and the
// settings file come to this.
struct CodeSettings {
    ProntoVariant variant = ProntoVariant::Standard;
    bool repetition = false;
    int gaDual = 0;
    std::string header;
};

struct BatchOptions {
    CodeSettings settings;
    IrFormat format = IrFormat::Pronto;
    int times = 1;
    std::string command = "batch";  // names the messages: "lumitel-cli batch: line 3: ..."
    std::string inputName = "standard input";  // for a read that fails: "'rows.csv'"
};

// Output goes out through this; false when the write failed.
using BatchWriter = std::function<bool(std::string_view)>;

// The batch pipeline: CSV rows with the columns group_address, type and
// value (and optionally variant, repeat, name) are read from `in`, made
// and written one at a time. Problems go to `errors`, one line each.
// Returns the exit code: 0 done, 1 a bad row or a failed write.
int RunBatchRows(std::istream& in, const BatchOptions& options, const BatchWriter& write,
                 std::ostream& errors);

// A name for the code of a row without one: address, type and value,
// made valid for the document formats, with the line to keep it unique.
std::string MadeCodeName(std::string_view groupAddress, std::string_view type,
                         std::string_view value, std::size_t line);

// What the tool says of an address typed beyond its fields (see
// GroupAddressOverflow): "warning: group address '16/2/8': main group 16 is
// beyond 0 to 15; the code sends 00/2/008 instead". The code is made as
// the dialog makes it; the user learns which group it switches.
std::string AddressOverflowText(std::string_view typed, std::string_view overflow,
                                std::uint16_t word, int gaDual);

// A type code as the list shows it: hexadecimal, "0x" allowed, 32 bits at most.
std::optional<std::uint32_t> ParseTypeCode(std::string_view text);

}  // namespace lumitel
