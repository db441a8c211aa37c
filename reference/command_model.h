#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace lumitel::reference {

// One option or positional argument as its definition states it.
struct OptionModel {
    std::vector<std::string> names;  // "-o", "--output"; a positional's one name, "FILE"
    std::string value;               // "TEXT", "INT"; empty for a flag
    std::string description;
    std::vector<std::string> choices;  // the values a choice check lists
    std::vector<std::string> checks;   // other checks, as CLI11 words them ("INT in [1 - 255]")
    bool positional = false;
    bool required = false;
    bool repeatable = false;

    const std::string& Name() const { return names.back(); }
};

// A command with its options, positionals and subcommands, in the order
// they were defined.
struct CommandModel {
    std::vector<std::string> path;  // {} for the program, {"ccf", "set"}
    std::string program;            // "lumitel-cli"
    std::string description;
    std::vector<OptionModel> options;  // without --help; --version at the top
    std::vector<OptionModel> positionals;
    std::vector<CommandModel> subcommands;

    std::string Name() const;      // "ccf set"; the program's name for the program
    std::string FileName() const;  // "ccf-set"; "lumitel-cli" for the program
    // "lumitel-cli ccf set [--ng] ... --button TEXT IN OUT [TELEGRAM...]";
    // a command with subcommands ends in "SUBCOMMAND".
    std::string Usage() const;
    const OptionModel* FindOption(const std::string& name) const;
};

// Hidden options and subcommands (those without a group) are left out.
CommandModel ReadCommands(CLI::App& app);

// A check that only names the values an option takes, for the help, the
// manual and the completion; the command itself judges them, in its own
// words.
CLI::Validator Choices(const std::vector<std::string>& values);

}  // namespace lumitel::reference
