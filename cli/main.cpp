#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "batch/message.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/encode_command.h"
#include "lumitel_version.h"

#ifdef _WIN32
#include "framework/wide_text.h"
#endif

namespace {

// Every write counts: output that did not arrive is a failure, also for
// --help and --version.
int Flushed(int exitCode, bool said) {
    if (lumitel::cli::FlushStdout()) return exitCode;
    // A command that saw its write fail has said so already.
    if (!said) lumitel::Message(std::cerr) << "lumitel-cli: cannot write the output";
    return exitCode == 0 ? 1 : exitCode;
}

int Run(int argc, char** argv) {
    CLI::App app{"Lumitel: Pronto IR codes for EIB group telegrams", "lumitel-cli"};
    app.set_version_flag("--version", "lumitel-cli " LUMITEL_VERSION_TEXT);
    app.require_subcommand(1);
    app.footer(
        "Exit codes: 0 done, 1 bad input data (send, learn: the box refused, failed or did not "
        "answer), 2 usage. Errors go to stderr, one line each.");
    lumitel::cli::AddGenerateOption(app);
    int exitCode = 0;
    lumitel::cli::AddEncodeCommand(app, exitCode);
    lumitel::cli::AddDecodeCommand(app, exitCode);
    lumitel::cli::AddBatchCommand(app, exitCode);
    lumitel::cli::AddTypesCommand(app, exitCode);
    lumitel::cli::AddPlotCommand(app, exitCode);
    lumitel::cli::AddEtsCommand(app, exitCode);
    lumitel::cli::AddCcfCommand(app, exitCode);
    lumitel::cli::AddSendCommand(app, exitCode);
    lumitel::cli::AddLearnCommand(app, exitCode);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return Flushed(0, false);
    } catch (const CLI::CallForAllHelp&) {
        std::cout << app.help("", CLI::AppFormatMode::All);
        return Flushed(0, false);
    } catch (const CLI::Success& e) {
        return Flushed(app.exit(e), false);
    } catch (const CLI::ParseError& e) {
        // CLI11's messages may span lines; the contract is one line.
        std::string message = e.what();
        for (char& c : message) {
            if (c == '\n' || c == '\r') c = ' ';
        }
        lumitel::Message(std::cerr) << "lumitel-cli: " << message;
        return 2;
    }
    return Flushed(exitCode, exitCode != 0);
}

int Main(int argc, char** argv) {
#ifdef SIGXFSZ
    // Past a file size limit a write then fails and is reported, and the
    // temporary file is removed, instead of the process being killed.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        lumitel::Message(std::cerr) << "lumitel-cli: " << e.what();
    } catch (...) {
        std::fputs("lumitel-cli: unexpected failure\n", stderr);
    }
    return 1;
}

}  // namespace

// The arguments in UTF-8, as the tool works inside. On Windows they come in
// UTF-16 (wmain), so file names keep letters outside the system code page.
#ifdef _WIN32
int wmain(int argc, wchar_t** wideArgv) {
    std::vector<std::string> arguments(static_cast<std::size_t>(argc));
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        arguments[i] = Utf8FromWide(wideArgv[i]);
        argv.push_back(arguments[i].data());
    }
    argv.push_back(nullptr);
    return Main(argc, argv.data());
}
#else
int main(int argc, char** argv) { return Main(argc, argv); }
#endif
