#pragma once

#include <string>

#include "pronto/code_reading.h"

namespace lumitel::cli {

// An SVG picture of a code: the carrier on and off over time in
// milliseconds, each frame marked with its byte and what it carries. The
// frames are those read, so a code that is no telegram shows as far as it
// goes, with the place where it fails.
std::string PlotSvg(const TelegramReading& reading, int gaDual);

}  // namespace lumitel::cli
