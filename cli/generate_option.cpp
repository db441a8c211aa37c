/*
 * Adds the hidden --generate option, which writes the manual or a shell completion from the app's
 * own commands. Its callback calls Generate, which reads the command model and either returns a
 * completion or fills a ManualSource with prose, the datapoint table, version and date. The text
 * goes to stdout, and an exception then ends the parse.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "lumitel_version.h"
#include "reference/command_model.h"
#include "reference/completion.h"
#include "reference/manual.h"

namespace lumitel::cli {

// docs/cli/*.md, built in (cli_prose.cpp, written by the build).
std::vector<reference::ProseText> CliProse();

namespace {

// The page's date as reproducible builds set it; none without.
std::string SourceDate() {
    // An unset or empty variable gives an empty date. The seconds are read as UTC, so the build
    // machine's time zone does not matter: 86400 gives 1970-01-02.
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch == nullptr || *epoch == '\0') return {};
    const std::time_t seconds = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
    std::tm parts{};
#ifdef _WIN32
    // The two functions take their arguments in opposite order.
    gmtime_s(&parts, &seconds);
#else
    gmtime_r(&seconds, &parts);
#endif
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
    return text;
}

reference::NamedTable DatapointTypesTable() {
    reference::NamedTable table{{"DPT", "EIS type", "Meaning", "Values"}, {}};
    // Values that start with dashes name an option and are set as code; everything else is
    // escaped.
    for (const DatapointTypeRow& row : DatapointTypeRows()) {
        table.rows.push_back(
            {reference::EscapeMarkdown(row.type), reference::EscapeMarkdown(row.eisType),
             reference::EscapeMarkdown(row.meaning),
             row.values.starts_with("--") ? "`" + row.values + "`"
                                          : reference::EscapeMarkdown(row.values)});
    }
    return table;
}

std::string Generate(CLI::App& app, const std::string& kind) {
    static const char* const kinds[] = {"man", "markdown", "html", "complete-bash", "complete-zsh"};
    // Rejecting unknown kinds here lets the choice of output below treat whatever is left as html.
    // A new kind needs its own branch as well as an entry in the list.
    if (std::find(std::begin(kinds), std::end(kinds), kind) == std::end(kinds)) {
        throw CLI::ValidationError("--generate " + kind,
                                   "expected man, markdown, html, complete-bash or complete-zsh");
    }
    reference::CommandModel commands = reference::ReadCommands(app);
    if (kind == "complete-bash") return reference::BashCompletion(commands);
    if (kind == "complete-zsh") return reference::ZshCompletion(commands);
    reference::ManualSource source;
    // The source only points to the local model, which must therefore live until WriteManual
    // returns.
    source.commands = &commands;
    source.prose = CliProse();
    source.tables["datapoint-types"] = DatapointTypesTable();
    source.version = LUMITEL_VERSION_TEXT;
    source.date = SourceDate();
    const reference::Output output = kind == "man"        ? reference::Output::Man
                                     : kind == "markdown" ? reference::Output::Markdown
                                                          : reference::Output::Html;
    std::string error;
    std::optional<std::string> text = reference::WriteManual(output, source, error);
    if (!text) throw std::runtime_error("--generate " + kind + ": " + error);
    return *text;
}

}  // namespace

void AddGenerateOption(CLI::App& app) {
    // No group: hidden from the help, the manual and the completion.
    app.add_option_function<std::string>(
           "--generate",
           [&app](const std::string& kind) {
               // The whole text is made first, so a failure in Generate leaves stdout untouched.
               std::string text = Generate(app, kind);
               std::fwrite(text.data(), 1, text.size(), stdout);
               // Flushing forces out buffered text, so a full disk shows up here and not unnoticed
               // at exit.
               if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
                   throw std::runtime_error("--generate " + kind + ": cannot write the output");
               }
               // CLI11's exception for a finished run, with exit code 0.
               throw CLI::Success();
           },
           "Write the manual page, the Markdown reference, the help's page or a completion")
        ->group("");
}

}  // namespace lumitel::cli
