/*
 * Adds the send subcommand, which sends one code through an IR box and reports how it went.
 * RunSend checks the arguments, resolves the timeout and the box, has CodeOf make the code, and
 * calls SendCode last, so that an argument or code refused on the way is never sent. CodeOf starts
 * either from the --code text or from a telegram's three arguments, and both ways end in a
 * ProntoCode with a count. Its failures come back in the returned struct, together with the exit
 * code to use.
 */
#include <iostream>
#include <memory>

#include "batch/message.h"
#include "cli/commands.h"
#include "cli/encode_command.h"
#include "cli/sender_options.h"
#include "pronto/code_assembly.h"
#include "pronto/ir_formats.h"
#include "senders/sender.h"
#include "telegram/composition.h"
#include "telegram/text_format.h"

namespace lumitel::cli {

namespace {

struct SendArguments {
    EncodeOptions options;
    std::string to;
    std::optional<std::string> code;
    int times = 1;
    // Tells a typed --times 1 from the default 1. A --code text in a form other than Pronto, with
    // a count of 3, is sent with 3 when --times is absent, but with 1 when --times 1 was typed.
    bool timesGiven = false;
    double timeout = 3;
    std::optional<std::string> groupAddress;
    std::optional<std::string> type;
    std::optional<std::string> value;
};

constexpr const char* Name = "lumitel-cli send: ";

// The code to send, from --code in any form decode reads or from the
// telegram as encode makes it; exit code 1 or 2 with its message.
struct CodeToSend {
    ProntoCode code;
    int times = 1;
    // 0 means that code can be sent; otherwise code is empty and error holds the text to print.
    int exitCode = 0;
    std::string error;
};

// Relies on the checks in RunSend: without --code, the group address, type and value are all set,
// and they are dereferenced here without another test.
CodeToSend CodeOf(const SendArguments& args) {
    CodeToSend made;
    made.times = args.times;
    if (args.code) {
        const std::string text(Trim(*args.code));
        const IrFormat format = DetectIrFormat(text);
        // Pronto is parsed straight into the form SendCode takes, while the other forms pass
        // through a signal that has to be converted. The count here is --times or its default.
        if (format == IrFormat::Pronto) {
            ProntoParse parsed = ParseProntoCode(text);
            if (parsed.error) return {{}, 1, 1, "--code: " + parsed.error.message};
            made.code = std::move(parsed.code);
            return made;
        }
        FormatReading read = ReadIrFormat(format, text);
        if (!read.error.empty()) {
            return {{}, 1, 1, "--code: " + std::string(IrFormatName(format)) + ": " + read.error};
        }
        // Also catches a reading that holds no code and gave no error. The exit code is 2, as for
        // wrong usage, because the text could be read but does not say which code to send.
        if (read.codes.size() != 1) {
            return {{},
                    1,
                    2,
                    "--code: the text holds " +
                        DecimalText(static_cast<long long>(read.codes.size())) +
                        " codes; give one"};
        }
        made.code = ProntoCodeOfSignal(read.codes[0].signal);
        // The code's own count, unless --times says otherwise.
        if (!args.timesGiven) made.times = read.codes[0].signal.times;
        return made;
    }
    // The text is read as hexadecimal: "5001" is 0x5001, not five thousand and one.
    std::optional<std::uint32_t> type = ParseTypeCode(*args.type);
    if (!type) {
        return {{},
                1,
                2,
                "TYPE '" + *args.type + "' is not a hexadecimal type code of at most 32 bits"};
    }
    std::string error;
    std::optional<CodeSettings> settings = ResolveCodeSettings(args.options, error);
    if (!settings) return {{}, 1, 2, error};
    // The settings were readable but the header cannot be used, which counts as bad data (1)
    // rather than usage (2).
    if (std::string problem = HeaderProblem(settings->header); !problem.empty()) {
        return {{}, 1, 1, problem + "; no code can be sent"};
    }
    ComposedTelegram composed =
        ComposeTelegram(*args.groupAddress, *args.value, *type, settings->gaDual);
    // Without value bits there is nothing to build a code from, so this must come before
    // BuildProntoCode.
    if (composed.telegram.bits == 0) {
        return {{}, 1, 1, "type " + *args.type + " has no value bits; no code to send"};
    }
    // The builder's result is parsed again to get a ProntoCode, the same form the --code branch
    // returns.
    made.code = ParseProntoCode(BuildProntoCode(composed.telegram, settings->variant,
                                                settings->repetition, settings->header))
                    .code;
    return made;
}

int RunSend(const SendArguments& args) {
    // True as soon as one of the three is given, so that a partial telegram beside --code is
    // refused as well.
    const bool telegram = args.groupAddress || args.type || args.value;
    // Equal means wrong in both ways: false and false is nothing to send, true and true is both at
    // once.
    if (args.code.has_value() == telegram) {
        Message(std::cerr) << Name << "give either --code TEXT or GROUP_ADDRESS TYPE VALUE";
        return 2;
    }
    // Past this point there is either a --code or a complete telegram, which CodeOf needs.
    if (!args.code && !(args.groupAddress && args.type && args.value)) {
        Message(std::cerr) << Name << "expected GROUP_ADDRESS TYPE VALUE, three arguments";
        return 2;
    }
    if (args.times < 1 || args.times > 1000) {
        Message(std::cerr) << Name << "--times " << args.times << ": expected 1 to 1000";
        return 2;
    }
    std::string error;
    std::optional<std::chrono::milliseconds> timeout = TimeoutOf(args.timeout, error);
    std::optional<senders::SenderAddress> to;
    // Skipped after a bad timeout, so error keeps that message and the single check of to covers
    // both failures.
    if (timeout) to = ResolveSender(args.to, args.options.settings, error);
    if (!to) {
        Message(std::cerr) << Name << error;
        return 2;
    }
    CodeToSend made = CodeOf(args);
    if (made.exitCode != 0) {
        Message(std::cerr) << Name << made.error;
        return made.exitCode;
    }
    // Set up only once the code is ready; it has to live through SendCode, which is given its
    // flag.
    const CancelOnInterrupt interrupt;
    const senders::SendResult sent =
        senders::SendCode(*to, made.code, made.times, {*timeout, interrupt.Flag()});
    switch (sent.outcome) {
        case senders::Outcome::Confirmed:
            std::cout << sent.message << '\n';
            return 0;
        case senders::Outcome::Cancelled:
            Message(std::cerr) << Name << sent.message;
            return InterruptedExitCode;
        // Goes on to the shared error path, which prints the box's message and returns 1.
        case senders::Outcome::Failed:
            break;
    }
    Message(std::cerr) << Name << sent.message;
    return 1;
}

}  // namespace

void AddSendCommand(CLI::App& app, int& exitCode) {
    // Held by both callbacks below, since they run during parsing, after this function has
    // returned.
    auto args = std::make_shared<SendArguments>();
    CLI::App* send = app.add_subcommand(
        "send",
        "Send a telegram's code (or any code) through a networked IR box and wait for "
        "its confirmation");
    send->add_option("--to", args->to,
                     "The box: a URL (itach://HOST, broadlink://HOST) or a "
                     "name from [Senders] of the --settings file")
        ->required();
    AddEncodeOptions(*send, args->options);
    send->add_option("--code", args->code,
                     "Send this code instead of a telegram's: any form decode reads (Pronto, "
                     "sendir, b64:, raw, ...)");
    // The callback on this option runs only when --times is on the command line, which the default
    // value alone could not show.
    send->add_option("--times", args->times,
                     "How often the repeat part is sent (iTach: its COUNT, 1 to 50; Broadlink: "
                     "its repeat byte, or unrolled); default 1, or the --code's own count")
        ->each([args](const std::string&) { args->timesGiven = true; });
    send->add_option("--timeout", args->timeout,
                     "Seconds each wait for the box lasts at most: the name, the connection, "
                     "each answer (the iTach's completeir also gets the code's own length); "
                     "default 3");
    // Taken as typed, as encode takes them.
    send->add_option("GROUP_ADDRESS", args->groupAddress, "Group address, e.g. 1/2/3");
    send->add_option("TYPE", args->type, "EIS type code in hexadecimal, e.g. 5001");
    send->add_option("VALUE", args->value, "Value as typed in the dialog, e.g. 20,5");
    send->footer(SenderUrlHelp);
    // Parsing triggers the send itself, and the result reaches the caller through exitCode, which
    // must still exist then.
    send->callback([args, &exitCode] { exitCode = RunSend(*args); });
}

}  // namespace lumitel::cli
