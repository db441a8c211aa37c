#include <array>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/csv.h"
#include "cli/encode_command.h"
#include "cli/text.h"
#include "pronto/code_assembly.h"
#include "telegram/composition.h"

namespace lumitel::cli {

namespace {

struct BatchArguments {
    EncodeOptions options;
    FormatOptions format;
    std::string file;
};

// The columns the rows are read by; the others pass through unchanged.
struct Columns {
    static constexpr std::array<std::string_view, 6> names{"group_address", "type",   "value",
                                                           "variant",       "repeat", "name"};
    std::array<int, 6> at{-1, -1, -1, -1, -1, -1};
    int& groupAddress() { return at[0]; }
    int& type() { return at[1]; }
    int& value() { return at[2]; }
    int& variant() { return at[3]; }
    int& repeat() { return at[4]; }
    int& name() { return at[5]; }
};

std::optional<Columns> ReadHeader(const std::vector<std::string>& fields, std::string& error) {
    Columns columns;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::string_view name = TrimBlanks(fields[i]);
        if (name == "summary" || name == "code") {
            error = "the header already has a column '" + std::string(name) +
                    "', which the output adds";
            return std::nullopt;
        }
        for (std::size_t c = 0; c < Columns::names.size(); ++c) {
            if (name != Columns::names[c]) continue;
            if (columns.at[c] >= 0) {
                error = "the header has the column '" + std::string(name) + "' twice";
                return std::nullopt;
            }
            columns.at[c] = static_cast<int>(i);
        }
    }
    for (std::size_t c = 0; c < 3; ++c) {
        if (columns.at[c] < 0) {
            error = "the header has no column '" + std::string(Columns::names[c]) +
                    "'; expected group_address,type,value (and optionally variant, repeat, name)";
            return std::nullopt;
        }
    }
    return columns;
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
        errors << prefix << "line " << line << ": " << what << '\n';
    };

    std::string headerProblem = HeaderProblem(settings.header);
    ProntoParse header = ParseProntoCode(settings.header + " 0000 0000");
    if (!headerProblem.empty()) {
        if (format != IrFormat::Pronto) {
            errors << prefix << headerProblem << "; no " << IrFormatName(format)
                   << " code can be made\n";
            return 1;
        }
        errors << prefix << "warning: " << headerProblem << "; no reader can use the codes\n";
    }

    CsvReader reader(in);
    CsvRecord record;
    if (!reader.Next(record)) {
        errors << prefix << "the input is empty; expected a header row group_address,type,value\n";
        return 1;
    }
    if (!record.error.empty()) {
        report(record.line, record.error + ", in the header row");
        return 1;
    }
    std::string error;
    std::optional<Columns> columns = ReadHeader(record.fields, error);
    if (!columns) {
        report(record.line, error);
        return 1;
    }
    const std::size_t width = record.fields.size();

    BlockWriter out(write);
    std::vector<std::string_view> row(record.fields.begin(), record.fields.end());
    if (document) {
        out.Buffer() += DocumentHead(format, header.code.frequency, LongestFinalSpace);
    } else {
        row.push_back("summary");
        row.push_back("code");
        AppendCsvRecord(out.Buffer(), row);
    }
    // Names given in the file are kept to make each unique; made names
    // carry their line and need no memory.
    std::unordered_set<std::string> names;

