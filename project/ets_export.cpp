/*
 * Decodes the bytes of a group address export to UTF-8 and turns its CSV records or XML elements
 * into one list of addresses, each with the names of the groups around it. ReadEtsExport runs the
 * path: DecodeExportText, then the XML reader if the first character after leading blanks is '<',
 * otherwise the CSV reader. Both readers check addresses through SplitAddress and WordOf, so they
 * share notations and limits. The first failure ends the reading, and the half-filled result is
 * dropped. In CSV the order of rows matters: group names are gathered from range rows and attached
 * to address rows read later.
 */
#include "project/ets_export.h"

#include <array>
#include <map>
#include <utility>

#include "csv/csv.h"
#include "project/xml_reader.h"
#include "telegram/group_address.h"
#include "telegram/text_encoding.h"
#include "telegram/text_format.h"

namespace lumitel::project {

namespace {

std::string LineText(std::size_t line) { return "line " + std::to_string(line); }

// ---- text encodings ----

// The offset of the first byte that is not valid UTF-8, or npos.
std::size_t InvalidUtf8At(std::string_view text) {
    // The length doubles as the step: Utf8At is relied on to leave the size of the whole sequence
    // in it, so the loop moves from character to character instead of testing continuation bytes
    // by themselves.
    for (std::size_t i = 0, length = 0; i < text.size(); i += length) {
        length = 1;  // ASCII, most of any export, without a call
        // Without the cast, a byte such as 0xFC is negative where char is signed; it would compare
        // below 0x80 and pass as ASCII.
        if (static_cast<unsigned char>(text[i]) >= 0x80 && !Utf8At(text, i, length)) return i;
    }
    return std::string_view::npos;
}

// Takes the text after its byte-order mark. An odd size is refused first, because half a code unit
// would be left over at the end.
std::optional<std::string> DecodeUtf16(std::string_view bytes, bool bigEndian, std::string& error) {
    if (bytes.size() % 2 != 0) {
        error = "the UTF-16 text has an odd number of bytes";
        return std::nullopt;
    }
    std::size_t problemAt = 0;
    std::string text = Utf16ToUtf8(bytes, bigEndian, problemAt);
    if (problemAt != std::string_view::npos) {
        // Counted in the file, its byte-order mark included.
        error = "an unpaired UTF-16 surrogate at byte " + std::to_string(problemAt + 2);
        return std::nullopt;
    }
    return text;
}

// The encoding an XML declaration names, lower-cased; empty when none.
std::string DeclaredEncoding(std::string_view text) {
    if (!text.starts_with("<?xml")) return {};
    std::string_view declaration = text.substr(0, text.find("?>"));
    std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return {};
    // XML allows either kind of quote, so the one found here also decides which character must
    // close the name: encoding='UTF-8' gives utf-8.
    at = declaration.find_first_of("\"'", at);
    if (at == std::string_view::npos) return {};
    std::size_t end = declaration.find(declaration[at], at + 1);
    if (end == std::string_view::npos) return {};
    std::string name;
    for (char c : declaration.substr(at + 1, end - at - 1)) name += LowerAscii(c);
    return name;
}

// ---- group addresses ----

struct AddressParts {
    // The number of parts records the notation: one is a free-level number, two are main/sub,
    // three are main/middle/sub. An empty optional is the "-" of a group's own row.
    std::vector<std::optional<int>> parts;  // none for "-"
};

// Numbers separated by '/', each digits or (for range rows) "-".
std::optional<AddressParts> SplitAddress(std::string_view text) {
    // Checks only the form, not the limits of the levels: "1/2/3" gives three numbers, "1/-/-" a
    // number and two empty optionals. An empty text or an empty part, as in "1//3", is refused.
    text = TrimBlanks(text);
    AddressParts result;
    for (;;) {
        std::size_t slash = text.find('/');
        std::string_view part = TrimBlanks(text.substr(0, slash));
        if (part == "-") {
            result.parts.emplace_back();
        } else {
            // Five digits are enough for 65535, and the largest value they can give, 99999, still
            // fits an int, so the sum below cannot overflow and the range check can wait for
            // WordOf.
            if (part.empty() || part.size() > 5) return std::nullopt;
            int value = 0;
            for (char c : part) {
                if (c < '0' || c > '9') return std::nullopt;
                value = value * 10 + (c - '0');
            }
            result.parts.emplace_back(value);
        }
        if (slash == std::string_view::npos) break;
        text.remove_prefix(slash + 1);
    }
    if (result.parts.size() > 3) return std::nullopt;
    return result;
}

// Gives a word only for a complete address: a "-" in any part or a number above its level's limit
// yields none. "1/2/3" is 1 * 2048 + 2 * 256 + 3 = 2563, and "1/515" is 2048 + 515, the same word,
// so the notation cannot be told from the result.
std::optional<std::uint16_t> WordOf(const AddressParts& address) {
    const auto& p = address.parts;
    for (const auto& part : p) {
        if (!part) return std::nullopt;
    }
    if (p.size() == 1 && *p[0] <= 0xFFFF) return static_cast<std::uint16_t>(*p[0]);
    if (p.size() == 2 && *p[0] <= MaxMainGroup && *p[1] <= MaxTwoLevelSubgroup) {
        return TwoLevelGroupAddressWord(*p[0], *p[1]);
    }
    if (p.size() == 3 && *p[0] <= MaxMainGroup && *p[1] <= MaxMiddleGroup && *p[2] <= MaxSubgroup) {
        return GroupAddressWord(*p[0], *p[1], *p[2]);
    }
    return std::nullopt;
}

// The address as the batch input takes it: two levels stay two levels, a
// free-level number is written in three.
std::string AddressText(const AddressParts& address, std::uint16_t word) {
    // The number of parts is the one trace of the notation: 2563 typed as a plain number comes out
    // as 1/2/3, while 1/515 stays 1/515.
    return PlainGroupAddress(word, address.parts.size() == 2);
}

std::string BadAddress(std::string_view text) {
    // Appended piece by piece: GCC 12 warns falsely on "'" + std::string.
    std::string why = "'";
    why.append(text)
        .append("' is not a group address (main/middle/sub up to ")
        .append(PlainGroupAddress(0xFFFF, false))
        .append(", main/sub up to ")
        .append(PlainGroupAddress(0xFFFF, true))
        .append(", or a number up to 65535)");
    return why;
}

// Keeps the order of the text, since the last type is the address's own. Neighbouring separators
// give no empty entries: in "DPT-1, DPST-1-1" the comma ends the first type, and the blank after
// it finds end equal to at and adds nothing.
std::vector<std::string> SplitDatapointTypes(std::string_view text) {
    std::vector<std::string> types;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of(",; \t", at);
        if (end == std::string_view::npos) end = text.size();
        if (end > at) types.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return types;
}

// ---- CSV ----

struct CsvRow {
    std::vector<std::string> fields;
    std::size_t line = 0;
};

// The separator of the header line: the one of ';', ',' and tab that
// occurs most often outside quotes.
char DetectSeparator(std::string_view text) {
    int semicolons = 0, commas = 0, tabs = 0;
    bool quoted = false;
    for (char c : text) {
        // A doubled quote inside a quoted field flips the state twice and so leaves it as it was.
        // Separators and line breaks within quotes belong to a header name and are passed over.
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\r' || c == '\n') break;
        semicolons += c == ';';
        commas += c == ',';
        tabs += c == '\t';
    }
    // Ties go to the semicolon: a comma must outnumber it and a tab must outnumber both. A header
    // of one column, with no separator at all, therefore also reads as ';'.
    if (tabs > semicolons && tabs > commas) return '\t';
    return commas > semicolons ? ',' : ';';
}

// Every record, or the first malformed one's line and why. The text is
// decoded whole already: no limit but its own size, and no second BOM.
bool SplitCsv(std::string_view text, char separator, std::vector<CsvRow>& rows,
              std::string& error) {
    CsvDialect dialect;
    dialect.separator = separator;
    dialect.byteOrderMark = false;
    dialect.quotedLineBreaks = dialect.fieldBytes = dialect.recordFields = dialect.recordBytes =
        CsvUnlimited;
    CsvReader reader(text, dialect);
    CsvRecord record;
    while (reader.Next(record)) {
        if (record.problem != CsvProblem::None) {
            error = LineText(record.problemLine) + ": " +
                    (record.problem == CsvProblem::QuoteNotClosed
                         ? std::string("a quoted field opens here and never closes")
                         : record.error);
            return false;
        }
        rows.push_back({std::move(record.fields), record.line});
    }
    return true;
}

// A header name as compared: lower case, without blanks.
std::string HeaderKey(std::string_view name) {
    // "Group name", "GroupName" and " group NAME " all become "groupname", the form in which
    // ReadCsvHeader looks its columns up.
    std::string key;
    for (char c : TrimBlanks(name)) {
        if (c != ' ') key += LowerAscii(c);
    }
    return key;
}

constexpr std::string_view ExpectedLayouts =
    "expected the header of an ETS group address export: Group name;Address;...;DatapointType "
    "(1/1), Main;Middle;Sub;Address;...;DatapointType (3/1) or "
    "Main;Middle;Sub;Main;Middle;Sub;...;DatapointType (3/3)";

struct CsvColumns {
    std::string layout;
    int name = -1;                           // 1/1: Group name
    std::array<int, 3> names{-1, -1, -1};    // 3/1 and 3/3: Main, Middle, Sub names
    std::array<int, 3> numbers{-1, -1, -1};  // 3/3: Main, Middle, Sub numbers
    int address = -1;
    int datapointType = -1;
};

std::optional<CsvColumns> ReadCsvHeader(const CsvRow& header, std::string& error) {
    // Maps each normalised header name to the columns that carry it, from left to right. The
    // layout is told by how often a name occurs, which is why the positions are kept as a list.
    std::map<std::string, std::vector<int>> at;
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
        at[HeaderKey(header.fields[i])].push_back(static_cast<int>(i));
    }
    // Tests with contains first, because operator[] on a missing key would add an empty entry to
    // the map.
    auto count = [&](const char* key) { return at.contains(key) ? at[key].size() : 0; };
    CsvColumns columns;
    const std::array<const char*, 3> levels{"main", "middle", "sub"};
    if (count("main") == 2 && count("middle") == 2 && count("sub") == 2) {
        columns.layout = "CSV 3/3";
        for (std::size_t l = 0; l < 3; ++l) {
            // In the 3/3 header each level name occurs twice, the first time over the names and
            // the second over the numbers: with Main;Middle;Sub;Main;Middle;Sub, "main" is at
            // columns 0 and 3.
            columns.names[l] = at[levels[l]][0];
            columns.numbers[l] = at[levels[l]][1];
        }
    } else if (count("main") == 1 && count("middle") == 1 && count("sub") == 1 &&
               count("address") == 1) {
        columns.layout = "CSV 3/1";
        for (std::size_t l = 0; l < 3; ++l) columns.names[l] = at[levels[l]][0];
        columns.address = at["address"][0];
    } else if (count("groupname") == 1 && count("address") == 1) {
        columns.layout = "CSV 1/1";
        columns.name = at["groupname"][0];
        columns.address = at["address"][0];
    } else {
        std::string found;
        for (const std::string& field : header.fields) {
            if (!found.empty()) found += ", ";
            found += "'" + field + "'";
        }
        error = LineText(header.line) + ": unknown column layout (" + found + "); " +
                std::string(ExpectedLayouts);
        return std::nullopt;
    }
    // The column is optional: without it datapointType stays -1 and the addresses get no types. If
    // several of these spellings are present, the earliest in this list is taken, while the same
    // spelling twice is an error.
    for (const char* key : {"datapointtype", "datapointtypes", "dpts", "dpt"}) {
        if (count(key) > 1) {
            error = LineText(header.line) + ": the column " + key + " twice";
            return std::nullopt;
        }
        if (count(key) == 1 && columns.datapointType < 0) columns.datapointType = at[key][0];
    }
    return columns;
}

// Reads the data rows of one CSV export in file order. It keeps the group names and, for 3/3, the
// current main and middle group from earlier rows, so one reader must see the rows of one file,
// one after another.
class CsvExportReader {
public:
    CsvExportReader(const CsvColumns& columns, EtsExport& result)
        : m_columns(columns), m_result(result) {}

