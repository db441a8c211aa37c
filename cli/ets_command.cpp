/*
 * Makes the codes for the group addresses of an ETS export. RunEts checks the options, reads and
 * parses the export, has MakeCodeRows choose and name the rows, and passes them to WriteCodeRows
 * for output in the chosen format. With --types it prints a table of datapoint types instead and
 * needs no export. DatapointTypeRows builds that table's rows, and the manual's generator uses the
 * same ones, so both show the same content.
 */
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch/message.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/encode_command.h"
#include "project/project_codes.h"
#include "telegram/datapoint_types.h"
#include "telegram/eis_catalogue.h"
#include "telegram/text_encoding.h"
#include "telegram/text_format.h"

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

int RunTypesTable() {
    Utf8Console console;
    // Pads by the characters Utf8Length counts, not by bytes, so that columns line up with
    // non-ASCII text. Text that fills its column still gets one space: at width 7, "5.001" is
    // followed by two spaces, a text of 7 characters by one, and a longer one pushes the rest of
    // its row to the right.
    auto padded = [](const std::string& text, std::size_t width) {
        std::size_t length = Utf8Length(text);
        return length >= width ? text + ' ' : text + std::string(width - length, ' ');
    };
    std::cout << padded("DPT", 7) << padded("EIS type", 33) << padded("Meaning", 52) << "Values\n";
    for (const DatapointTypeRow& row : DatapointTypeRows()) {
        std::cout << padded(row.type, 7) << padded(row.eisType, 33) << padded(row.meaning, 52)
                  << row.values << '\n';
    }
    return 0;
}

// Returns 2 for bad options or an unreadable file, and 1 for an export that is too large, cannot
// be parsed or gives no rows. Otherwise the result of WriteCodeRows is the exit code.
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
    // The short circuit matters: ResolveFormat runs only when the settings are good, so error
    // still holds the message of the first failure.
    if (!settings || !ResolveFormat(args.format, options.format, options.times, error)) {
        Message(std::cerr) << Prefix << error;
        return 2;
    }
    options.settings = *settings;
    std::optional<std::vector<project::ValueList>> values =
        project::ParseValueOptions(args.values, error);
    // Ranges are parsed only after the values succeeded, again so that error describes the first
    // problem.
    std::optional<std::vector<project::AddressRange>> ranges;
    if (values) ranges = project::ParseRanges(args.range, error);
    if (!values || !ranges) {
        Message(std::cerr) << Prefix << error;
        return 2;
    }
    // Comes after the option checks, so a mistyped option is reported before a large file or stdin
    // is read.
    InputBytes bytes = ReadInput(args.file, project::MaxExportBytes);
    if (bytes.status != InputStatus::Read) {
        Message(std::cerr) << Prefix
                           << InputProblemText(args.file, bytes.status, project::MaxExportBytes);
        return bytes.status == InputStatus::TooLarge ? 1 : 2;
    }
    std::optional<project::EtsExport> exported = project::ReadEtsExport(bytes.bytes, error);
    if (!exported) {
        Message(std::cerr) << Prefix << args.file << ": " << error;
        return 1;
    }

    project::CodeRowOptions rowOptions;
    rowOptions.values = std::move(*values);
    rowOptions.match = args.match;
    rowOptions.ranges = std::move(*ranges);
    // The named formats take fewer characters; names are made unique in the form they go out in.
    rowOptions.documentNames = IsDocumentFormat(options.format);
    const project::CodeRows made = project::MakeCodeRows(*exported, rowOptions);
    // Skipped addresses are listed before the test for empty rows, so a run that yields no codes
    // still gives the reason for each of them.
    for (const project::SkippedAddress& skipped : made.skipped) {
        Message(std::cerr) << Prefix << project::SkippedText(skipped);
    }
    if (made.rows.empty()) {
        Message(std::cerr) << Prefix << project::NoCodesText(args.file, exported->addresses.size());
        return 1;
    }
    // The lambda below refers to this object, so it has to live until WriteCodeRows returns.
    BinaryStdout out;
    return project::WriteCodeRows(
        made.rows, options, [&out](std::string_view bytes) { return out.Write(bytes); }, std::cerr);
}

}  // namespace

std::vector<DatapointTypeRow> DatapointTypeRows() {
    std::vector<DatapointTypeRow> rows;
    for (const DatapointMapping& row : DatapointMappings()) {
        DatapointType type{row.main, std::nullopt};
        // Without a subtype the row stands for the whole main type.
        if (row.sub != AnySubtype) type.sub = row.sub;
        const EisTypeEntry* eis = FindEisType(row.eisType);
        // Catalogue texts are converted from Windows-1252 to UTF-8; a type the catalogue lacks is
        // shown by its code. A row with words for its two values lists zero first, such as "off,
        // on". A row without them says "--values", and DatapointTypesTable recognises it by the
        // leading dashes.
        rows.push_back(
            {DatapointTypeText(type),
             eis != nullptr ? Windows1252ToUtf8(EisTypeText(eis->textId, TextLanguage::English))
                            : TypeCodeText(row.eisType),
             std::string(row.meaning) + MappingScopeText(row, TextLanguage::English),
             row.zero.empty() ? "--values" : std::string(row.zero) + ", " + std::string(row.one)});
    }
    return rows;
}

void AddEtsCommand(CLI::App& app, int& exitCode) {
    auto args = std::make_shared<EtsArguments>();
    CLI::App* ets = app.add_subcommand(
        "ets", "Make the codes of every group address of an ETS group address export (CSV or XML)");
    AddEncodeOptions(*ets, args->options);
    AddFormatOptions(*ets, args->format, true);
    ets->add_flag("--types", args->types,
                  "Print the table of datapoint types and the EIS types that send them, and stop");
    // allow_extra_args(false) makes each use of a list option take one argument. Without it, CLI11
    // lets a vector option go on collecting, and "--match lamp export.csv" would take the file
    // name as a second match.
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
    // Not marked as required, because --types works without it; RunEts does the check.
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
