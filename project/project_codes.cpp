/*
 * Turns the addresses of an export into rows of IR codes and hands those rows to the batch code.
 * The options are parsed first: ParseRanges narrows the addresses, and ParseValueOptions gives the
 * values to send for a datapoint type, checked against that type's range. MakeCodeRows then makes
 * one row per address and value and lists the chosen addresses that give no code together with the
 * reason. WriteCodeRows passes the rows on as CSV text, so they go the way of batch input. The
 * parsers report failure by an empty optional and an error text that names the option or the
 * value.
 */
#include "project/project_codes.h"

#include <algorithm>
#include <iterator>
#include <sstream>
#include <utility>

#include "csv/csv.h"
#include "project/code_names.h"
#include "pronto/ir_formats.h"
#include "telegram/eis_catalogue.h"
#include "telegram/group_address.h"
#include "telegram/text_format.h"
#include "telegram/value_conversion.h"

namespace lumitel::project {

namespace {

// A number as the value of a telegram: sign, digits, and for the float
// types a fraction and an exponent. The core would read "2x" as 2, but a
// typing slip in a list of values is better refused than sent.
bool IsNumber(std::string_view text, bool fraction) {
    // Walks the text once and accepts it only if the walk ends exactly at its end: "-1.5e3" passes
    // with a fraction allowed, while "2x" stops at the x. Without a fraction, "1.5" stops at the
    // point.
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (fraction && i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    // Digits on either side of the point will do, so ".5" and "5." are numbers, but an empty text,
    // a bare sign or a lone "." is not.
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

// True if one range matches or none is given. A range is compared on the parts it has: {1, 2}
// takes in 1/2/0 and 1/2/3 but not 1/3/0. The word is split into three levels whatever its
// notation, so 1/515, being 1/2/3, is in that range as well.
bool InRange(const std::vector<AddressRange>& ranges, std::uint16_t address) {
    if (ranges.empty()) return true;
    const int parts[] = {MainGroupOf(address), MiddleGroupOf(address), SubgroupOf(address)};
    for (const AddressRange& range : ranges) {
        bool all = true;
        // A range made by hand may hold more parts than an address has.
        for (std::size_t i = 0; i < range.parts.size(); ++i)
            all = all && i < std::size(parts) && parts[i] == range.parts[i];
        if (all) return true;
    }
    return false;
}

// One text found in the address's name or in the name of a group holding it is enough, wherever it
// stands and in either case of ASCII letters. No texts at all means no filter.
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

bool IsOneBit(const DatapointMapping& mapping) { return BitSizeOfType(mapping.eisType) == 1; }

}  // namespace

// Splits at commas and checks each value by its form, then by its range. Empty entries are
// refused, so an empty list, "19,,21" and "19,21," all fail. The values are kept as text, as they
// were typed apart from the blanks around them.
std::optional<std::vector<std::string>> ParseValueList(const DatapointMapping& mapping,
                                                       std::string_view text, std::string& error) {
    const bool oneBit = IsOneBit(mapping);
    const bool fraction = ValueConversionOf(mapping.eisType) == ValueConversion::Eis5Float;
    // A value beyond the type would send another one (EIS 5 saturates, the
    // integers are cut to their low bits): refused, as a typing slip is.
    const DatapointRange range = RangeOfDatapoint(mapping);
    std::vector<std::string> values;
    for (;;) {
        std::size_t comma = text.find(',');
        std::string_view value = TrimBlanks(text.substr(0, comma));
        bool good = oneBit ? value == "0" || value == "1" : IsNumber(value, fraction);
        if (!good) {
            // Appended piece by piece: GCC 12 warns falsely on "'" + std::string.
            error.assign(1, '\'').append(value).append("' is not ");
            error += oneBit     ? "0 or 1"
                     : fraction ? "a number (with '.' for decimals)"
                                : "a whole number";
            return std::nullopt;
        }
        // The form has to be checked first, since the conversion is only meant for text already
        // known to be a number.
        if (!range.Holds(DecimalToReal(value))) {
            error.assign(1, '\'').append(value).append("' is outside the type's range, ");
            error += DatapointRangeText(range);
            return std::nullopt;
        }
        values.emplace_back(value);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return values;
}

std::optional<std::vector<ValueList>> ParseValueOptions(const std::vector<std::string>& options,
                                                        std::string& error) {
    std::vector<ValueList> lists;
    for (const std::string& option : options) {
        std::size_t equals = option.find('=');
        std::optional<DatapointType> type;
        // Without an equals sign the type stays empty and the option is refused just below, so the
        // equals + 1 further down always starts from a real position.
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
            // Compares the whole type, so a list for 9 and another for 9.001 may stand side by
            // side; ValuesFor chooses between them.
            if (list.type == *type) {
                error = "--values " + dpt + " is given twice";
                return std::nullopt;
            }
        }
        std::optional<std::vector<std::string>> values =
            ParseValueList(*mapping, std::string_view(option).substr(equals + 1), error);
        if (!values) {
            error.insert(0, "--values " + dpt + ": ");
            return std::nullopt;
        }
        lists.push_back({*type, std::move(*values)});
    }
    return lists;
}

// The exact type wins whatever the order of the lists; a list for the main type alone is the
// fallback. Given 9 and 9.001, DPT 9.001 gets its own list and 9.002 gets that of 9. The pointer
// is into the caller's lists, which must outlive it; null means that there are no values.
const ValueList* ValuesFor(const std::vector<ValueList>& lists, const DatapointType& type) {
    const ValueList* mainList = nullptr;
    for (const ValueList& list : lists) {
        if (list.type == type) return &list;
        if (list.type.main == type.main && !list.type.sub) mainList = &list;
    }
    return mainList;
}

std::optional<std::vector<AddressRange>> ParseRanges(const std::vector<std::string>& options,
                                                     std::string& error) {
    std::vector<AddressRange> ranges;
    for (const std::string& option : options) {
        AddressRange& range = ranges.emplace_back();
        std::string_view rest = option;
        const int limits[] = {MaxMainGroup, MaxMiddleGroup, MaxSubgroup};
        for (;;) {
            std::size_t slash = rest.find('/');
            std::string_view part = TrimBlanks(rest.substr(0, slash));
            // The test for fewer than three parts also protects the limits array: with a fourth
            // part good is false, and the comparison with limits below is not evaluated.
            bool good = !part.empty() && part.size() <= 3 && range.parts.size() < 3;
            int value = 0;
            for (char c : part) {
                good = good && c >= '0' && c <= '9';
                value = value * 10 + (c - '0');
            }
            if (!good || value > limits[range.parts.size()]) {
                error = "--range '" + option +
                        "': expected a main group, main/middle or main/middle/sub, e.g. 1/2";
                return std::nullopt;
            }
            range.parts.push_back(value);
            if (slash == std::string_view::npos) break;
            rest.remove_prefix(slash + 1);
        }
    }
    return ranges;
}

CodeRows MakeCodeRows(const EtsExport& project, const CodeRowOptions& options) {
    CodeRows result;
    UniqueNames names(options.documentNames);
    for (std::size_t index = 0; index < project.addresses.size(); ++index) {
        const EtsGroupAddress& address = project.addresses[index];
        // Addresses that the user has filtered out are passed over without a word; the skipped
        // list is for those that were wanted but give no code.
        if (!InRange(options.ranges, address.address) || !Matches(options.match, address)) continue;
        auto skip = [&](std::string why) {
            result.skipped.push_back(
                {address.line, address.addressText, address.name, std::move(why)});
        };
        // An IR telegram carries main groups 0 to 15; the code of 20/1/1
        // would switch 4/1/1.
        if (const int main = MainGroupOf(address.address); main > MaxTelegramMainGroup) {
            // Appended piece by piece: GCC 12 warns falsely on "..." + std::string.
            std::string why = "main group ";
            why.append(std::to_string(main))
                .append(" is beyond what an IR telegram carries (0 to ");
            why.append(std::to_string(MaxTelegramMainGroup)).append(")");
            skip(std::move(why));
            continue;
        }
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
        const bool oneBit = IsOneBit(*mapping);
        const ValueList* list = ValuesFor(options.values, *type);
        std::vector<std::string> given;
        // A list that was given comes before the 0 and 1 of a one-bit type, so 1.001=1 makes just
        // the row for 1. Other types have no default and are skipped without a list.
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
        const std::string typeText = TypeCodeText(mapping->eisType);
        for (const std::string& value : given) {
            // The name ends in the mapping's word for a one-bit value and in the value itself
            // otherwise: "Hall" with 19 and 21 starts as "Hall 19" and "Hall 21". The row's value
            // stays 0 or 1 in either case.
            std::string word =
                oneBit ? std::string(value == "1" ? mapping->one : mapping->zero) : value;
            word.insert(0, base + ' ');
            std::string name = CleanCodeName(word);
            if (options.documentNames) name = ValidCodeName(name);
            CodeRow& row = result.rows.emplace_back();
            // Has to come after the cleaning, since two different names may become the same one
            // there.
            row.name = names.Take(name);
            row.groupAddress = address.addressText;
            row.type = typeText;
            row.value = value;
            row.address = address.address;
            row.eisType = mapping->eisType;
            row.datapointType = *type;
            // An index into the project's addresses, valid as long as that list is not changed.
            row.addressIndex = index;
        }
    }
    return result;
}

std::string SkippedText(const SkippedAddress& skipped) {
    return "line " + std::to_string(skipped.line) + ", " + skipped.addressText + " '" +
           skipped.name + "': " + skipped.reason + "; skipped";
}

std::string NoCodesText(std::string_view file, std::size_t addressesRead) {
    return "no group address of " + std::string(file) + " gives a code (of " +
           std::to_string(addressesRead) + " read)";
}

// Gives the types for which MakeCodeRows would need a list of values, by the same choice of the
// last type. It looks at the whole project, without the range and match filters.
std::vector<DatapointType> TypesTakingValues(const EtsExport& project) {
    std::vector<DatapointType> types;
    for (const EtsGroupAddress& address : project.addresses) {
        if (address.datapointTypes.empty()) continue;
        std::optional<DatapointType> type = ParseDatapointType(address.datapointTypes.back());
        if (!type) continue;
        const DatapointMapping* mapping = FindDatapointMapping(*type);
        if (mapping == nullptr || IsOneBit(*mapping)) continue;
        if (std::find(types.begin(), types.end(), *type) == types.end()) types.push_back(*type);
    }
    std::sort(types.begin(), types.end(), [](const DatapointType& a, const DatapointType& b) {
        // A type without a subtype counts as -1 and so comes before its subtypes: 5.001, then 9,
        // then 9.001.
        return std::pair(a.main, a.sub.value_or(-1)) < std::pair(b.main, b.sub.value_or(-1));
    });
    return types;
}

// The fields of each record must keep the order of the header line. The result is that of
// RunBatchRows.
int WriteCodeRows(const std::vector<CodeRow>& rows, const BatchOptions& options,
                  const BatchWriter& write, std::ostream& errors) {
    std::string csv = "name,group_address,type,value\r\n";
    for (const CodeRow& row : rows) {
        AppendCsvRecord(csv, {row.name, row.groupAddress, row.type, row.value});
    }
    std::istringstream stream(std::move(csv));
    return RunBatchRows(stream, options, write, errors);
}

}  // namespace lumitel::project
