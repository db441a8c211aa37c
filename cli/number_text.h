#pragma once

#include <string>

namespace lumitel::cli {

// Numbers for people and for SVG, independent of the process locale:
// fixed decimals, never "-0.0"; the shortest text that reads back as the value.
std::string FixedText(double value, int decimals);
std::string ShortestText(double value);

}  // namespace lumitel::cli
