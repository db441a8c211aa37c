#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reference/command_model.h"

// The reference of a command-line tool in three forms, from one source: the
// tool's own definitions (commands, options, their descriptions and
// values) and its prose, one Markdown text for the tool and one for each
// command that has more to say.
//
// The tool's text, named after the program, holds "{{commands}}" where the
// commands' sections go; a command's text is named after the command
// ("encode", "ccf" or "ccf-set"), begins with its "# " heading, and may hold
// "{{subcommands}}" and "{{table NAME}}". A "::: options" block places the
// command's option list; its "- `--name`: text" items add to what the
// definitions say. "::: only html" (or man, markdown) and "::: not html"
// hold what only some forms show. A command without a text gets a section
// of its definitions alone.
namespace lumitel::reference {

enum class Output { Man, Markdown, Html };

struct ProseText {
    std::string name;  // "lumitel-cli", "encode", "ccf-set"
    std::string_view text;
};

// A table that the tool makes from its own data; cells in Markdown.
struct NamedTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};

struct ManualSource {
    const CommandModel* commands = nullptr;
    std::vector<ProseText> prose;
    std::map<std::string, NamedTable> tables;
    std::string version;  // "1.0.3.38"
    std::string date;     // "2026-11-01"; may be empty
};

// Nullopt when the prose and the definitions disagree (a text for a command
// or an option that does not exist, an unknown table) or the prose is
// malformed; the error names the text and its line.
std::optional<std::string> WriteManual(Output output, const ManualSource& source,
                                       std::string& error);

// Plain text (a description from the definitions) as Markdown that reads
// back as the same text.
std::string EscapeMarkdown(std::string_view text);

}  // namespace lumitel::reference
