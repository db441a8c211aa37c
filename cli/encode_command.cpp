#include "cli/encode_command.h"

#include <charconv>
#include <iostream>
#include <memory>

#include "cli/profile_file.h"
#include "pronto/code_assembly.h"
#include "telegram/composition.h"

namespace lumitel::cli {

void AddEncodeOptions(CLI::App& command, EncodeOptions& options) {
    command.add_flag("--ng", options.ng, "Make the code for Pronto NG remotes (default: standard)");
    command.add_flag("--repeat", options.repeat,
                     "Telegram repetition: send it for as long as the key is held");
    command.add_flag("--two-level", options.twoLevel,
                     "Show group addresses in two levels (GADual non-zero)");
    command.add_option("--header", options.header,
                       "First words of the code (default \"0000 006D\")");
    command.add_option("--settings", options.settings,
                       "LUMITEL.INI to read GADual and Header from; options win over it");
}

std::optional<CodeSettings> ResolveCodeSettings(const EncodeOptions& options, std::string& error) {
    CodeSettings settings;
    settings.header = std::string(DefaultHeader);
    if (options.settings) {
        std::optional<ProfileFile> file = ProfileFile::Load(*options.settings);
        if (!file) {
            error = "cannot read settings file '" + *options.settings + "'";
            return std::nullopt;
        }
        settings.gaDual = file->Int("Settings", "GADual", 0);
        settings.header = file->String("CODEGEN", "Header", DefaultHeader);
    }
    if (options.twoLevel) settings.gaDual = 1;
    if (options.header) settings.header = *options.header;
    settings.variant = options.ng ? ProntoVariant::Ng : ProntoVariant::Standard;
    settings.repetition = options.repeat;
    return settings;
}

std::optional<std::uint32_t> ParseTypeCode(std::string_view text) {
    if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
    std::uint32_t code = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code, 16);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return code;
}

namespace {

struct EncodeArguments {
    EncodeOptions options;
    bool summary = false;
    std::string groupAddress;
    std::string type;
    std::string value;
};

int RunEncode(const EncodeArguments& args) {
    std::optional<std::uint32_t> typeCode = ParseTypeCode(args.type);
    if (!typeCode) {
        std::cerr << "lumitel-cli encode: TYPE '" << args.type
                  << "' is not a hexadecimal type code of at most 32 bits\n";
        return 2;
    }
    std::string error;
    std::optional<CodeSettings> settings = ResolveCodeSettings(args.options, error);
    if (!settings) {
        std::cerr << "lumitel-cli encode: " << error << '\n';
        return 2;
    }
    ComposedTelegram composed =
        ComposeTelegram(args.groupAddress, args.value, *typeCode, settings->gaDual);
    std::string code = BuildProntoCode(composed.telegram, settings->variant, settings->repetition,
                                       settings->header);
    if (args.summary) std::cout << composed.summary << '\n';
    std::cout << code << '\n';
    if (composed.telegram.bits == 0) {
        std::cerr << "lumitel-cli encode: type " << args.type << " has no value bits; no code\n";
    }
    return 0;
}

}  // namespace

void AddEncodeCommand(CLI::App& app, int& exitCode) {
    auto args = std::make_shared<EncodeArguments>();
    CLI::App* encode = app.add_subcommand("encode", "Make the Pronto code of one group telegram");
    AddEncodeOptions(*encode, args->options);
    encode->add_flag("--summary", args->summary, "Print the telegram's summary line first");
    // Taken as typed: any text, the empty one and ones starting with '-' too.
    encode->add_option("GROUP_ADDRESS", args->groupAddress, "Group address, e.g. 1/2/3")
        ->required();
    encode->add_option("TYPE", args->type, "EIS type code in hexadecimal, e.g. 5001")->required();
    encode->add_option("VALUE", args->value, "Value as typed in the dialog, e.g. 20,5")->required();
    encode->callback([args, &exitCode] { exitCode = RunEncode(*args); });
}

}  // namespace lumitel::cli
