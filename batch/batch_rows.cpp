#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "batch/batch.h"
#include "batch/message.h"
#include "batch/telegram_rows.h"
#include "csv/csv.h"
#include "pronto/code_assembly.h"
#include "telegram/composition.h"
#include "telegram/group_address.h"
#include "telegram/text_format.h"

namespace lumitel {

namespace {

std::optional<RowHeader> ReadBatchHeader(const std::vector<std::string>& fields,
                                         std::string& error) {
    std::optional<RowHeader> header = ReadRowHeader(fields, error);
    if (!header) return std::nullopt;
    for (RowColumn added : {RowColumn::Summary, RowColumn::Code}) {
        if (header->Has(added)) {
            error = "the header already has a column '" +
                    std::string(RowColumnNames[static_cast<std::size_t>(added)]) +
                    "', which the output adds";
            return std::nullopt;
        }
    }
    for (RowColumn needed : {RowColumn::GroupAddress, RowColumn::Type, RowColumn::Value}) {
        if (!header->Has(needed)) {
            error = "the header has no column '" +
                    std::string(RowColumnNames[static_cast<std::size_t>(needed)]) +
                    "'; expected group_address,type,value (and optionally variant, repeat, name)";
            return std::nullopt;
        }
    }
    return header;
}

// Output in blocks, so that a large batch neither waits for its end nor
// writes every row alone.
class BlockWriter {
public:
    explicit BlockWriter(const BatchWriter& write) : m_write(write) {}
    std::string& Buffer() { return m_buffer; }
    bool Pass() {
        if (m_buffer.size() < (1u << 16)) return m_ok;
        return Flush();
    }
    bool Flush() {
        if (m_ok && !m_buffer.empty()) m_ok = m_write(m_buffer);
        m_buffer.clear();
        return m_ok;
    }

private:
    const BatchWriter& m_write;
    std::string m_buffer;
    bool m_ok = true;
};

// The names of a document's codes, unique by the key the named forms
// compare (CodeNameKey). A made name carries its line and so needs no
// memory: no given name may take the form of a made name of another line
// ("ga..._l7" on line 5). A given name that is taken gets "_l" and its
// line, then "_2", "_3"...: counted on from where that name stopped, so
// that many rows of one name take linear time.
class DocumentNames {
public:
    std::string Given(const std::string& name, std::size_t line) {
        const std::string key = CodeNameKey(name);
        if (!IsMadeOnOtherLine(key, line) && m_taken.insert(key).second) return name;
        std::string unique = name + "_l" + std::to_string(line);
        if (m_taken.insert(CodeNameKey(unique)).second) return unique;
        int& next = m_next.try_emplace(key, 2).first->second;
        for (;; ++next) {
            unique = name + "_" + std::to_string(next);
            if (m_taken.insert(CodeNameKey(unique)).second) return unique;
        }
    }

private:
    // "ga" ... "_l" and a line number other than this one: what MadeCodeName
    // makes for another row.
    static bool IsMadeOnOtherLine(std::string_view key, std::size_t line) {
        if (!key.starts_with("ga")) return false;
        const std::size_t mark = key.rfind("_l");
        if (mark == std::string_view::npos || mark + 2 == key.size() || key[mark + 2] == '0') {
            return false;
        }
        const std::string_view digits = key.substr(mark + 2);
        if (digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
        return digits != std::to_string(line);
    }

    std::unordered_set<std::string> m_taken;
    std::unordered_map<std::string, int> m_next;
};

}  // namespace

std::string MadeCodeName(std::string_view groupAddress, std::string_view type,
                         std::string_view value, std::size_t line) {
    std::string name = CodeNameOf(TrimBlanks(groupAddress), TrimBlanks(type), TrimBlanks(value));
    return line != 0 ? name + "_l" + std::to_string(line) : name;
}

namespace {

// One run of the pipeline: what it makes, where it writes, and whether a
// row went wrong so far.
class BatchRun {
public:
    BatchRun(const BatchOptions& options, const BatchWriter& write, std::ostream& errors)
        : m_options(options),
          m_settings(options.settings),
          m_format(options.format),
          m_document(IsDocumentFormat(options.format)),
          m_prefix("lumitel-cli " + options.command + ": "),
          m_errors(errors),
          m_out(write) {}

    int Run(std::istream& in) {
        if (!CheckHeaderWords()) return 1;
        RowReader reader(in);
        CsvRecord record;
        if (!ReadColumns(reader, record)) return 1;
        WriteHead(record.fields);
        while (reader.Next(record)) {
            MakeRow(record);
            if (!m_out.Pass()) break;
        }
        return Finish(reader);
    }

private:
    void Report(std::size_t line, const std::string& what) {
        Message(m_errors) << m_prefix << "line " << line << ": " << what;
    }
    // A row that is not made: said why, and the run fails.
    void Skip(std::size_t line, const std::string& why) {
        Report(line, why + "; row skipped");
        m_bad = true;
    }

    // A header no reader can use is copied into Pronto codes with a
    // warning; the other forms need its carrier.
    bool CheckHeaderWords() {
        std::string headerProblem = HeaderProblem(m_settings.header);
        m_header = ParseProntoCode(m_settings.header + " 0000 0000");
        if (headerProblem.empty()) return true;
        if (m_format != IrFormat::Pronto) {
            Message(m_errors) << m_prefix << headerProblem << "; no " << IrFormatName(m_format)
                              << " code can be made";
            return false;
        }
        Message(m_errors) << m_prefix << "warning: " << headerProblem
                          << "; no reader can use the codes";
        return true;
    }

