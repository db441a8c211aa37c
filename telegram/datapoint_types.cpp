#include "telegram/datapoint_types.h"

namespace lumitel {

namespace {

// Every EIS 5 type sends the same two-byte float; where no EIS 5 type has
// the datapoint type's unit, 5001 stands for them all.
constexpr DatapointMapping Mappings[] = {
    // One bit: 0010 sends the bit as given. 0070 and 0071 send 0 whatever
    // the value, so they serve no datapoint type.
    {1, AnySubtype, 0x10, "1-bit", "0", "1", true},
    {1, 1, 0x10, "Switch", "off", "on", false},
    {1, 2, 0x10, "Boolean", "false", "true", false},
    {1, 3, 0x10, "Enable", "disable", "enable", false},
    {1, 4, 0x10, "Ramp", "no ramp", "ramp", false},
    {1, 5, 0x10, "Alarm", "no alarm", "alarm", false},
    {1, 6, 0x10, "Binary value", "low", "high", false},
    {1, 7, 0x10, "Step", "decrease", "increase", false},
    {1, 8, 0x10, "Up/Down", "up", "down", false},
    {1, 9, 0x10, "Open/Close", "open", "close", false},
    {1, 10, 0x10, "Start", "stop", "start", false},
    {1, 11, 0x10, "State", "inactive", "active", false},
    {1, 12, 0x10, "Invert", "not inverted", "inverted", false},
    {1, 13, 0x10, "Dim send style", "start/stop", "cyclically", false},
    {1, 14, 0x10, "Input source", "fixed", "calculated", false},
    {1, 15, 0x10, "Reset", "no action", "reset", false},
    {1, 16, 0x10, "Acknowledge", "no action", "acknowledge", false},
    {1, 17, 0x10, "Trigger", "trigger 0", "trigger 1", false},
    {1, 18, 0x10, "Occupancy", "not occupied", "occupied", false},
    {1, 19, 0x10, "Window/Door", "closed", "open", false},
    {1, 21, 0x10, "Logical function", "OR", "AND", false},
    {1, 22, 0x10, "Scene A/B", "scene A", "scene B", false},
    {1, 23, 0x10, "Shutter/Blinds mode", "only up/down", "up/down and step/stop", false},
    {1, 24, 0x10, "Day/Night", "day", "night", false},
    {1, 100, 0x10, "Heat/Cool", "cooling", "heating", false},
    // Four bits: control bit and step code, sent as the number given.
    {3, AnySubtype, 0x20, "3-bit controlled", "", "", true},
    {3, 7, 0x20, "Dimming control", "", "", false},
    {3, 8, 0x20, "Blind control", "", "", false},
    // One byte. 6001 and 6003 scale as 5.001 and 5.003 do (truncating).
    {5, AnySubtype, 0x6100, "8-bit unsigned value", "", "", false},
    {5, 1, 0x6001, "Scaling [%]", "", "", false},
    {5, 3, 0x6003, "Angle [°]", "", "", false},
    {5, 4, 0x6100, "Percent (0..255) [%]", "", "", false},
    {5, 5, 0x6100, "Decimal factor", "", "", false},
    {5, 6, 0x6100, "Tariff", "", "", false},
    {5, 10, 0x6100, "Counter pulses", "", "", false},
    {6, AnySubtype, 0x6101, "8-bit signed value", "", "", false},
    {6, 1, 0x6101, "Percent (-128..127) [%]", "", "", false},
    {6, 10, 0x6101, "Counter pulses (-128..127)", "", "", false},
    // Two bytes, unsigned and signed. The subtypes counted in 10 ms or
    // 100 ms steps are not here: the number sent is not the value given.
    {7, AnySubtype, 0x10000, "2-byte unsigned value", "", "", false},
    {7, 1, 0x10000, "Pulses", "", "", false},
    {7, 2, 0x10000, "Time period [ms]", "", "", false},
    {7, 5, 0x10000, "Time period [s]", "", "", false},
    {7, 6, 0x10000, "Time period [min]", "", "", false},
    {7, 7, 0x10000, "Time period [h]", "", "", false},
    {7, 11, 0x10000, "Length [mm]", "", "", false},
    {7, 12, 0x10000, "Current [mA]", "", "", false},
    {7, 13, 0x10000, "Brightness [lx]", "", "", false},
    {7, 600, 0x10000, "Colour temperature [K]", "", "", false},
    {8, AnySubtype, 0x10001, "2-byte signed value", "", "", false},
    {8, 1, 0x10001, "Pulses difference", "", "", false},
    {8, 2, 0x10001, "Time lag [ms]", "", "", false},
    {8, 5, 0x10001, "Time lag [s]", "", "", false},
    {8, 6, 0x10001, "Time lag [min]", "", "", false},
    {8, 7, 0x10001, "Time lag [h]", "", "", false},
    {8, 11, 0x10001, "Rotation angle [°]", "", "", false},
    {8, 12, 0x10001, "Length [m]", "", "", false},
    // Two-byte float, the same format as EIS 5 for every subtype.
    {9, AnySubtype, 0x5001, "2-byte float value", "", "", true},
    {9, 1, 0x5001, "Temperature [°C]", "", "", false},
    {9, 2, 0x5002, "Temperature difference [K]", "", "", false},
    {9, 3, 0x5003, "Kelvin per hour [K/h]", "", "", false},
    {9, 4, 0x5004, "Lux [lx]", "", "", false},
    {9, 5, 0x5005, "Wind speed [m/s]", "", "", false},
    {9, 6, 0x5006, "Pressure [Pa]", "", "", false},
    {9, 7, 0x5001, "Humidity [%]", "", "", false},
    {9, 8, 0x5001, "Air quality [ppm]", "", "", false},
    {9, 10, 0x5010, "Time [s]", "", "", false},
    {9, 11, 0x5011, "Time [ms]", "", "", false},
    {9, 20, 0x5020, "Voltage [mV]", "", "", false},
    {9, 21, 0x5021, "Current [mA]", "", "", false},
    {9, 24, 0x5001, "Power [kW]", "", "", false},
    {9, 28, 0x5001, "Wind speed [km/h]", "", "", false},
    // One byte sent as the number given: scene number, scene control
    // (bit 7 learns), the 8-bit enumerations such as the HVAC mode.
    {17, AnySubtype, 0x6100, "Scene number", "", "", true},
    {18, AnySubtype, 0x6100, "Scene control", "", "", true},
    {20, AnySubtype, 0x6100, "8-bit enumeration", "", "", true},
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Lower(text[i]) != prefix[i]) return false;
    }
    return true;
}

// Decimal digits, at most six of them, and nothing before them.
std::optional<int> TakeNumber(std::string_view& text) {
    std::size_t length = 0;
    int value = 0;
    while (length < text.size() && text[length] >= '0' && text[length] <= '9') {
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
    if (sub.size() < 3) sub.insert(0, 3 - sub.size(), '0');
    return text + sub;
}

std::span<const DatapointMapping> DatapointMappings() { return Mappings; }

const DatapointMapping* FindDatapointMapping(const DatapointType& type) {
    const int sub = type.sub.value_or(AnySubtype);
    const DatapointMapping* mainRow = nullptr;
    for (const DatapointMapping& row : Mappings) {
        if (row.main != type.main) continue;
        if (row.sub == sub) return &row;
        if (row.sub == AnySubtype) mainRow = &row;
    }
    return mainRow != nullptr && mainRow->coversSubtypes ? mainRow : nullptr;
}

}  // namespace lumitel
