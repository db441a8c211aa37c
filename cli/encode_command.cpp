/*
 * Makes one Pronto code from a group address, a type code and a value, and converts it to another
 * infrared format when asked. Parsing fills an EncodeArguments object, whose callback hands it to
 * RunEncode; that checks type, settings, format and header in this order before composing the
 * telegram. The helpers outside the anonymous namespace define the shared options and turn them
 * into CodeSettings and a format, and the ets command calls them too. Codes go to stdout and
 * messages to stderr. The exit code is 2 for rejected arguments, 1 when the chosen format cannot
 * be made, else 0.
 */
#include "cli/encode_command.h"

#include <cstdio>
#include <iostream>
#include <memory>

#include "batch/message.h"
#include "cli/console.h"
#include "cli/profile_file.h"
#include "pronto/code_assembly.h"
#include "reference/command_model.h"
#include "telegram/composition.h"
#include "telegram/group_address.h"

namespace lumitel::cli {

// CLI11 keeps references to these fields and writes them while parsing, so the options object must
// outlive the parse. The encode and ets commands hold theirs in a shared_ptr that the callback
// captures.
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

// Becomes the footer of each command that calls AddFormatOptions, so the wording has to hold for
// single codes and for batches. As a measure of the broadlink tick: 8192/269 us is about 30.45 us,
// so a pulse of 1000 us comes to about 33 ticks.
const char* const FormatHelp =
    "Formats (--format) and the repeat part, the telegram sent while the key is held "
    "(--repeat): pronto (default): the Pronto code as ever, its second count word; --times "
    "does not apply. raw: +pulse -space microseconds on one line; no repeat concept, so the "
    "repeat part is written --times times. lirc: a lircd.conf with one raw remote, the final "
    "space as gap; LIRC repeats any code while the key is held and cannot say \"once\"; the "
    "repeat part is written --times times. globalcache: an iTach sendir line in carrier "
    "periods; COUNT is --times (1 to 50) and OFFSET the odd index where the repeat part starts. "
    "broadlink: the RM packet in ticks of 8192/269 us, base64 with b64: for Home Assistant; "
    "its repeat byte is --times - 1 (the final space becomes the end marker 00 0D 05). "
    "flipper: a Flipper Zero IR signals file in microseconds; the Flipper repeats any signal "
    "while the button is held and cannot say \"once\"; the repeat part is written --times "
    "times. esphome: a remote_transmitter.transmit_raw action with carrier_frequency and code "
    "in microseconds; the repeat part goes to its repeat: times: --times, with wait_time: 0ms so "
    "that the copies follow at the code's own gap. ucremote: a codeset for the Bulk Import of "
    "Unfolded Circle's remotes, a CSV file \"key\",\"format\",\"code\" with the Pronto code "
    "(format PRONTO); the remote sends the repeat part while the key is held; --times does not "
    "apply.";

// With batch true, --name is left out, because one name cannot serve many rows; options.name then
// stays empty.
void AddFormatOptions(CLI::App& command, FormatOptions& options, bool batch) {
    command.add_option("--format", options.format, IrFormatList());
    command.add_option("--times", options.times,
                       "How often the repeat part is sent, where the format counts (default 1)");
    if (!batch) {
        command.add_option("--name", options.name,
                           "The code's name in lirc, flipper, esphome and ucremote (default from "
                           "address, type and value)");
    }
    // Named for the help, the manual and the completion; ResolveFormat judges.
    command.get_option("--format")->check(reference::Choices(FormatNames()));
    command.footer(FormatHelp);
}

std::vector<std::string> FormatNames() {
    std::vector<std::string> names;
    names.reserve(AllIrFormats.size());
    for (IrFormat format : AllIrFormats) names.emplace_back(IrFormatName(format));
    return names;
}

// Writes format and times only on success; on failure they keep the caller's values and error
// holds the message. The range of --times is checked for formats that ignore it as well, so
// --times 0 fails with pronto too. The narrower 1 to 50 that the help gives for globalcache is not
// checked here.
bool ResolveFormat(const FormatOptions& options, IrFormat& format, int& times, std::string& error) {
    std::optional<IrFormat> named = IrFormatOfName(options.format);
    if (!named) {
        error = "--format '" + options.format + "': expected " + IrFormatList();
        return false;
    }
    if (options.times < 1 || options.times > 1000) {
        error = "--times " + std::to_string(options.times) + ": expected 1 to 1000";
        return false;
    }
    format = *named;
    times = options.times;
    return true;
}

// Layers three sources, later ones winning: built-in defaults, then the settings file, then
// explicit options. A file with GADual=0 and --two-level gives gaDual 1. No option sets it back to
// 0, so a file with GADual=1 shows two levels with or without the flag.
std::optional<CodeSettings> ResolveCodeSettings(const EncodeOptions& options, std::string& error) {
    CodeSettings settings;
    settings.header = std::string(DefaultHeader);
    if (options.settings) {
        // A folder opens on some systems and reads as an empty file.
        std::FILE* probe = OpenFile(*options.settings, "rb");
        // The character read is thrown away; only the error flag after it counts. An empty file
        // merely reaches its end and passes, while a folder whose read fails is refused. The comma
        // operator makes sure the read comes before ferror.
        bool readable = probe != nullptr && (std::fgetc(probe), std::ferror(probe) == 0);
        if (probe != nullptr) std::fclose(probe);
        std::optional<ProfileFile> file;
        // Starts as CannotRead so that a failed probe, which skips Load, ends in the general
        // message below and not in the one about size.
        InputStatus status = InputStatus::CannotRead;
        if (readable) file = ProfileFile::Load(*options.settings, status);
        if (!file) {
            error = status == InputStatus::TooLarge
                        ? "settings file " +
                              InputProblemText(*options.settings, status, MaxTextInputBytes)
                        : "cannot read settings file '" + *options.settings + "'";
            return std::nullopt;
        }
        settings.gaDual = file->Int("Settings", "GADual", 0);
        settings.header = file->String("CODEGEN", "Header", DefaultHeader);
    }
    if (options.twoLevel) settings.gaDual = 1;
    if (options.header) settings.header = *options.header;
    // Variant and repetition come from the command line alone; the settings file has no say in
    // them.
    settings.variant = options.ng ? ProntoVariant::Ng : ProntoVariant::Standard;
    settings.repetition = options.repeat;
    return settings;
}

namespace {

// Type and value stay as typed: RunEncode parses the type itself and uses the original text again
// for messages and for the default code name.
struct EncodeArguments {
    EncodeOptions options;
    FormatOptions format;
    bool summary = false;
    std::string groupAddress;
    std::string type;
    std::string value;
};

int RunEncode(const EncodeArguments& args) {
    std::optional<std::uint32_t> typeCode = ParseTypeCode(args.type);
    if (!typeCode) {
        Message(std::cerr) << "lumitel-cli encode: TYPE '" << args.type
                           << "' is not a hexadecimal type code of at most 32 bits";
        return 2;
    }
    std::string error;
    std::optional<CodeSettings> settings = ResolveCodeSettings(args.options, error);
    if (!settings) {
        Message(std::cerr) << "lumitel-cli encode: " << error;
        return 2;
    }
    IrFormat format = IrFormat::Pronto;
    int times = 1;
    if (!ResolveFormat(args.format, format, times, error)) {
        Message(std::cerr) << "lumitel-cli encode: " << error;
        return 2;
    }
    // A bad header is only a warning for pronto, where the code is printed as text with that
    // header in it. The other formats are made by parsing the code back, so they stop here with
    // exit code 1.
    std::string headerProblem = HeaderProblem(settings->header);
    if (!headerProblem.empty()) {
        if (format != IrFormat::Pronto) {
            Message(std::cerr) << "lumitel-cli encode: " << headerProblem << "; no "
                               << IrFormatName(format) << " code can be made";
            return 1;
        }
        Message(std::cerr) << "lumitel-cli encode: warning: " << headerProblem
                           << "; no reader can use the code";
    }
    ComposedTelegram composed =
        ComposeTelegram(args.groupAddress, args.value, *typeCode, settings->gaDual);
    std::string code = BuildProntoCode(composed.telegram, settings->variant, settings->repetition,
                                       settings->header);
    // An empty code skips the conversion and is printed as an empty line.
    if (format != IrFormat::Pronto && !code.empty()) {
        std::string name = args.format.name ? ValidCodeName(*args.format.name)
                                            : CodeNameOf(args.groupAddress, args.type, args.value);
        // The export starts from the finished Pronto text, parsed back, so the variant, header and
        // repetition chosen above carry over into it.
        ExportResult made = ExportCode(format, ParseProntoCode(code).code, times, name);
        if (!made.error.empty()) {
            Message(std::cerr) << "lumitel-cli encode: " << made.error;
            return 1;
        }
        code = std::move(made.text);
        // Drops one final newline, since the output below adds its own; a text ending in a newline
        // would otherwise be followed by a blank line.
        if (!code.empty() && code.back() == '\n') code.pop_back();
    }
    // An address out of range is a note on stderr, not a failure: the code for the address
    // actually stored in the telegram is still printed. Coming after the export, the note does not
    // appear when the export fails.
    if (std::string overflow = GroupAddressOverflow(args.groupAddress); !overflow.empty()) {
        Message(std::cerr) << "lumitel-cli encode: "
                           << AddressOverflowText(args.groupAddress, overflow,
                                                  composed.telegram.groupAddress, settings->gaDual);
    }
    if (args.summary) std::cout << composed.summary << '\n';
    std::cout << code << '\n';
    // Reported after the output, and the exit code stays 0.
    if (composed.telegram.bits == 0) {
        Message(std::cerr) << "lumitel-cli encode: type " << args.type
                           << " has no value bits; no code";
    }
    return 0;
}

}  // namespace

// The callback captures args by value, which keeps the object alive after this function returns,
// and exitCode by reference, so the caller's variable must live until parsing is over.
void AddEncodeCommand(CLI::App& app, int& exitCode) {
    auto args = std::make_shared<EncodeArguments>();
    CLI::App* encode = app.add_subcommand("encode", "Make the Pronto code of one group telegram");
    AddEncodeOptions(*encode, args->options);
    AddFormatOptions(*encode, args->format, false);
    encode->add_flag("--summary", args->summary, "Print the telegram's summary line first");
    // Taken as typed: any text, the empty one and ones starting with '-' too.
    encode->add_option("GROUP_ADDRESS", args->groupAddress, "Group address, e.g. 1/2/3")
        ->required();
    encode->add_option("TYPE", args->type, "EIS type code in hexadecimal, e.g. 5001")->required();
    encode->add_option("VALUE", args->value, "Value as typed in the dialog, e.g. 20,5")->required();
    encode->callback([args, &exitCode] { exitCode = RunEncode(*args); });
}

}  // namespace lumitel::cli