    // The row must be as wide as the header, since the column indexes are used unchecked; ReadCsv
    // makes sure of that before the call. A column the layout lacks is -1 and reads as empty text.
    bool Row(const CsvRow& row, std::string& error) {
        auto field = [&](int column) {
            return column < 0 ? std::string_view() : TrimBlanks(row.fields[column]);
        };
        if (m_columns.numbers[0] >= 0) return Row33(row, field, error);

        std::string_view addressText = field(m_columns.address);
        std::optional<AddressParts> parts = SplitAddress(addressText);
        if (!parts) {
            error = LineText(row.line) + ": Address " + BadAddress(addressText);
            return false;
        }
        std::string_view name;
        if (m_columns.name >= 0) {
            name = field(m_columns.name);
        } else {
            // In the 3/1 layout a group's name stands in the column of its own level, so the
            // rightmost name that is not empty is taken: Main for "1/-/-", Middle for "1/2/-".
            for (int column : m_columns.names) {
                if (!field(column).empty()) name = field(column);
            }
        }
        // Range rows are told by a number in front and a "-" at the end; they store a name and add
        // no address. Other uses of "-", such as "1/-/3" or "-/2/-", fall through to Add, where
        // WordOf refuses them.
        const auto& p = parts->parts;
        // A main or middle group's own row: "1/-/-", "1/2/-", "1/-".
        if (p.size() >= 2 && p[0] && !p.back()) {
            if (p.size() == 3 && p[1]) {
                m_middleNames[{*p[0], *p[1]}] = std::string(name);
            } else if (!p[1] && (p.size() == 2 || !p[2])) {
                m_mainNames[*p[0]] = std::string(name);
            } else {
                error = LineText(row.line) + ": Address " + BadAddress(addressText);
                return false;
            }
            return true;
        }
        // A real address takes its name from the Sub column alone. If that is empty the name stays
        // empty, rather than being borrowed from the Main or Middle column as the loop above would
        // do.
        if (m_columns.name < 0) name = field(m_columns.names[2]);
        return Add(row, *parts, addressText, name, field(m_columns.datapointType), error);
    }

private:
    // Handles the 3/3 layout, where the numbers have columns of their own. An empty Sub number
    // makes the row a main or middle group's; otherwise the missing levels are filled in from the
    // rows before it.
    template <typename Field>
    bool Row33(const CsvRow& row, const Field& field, std::string& error) {
        std::array<std::string_view, 3> numbers;
        for (std::size_t l = 0; l < 3; ++l) numbers[l] = field(m_columns.numbers[l]);
        auto number = [&](std::size_t level, int limit) -> std::optional<int> {
            // Reusing SplitAddress brings its digit checks along; the size and value tests then
            // refuse "1/2" and "-", which are valid there but are not a single number.
            std::optional<AddressParts> parts = SplitAddress(numbers[level]);
            if (!parts || parts->parts.size() != 1 || !parts->parts[0] ||
                *parts->parts[0] > limit) {
                error = LineText(row.line) + ": " +
                        (level == 0   ? "Main"
                         : level == 1 ? "Middle"
                                      : "Sub") +
                        " '" + std::string(numbers[level]) + "' is not a number up to " +
                        std::to_string(limit);
                return std::nullopt;
            }
            return *parts->parts[0];
        };
        if (numbers[2].empty()) {
            if (numbers[1].empty()) {
                std::optional<int> main = number(0, MaxMainGroup);
                if (!main) return false;
                m_currentMain = *main;
                // A new main group ends the middle group before it. Otherwise an address listed
                // directly below the new main group would be placed in a middle group of the old
                // one.
                m_currentMiddle.reset();
                m_mainNames[*main] = std::string(field(m_columns.names[0]));
            } else {
                std::optional<int> main =
                    numbers[0].empty() ? m_currentMain : number(0, MaxMainGroup);
                std::optional<int> middle = number(1, MaxMiddleGroup);
                if (!middle) return false;
                if (!main) {
                    error = LineText(row.line) + ": a middle group without a main group";
                    return false;
                }
                m_currentMain = *main;
                m_currentMiddle = *middle;
                m_middleNames[{*main, *middle}] = std::string(field(m_columns.names[1]));
            }
            return true;
        }
        std::optional<int> main = numbers[0].empty() ? m_currentMain : number(0, MaxMainGroup);
        if (!main) {
            // When the Main cell held a bad number, number() has already written the more exact
            // message, which must not be replaced. This relies on the error being empty when the
            // row is begun.
            if (error.empty())
                error = LineText(row.line) + ": a group address without a main group";
            return false;
        }
        // An empty Middle cell may leave this without a value, and that is no error: it means two
        // levels. Only a cell that is filled and bad ends the reading here.
        std::optional<int> middle =
            numbers[1].empty() ? m_currentMiddle : number(1, MaxMiddleGroup);
        if (!numbers[1].empty() && !middle) return false;
        // Puts the address back into text so that it passes the same checks as the other layouts:
        // main 1, middle 2, sub 3 gives "1/2/3", and main 1 without a middle group and sub 515
        // gives "1/515". The limit of the sub number is checked later, in Add.
        std::string text = std::to_string(*main) + '/' +
                           (middle ? std::to_string(*middle) + '/' : std::string()) +
                           std::string(numbers[2]);
        std::optional<AddressParts> parts = SplitAddress(text);
        if (!parts) {
            error = LineText(row.line) + ": Sub " + BadAddress(numbers[2]);
            return false;
        }
        return Add(row, *parts, text, field(m_columns.names[2]), field(m_columns.datapointType),
                   error);
    }