    bool ReadColumns(RowReader& reader, CsvRecord& record) {
        if (!reader.Header(record)) {
            if (reader.Failed()) {
                Message(m_errors) << m_prefix << "cannot read " << m_options.inputName;
            } else {
                Message(m_errors)
                    << m_prefix
                    << "the input is empty; expected a header row group_address,type,value";
            }
            return false;
        }
        if (!record.error.empty()) {
            Report(record.line, record.error + ", in the header row");
            return false;
        }
        std::string error;
        m_columns = ReadBatchHeader(record.fields, error);
        if (!m_columns) {
            Report(record.line, error);
            return false;
        }
        return true;
    }

    void WriteHead(const std::vector<std::string>& headerFields) {
        if (m_document) {
            m_out.Buffer() += DocumentHead(m_format, m_header.code.frequency, LongestFinalSpace);
        } else {
            m_row.assign(headerFields.begin(), headerFields.end());
            m_row.push_back("summary");
            m_row.push_back("code");
            AppendCsvRecord(m_out.Buffer(), m_row);
        }
    }

    // One row: made and written, or skipped with its reason.
    void MakeRow(const CsvRecord& record) {
        if (!record.error.empty()) {
            Skip(record.line, record.error);
            return;
        }
        const std::vector<std::string>& fields = record.fields;
        const RowHeader& columns = *m_columns;
        std::optional<RowTelegram> telegram =
            ReadRowTelegram(fields, columns, m_settings.variant, m_settings.repetition, m_error);
        if (!telegram) {
            Skip(record.line, m_error);
            return;
        }
        // Address and value go in as typed, as the dialog takes them.
        const std::string& address = fields[columns[RowColumn::GroupAddress]];
        const std::string& value = fields[columns[RowColumn::Value]];
        ComposedTelegram composed =
            ComposeTelegram(address, value, telegram->type, m_settings.gaDual);
        std::string code;
        if (m_format == IrFormat::Pronto) {
            code = BuildProntoCode(composed.telegram, telegram->variant, telegram->repetition,
                                   m_settings.header);
        }
        if (std::string overflow = GroupAddressOverflow(address); !overflow.empty()) {
            Report(record.line,
                   AddressOverflowText(address, overflow, composed.telegram.groupAddress,
                                       m_settings.gaDual));
        }
        if (composed.telegram.bits == 0) {
            Report(record.line,
                   "type " + std::string(telegram->typeText) + " has no value bits; no code");
        }
        if (m_format != IrFormat::Pronto && composed.telegram.bits != 0) {
            ExportResult made = ExportRow(record, composed.telegram, *telegram);
            if (!made.error.empty()) {
                Skip(record.line, made.error);
                return;
            }
            code = std::move(made.text);
        }
        if (!m_document) {
            m_row.assign(fields.begin(), fields.end());
            m_row.push_back(composed.summary);
            m_row.push_back(code);
            AppendCsvRecord(m_out.Buffer(), m_row);
        }
    }

    // A row's code in a form other than Pronto; a document's entry goes
    // straight into the output, uncopied.
    ExportResult ExportRow(const CsvRecord& record, const Telegram& made,
                           const RowTelegram& telegram) {
        const std::vector<std::string>& fields = record.fields;
        const RowHeader& columns = *m_columns;
        ProntoParse parsed;
        parsed.code =
            ProntoWordsOf(made, telegram.variant, telegram.repetition, m_header.code.frequency);
        ExportResult result;
        if (!m_document) return ExportCode(m_format, parsed.code, m_options.times, {});
        const std::string_view given = columns.Has(RowColumn::Name)
                                           ? TrimBlanks(fields[columns[RowColumn::Name]])
                                           : std::string_view();
        const std::string name =
            given.empty()
                ? MadeCodeName(fields[columns[RowColumn::GroupAddress]], telegram.typeText,
                               fields[columns[RowColumn::Value]], record.line)
                : m_names.Given(ValidCodeName(given), record.line);
        result.error =
            AppendDocumentEntry(m_out.Buffer(), m_format, parsed.code, m_options.times, name);
        return result;
    }

    int Finish(const RowReader& reader) {
        if (reader.Failed()) {
            // Never an early end: what was written stays, and the run fails.
            Message(m_errors) << m_prefix << "cannot read " << m_options.inputName
                              << ": the read failed in line " << reader.Line()
                              << "; no row from there on is made";
            m_bad = true;
        }
        if (m_document) m_out.Buffer() += DocumentTail(m_format);
        if (!m_out.Flush()) {
            Message(m_errors) << m_prefix << "cannot write the output";
            return 1;
        }
        return m_bad ? 1 : 0;
    }

    const BatchOptions& m_options;
    const CodeSettings& m_settings;
    const IrFormat m_format;
    const bool m_document;
    const std::string m_prefix;
    std::ostream& m_errors;
    BlockWriter m_out;
    ProntoParse m_header;
    std::optional<RowHeader> m_columns;
    DocumentNames m_names;
    std::vector<std::string_view> m_row;  // reused: a row's fields and the two added
    std::string m_error;
    bool m_bad = false;
};

}  // namespace

int RunBatchRows(std::istream& in, const BatchOptions& options, const BatchWriter& write,
                 std::ostream& errors) {
    return BatchRun(options, write, errors).Run(in);
}

std::string AddressOverflowText(std::string_view typed, std::string_view overflow,
                                std::uint16_t word, int gaDual) {
    return "warning: group address '" + std::string(TrimBlanks(typed)) +
           "': " + std::string(overflow) + "; the code sends " + FormatGroupAddress(word, gaDual) +
           " instead";
}

std::optional<std::uint32_t> ParseTypeCode(std::string_view text) {
    if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
    std::uint32_t code = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code, 16);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return code;
}

}  // namespace lumitel
