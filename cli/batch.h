#pragma once

#include <istream>

#include "batch/batch.h"

namespace lumitel::cli {

// The batch pipeline with the output on stdout, as bytes.
int RunBatchRowsToStdout(std::istream& in, const BatchOptions& options);

}  // namespace lumitel::cli
