/*
 * Turns a tree of commands into a completion script for bash or zsh, returned as one string. Both
 * generators flatten the tree with Collect and then print shell code for each command in that
 * list. The bash script is a single function that works out from the typed words which command is
 * meant, then picks the candidates. The zsh script has one function per command, and a parent's
 * function calls that of the chosen subcommand. Options, subcommands and choices are written into
 * the script as fixed lists, so completing does not run the program.
 */
#include "reference/completion.h"

#include <vector>

namespace lumitel::reference {

namespace {

// A word for the shell in single quotes.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds \' and opens
    // it again: it's becomes 'it'\''s'.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string Joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& word : words) out += (out.empty() ? "" : " ") + word;
    return out;
}

// Lists a command ahead of its subcommands. The pointers lead into the caller's tree, which must
// stay unchanged while the list is in use.
void Collect(const CommandModel& command, std::vector<const CommandModel*>& all) {
    all.push_back(&command);
    for (const CommandModel& sub : command.subcommands) Collect(sub, all);
}

std::vector<std::string> OptionWords(const CommandModel& command) {
    std::vector<std::string> words;
    for (const OptionModel& option : command.options) {
        words.insert(words.end(), option.names.begin(), option.names.end());
    }
    // The model leaves --help out, so it is added by hand.
    words.emplace_back("--help");
    return words;
}

// The value the bash variable "command" holds while this command is the current one; the patterns
// of every case statement in the script start with it.
std::string Key(const CommandModel& command) { return command.Name(); }

// {"ccf", "set"} under lumitel-cli gives _lumitel-cli_ccf_set. The hyphen may stay, since zsh
// takes it in a function name.
std::string FunctionName(const CommandModel& command) {
    std::string name = "_" + command.program;
    for (const std::string& part : command.path) name += "_" + part;
    return name;
}

// Text for a zsh _arguments description, inside its brackets.
std::string ZshDescription(const std::string& text) {
    std::string out;
    for (char c : text) {
        // A bare "]" would end the description early, so brackets and backslashes get a backslash;
        // the caller adds the shell quotes afterwards.
        if (c == '[' || c == ']' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::string ZshAction(const OptionModel& option) {
    // zsh offers the words of a list in parentheses as they stand, as in "(raw json)".
    if (!option.choices.empty()) return "(" + Joined(option.choices) + ")";
    return "_files";
}

}  // namespace

std::string BashCompletion(const CommandModel& program) {
    std::vector<const CommandModel*> all;
    Collect(program, all);
    const std::string function = "_" + [&] {
        std::string name = program.program;
        // The hyphens become underscores here, so lumitel-cli is served by _lumitel_cli.
        for (char& c : name) {
            if (c == '-') c = '_';
        }
        return name;
    }();
    std::string out = "# bash completion for " + program.program + ", written by " +
                      program.program + " --generate complete-bash\n";
    out += function + "() {\n";
    out += "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}\n";
    out += "    local command=" + Quoted(program.program) + " word i value=\n";
    // Bash splits "--format=raw" at the "=" unless COMP_WORDBREAKS lacks it.
    out += "    # \"--format=raw\" comes as three words, --format, = and raw, or as one.\n";
    // Holds "--format=" when the whole option is one word. The reply replaces that whole word, so
    // compgen -P has to put this part back in front of each candidate.
    out += "    local prefix=\n";
    // Three cases leave the option in prev and the typed part of its value in cur. With "=" under
    // the cursor prev is right already and cur is emptied; with "=" before the cursor the option
    // stands two words back; a single word is cut at its first "=".
    out +=
        "    if [[ $cur == = ]]; then\n        cur=\n    elif [[ $prev == = ]]; then\n"
        "        prev=${COMP_WORDS[COMP_CWORD - 2]}\n"
        "    elif [[ $cur == --*=* ]]; then\n"
        "        prev=${cur%%=*} prefix=${cur%%=*}= cur=${cur#*=}\n    fi\n";
    out += "    # The command the words so far name; an option's value is no command.\n";
    out += "    for ((i = 1; i < COMP_CWORD; i++)); do\n";
    out += "        word=${COMP_WORDS[i]}\n";
    // A set value means that this word belongs to the option before it. For --format = raw, the
    // option sets it, "=" sets it again and raw clears it, so raw is not looked up as a command.
    out +=
        "        if [[ -n $value ]]; then\n            value=\n"
        "            [[ $word == = ]] && value=1\n            continue\n        fi\n";
    out += "        case \"$command $word\" in\n";
    for (const CommandModel* command : all) {
        for (const CommandModel& sub : command->subcommands) {
            // Moves one level down the tree: with command at lumitel-cli the word ccf matches
            // 'lumitel-cli ccf' and sets command to ccf, after which set matches 'ccf set'.
            out += "            " + Quoted(Key(*command) + " " + sub.path.back()) +
                   ") command=" + Quoted(Key(sub)) + " ;;\n";
        }
        for (const OptionModel& option : command->options) {
            // A flag takes no value, so the word after it may well be a subcommand and must not be
            // skipped.
            if (option.value.empty()) continue;
            for (const std::string& name : option.names) {
                out += "            " + Quoted(Key(*command) + " " + name) + ") value=1 ;;\n";
            }
        }
    }
    out += "        esac\n    done\n";
    // The word before the cursor is tested first: if it is an option that takes a value, the
    // function replies with values and returns before options or subcommands are considered.
    out += "    case \"$command $prev\" in\n";
    for (const CommandModel* command : all) {
        for (const OptionModel& option : command->options) {
            if (option.value.empty()) continue;
            std::string patterns;
            for (const std::string& name : option.names) {
                if (!patterns.empty()) patterns += '|';
                // All names of an option share one branch, as in 'ccf set -o'|'ccf set --output'.
                patterns += Quoted(Key(*command) + " " + name);
            }
            out += "        " + patterns + ")\n";
            if (!option.choices.empty()) {
                // compgen splits the list at spaces and prints one match a line, which mapfile -t
                // reads into the reply. The "--" keeps a cur that starts with a hyphen from being
                // read as an option of compgen.
                out += "            mapfile -t COMPREPLY < <(compgen -P \"$prefix\" -W " +
                       Quoted(Joined(option.choices)) + " -- \"$cur\")\n";
            } else {
                out +=
                    "            compopt -o filenames 2>/dev/null\n"
                    "            mapfile -t COMPREPLY < <(compgen -P \"$prefix\" -f -- \"$cur\")\n";
            }
            out += "            return ;;\n";
        }
    }
    out += "    esac\n";
    out += "    local options= commands=\n";
    out += "    case $command in\n";
    for (const CommandModel* command : all) {
        std::vector<std::string> options = OptionWords(*command);
        std::vector<std::string> commands;
        for (const CommandModel& sub : command->subcommands) commands.push_back(sub.path.back());
        out += "        " + Quoted(Key(*command)) + ")\n";
        out += "            options=" + Quoted(Joined(options)) + "\n";
        // Without this line commands stays empty, which sends the last part of the script on to
        // file names.
        if (!commands.empty()) out += "            commands=" + Quoted(Joined(commands)) + "\n";
        out += "            ;;\n";
    }
    out += "    esac\n";
    // A leading hyphen asks for options even where subcommands exist; file names are left for a
    // command that has none.
    out +=
        "    if [[ $cur == -* ]]; then\n"
        "        mapfile -t COMPREPLY < <(compgen -W \"$options\" -- \"$cur\")\n"
        "    elif [[ -n $commands ]]; then\n"
        "        mapfile -t COMPREPLY < <(compgen -W \"$commands\" -- \"$cur\")\n"
        "    else\n"
        "        compopt -o filenames 2>/dev/null\n"
        "        mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
        "    fi\n";
    out += "}\n";
    out += "complete -F " + function + " " + program.program + "\n";
    return out;
}

std::string ZshCompletion(const CommandModel& program) {
    std::vector<const CommandModel*> all;
    Collect(program, all);
    // compinit looks for the #compdef tag in the first line of the file, so nothing may be written
    // ahead of it.
    std::string out = "#compdef " + program.program + "\n";
    out += "# zsh completion for " + program.program + ", written by " + program.program +
           " --generate complete-zsh\n";
    // The deepest first, so that each function is there before its caller runs.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const CommandModel& command = **it;
        out += "\n" + FunctionName(command) + "() {\n";
        std::vector<std::string> arguments;
        // The list (- *) rules out all other options and arguments once help is given. The braces
        // stand outside the quotes so that zsh expands them into one entry for each spelling.
        arguments.push_back("'(- *)'{-h,--help}'[Print the help and exit]'");
        for (const OptionModel& option : command.options) {
            // A value may follow as "--name=value" or as the next word.
            std::vector<std::string> spelled;
            for (const std::string& name : option.names) {
                const bool shortName = name.size() == 2;
                // For _arguments, "-o+" takes the value in the same word or the next, and
                // "--output=" takes it after the "=" or in the next word.
                spelled.push_back(option.value.empty() ? name : name + (shortName ? "+" : "="));
            }
            std::string names;
            if (spelled.size() > 1) {
                std::string brace;
                for (const std::string& name : spelled) brace += (brace.empty() ? "" : ",") + name;
                // Gives '(-o --output)'{-o+,--output=}. The list in front holds the bare names, so
                // that using one spelling stops zsh from offering the other.
                names = Quoted("(" + Joined(option.names) + ")") + "{" + brace + "}";
            } else {
                names = Quoted(spelled.front());
            }
            if (option.repeatable) names.insert(0, "'*'");
            std::string tail = "[" + ZshDescription(option.description) + "]";
            if (!option.value.empty()) tail += ":" + option.value + ":" + ZshAction(option);
            arguments.push_back(names + Quoted(tail));
        }
        if (command.subcommands.empty()) {
            int index = 1;
            for (const OptionModel& positional : command.positionals) {
                // Arguments are numbered from 1 and a repeatable one takes all the rest: IN, OUT
                // and TELEGRAM... become 1, 2 and *.
                const std::string position =
                    positional.repeatable ? std::string("*") : std::to_string(index++);
                arguments.push_back(
                    Quoted(position + ":" + positional.Name() + ":" + ZshAction(positional)));
            }
            // With -s single-letter options may be stacked in one word, and with -S no options are
            // offered after "--".
            out += "    _arguments -s -S";
            for (const std::string& argument : arguments) out += " \\\n        " + argument;
            out += "\n}\n";
            continue;
        }
        // _arguments -C changes curcontext, and the "->" actions set state and line, so all three
        // are local to keep them out of the calling functions.
        out += "    local curcontext=$curcontext state line\n";
        out += "    _arguments -C";
        for (const std::string& argument : arguments) out += " \\\n        " + argument;
        // The first argument is the subcommand. The double colon in '*::' narrows words to the
        // arguments alone, so $words[1] below is the subcommand's name and its function sees a
        // command line of its own.
        out += " \\\n        '1: :->command' \\\n        '*:: :->argument'\n";
        out += "    case $state in\n        command)\n            local -a commands=(";
        for (const CommandModel& sub : command.subcommands) {
            out += "\n                " + Quoted(sub.path.back() + ":" + sub.description);
        }
        out +=
            "\n            )\n            _describe -t commands command commands\n            ;;\n";
        out += "        argument)\n            case $words[1] in\n";
        for (const CommandModel& sub : command.subcommands) {
            out += "                " + sub.path.back() + ") " + FunctionName(sub) + " ;;\n";
        }
        out += "            esac\n            ;;\n    esac\n}\n";
    }
    // Loading the file for the first completion runs its text, and definitions alone would offer
    // nothing, so it ends by calling the program's function.
    out += "\n" + FunctionName(program) + " \"$@\"\n";
    return out;
}

}  // namespace lumitel::reference