    bool bad = false;
    while (reader.Next(record)) {
        if (!record.error.empty()) {
            report(record.line, record.error + "; row skipped");
            bad = true;
            continue;
        }
        const std::vector<std::string>& fields = record.fields;
        if (fields.size() == 1 && fields[0].empty()) continue;  // a blank line
        if (fields.size() != width) {
            report(record.line, std::to_string(fields.size()) + " fields, expected " +
                                    std::to_string(width) + " as in the header; row skipped");
            bad = true;
            continue;
        }
        std::string_view typeText = TrimBlanks(fields[columns->type()]);
        std::optional<std::uint32_t> typeCode = ParseTypeCode(typeText);
        if (!typeCode) {
            report(record.line, "type '" + std::string(typeText) +
                                    "' is not a hexadecimal type code of at most 32 bits; row "
                                    "skipped");
            bad = true;
            continue;
        }
        ProntoVariant variant = settings.variant;
        if (columns->variant() >= 0) {
            std::string_view text = TrimBlanks(fields[columns->variant()]);
            if (EqualsNoCase(text, "ng")) {
                variant = ProntoVariant::Ng;
            } else if (EqualsNoCase(text, "standard")) {
                variant = ProntoVariant::Standard;
            } else if (!text.empty()) {
                report(record.line, "variant '" + std::string(text) +
                                        "'; expected standard, ng or nothing; row skipped");
                bad = true;
                continue;
            }
        }
        bool repetition = settings.repetition;
        if (columns->repeat() >= 0) {
            std::string_view text = TrimBlanks(fields[columns->repeat()]);
            if (text == "0" || text == "1") {
                repetition = text == "1";
            } else if (!text.empty()) {
                report(record.line,
                       "repeat '" + std::string(text) + "'; expected 0, 1 or nothing; row skipped");
                bad = true;
                continue;
            }
        }
        // Address and value go in as typed, as the dialog takes them.
        ComposedTelegram composed = ComposeTelegram(
            fields[columns->groupAddress()], fields[columns->value()], *typeCode, settings.gaDual);
        std::string code;
        if (format == IrFormat::Pronto) {
            code = BuildProntoCode(composed.telegram, variant, repetition, settings.header);
        }
        if (composed.telegram.bits == 0) {
            report(record.line, "type " + std::string(typeText) + " has no value bits; no code");
        }
        if (format != IrFormat::Pronto && composed.telegram.bits != 0) {
            ProntoParse parsed;
            parsed.code =
                ProntoWordsOf(composed.telegram, variant, repetition, header.code.frequency);
            std::string name;
            if (document) {
                std::string given = columns->name() >= 0
                                        ? ValidCodeName(TrimBlanks(fields[columns->name()]))
                                        : std::string();
                if (columns->name() >= 0 && !TrimBlanks(fields[columns->name()]).empty()) {
                    name = given;
                    if (names.contains(name)) name += "_l" + std::to_string(record.line);
                    for (int n = 2; names.contains(name); ++n)
                        name = given + "_" + std::to_string(n);
                    names.insert(name);
                } else {
                    name = MadeCodeName(fields[columns->groupAddress()], typeText,
                                        fields[columns->value()], record.line);
                }
            }
            // A document's entries go straight into the output, uncopied.
            ExportResult made;
            if (document) {
                made.error =
                    AppendDocumentEntry(out.Buffer(), format, parsed.code, options.times, name);
            } else {
                made = ExportCode(format, parsed.code, options.times, name);
            }
            if (!made.error.empty()) {
                report(record.line, made.error + "; row skipped");
                bad = true;
                continue;
            }
            code = std::move(made.text);
        }
        if (!document) {
            row.assign(fields.begin(), fields.end());
            row.push_back(composed.summary);
            row.push_back(code);
            AppendCsvRecord(out.Buffer(), row);
        }
        if (!out.Pass()) break;
    }
    if (document) out.Buffer() += DocumentTail(format);
    if (!out.Flush()) {
        errors << prefix << "cannot write the output\n";
        return 1;
    }
    return bad ? 1 : 0;
}

int RunBatchRowsToStdout(std::istream& in, const BatchOptions& options) {
    BinaryStdout out;
    return RunBatchRows(
        in, options, [&out](std::string_view bytes) { return out.Write(bytes); }, std::cerr);
}

namespace {

int RunBatch(const BatchArguments& args) {
    std::string error;
    std::optional<CodeSettings> settings = ResolveCodeSettings(args.options, error);
    if (!settings) {
        std::cerr << "lumitel-cli batch: " << error << '\n';
        return 2;
    }
    BatchOptions options;
    options.settings = *settings;
    if (!ResolveFormat(args.format, options.format, options.times, error)) {
        std::cerr << "lumitel-cli batch: " << error << '\n';
        return 2;
    }
    InputFile file(args.file);
    if (!file.IsOpen()) {
        std::cerr << "lumitel-cli batch: cannot read '" << args.file << "'\n";
        return 2;
    }
    std::istream in(&file);
    int code = RunBatchRowsToStdout(in, options);
    if (file.Failed()) {
        std::cerr << "lumitel-cli batch: cannot read '" << args.file << "'\n";
        return 2;
    }
    return code;
}

}  // namespace

void AddBatchCommand(CLI::App& app, int& exitCode) {
    auto args = std::make_shared<BatchArguments>();
    CLI::App* batch = app.add_subcommand(
        "batch", "Make the codes of a CSV file of telegrams (group_address,type,value)");
    AddEncodeOptions(*batch, args->options);
    AddFormatOptions(*batch, args->format, true);
    batch
        ->add_option(
            "FILE", args->file,
            "CSV with a header row group_address,type,value, optionally variant "
            "(standard/ng), repeat (0/1) and name (for lirc, flipper, esphome, ucremote); - for "
            "stdin")
        ->required();
    batch->footer(
        "Writes the rows with the columns summary and code added, as CSV with CR LF line ends; "
        "for lirc, flipper, esphome and ucremote one document with a named code per row (names "
        "from the "
        "name column, else made from address, type, value and line). Rows are read, made and "
        "written one at a time. Bad rows are reported on stderr with their line number and "
        "skipped; the exit code is then 1.");
    batch->callback([args, &exitCode] { exitCode = RunBatch(*args); });
}

}  // namespace lumitel::cli
