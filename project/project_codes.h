#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch.h"
#include "project/ets_export.h"
#include "telegram/datapoint_types.h"

namespace lumitel::project {

// The values a datapoint type's codes are made for, as given.
struct ValueList {
    DatapointType type;
    std::vector<std::string> values;
};

// One type's list as typed, "0,50,100": 0 or 1 for a one-bit type, whole
// numbers for the integer types, decimals with '.' (and an exponent) for
// EIS 5. Fails with what is wrong with the first bad value ("'2x' is not a
// number (with '.' for decimals)").
std::optional<std::vector<std::string>> ParseValueList(const DatapointMapping& mapping,
                                                       std::string_view text, std::string& error);

// The --values options, DPT=LIST each, every type at most once; the error
// names the option.
std::optional<std::vector<ValueList>> ParseValueOptions(const std::vector<std::string>& options,
                                                        std::string& error);

// The values of a datapoint type: its own list, else its main type's.
const ValueList* ValuesFor(const std::vector<ValueList>& lists, const DatapointType& type);

// A main group, main/middle group or one address: as many parts as given.
struct AddressRange {
    std::vector<int> parts;
};

// The --range options; the error names the option.
std::optional<std::vector<AddressRange>> ParseRanges(const std::vector<std::string>& options,
                                                     std::string& error);

struct CodeRowOptions {
    std::vector<ValueList> values;
    // Group addresses whose name, or a group's name above them, holds one
    // of these (ASCII case ignored); none: every address.
    std::vector<std::string> match;
    std::vector<AddressRange> ranges;  // none: every address
    // Names valid for the formats that name codes (lirc, flipper, esphome)
    // and unique in that form.
    bool documentNames = false;
};

// One code of the project: a group address and one of its values.
struct CodeRow {
    std::string name;          // cleaned and unique
    std::string groupAddress;  // as the batch input takes it: "1/2/3" or "1/515"
    std::string type;          // the EIS type code as the list shows it: "0010"
    std::string value;         // as typed in the dialog: "1", "21.5"
    std::uint16_t address = 0;
    std::uint32_t eisType = 0;
    DatapointType datapointType;
    std::size_t addressIndex = 0;  // into EtsExport::addresses
};

// A group address that gives no code, and why.
struct SkippedAddress {
    std::size_t line = 0;
    std::string addressText;
    std::string name;
    std::string reason;  // "no datapoint type", "no values given for DPT 5.001 (...)"
};

struct CodeRows {
    std::vector<CodeRow> rows;            // in the export's order, values in the order given
    std::vector<SkippedAddress> skipped;  // of the addresses that pass the filters
};

// The codes that `lumitel-cli ets` makes of an export.
CodeRows MakeCodeRows(const EtsExport& project, const CodeRowOptions& options);

// "line 7, 1/1/4 'Dimmer': no values given for DPT 5.001 (--values
// 5.001=LIST); skipped", as ets reports it.
std::string SkippedText(const SkippedAddress& skipped);

// Why a project gave no code at all.
std::string NoCodesText(std::string_view file, std::size_t addressesRead);

// The datapoint types of the export that an EIS type sends but that have
// no one-bit words, so that their codes need values; each once, by number.
std::vector<DatapointType> TypesTakingValues(const EtsExport& project);

// The rows' codes, written as batch writes them (the CSV with summary and
// code, or one document of named codes): the rows become batch input
// name,group_address,type,value. Returns batch's exit code.
int WriteCodeRows(const std::vector<CodeRow>& rows, const BatchOptions& options,
                  const BatchWriter& write, std::ostream& errors);

}  // namespace lumitel::project
