#pragma once

#include <istream>

#include "cli/encode_command.h"

namespace lumitel::cli {

// The batch pipeline on a CSV text (header group_address,type,value and
// the optional columns), with batch's options: writes the rows with their
// summary and code to stdout, reports bad rows on stderr. Returns the exit
// code: 0 done, 1 bad rows, 2 bad options.
int RunBatchStream(std::istream& input, const EncodeOptions& options);

}  // namespace lumitel::cli
