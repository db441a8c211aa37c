#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "batch/batch.h"
#include "pronto/ir_formats.h"

namespace lumitel::cli {

// The options every code-making subcommand shares.
struct EncodeOptions {
    bool ng = false;
    bool repeat = false;
    bool twoLevel = false;
    std::optional<std::string> header;
    std::optional<std::string> settings;
};

void AddEncodeOptions(CLI::App& command, EncodeOptions& options);

// --format and --times, shared by encode and batch.
struct FormatOptions {
    std::string format = "pronto";
    int times = 1;
    std::optional<std::string> name;  // encode only
};

void AddFormatOptions(CLI::App& command, FormatOptions& options, bool batch);
// "pronto", "raw", ...: every format --format takes, in the core's order.
std::vector<std::string> FormatNames();
bool ResolveFormat(const FormatOptions& options, IrFormat& format, int& times, std::string& error);

// What becomes of the repeat part in each format, for --help and the reference.
extern const char* const FormatHelp;

// What the options and the settings file come to, explicit options winning.
// Fails (with a one-line message) only when --settings names no readable file.
std::optional<CodeSettings> ResolveCodeSettings(const EncodeOptions& options, std::string& error);

void AddEncodeCommand(CLI::App& app, int& exitCode);

}  // namespace lumitel::cli
