#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "telegram/eis_catalogue.h"

namespace lumitel {

// A datapoint type as a building project names it: main type 9 and subtype
// 1 for DPST-9-1 (9.001); no subtype for a main type alone (DPT-9).
struct DatapointType {
    int main = 0;
    std::optional<int> sub;

    friend bool operator==(const DatapointType&, const DatapointType&) = default;
};

// "DPST-9-1", "DPT-9", "9.001", "9.1" or "9"; blanks around it are allowed,
// case is ignored. Nothing else is read as a datapoint type.
std::optional<DatapointType> ParseDatapointType(std::string_view text);

// "9.001", or "9.*" for a main type alone.
std::string DatapointTypeText(const DatapointType& type);

// One row of the table: the EIS type of the dialog's list that sends the
// same bits as the datapoint type for the value given.
struct DatapointMapping {
    int main;
    int sub;  // AnySubtype: the main type alone
    std::uint32_t eisType;
    // For a main-type row: whether a subtype that has no row of its own is
    // served by it too (where the main type alone decides the bits and the
    // value is read alike for every subtype).
    bool coversSubtypes;
    std::string_view meaning;  // English, UTF-8, as the datapoint type's own name
    // One-bit types: the words for the values 0 and 1; empty for the others,
    // whose values are given by the user.
    std::string_view zero;
    std::string_view one;
};

inline constexpr int AnySubtype = -1;

// What a main type's row serves, as the type lists note it after the
// meaning, UTF-8: " (DPT-9 and every 9.x not listed)" or " (DPT-9 alone)";
// empty for a subtype's row.
std::string MappingScopeText(const DatapointMapping& row, TextLanguage language);

std::span<const DatapointMapping> DatapointMappings();

// The values a datapoint type's own definition allows, in its unit: what a
// project's values for it may be (0 to 100 for 5.001, -128 to 127 for 6.x,
// -273 to the format's largest for 9.001). Scene control (18.x) allows two
// runs: the scene numbers 0 to 63, and 128 to 191 to learn them.
struct ValueSpan {
    double low = 0;
    double high = 0;
};
struct DatapointRange {
    ValueSpan first;
    std::optional<ValueSpan> second;

    bool Holds(double value) const;
};
DatapointRange RangeOfDatapoint(const DatapointMapping& row);

// "0 to 100", "0 to 63 or 128 to 191", "-671088.64 to 670760.96".
std::string DatapointRangeText(const DatapointRange& range);

// The row that serves a datapoint type: its own row, else its main type's
// row when that covers the subtypes, else none.
const DatapointMapping* FindDatapointMapping(const DatapointType& type);

}  // namespace lumitel
