#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "csv/csv.h"
#include "pronto/pronto_variant.h"

namespace lumitel {

// The CSV rows of telegrams that batch reads and writes and ccf batch
// reads, by one rule, so that batch's output feeds ccf batch as it is.
enum class RowColumn { GroupAddress, Type, Value, Variant, Repeat, Name, Button, Code, Summary };

inline constexpr std::array<std::string_view, 9> RowColumnNames{
    "group_address", "type", "value", "variant", "repeat", "name", "button", "code", "summary"};

// Where each named column stands; every other column passes through.
struct RowHeader {
    std::array<int, RowColumnNames.size()> at{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::size_t width = 0;  // the fields of the header row, which every row must have
    int operator[](RowColumn column) const { return at[static_cast<std::size_t>(column)]; }
    bool Has(RowColumn column) const { return (*this)[column] >= 0; }
};

// Columns are found by their names, blanks around them ignored. A name
// given twice is an error: which of the two counts would be a guess.
std::optional<RowHeader> ReadRowHeader(const std::vector<std::string>& fields, std::string& error);

// A row's own type, variant and repetition; an empty or absent variant or
// repeat field leaves the options' value.
struct RowTelegram {
    std::uint32_t type = 0;
    std::string_view typeText;  // as written, without the blanks around it
    ProntoVariant variant = ProntoVariant::Standard;
    bool repetition = false;
};

// type: hexadecimal as the dialog's list shows it ("0x" allowed); variant:
// standard or ng, in any case; repeat: 0 or 1. The error names the field.
std::optional<RowTelegram> ReadRowTelegram(const std::vector<std::string>& fields,
                                           const RowHeader& header, ProntoVariant variant,
                                           bool repetition, std::string& error);

// Records of a CSV with a header row: blank lines are passed over, and a
// row with another number of fields than the header is malformed.
class RowReader {
public:
    explicit RowReader(std::istream& in) : m_csv(in) {}

    // The header row's record; false when the input is empty or unreadable.
    bool Header(CsvRecord& record);

    // The next row; false at the end or when a read failed (Failed()).
    bool Next(CsvRecord& record);

    bool Failed() const { return m_csv.Failed(); }
    std::size_t Line() const { return m_csv.Line(); }

private:
    CsvReader m_csv;
    std::size_t m_width = 0;
};

}  // namespace lumitel