    bool Add(const CsvRow& row, const AddressParts& parts, std::string_view addressText,
             std::string_view name, std::string_view datapointTypes, std::string& error) {
        // The word is worked out before anything is appended, so a refused address leaves no empty
        // entry in the result.
        std::optional<std::uint16_t> word = WordOf(parts);
        if (!word) {
            error = LineText(row.line) + ": Address " + BadAddress(addressText);
            return false;
        }
        EtsGroupAddress& address = m_result.addresses.emplace_back();
        address.name = std::string(name);
        address.address = *word;
        address.addressText = AddressText(parts, *word);
        address.datapointTypes = SplitDatapointTypes(datapointTypes);
        address.line = row.line;
        // Taken from the word rather than from the parts, so that a free-level 2563 also finds
        // main group 1. Names are looked up now, so a range row counts only for addresses below
        // it.
        const int main = MainGroupOf(*word);
        if (auto it = m_mainNames.find(main); it != m_mainNames.end() && !it->second.empty()) {
            address.ranges.push_back(it->second);
        }
        // Only a three-part address gets a middle group's name; for main/sub and free-level
        // numbers the list ends with the main group.
        if (parts.parts.size() == 3) {
            auto it = m_middleNames.find({main, MiddleGroupOf(*word)});
            if (it != m_middleNames.end() && !it->second.empty())
                address.ranges.push_back(it->second);
        }
        return true;
    }

