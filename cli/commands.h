#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace lumitel::cli {

// Each adds its subcommand; its callback sets exitCode: 0 done, 1 bad input
// data, 2 usage.
void AddDecodeCommand(CLI::App& app, int& exitCode);
void AddBatchCommand(CLI::App& app, int& exitCode);
void AddTypesCommand(CLI::App& app, int& exitCode);
void AddPlotCommand(CLI::App& app, int& exitCode);
void AddEtsCommand(CLI::App& app, int& exitCode);
void AddCcfCommand(CLI::App& app, int& exitCode);
void AddSendCommand(CLI::App& app, int& exitCode);
void AddLearnCommand(CLI::App& app, int& exitCode);

// decode of one code, as `lumitel-cli decode [--json] [--two-level] CODE`
// prints it; its exit code.
int PrintDecodedCode(const std::string& code, bool json, bool twoLevel);

// The hidden --generate: the manual page, the Markdown reference, the help's
// page or a shell completion, written from the commands defined on app by
// the time the arguments are parsed, and the prose in docs/cli/.
void AddGenerateOption(CLI::App& app);

// The datapoint types that ets serves, as ets --types prints them.
struct DatapointTypeRow {
    std::string type;     // "9.001", "9.*"
    std::string eisType;  // "5001:Temperature [°C] 16-Bit"
    std::string meaning;
    std::string values;  // "off, on", or "--values"
};
std::vector<DatapointTypeRow> DatapointTypeRows();

}  // namespace lumitel::cli
