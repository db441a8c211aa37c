#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/encode_command.h"
#include "pronto/ir_formats.h"

namespace lumitel::cli {

struct BatchOptions {
    CodeSettings settings;
    IrFormat format = IrFormat::Pronto;
    int times = 1;
    std::string command = "batch";  // names the messages: "lumitel-cli batch: line 3: ..."
    std::string input = "-";        // the input's path, for a read that fails
};

// Output goes out through this; false when the write failed.
using BatchWriter = std::function<bool(std::string_view)>;

// The batch pipeline: CSV rows with the columns group_address, type and
// value (and optionally variant, repeat, name) are read from `in`, made
// and written one at a time. Problems go to `errors`, one line each.
// Returns the exit code: 0 done, 1 a bad row or a failed write.
int RunBatchRows(std::istream& in, const BatchOptions& options, const BatchWriter& write,
                 std::ostream& errors);

// The same with the output on stdout, as bytes.
int RunBatchRowsToStdout(std::istream& in, const BatchOptions& options);

// A name for the code of a row without one: address, type and value,
// made valid for the document formats, with the line to keep it unique.
std::string MadeCodeName(std::string_view groupAddress, std::string_view type,
                         std::string_view value, std::size_t line);

}  // namespace lumitel::cli
