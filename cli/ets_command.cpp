#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/code_names.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/csv.h"
#include "cli/encode_command.h"
#include "cli/ets_export.h"
#include "cli/text.h"
#include "telegram/datapoint_types.h"
#include "telegram/eis_catalogue.h"
#include "telegram/text_encoding.h"
#include "telegram/value_conversion.h"

namespace lumitel::cli {

namespace {

constexpr std::string_view Prefix = "lumitel-cli ets: ";

struct EtsArguments {
    EncodeOptions options;
    FormatOptions format;
    std::string file;
    bool types = false;
    std::vector<std::string> values;
    std::vector<std::string> match;
    std::vector<std::string> range;
};

// A number as the value of a telegram: sign, digits, and for the float
// types a fraction and an exponent. The core would read "2x" as 2, but a
// typing slip in a list of values is better refused than sent.
bool IsNumber(std::string_view text, bool fraction) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (fraction && i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (fraction && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        std::size_t exponent = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++exponent;
        if (exponent == 0) return false;
    }
    return i == text.size();
}

struct ValueList {
    DatapointType type;
    std::vector<std::string> values;
};

std::optional<std::vector<ValueList>> ParseValueOptions(const std::vector<std::string>& options,
                                                        std::string& error) {
    std::vector<ValueList> lists;
    for (const std::string& option : options) {
        std::size_t equals = option.find('=');
        std::optional<DatapointType> type;
        if (equals != std::string::npos) type = ParseDatapointType(option.substr(0, equals));
        if (!type) {
            error = "--values '" + option + "': expected DPT=LIST, e.g. 9.001=19,21,23";
            return std::nullopt;
        }
        const std::string dpt = DatapointTypeText(*type);
        const DatapointMapping* mapping = FindDatapointMapping(*type);
        if (mapping == nullptr) {
            error = "--values " + dpt;
            error += ": no EIS type of the list sends DPT " + dpt;
            error += " (lumitel-cli ets --types lists those that do)";
            return std::nullopt;
        }
        for (const ValueList& list : lists) {
            if (list.type == *type) {
                error = "--values " + dpt + " is given twice";
                return std::nullopt;
            }
        }
        ValueList& list = lists.emplace_back();
        list.type = *type;
        const bool oneBit = BitSizeOfType(mapping->eisType) == 1;
        const bool fraction = ValueConversionOf(mapping->eisType) == ValueConversion::Eis5Float;
        std::string_view rest = std::string_view(option).substr(equals + 1);
        for (;;) {
            std::size_t comma = rest.find(',');
            std::string_view value = TrimBlanks(rest.substr(0, comma));
            bool good = oneBit ? value == "0" || value == "1" : IsNumber(value, fraction);
            if (!good) {
                error = "--values " + dpt + ": '" + std::string(value) + "' is not " +
                        (oneBit     ? "0 or 1"
                         : fraction ? "a number (with '.' for decimals)"
                                    : "a whole number");
                return std::nullopt;
            }
            list.values.emplace_back(value);
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    return lists;
}

// The values of a datapoint type: its own list, else its main type's.
const ValueList* ValuesFor(const std::vector<ValueList>& lists, const DatapointType& type) {
    const ValueList* mainList = nullptr;
    for (const ValueList& list : lists) {
        if (list.type == type) return &list;
        if (list.type.main == type.main && !list.type.sub) mainList = &list;
    }
    return mainList;
}

struct AddressFilter {
    std::vector<int> parts;  // main, middle, sub: as many as given
};

std::optional<std::vector<AddressFilter>> ParseRanges(const std::vector<std::string>& options,
                                                      std::string& error) {
    std::vector<AddressFilter> filters;
    for (const std::string& option : options) {
        AddressFilter& filter = filters.emplace_back();
        std::string_view rest = option;
        const int limits[] = {31, 7, 255};
        for (;;) {
            std::size_t slash = rest.find('/');
            std::string_view part = TrimBlanks(rest.substr(0, slash));
            bool good = !part.empty() && part.size() <= 3 && filter.parts.size() < 3;
            int value = 0;
            for (char c : part) {
                good = good && c >= '0' && c <= '9';
                value = value * 10 + (c - '0');
            }
            if (!good || value > limits[filter.parts.size()]) {
                error = "--range '" + option +
                        "': expected a main group, main/middle or main/middle/sub, e.g. 1/2";
                return std::nullopt;
            }
            filter.parts.push_back(value);
            if (slash == std::string_view::npos) break;
            rest.remove_prefix(slash + 1);
        }
    }
    return filters;
}

bool InRange(const std::vector<AddressFilter>& filters, std::uint16_t address) {
    if (filters.empty()) return true;
    const int parts[] = {address >> 11 & 0x1F, address >> 8 & 7, address & 0xFF};
    for (const AddressFilter& filter : filters) {
        bool all = true;
        for (std::size_t i = 0; i < filter.parts.size(); ++i)
            all = all && parts[i] == filter.parts[i];
        if (all) return true;
    }
    return false;
}

bool Matches(const std::vector<std::string>& texts, const EtsGroupAddress& address) {
    if (texts.empty()) return true;
    for (const std::string& text : texts) {
        const std::string wanted = LowerAscii(text);
        if (LowerAscii(address.name).find(wanted) != std::string::npos) return true;
        for (const std::string& range : address.ranges) {
            if (LowerAscii(range).find(wanted) != std::string::npos) return true;
        }
    }
    return false;
}

struct CodeRow {
    std::string name, groupAddress, type, value;
};

int RunTypesTable() {
    Utf8Console console;
    auto padded = [](const std::string& text, std::size_t width) {
        std::size_t length = Utf8Length(text);
        return length >= width ? text + ' ' : text + std::string(width - length, ' ');
    };
    std::cout << padded("DPT", 7) << padded("EIS type", 33) << padded("Meaning", 52) << "Values\n";
    for (const DatapointMapping& row : DatapointMappings()) {
        DatapointType type{row.main, std::nullopt};
        if (row.sub != AnySubtype) type.sub = row.sub;
        const std::string meaning =
            std::string(row.meaning) + MappingScopeText(row, TextLanguage::English);
        const EisTypeEntry* eis = FindEisType(row.eisType);
        std::string eisText =
            eis != nullptr ? Windows1252ToUtf8(EisTypeText(eis->textId, TextLanguage::English))
                           : TypeCodeText(row.eisType);
        std::string values =
            row.zero.empty() ? "--values" : std::string(row.zero) + ", " + std::string(row.one);
        std::cout << padded(DatapointTypeText(type), 7) << padded(eisText, 33)
                  << padded(meaning, 52) << values << '\n';
    }
    return 0;
}

int RunEts(const EtsArguments& args) {
    if (args.types) return RunTypesTable();
    if (args.file.empty()) {
        Message(std::cerr) << Prefix << "FILE is required (or --types)";
        return 2;
    }
    std::string error;
    std::optional<CodeSettings> settings = ResolveCodeSettings(args.options, error);
    BatchOptions options;
    options.command = "ets";
    if (!settings || !ResolveFormat(args.format, options.format, options.times, error)) {
        Message(std::cerr) << Prefix << error;
        return 2;
    }
    options.settings = *settings;
    // The named formats take fewer characters; names are made unique in the form they go out in.
    const bool document = IsDocumentFormat(options.format);
    std::optional<std::vector<ValueList>> values = ParseValueOptions(args.values, error);
    std::optional<std::vector<AddressFilter>> ranges;
    if (values) ranges = ParseRanges(args.range, error);
    if (!values || !ranges) {
        Message(std::cerr) << Prefix << error;
        return 2;
    }
    InputBytes bytes = ReadInput(args.file, MaxTextInputBytes);
    if (bytes.status != InputStatus::Read) {
        Message(std::cerr) << Prefix
                           << InputProblemText(args.file, bytes.status, MaxTextInputBytes);
        return bytes.status == InputStatus::TooLarge ? 1 : 2;
    }
    std::optional<EtsExport> project = ReadEtsExport(bytes.bytes, error);
    if (!project) {
        Message(std::cerr) << Prefix << args.file << ": " << error;
        return 1;
    }

    std::vector<CodeRow> rows;
    UniqueNames names;
    for (const EtsGroupAddress& address : project->addresses) {
        if (!InRange(*ranges, address.address) || !Matches(args.match, address)) continue;
        auto skip = [&](const std::string& why) {
            Message(std::cerr) << Prefix << "line " << address.line << ", " << address.addressText
                               << " '" << address.name << "': " << why << "; skipped";
        };
        if (address.datapointTypes.empty()) {
            skip("no datapoint type");
            continue;
        }
        // A group address's own type is listed last, after its objects' types.
        const std::string& written = address.datapointTypes.back();
        std::optional<DatapointType> type = ParseDatapointType(written);
        if (!type) {
            skip("datapoint type '" + written + "' is not one (DPST-main-sub or DPT-main)");
            continue;
        }
        const std::string dpt = DatapointTypeText(*type);
        const DatapointMapping* mapping = FindDatapointMapping(*type);
        if (mapping == nullptr) {
            skip("no EIS type of the list sends DPT " + dpt);
            continue;
        }
        const bool oneBit = BitSizeOfType(mapping->eisType) == 1;
        const ValueList* list = ValuesFor(*values, *type);
        std::vector<std::string> given;
        if (list != nullptr) {
            given = list->values;
        } else if (oneBit) {
            given = {"0", "1"};
        } else {
            std::string why = "no values given for DPT " + dpt;
            why += " (--values " + dpt + "=LIST)";
            skip(why);
            continue;
        }
        const std::string base = address.name.empty() ? address.addressText : address.name;
        for (const std::string& value : given) {
            std::string word =
                oneBit ? std::string(value == "1" ? mapping->one : mapping->zero) : value;
            word.insert(0, base + ' ');
            std::string name = CleanCodeName(word);
            if (document) name = ValidCodeName(name);
            rows.push_back(
                {names.Take(name), address.addressText, TypeCodeText(mapping->eisType), value});
        }
    }
    if (rows.empty()) {
        Message(std::cerr) << Prefix << "no group address of " << args.file << " gives a code (of "
                           << project->addresses.size() << " read)";
        return 1;
    }

    // The rows as batch input, so the codes and every output form are batch's own.
    std::string csv = "name,group_address,type,value\r\n";
    for (const CodeRow& row : rows) {
        AppendCsvRecord(csv, {row.name, row.groupAddress, row.type, row.value});
    }
    std::istringstream stream(std::move(csv));
    return RunBatchRowsToStdout(stream, options);
}

}  // namespace

void AddEtsCommand(CLI::App& app, int& exitCode) {
    auto args = std::make_shared<EtsArguments>();
    CLI::App* ets = app.add_subcommand(
        "ets", "Make the codes of every group address of an ETS group address export (CSV or XML)");
    AddEncodeOptions(*ets, args->options);
    AddFormatOptions(*ets, args->format, true);
    ets->add_flag("--types", args->types,
                  "Print the table of datapoint types and the EIS types that send them, and stop");
    ets->add_option("--values", args->values,
                    "Values for a datapoint type without one-bit words, e.g. "
                    "--values 5.001=0,50,100 --values 9.001=19,21.5 (a main type alone: 9=...)")
        ->allow_extra_args(false);
    ets->add_option("--match", args->match,
                    "Only group addresses whose name, or whose main or middle group's name, holds "
                    "TEXT (case ignored); repeatable")
        ->allow_extra_args(false);
    ets->add_option("--range", args->range,
                    "Only group addresses in this main group, main/middle group or address, e.g. "
                    "1/2; repeatable")
        ->allow_extra_args(false);
    ets->add_option(
        "FILE", args->file,
        "The export: CSV (layout 1/1, 3/1 or 3/3, separated by semicolons, commas or tabs) or "
        "XML; - for stdin");
    ets->footer(
        "One-bit types give both values, named from the datapoint type's meaning (on/off, "
        "up/down...). Group addresses without a datapoint type, with one that no EIS type sends, "
        "or without values are listed on stderr and skipped. The output is batch's: the rows "
        "name,group_address,type,value with summary and code.");
    ets->callback([args, &exitCode] { exitCode = RunEts(*args); });
}

}  // namespace lumitel::cli
