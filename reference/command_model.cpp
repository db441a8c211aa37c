/*
 * Walks a CLI11 App tree and copies it into plain CommandModel and OptionModel values, from which
 * names, usage lines and option lookups are then answered without CLI11. ReadCommands starts at
 * the root with an empty path, and ReadCommand calls itself for the subcommands, extending the
 * path by one name per level. Choices writes a set of values in the braced form that ChoicesOf
 * takes apart again when ReadOption reads the checks.
 */
#include "reference/command_model.h"

namespace lumitel::reference {

namespace {

// CLI11 words a set of values as "{a,b,c}", as IsMember does.
std::vector<std::string> ChoicesOf(const std::string& description) {
    // An empty result means "not a set", and ReadOption then keeps the text as an ordinary check.
    std::vector<std::string> values;
    if (description.size() < 2 || description.front() != '{' || description.back() != '}') {
        return values;
    }
    std::string value;
    for (char c : description.substr(1, description.size() - 2)) {
        if (c == ',') {
            values.push_back(value);
            value.clear();
        } else {
            value += c;
        }
    }
    // The last value has no comma after it: "{a,b}" pushes a in the loop and b here.
    values.push_back(value);
    return values;
}

OptionModel ReadOption(CLI::Option& option) {
    OptionModel model;
    model.positional = !option.nonpositional();
    if (model.positional) {
        model.names.push_back(option.get_name(true));
    } else {
        for (const std::string& name : option.get_snames()) model.names.push_back("-" + name);
        for (const std::string& name : option.get_lnames()) model.names.push_back("--" + name);
    }
    model.description = option.get_description();
    model.required = option.get_required();
    // CLI11 gives a flag a type size of 0, so flags keep an empty value and no checks or choices.
    if (option.get_type_size_max() > 0) {
        // The type name is the value's name followed by each check's ":text".
        std::string type = option.get_type_name();
        // "TEXT:{a,b}" gives "TEXT"; with no colon, find returns npos and the whole type name is
        // kept.
        model.value = type.substr(0, type.find(':'));
        // The loop has no bound of its own: get_validator throws OptionNotFound once i passes the
        // last check, and that ends it.
        for (int i = 0;; ++i) {
            const CLI::Validator* check = nullptr;
            try {
                check = option.get_validator(i);
            } catch (const CLI::OptionNotFound&) {
                break;
            }
            std::string text = check->get_description();
            if (text.empty()) continue;
            std::vector<std::string> values = ChoicesOf(text);
            if (values.empty()) {
                model.checks.push_back(text);
            } else {
                model.choices.insert(model.choices.end(), values.begin(), values.end());
            }
        }
    }
    model.repeatable = option.get_expected_max() > 1;
    return model;
}

CommandModel ReadCommand(CLI::App& app, std::vector<std::string> path, const std::string& program) {
    CommandModel model;
    model.path = std::move(path);
    model.program = program;
    model.description = app.get_description();
    for (CLI::Option* option : app.get_options()) {
        // An empty group is how CLI11 hides an option or a subcommand from its help, so hidden
        // ones stay out of the model too.
        if (option->get_group().empty()) continue;
        if (option == app.get_help_ptr() || option == app.get_help_all_ptr()) continue;
        OptionModel read = ReadOption(*option);
        (read.positional ? model.positionals : model.options).push_back(std::move(read));
    }
    // The filter that accepts everything is needed: without one, get_subcommands returns only the
    // subcommands met while parsing.
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) {
        if (sub->get_group().empty()) continue;
        // Each subcommand extends its own copy, so siblings don't pick up each other's names.
        std::vector<std::string> subPath = model.path;
        subPath.push_back(sub->get_name());
        model.subcommands.push_back(ReadCommand(*sub, std::move(subPath), program));
    }
    return model;
}

}  // namespace

std::string CommandModel::Name() const {
    if (path.empty()) return program;
    std::string name;
    for (const std::string& part : path) name += (name.empty() ? "" : " ") + part;
    return name;
}

// Joins with "-" where Name() uses a space: the path {"a", "b"} gives "a-b" here and "a b" there.
std::string CommandModel::FileName() const {
    if (path.empty()) return program;
    std::string name;
    for (const std::string& part : path) name += (name.empty() ? "" : "-") + part;
    return name;
}

// The order is program, path, options, SUBCOMMAND, positionals. Brackets mark what may be left
// out: an option --out with value FILE reads "--out FILE" if required, else "[--out FILE]".
std::string CommandModel::Usage() const {
    std::string usage = program;
    for (const std::string& part : path) usage += " " + part;
    for (const OptionModel& option : options) {
        std::string text = option.Name();
        if (!option.value.empty()) text += " " + option.value;
        if (option.repeatable) text += "...";
        usage += option.required ? " " + text : " [" + text + "]";
    }
    if (!subcommands.empty()) usage += " SUBCOMMAND";
    for (const OptionModel& positional : positionals) {
        std::string text = positional.Name();
        if (positional.repeatable) text += "...";
        usage += positional.required ? " " + text : " [" + text + "]";
    }
    return usage;
}

// Names must match exactly, dashes included, as ReadOption stored them. The pointer refers into
// this model's own lists, so it is valid only while they live unchanged; null means no match.
const OptionModel* CommandModel::FindOption(const std::string& name) const {
    for (const std::vector<OptionModel>* list : {&options, &positionals}) {
        for (const OptionModel& option : *list) {
            for (const std::string& each : option.names) {
                if (each == name) return &option;
            }
        }
    }
    return nullptr;
}

CommandModel ReadCommands(CLI::App& app) { return ReadCommand(app, {}, app.get_name()); }

// CLI11 takes an empty returned string as success, so this check rejects no value; it only carries
// the description, such as "{a,b}", into the help and the model.
CLI::Validator Choices(const std::vector<std::string>& values) {
    std::string description = "{";
    for (const std::string& value : values) {
        description += (description.size() > 1 ? "," : "") + value;
    }
    description += "}";
    return CLI::Validator([](std::string&) { return std::string(); }, description, "choices");
}

}  // namespace lumitel::reference
