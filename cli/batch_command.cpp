#include <array>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch_command.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/csv.h"
#include "cli/encode_command.h"
#include "pronto/code_assembly.h"
#include "telegram/composition.h"

namespace lumitel::cli {

namespace {

struct BatchArguments {
    EncodeOptions options;
    std::string file;
};

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (c != b[i]) return false;
    }
    return true;
}

// The columns the rows are read by; the others pass through unchanged.
struct Columns {
    static constexpr std::array<std::string_view, 5> names{"group_address", "type", "value",
                                                           "variant", "repeat"};
    std::array<int, 5> at{-1, -1, -1, -1, -1};
    int& groupAddress() { return at[0]; }
    int& type() { return at[1]; }
    int& value() { return at[2]; }
    int& variant() { return at[3]; }
    int& repeat() { return at[4]; }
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
                    "'; expected group_address,type,value (and optionally variant, repeat)";
            return std::nullopt;
        }
    }
    return columns;
}

}  // namespace

int RunBatchStream(std::istream& stream, const EncodeOptions& options) {
    std::string error;
    std::optional<CodeSettings> settings = ResolveCodeSettings(options, error);
    if (!settings) {
        std::cerr << "lumitel-cli batch: " << error << '\n';
        return 2;
    }
    const std::optional<std::string> input{std::string(std::istreambuf_iterator<char>(stream), {})};
    auto report = [](std::size_t line, const std::string& what) {
        std::cerr << "lumitel-cli batch: line " << line << ": " << what << '\n';
    };

    CsvReader reader(*input);
    CsvRecord record;
    if (!reader.Next(record)) {
        std::cerr << "lumitel-cli batch: the input is empty; expected a header row "
                     "group_address,type,value\n";
        return 1;
    }
    if (!record.error.empty()) {
        report(record.line, record.error + ", in the header row");
        return 1;
    }
    std::optional<Columns> columns = ReadHeader(record.fields, error);
    if (!columns) {
        report(record.line, error);
        return 1;
    }
    const std::size_t width = record.fields.size();

    std::string out;
    out.reserve(input->size() * 6 + 64);
    std::vector<std::string_view> row(record.fields.begin(), record.fields.end());
    row.push_back("summary");
    row.push_back("code");
    AppendCsvRecord(out, row);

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
        ProntoVariant variant = settings->variant;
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
        bool repetition = settings->repetition;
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
            fields[columns->groupAddress()], fields[columns->value()], *typeCode, settings->gaDual);
        std::string code =
            BuildProntoCode(composed.telegram, variant, repetition, settings->header);
        if (composed.telegram.bits == 0) {
            report(record.line, "type " + std::string(typeText) + " has no value bits; no code");
        }
        row.assign(fields.begin(), fields.end());
        row.push_back(composed.summary);
        row.push_back(code);
        AppendCsvRecord(out, row);
    }
    WriteBinaryStdout(out);
    return bad ? 1 : 0;
}

namespace {

int RunBatch(const BatchArguments& args) {
    std::optional<std::string> input = ReadInput(args.file);
    if (!input) {
        std::cerr << "lumitel-cli batch: cannot read '" << args.file << "'\n";
        return 2;
    }
    std::istringstream stream(std::move(*input));
    return RunBatchStream(stream, args.options);
}

}  // namespace

void AddBatchCommand(CLI::App& app, int& exitCode) {
    auto args = std::make_shared<BatchArguments>();
    CLI::App* batch = app.add_subcommand(
        "batch", "Make the codes of a CSV file of telegrams (group_address,type,value)");
    AddEncodeOptions(*batch, args->options);
    batch
        ->add_option("FILE", args->file,
                     "CSV with a header row group_address,type,value, optionally variant "
                     "(standard/ng) and repeat (0/1); - for stdin")
        ->required();
    batch->footer(
        "Writes the rows with the columns summary and code added, as CSV with CR LF line ends. "
        "Bad rows are reported on stderr with their line number and skipped; the exit code is "
        "then 1.");
    batch->callback([args, &exitCode] { exitCode = RunBatch(*args); });
}

}  // namespace lumitel::cli
