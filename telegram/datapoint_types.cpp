/*
 * Reads datapoint type names as building projects write them and maps them to the EIS types that
 * send the same bits. ParseDatapointType yields a main type and an optional subtype,
 * FindDatapointMapping looks them up in the constant table, and the row found gives its value
 * range through RangeOfDatapoint. AnySubtype both marks a main type's own row and stands in for a
 * missing subtype in the lookup, so the two match directly. The remaining functions write types,
 * scopes and ranges as text.
 */
#include "telegram/datapoint_types.h"

#include "telegram/text_format.h"

namespace lumitel {

namespace {

// Every EIS 5 type sends the same two-byte float; where no EIS 5 type has
// the datapoint type's unit, 5001 stands for them all.
constexpr DatapointMapping Mappings[] = {
    // One bit: 0010 sends the bit as given. 0070 and 0071 send 0 whatever
    // the value, so they serve no datapoint type.
    {1, AnySubtype, 0x10, true, "1-bit", "0", "1"},
    {1, 1, 0x10, false, "Switch", "off", "on"},
    {1, 2, 0x10, false, "Boolean", "false", "true"},
    {1, 3, 0x10, false, "Enable", "disable", "enable"},
    {1, 4, 0x10, false, "Ramp", "no ramp", "ramp"},
    {1, 5, 0x10, false, "Alarm", "no alarm", "alarm"},
    {1, 6, 0x10, false, "Binary value", "low", "high"},
    {1, 7, 0x10, false, "Step", "decrease", "increase"},
    {1, 8, 0x10, false, "Up/Down", "up", "down"},
    {1, 9, 0x10, false, "Open/Close", "open", "close"},
    {1, 10, 0x10, false, "Start", "stop", "start"},
    {1, 11, 0x10, false, "State", "inactive", "active"},
    {1, 12, 0x10, false, "Invert", "not inverted", "inverted"},
    {1, 13, 0x10, false, "Dim send style", "start/stop", "cyclically"},
    {1, 14, 0x10, false, "Input source", "fixed", "calculated"},
    {1, 15, 0x10, false, "Reset", "no action", "reset"},
    {1, 16, 0x10, false, "Acknowledge", "no action", "acknowledge"},
    {1, 17, 0x10, false, "Trigger", "trigger 0", "trigger 1"},
    {1, 18, 0x10, false, "Occupancy", "not occupied", "occupied"},
    {1, 19, 0x10, false, "Window/Door", "closed", "open"},
    {1, 21, 0x10, false, "Logical function", "OR", "AND"},
    {1, 22, 0x10, false, "Scene A/B", "scene A", "scene B"},
    {1, 23, 0x10, false, "Shutter/Blinds mode", "only up/down", "up/down and step/stop"},
    {1, 24, 0x10, false, "Day/Night", "day", "night"},
    {1, 100, 0x10, false, "Heat/Cool", "cooling", "heating"},
    // Four bits: control bit and step code, sent as the number given.
    {3, AnySubtype, 0x20, true, "3-bit controlled", "", ""},
    {3, 7, 0x20, false, "Dimming control", "", ""},
    {3, 8, 0x20, false, "Blind control", "", ""},
    // One byte. 6001 and 6003 scale as 5.001 and 5.003 do (truncating).
    {5, AnySubtype, 0x6100, false, "8-bit unsigned value", "", ""},
    {5, 1, 0x6001, false, "Scaling [%]", "", ""},
    {5, 3, 0x6003, false, "Angle [°]", "", ""},
    {5, 4, 0x6100, false, "Percent (0..255) [%]", "", ""},
    {5, 5, 0x6100, false, "Decimal factor", "", ""},
    {5, 6, 0x6100, false, "Tariff", "", ""},
    {5, 10, 0x6100, false, "Counter pulses", "", ""},
    {6, AnySubtype, 0x6101, false, "8-bit signed value", "", ""},
    {6, 1, 0x6101, false, "Percent (-128..127) [%]", "", ""},
    {6, 10, 0x6101, false, "Counter pulses (-128..127)", "", ""},
    // Two bytes, unsigned and signed. The subtypes counted in 10 ms or
    // 100 ms steps are not here: the number sent is not the value given.
    {7, AnySubtype, 0x10000, false, "2-byte unsigned value", "", ""},
    {7, 1, 0x10000, false, "Pulses", "", ""},
    {7, 2, 0x10000, false, "Time period [ms]", "", ""},
    {7, 5, 0x10000, false, "Time period [s]", "", ""},
    {7, 6, 0x10000, false, "Time period [min]", "", ""},
    {7, 7, 0x10000, false, "Time period [h]", "", ""},
    {7, 11, 0x10000, false, "Length [mm]", "", ""},
    {7, 12, 0x10000, false, "Current [mA]", "", ""},
    {7, 13, 0x10000, false, "Brightness [lx]", "", ""},
    {7, 600, 0x10000, false, "Colour temperature [K]", "", ""},
    {8, AnySubtype, 0x10001, false, "2-byte signed value", "", ""},
    {8, 1, 0x10001, false, "Pulses difference", "", ""},
    {8, 2, 0x10001, false, "Time lag [ms]", "", ""},
    {8, 5, 0x10001, false, "Time lag [s]", "", ""},
    {8, 6, 0x10001, false, "Time lag [min]", "", ""},
    {8, 7, 0x10001, false, "Time lag [h]", "", ""},
    {8, 11, 0x10001, false, "Rotation angle [°]", "", ""},
    {8, 12, 0x10001, false, "Length [m]", "", ""},
    // Two-byte float, the same format as EIS 5 for every subtype.
    {9, AnySubtype, 0x5001, true, "2-byte float value", "", ""},
    {9, 1, 0x5001, false, "Temperature [°C]", "", ""},
    {9, 2, 0x5002, false, "Temperature difference [K]", "", ""},
    {9, 3, 0x5003, false, "Kelvin per hour [K/h]", "", ""},
    {9, 4, 0x5004, false, "Lux [lx]", "", ""},
    {9, 5, 0x5005, false, "Wind speed [m/s]", "", ""},
    {9, 6, 0x5006, false, "Pressure [Pa]", "", ""},
    {9, 7, 0x5001, false, "Humidity [%]", "", ""},
    {9, 8, 0x5001, false, "Air quality [ppm]", "", ""},
    {9, 10, 0x5010, false, "Time [s]", "", ""},
    {9, 11, 0x5011, false, "Time [ms]", "", ""},
    {9, 20, 0x5020, false, "Voltage [mV]", "", ""},
    {9, 21, 0x5021, false, "Current [mA]", "", ""},
    {9, 24, 0x5001, false, "Power [kW]", "", ""},
    {9, 28, 0x5001, false, "Wind speed [km/h]", "", ""},
    // One byte sent as the number given: scene number, scene control
    // (bit 7 learns), the 8-bit enumerations such as the HVAC mode.
    {17, AnySubtype, 0x6100, true, "Scene number", "", ""},
    {18, AnySubtype, 0x6100, true, "Scene control", "", ""},
    {20, AnySubtype, 0x6100, true, "8-bit enumeration", "", ""},
};

// Decimal digits, at most six of them, and nothing before them.
std::optional<int> TakeNumber(std::string_view& text) {
    // On failure the text is left as it was, since the digits are removed only at the end. Leading
    // zeros count as digits but add no value, so 9.001 and 9.1 give the same subtype 1.
    std::size_t length = 0;
    int value = 0;
    while (length < text.size() && text[length] >= '0' && text[length] <= '9') {
        // Reached on a seventh digit: 123456 is read, 1234567 refused. The value stays at 999999
        // or less and cannot overflow the int.
        if (length == 6) return std::nullopt;
        value = value * 10 + (text[length] - '0');
        ++length;
    }
    if (length == 0) return std::nullopt;
    text.remove_prefix(length);
    return value;
}

}  // namespace

std::optional<DatapointType> ParseDatapointType(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // The spelling fixes what may follow the main number: a bare type takes a dot and a subtype or
    // nothing, DPST- needs a dash and a subtype, DPT- takes no subtype. So DPST-9-1 and 9.001 both
    // give 9 and 1, while DPST-9, DPT-9.001 and 9-1 are refused.
    char separator = '.';
    bool needsSub = false, forbidsSub = false;
    if (StartsWithNoCase(text, "dpst-")) {
        text.remove_prefix(5);
        separator = '-';
        needsSub = true;
    } else if (StartsWithNoCase(text, "dpt-")) {
        text.remove_prefix(4);
        forbidsSub = true;
    }
    DatapointType type;
    std::optional<int> main = TakeNumber(text);
    if (!main) return std::nullopt;
    type.main = *main;
    if (!text.empty()) {
        if (forbidsSub || text.front() != separator) return std::nullopt;
        text.remove_prefix(1);
        type.sub = TakeNumber(text);
        // Anything left after the subtype refuses the whole text, so 9.1.2 and 9.1x give nothing,
        // and neither does a dot with no digits after it.
        if (!type.sub || !text.empty()) return std::nullopt;
    } else if (needsSub) {
        return std::nullopt;
    }
    return type;
}

std::string DatapointTypeText(const DatapointType& type) {
    std::string text = std::to_string(type.main) + '.';
    if (!type.sub) return text + '*';
    std::string sub = std::to_string(*type.sub);
    // Pads to three digits: 1 becomes 001, 600 stays, and a longer subtype is written in full.
    if (sub.size() < 3) sub.insert(0, 3 - sub.size(), '0');
    return text + sub;
}

std::string MappingScopeText(const DatapointMapping& row, TextLanguage language) {
    if (row.sub != AnySubtype) return {};
    const bool german = language == TextLanguage::German;
    const std::string main = std::to_string(row.main);
    if (!row.coversSubtypes) return " (DPT-" + main + (german ? " allein)" : " alone)");
    // C3 BC is ü in UTF-8. The escape ends before the h because that is no hex digit; a letter
    // from a to f there would be taken into it.
    return german ? " (DPT-" + main + " und jeder nicht aufgef\xC3\xBChrte " + main + ".x)"
                  : " (DPT-" + main + " and every " + main + ".x not listed)";
}

std::span<const DatapointMapping> DatapointMappings() { return Mappings; }

bool DatapointRange::Holds(double value) const {
    // Both ends belong to the span. NaN fails each comparison, so no range holds it; for scene
    // control, 64 to 127 falls between the two spans and is refused too.
    auto in = [value](const ValueSpan& span) { return value >= span.low && value <= span.high; };
    return in(first) || (second && in(*second));
}

DatapointRange RangeOfDatapoint(const DatapointMapping& row) {
    auto Only = [](double low, double high) { return DatapointRange{{low, high}, std::nullopt}; };
    // The two-byte float's extremes: mantissa -2048 and 2047 at exponent 15.
    constexpr double FloatLow = -671088.64, FloatHigh = 670760.96;
    // A main type's own row carries AnySubtype, matches none of the subtype tests below and takes
    // the last range of its case: 5.* allows 0 to 255, where 5.001 stops at 100.
    switch (row.main) {
        case 1:
            return Only(0, 1);
        case 3:  // a control bit and a three-bit step code
            return Only(0, 15);
        case 5:
            if (row.sub == 1) return Only(0, 100);
            if (row.sub == 3) return Only(0, 360);
            if (row.sub == 6) return Only(0, 254);  // 255 is no tariff
            return Only(0, 255);
        case 6:
            return Only(-128, 127);
        case 7:
            return Only(0, 65535);
        case 8:
            return Only(-32768, 32767);
        case 9:
            // Quantities that cannot be negative start at 0, temperatures at
            // absolute zero; the rest take the format's whole range.
            if (row.sub == 1) return Only(-273, FloatHigh);
            if (row.sub == 4 || row.sub == 5 || row.sub == 6 || row.sub == 7 || row.sub == 8 ||
                row.sub == 28) {
                return Only(0, FloatHigh);
            }
            return Only(FloatLow, FloatHigh);
        case 17:
            return Only(0, 63);
        case 18:  // bit 7 learns the scene, bit 6 is reserved
            return {{0, 63}, ValueSpan{128, 191}};
        // Of the table's main types only 20 has no case of its own and ends here.
        default:
            return Only(0, 255);
    }
}

std::string DatapointRangeText(const DatapointRange& range) {
    auto number = [](double value) {
        // Whole numbers as such, the float's extremes with their two decimals.
        char text[32];
        // The cast drops the fraction, so equality afterwards means a whole number. The value must
        // fit a long long; the ranges built above stay below 700000 in size.
        const long long whole = static_cast<long long>(value);
        if (static_cast<double>(whole) == value) return DecimalText(whole);
        // Half a unit is added away from zero before the cut, since -671088.64 * 100 may land just
        // beside -67108864.
        const long long hundredths = static_cast<long long>(value * 100 + (value < 0 ? -0.5 : 0.5));
        std::string out = DecimalText(hundredths / 100);
        // Division cuts toward zero, so -0.5 gives -50 hundredths and a whole part of 0, which has
        // lost its sign. Putting the minus back gives -0.50.
        if (hundredths < 0 && hundredths / 100 == 0) out.insert(0, 1, '-');
        // The remainder of a negative number is negative in C++, so the sign is dropped first:
        // -67108864 leaves 64, for the text -671088.64.
        char* end = WriteDecimal(text, (hundredths < 0 ? -hundredths : hundredths) % 100, 2);
        return out.append(1, '.').append(text, end);
    };
    std::string text = number(range.first.low);
    text.append(" to ").append(number(range.first.high));
    if (range.second) {
        text.append(" or ").append(number(range.second->low));
        text.append(" to ").append(number(range.second->high));
    }
    return text;
}

const DatapointMapping* FindDatapointMapping(const DatapointType& type) {
    // Parsed subtypes are never negative, so AnySubtype cannot be mistaken for one.
    const int sub = type.sub.value_or(AnySubtype);
    const DatapointMapping* mainRow = nullptr;
    for (const DatapointMapping& row : Mappings) {
        if (row.main != type.main) continue;
        if (row.sub == sub) return &row;
        // Only remembered, as the subtype's own row may still follow and goes first.
        if (row.sub == AnySubtype) mainRow = &row;
    }
    // 9.27 has no row and is served by that of 9.* with EIS type 5001, whereas 5.2 gets none,
    // because the row of main type 5 does not cover its subtypes. DPT-5 does not come this far:
    // its AnySubtype matches that row in the loop.
    return mainRow != nullptr && mainRow->coversSubtypes ? mainRow : nullptr;
}

}  // namespace lumitel
