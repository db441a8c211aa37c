/*
 * Puts a telegram's data word into readable text, by the types that could carry it. MeaningGroups
 * walks the readings of ReadTelegramValue in order and merges neighbours of the same conversion;
 * the first reading of a group supplies its value and typed text, and the later ones only add
 * their type codes and units. MeaningText then joins a group's conversion name and value.
 */
#include "cli/meaning.h"

#include "cli/number_text.h"
#include "telegram/composition.h"
#include "telegram/eis_catalogue.h"
#include "telegram/text_format.h"

namespace lumitel::cli {

namespace {

std::string ValueText(const ValueReading& reading) {
    switch (reading.conversion) {
        case ValueConversion::Switch:
            return reading.value != 0 ? "on" : "off";
        case ValueConversion::Eis5Float:
            return ShortestText(reading.value);
        case ValueConversion::Percent:
            return FixedText(reading.value, 1) + " %";
        case ValueConversion::WindDirection:
            // The two bytes are the degree sign in UTF-8.
            return FixedText(reading.value, 1) + "\xC2\xB0";
        case ValueConversion::Ignored:
            return {};
        default:
            return FixedText(reading.value, 0);
    }
}

std::string TypedText(const ValueReading& reading) {
    // Tested first, so that an ignored value is not shown with one typed text as if only that
    // would do.
    if (reading.conversion == ValueConversion::Ignored && !reading.valueText.empty()) {
        return "any typed value";
    }
    if (reading.valueText.empty()) return "no typed value gives this word";
    return "typed: " + reading.valueText;
}

}  // namespace

std::vector<MeaningGroup> MeaningGroups(const Telegram& telegram) {
    std::vector<MeaningGroup> groups;
    std::vector<TypedReading> readings = ReadTelegramValue(telegram);
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const ValueReading& reading = readings[i].reading;
        // Only neighbours are compared: conversions A, A, B, A give three groups, not two. The
        // test for i == 0 comes first because there is no reading before it.
        if (i == 0 || reading.conversion != readings[i - 1].reading.conversion) {
            groups.push_back({reading.conversion, ValueText(reading), {}, TypedText(reading)});
        } else {
            groups.back().types += ", ";
        }
        groups.back().types += TypeCodeText(readings[i].type->code);
        std::string unit = UnitText(readings[i].type->code);
        if (!unit.empty()) groups.back().types += " " + unit;
    }
    return groups;
}

std::string MeaningText(const MeaningGroup& group) {
    std::string text(ValueConversionName(group.conversion));
    if (!group.value.empty()) text += " " + group.value;
    return text;
}

}  // namespace lumitel::cli
