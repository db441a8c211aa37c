#pragma once

#include <string>
#include <vector>

#include "telegram/telegram.h"
#include "telegram/value_conversion.h"

namespace lumitel::cli {

// What a telegram's data means, one entry for each run of offered types of
// its bit size that read the word alike.
struct MeaningGroup {
    ValueConversion conversion;
    std::string value;  // "20.5", "49.8 %", "on"; empty when the value is ignored
    std::string types;  // "5001 °C, 5002 K, ..."
    std::string typed;  // "typed: 20.5", "any typed value", "no typed value gives this word"
};

std::vector<MeaningGroup> MeaningGroups(const Telegram& telegram);

// "EIS 5 float 20.5"
std::string MeaningText(const MeaningGroup& group);

}  // namespace lumitel::cli
