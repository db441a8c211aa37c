/*
 * Adds the batch subcommand and runs it once its arguments are parsed. The arguments become code
 * settings and an output format, then the CSV input is opened and its rows go through the shared
 * row pipeline to binary standard output. Problems go to stderr, and the exit code travels back
 * through the caller's integer.
 */
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "batch/message.h"
#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/encode_command.h"

namespace lumitel::cli {

namespace {

struct BatchArguments {
    EncodeOptions options;
    FormatOptions format;
    std::string file;
};

}  // namespace

int RunBatchRowsToStdout(std::istream& in, const BatchOptions& options) {
    // Lives until RunBatchRows has returned, since the lambda holds it by reference; what Write
    // returns goes back to the pipeline.
    BinaryStdout out;
    return RunBatchRows(
        in, options, [&out](std::string_view bytes) { return out.Write(bytes); }, std::cerr);
}

namespace {

int RunBatch(const BatchArguments& args) {
    std::string error;
    std::optional<CodeSettings> settings = ResolveCodeSettings(args.options, error);
    if (!settings) {
        Message(std::cerr) << "lumitel-cli batch: " << error;
        return 2;
    }
    BatchOptions options;
    options.settings = *settings;
    if (!ResolveFormat(args.format, options.format, options.times, error)) {
        Message(std::cerr) << "lumitel-cli batch: " << error;
        return 2;
    }
    InputFile file(args.file);
    if (!file.IsOpen()) {
        Message(std::cerr) << "lumitel-cli batch: "
                           << InputProblemText(args.file, InputStatus::CannotRead, 0);
        return 2;
    }
    options.inputName = InputName(args.file);
    // The stream reads through `file` as its buffer, so `file` has to be declared first and stay
    // alive as long as the stream.
    std::istream in(&file);
    return RunBatchRowsToStdout(in, options);
}

}  // namespace

void AddBatchCommand(CLI::App& app, int& exitCode) {
    // CLI11 fills these fields and runs the callback after this function has returned, so the
    // callback's copy of the pointer keeps them alive.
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