    // Both references must outlive the reader; ReadCsv keeps the columns and the result alive for
    // the whole loop.
    const CsvColumns& m_columns;
    EtsExport& m_result;
    std::map<int, std::string> m_mainNames;
    std::map<std::pair<int, int>, std::string> m_middleNames;
    // Set by the group rows of the 3/3 layout only; address rows read them but do not change them.
    std::optional<int> m_currentMain, m_currentMiddle;
};

bool ReadCsv(std::string_view text, EtsExport& result, std::string& error) {
    std::vector<CsvRow> rows;
    if (!SplitCsv(text, DetectSeparator(text), rows, error)) return false;
    auto blank = [](const CsvRow& row) {
        for (const std::string& field : row.fields) {
            if (!TrimBlanks(field).empty()) return false;
        }
        return true;
    };
    // Empty lines before the header are passed over, and its width is then the measure for the
    // rows below.
    std::size_t first = 0;
    while (first < rows.size() && blank(rows[first])) ++first;
    if (first == rows.size()) {
        error = "the file is empty; " + std::string(ExpectedLayouts);
        return false;
    }
    std::optional<CsvColumns> columns = ReadCsvHeader(rows[first], error);
    if (!columns) return false;
    result.layout = columns->layout;
    CsvExportReader reader(*columns, result);
    const std::size_t width = rows[first].fields.size();
    for (std::size_t i = first + 1; i < rows.size(); ++i) {
        if (blank(rows[i])) continue;
        // Guards the indexing in CsvExportReader, where a short row would be read past its end. A
        // surplus field is refused too, as it often means an unquoted separator that has shifted
        // the columns.
        if (rows[i].fields.size() != width) {
            error = LineText(rows[i].line) + ": " + std::to_string(rows[i].fields.size()) +
                    " fields, the header has " + std::to_string(width);
            return false;
        }
        if (!reader.Row(rows[i], error)) return false;
    }
    return true;
}

// ---- XML ----

std::string_view LocalName(std::string_view name) {
    // Drops a namespace prefix, so "x:GroupRange" and "GroupRange" are treated alike.
    std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string ElementText(const XmlElement& element) {
    std::string text = LineText(element.line) + ": <" + element.name;
    if (const std::string* name = element.Attribute("Name")) text += " Name=\"" + *name + "\"";
    return text + ">";
}

// Walks the elements depth first. The names serve as a stack of the ranges that are open,
// outermost first: each named range is pushed before its children are read and popped after them,
// so siblings do not see each other's names. Ranges without a name add nothing, and the pop
// repeats the push's condition to keep the two in balance.
bool ReadRange(const XmlElement& range, std::vector<std::string>& names, EtsExport& result,
               std::string& error) {
    for (const XmlElement& child : range.children) {
        std::string_view kind = LocalName(child.name);
        const std::string* name = child.Attribute("Name");
        if (kind == "GroupRange") {
            if (name != nullptr && !name->empty()) names.push_back(*name);
            if (!ReadRange(child, names, result, error)) return false;
            if (name != nullptr && !name->empty()) names.pop_back();
        } else if (kind == "GroupAddress") {
            const std::string* addressText = child.Attribute("Address");
            if (addressText == nullptr) {
                error = ElementText(child) + ": no Address attribute";
                return false;
            }
            std::optional<AddressParts> parts = SplitAddress(*addressText);
            std::optional<std::uint16_t> word;
            if (parts) word = WordOf(*parts);
            if (!word) {
                error = ElementText(child) + ": Address " + BadAddress(*addressText);
                return false;
            }
            EtsGroupAddress& address = result.addresses.emplace_back();
            address.name = name != nullptr ? *name : std::string();
            // A copy, because the stack goes on changing as the walk continues.
            address.ranges = names;
            address.address = *word;
            address.addressText = AddressText(*parts, *word);
            if (const std::string* types = child.Attribute("DPTs")) {
                address.datapointTypes = SplitDatapointTypes(*types);
            }
            address.line = child.line;
        } else {
            error = ElementText(child) +
                    ": an element that a group address export does not "
                    "have here; expected <GroupRange> or <GroupAddress>";
            return false;
        }
    }
    return true;
}

bool ReadXmlExport(std::string_view text, EtsExport& result, std::string& error) {
    std::optional<XmlElement> root = ReadXml(text, error);
    if (!root) {
        error = "malformed XML: " + error;
        return false;
    }
    if (LocalName(root->name) != "GroupAddress-Export") {
        error = ElementText(*root) +
                ": the root element of a group address export is <GroupAddress-Export>";
        return false;
    }
    result.layout = "XML";
    std::vector<std::string> names;
    return ReadRange(*root, names, result, error);
}

}  // namespace

std::optional<std::string> DecodeExportText(std::string_view bytes, std::string& encoding,
                                            std::string& error) {
    // The order of the tests matters: byte-order marks come first, since UTF-16 text is full of
    // the zero bytes that are refused below. The mark itself is cut off before decoding.
    if (bytes.starts_with("\xFF\xFE")) {
        encoding = "UTF-16LE";
        return DecodeUtf16(bytes.substr(2), false, error);
    }
    if (bytes.starts_with("\xFE\xFF")) {
        encoding = "UTF-16BE";
        return DecodeUtf16(bytes.substr(2), true, error);
    }
    bool bom = bytes.starts_with("\xEF\xBB\xBF");
    if (bom) bytes.remove_prefix(3);
    // In UTF-16 an ASCII character has a zero byte beside it ('<' is 3C 00 in little-endian
    // order), so a NUL in text without a mark is taken as a sign of that encoding.
    if (bytes.find('\0') != std::string_view::npos) {
        error = "the file holds NUL bytes: UTF-16 without a byte-order mark is not read";
        return std::nullopt;
    }
    std::string declared = DeclaredEncoding(bytes);
    std::size_t invalid = InvalidUtf8At(bytes);
    bool single = declared == "windows-1252" || declared == "iso-8859-1" || declared == "latin1" ||
                  declared == "cp1252";
    if (!declared.empty() && !single && declared != "utf-8" && declared != "utf8") {
        error = "the XML declaration names the encoding '" + declared +
                "'; read are UTF-8, UTF-16 with a byte-order mark and Windows-1252";
        return std::nullopt;
    }
    // A byte-order mark outweighs a declaration of Windows-1252. Once UTF-8 is promised by either,
    // a bad byte is an error and there is no falling back to another encoding.
    if (bom || declared == "utf-8" || declared == "utf8") {
        if (invalid != std::string_view::npos) {
            // Counted from 1 in the file: the first byte after a mark has offset 0 here and is
            // reported as byte 4.
            error = "byte " + std::to_string(invalid + (bom ? 3 : 0) + 1) +
                    " is not valid UTF-8, which the file is written in";
            return std::nullopt;
        }
        encoding = bom ? "UTF-8 with BOM" : "UTF-8";
        return std::string(bytes);
    }
    // Reached without a mark or a UTF-8 declaration. A single-byte declaration is followed even if
    // the bytes would also be valid UTF-8; with none, one invalid sequence decides, such as the
    // lone 0xFC that is a "ü" in Windows-1252.
    if (single || invalid != std::string_view::npos) {
        encoding = "Windows-1252";
        return Windows1252ToUtf8(bytes);
    }
    encoding = "UTF-8";
    return std::string(bytes);
}

// Range forms such as "1/-/-" pass SplitAddress but give none here, as they name no single
// address.
std::optional<std::uint16_t> ParseExportAddress(std::string_view text) {
    std::optional<AddressParts> parts = SplitAddress(text);
    if (!parts) return std::nullopt;
    return WordOf(*parts);
}

std::optional<EtsExport> ReadEtsExport(std::string_view bytes, std::string& error) {
    EtsExport result;
    std::optional<std::string> text = DecodeExportText(bytes, result.encoding, error);
    if (!text) return std::nullopt;
    // Only this view is shortened, to find the first character that counts. The readers get the
    // whole text, so the lines they report are still those of the file.
    std::string_view rest = *text;
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\r' ||
                             rest.front() == '\n')) {
        rest.remove_prefix(1);
    }
    bool ok =
        rest.starts_with('<') ? ReadXmlExport(*text, result, error) : ReadCsv(*text, result, error);
    if (!ok) return std::nullopt;
    return result;
}

}  // namespace lumitel::project
