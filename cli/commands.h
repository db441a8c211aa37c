#pragma once

#include <string>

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

}  // namespace lumitel::cli
