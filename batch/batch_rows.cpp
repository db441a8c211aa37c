/*
 * Turns CSV rows of group address, type and value into codes and writes them either as the same
 * CSV with a summary and a code column added or as one document of named entries. The header row
 * is checked first; then each record goes from RowReader through ReadRowTelegram and
 * ComposeTelegram to a Pronto text or an export, and on into BlockWriter's buffer. A bad row is
 * reported and left out while the run goes on, whereas a failed read or write ends it. In both
 * cases the exit code becomes 1.
 */
#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "batch/batch.h"
#include "batch/csv.h"
#include "batch/message.h"
#include "batch/telegram_rows.h"
#include "pronto/code_assembly.h"
#include "telegram/composition.h"
#include "telegram/group_address.h"
#include "telegram/text_format.h"

namespace lumitel {

namespace {

// Adds the batch's own rules to what ReadRowHeader accepts. RunBatchRows appends columns named
// summary and code to CSV output, so CSV that a run has written cannot go in again unchanged. On
// nullopt the reason is in error, and the caller puts the line number before it.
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
    // Only a reference is kept, so the function has to outlive this object.
    explicit BlockWriter(const BatchWriter& write) : m_write(write) {}
    std::string& Buffer() { return m_buffer; }
    // Meant to be called after each finished row. Below 65536 bytes nothing is written and the
    // result tells only of earlier writes, so the buffer can outgrow a block by the length of the
    // last row.
    bool Pass() {
        if (m_buffer.size() < (1u << 16)) return m_ok;
        return Flush();
    }
    bool Flush() {
        // After one failed write m_ok stays false: later text is dropped unwritten, but the buffer
        // is still emptied and cannot pile up.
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
        // The return comes before ++next, so next keeps the number last handed out. After "tv_2"
        // the following search tries 2 again, finds it taken and goes on to 3.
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
        // std::to_string writes no leading zero, so "ga1_l07" cannot be a made name. The size test
        // has to precede the index, which would otherwise read past the end when nothing follows
        // the mark.
        if (mark == std::string_view::npos || mark + 2 == key.size() || key[mark + 2] == '0') {
            return false;
        }
        const std::string_view digits = key.substr(mark + 2);
        if (digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
        // Compared as text, so a run of digits too long for an integer needs no overflow handling.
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

int RunBatchRows(std::istream& in, const BatchOptions& options, const BatchWriter& write,
                 std::ostream& errors) {
    const CodeSettings& settings = options.settings;
    const IrFormat format = options.format;
    const bool document = IsDocumentFormat(format);
    const std::string prefix = "lumitel-cli " + options.command + ": ";
    auto report = [&](std::size_t line, const std::string& what) {
        Message(errors) << prefix << "line " << line << ": " << what;
    };

    std::string headerProblem = HeaderProblem(settings.header);
    // Below, only the frequency of this parse is used, for the document head and for codes in
    // formats other than Pronto. Pronto codes take the header as text, which is why a bad one
    // stops the other formats but only brings a warning there.
    ProntoParse header = ParseProntoCode(settings.header + " 0000 0000");
    if (!headerProblem.empty()) {
        if (format != IrFormat::Pronto) {
            Message(errors) << prefix << headerProblem << "; no " << IrFormatName(format)
                            << " code can be made";
            return 1;
        }
        Message(errors) << prefix << "warning: " << headerProblem
                        << "; no reader can use the codes";
    }

    RowReader reader(in);
    CsvRecord record;
    if (!reader.Header(record)) {
        if (reader.Failed()) {
            Message(errors) << prefix << "cannot read " << options.inputName;
        } else {
            Message(errors) << prefix
                            << "the input is empty; expected a header row group_address,type,value";
        }
        return 1;
    }
    if (!record.error.empty()) {
        report(record.line, record.error + ", in the header row");
        return 1;
    }
    std::string error;
    std::optional<RowHeader> columns = ReadBatchHeader(record.fields, error);
    if (!columns) {
        report(record.line, error);
        return 1;
    }

    BlockWriter out(write);
    // These views point into record.fields, which the next reader.Next(record) refills, so the
    // header line is copied into the buffer before the loop starts.
    std::vector<std::string_view> row(record.fields.begin(), record.fields.end());
    if (document) {
        out.Buffer() += DocumentHead(format, header.code.frequency, LongestFinalSpace);
    } else {
        row.push_back("summary");
        row.push_back("code");
        AppendCsvRecord(out.Buffer(), row);
    }
    DocumentNames names;

    // Set for rows left out and for a failed read, not for warnings: a run whose only messages
    // concern address overflow or missing value bits still returns 0.
    bool bad = false;
    while (reader.Next(record)) {
        if (!record.error.empty()) {
            report(record.line, record.error + "; row skipped");
            bad = true;
            continue;
        }
        const std::vector<std::string>& fields = record.fields;
        std::optional<RowTelegram> telegram =
            ReadRowTelegram(fields, *columns, settings.variant, settings.repetition, error);
        if (!telegram) {
            report(record.line, error + "; row skipped");
            bad = true;
            continue;
        }
        // Address and value go in as typed, as the dialog takes them.
        const std::string& address = fields[(*columns)[RowColumn::GroupAddress]];
        const std::string& value = fields[(*columns)[RowColumn::Value]];
        ComposedTelegram composed =
            ComposeTelegram(address, value, telegram->type, settings.gaDual);
        std::string code;
        if (format == IrFormat::Pronto) {
            code = BuildProntoCode(composed.telegram, telegram->variant, telegram->repetition,
                                   settings.header);
        }
        // Checked after composing, because the warning names the address word that the telegram
        // really carries.
        if (std::string overflow = GroupAddressOverflow(address); !overflow.empty()) {
            report(record.line,
                   AddressOverflowText(address, overflow, composed.telegram.groupAddress,
                                       settings.gaDual));
        }
        // Reported but not skipped: CSV output keeps the row, with an empty code column in formats
        // other than Pronto, while a document gets no entry for it.
        if (composed.telegram.bits == 0) {
            report(record.line,
                   "type " + std::string(telegram->typeText) + " has no value bits; no code");
        }
        if (format != IrFormat::Pronto && composed.telegram.bits != 0) {
            ProntoParse parsed;
            parsed.code = ProntoWordsOf(composed.telegram, telegram->variant, telegram->repetition,
                                        header.code.frequency);
            std::string name;
            if (document) {
                const std::string_view given = columns->Has(RowColumn::Name)
                                                   ? TrimBlanks(fields[(*columns)[RowColumn::Name]])
                                                   : std::string_view();
                // A given name is made valid before it is made unique, so that uniqueness is
                // judged on the text that is written. Blank names count as not given.
                name = given.empty() ? MadeCodeName(address, telegram->typeText, value, record.line)
                                     : names.Given(ValidCodeName(given), record.line);
            }
            // A document's entries go straight into the output, uncopied.
            ExportResult made;
            if (document) {
                made.error =
                    AppendDocumentEntry(out.Buffer(), format, parsed.code, options.times, name);
            } else {
                made = ExportCode(format, parsed.code, options.times, name);
            }
            // Leaving here skips the append below, so CSV output has no line at all for this row.
            if (!made.error.empty()) {
                report(record.line, made.error + "; row skipped");
                bad = true;
                continue;
            }
            code = std::move(made.text);
        }
        if (!document) {
            // The views refer to this round's record, summary and code; AppendCsvRecord copies
            // them before any of the three changes.
            row.assign(fields.begin(), fields.end());
            row.push_back(composed.summary);
            row.push_back(code);
            AppendCsvRecord(out.Buffer(), row);
        }
        // No message is needed here: the final Flush returns false again after a failed write and
        // reports it.
        if (!out.Pass()) break;
    }
    if (reader.Failed()) {
        // Never an early end: what was written stays, and the run fails.
        Message(errors) << prefix << "cannot read " << options.inputName
                        << ": the read failed in line " << reader.Line()
                        << "; no row from there on is made";
        bad = true;
    }
    // Added after a failed read too, so the entries made until then still stand in a closed
    // document.
    if (document) out.Buffer() += DocumentTail(format);
    // Writes the last rows, which had not filled a block. For small inputs this is the only write.
    if (!out.Flush()) {
        Message(errors) << prefix << "cannot write the output";
        return 1;
    }
    return bad ? 1 : 0;
}

std::string AddressOverflowText(std::string_view typed, std::string_view overflow,
                                std::uint16_t word, int gaDual) {
    return "warning: group address '" + std::string(TrimBlanks(typed)) +
           "': " + std::string(overflow) + "; the code sends " + FormatGroupAddress(word, gaDual) +
           " instead";
}

// Accepts "1F" and "0x1F" alike, both giving 31. The prefix has to go first, since std::from_chars
// stops at the "x" even in base 16.
std::optional<std::uint32_t> ParseTypeCode(std::string_view text) {
    if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
    std::uint32_t code = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code, 16);
    // The end must be reached, so "1F " with a blank is refused, as is "0x" alone. "100000000"
    // exceeds 32 bits and comes back as an error, while leading zeros do no harm.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return code;
}

}  // namespace lumitel
