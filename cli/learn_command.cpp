/*
 * Adds the learn subcommand: its callback resolves the timeout and the box, runs one learn on the
 * box and turns the outcome into an exit code. A code that arrives is printed in the box's own
 * form, as Pronto where it can be converted, and as decode would show it. For that last part
 * decode's printing function runs with both standard streams redirected, and the caught text is
 * worked into this command's output. Unusable arguments give exit code 2 and a failed learn 1.
 */
#include <iostream>
#include <memory>
#include <sstream>

#include "batch/message.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/json_line.h"
#include "cli/sender_options.h"
#include "pronto/ir_formats.h"
#include "senders/sender.h"

namespace lumitel::cli {

namespace {

struct LearnArguments {
    std::string from;
    std::optional<std::string> settings;
    // In seconds. With 30, RunLearn hands LearnCode min(30000, 3000) = 3000 ms for the box's
    // answers and 30000 ms for the remote; with 2, both are 2000 ms.
    double timeout = 30;
    bool json = false;
    bool twoLevel = false;
};

constexpr const char* Name = "lumitel-cli learn: ";

// A stream's output caught while it lives.
class Capture {
public:
    // rdbuf(buffer) installs the new buffer and returns the old one. The member order matters:
    // m_text is declared before m_old, so it exists by the time m_old's initializer takes its
    // buffer.
    explicit Capture(std::ostream& stream)
        : m_stream(stream), m_old(stream.rdbuf(m_text.rdbuf())) {}
    // The body runs before m_text is destroyed, so the stream is never left with a dead buffer,
    // also when an exception ends the scope.
    ~Capture() { m_stream.rdbuf(m_old); }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    std::string Text() const { return m_text.str(); }

private:
    std::ostream& m_stream;
    std::ostringstream m_text;
    std::streambuf* m_old;
};

// The learned code in Pronto words, when its form can be read.
std::string ProntoOf(const std::string& learned, std::string& problem) {
    const IrFormat format = DetectIrFormat(learned);
    FormatReading read = ReadIrFormat(format, learned);
    // Exactly one code is wanted, since several would not fit one Pronto text. An empty result
    // means failure, with the reason in problem.
    if (!read.error.empty() || read.codes.size() != 1) {
        problem = read.error.empty() ? "not one code" : read.error;
        return {};
    }
    return ProntoTextOf(ProntoCodeOfSignal(read.codes[0].signal));
}

// What decode makes of the learned code, and the learned code itself: the
// telegram when it is one, and a line saying so when it is not.
void PrintLearned(const LearnArguments& args, const senders::LearnResult& learned) {
    std::string problem;
    const std::string pronto = ProntoOf(learned.code, problem);
    std::string decoded;
    std::string decodeErrors;
    int decodeExit = 0;
    {
        // Two captures keep decode's result apart from its error text. The block must end before
        // anything is printed below, or that output would land in the buffers and be lost.
        const Capture out(std::cout);
        const Capture err(std::cerr);
        decodeExit = PrintDecodedCode(learned.code, args.json, args.twoLevel);
        decoded = out.Text();
        decodeErrors = err.Text();
    }
    // decode's own error line, without its name: the reason it is no telegram.
    std::string reason = decodeErrors.substr(0, decodeErrors.find('\n'));
    // Cuts through the first ": " only, so "name: reason: detail" becomes "reason: detail". Text
    // without a ": " stays whole.
    if (const std::size_t at = reason.find(": "); at != std::string::npos) {
        reason = reason.substr(at + 2);
    }
    if (args.json) {
        // Exceptions are off, so empty or broken text gives a discarded value instead of a throw.
        // The output then starts from an empty object, and the learned code is still printed.
        Json json = Json::parse(decoded.substr(0, decoded.find('\n')), nullptr, false);
        if (json.is_discarded()) json = Json::object();
        json["learned"] = learned.code;
        // Json() is null: the key is present even when there is no Pronto form.
        json["pronto"] = pronto.empty() ? Json() : Json(pronto);
        json["from"] = args.from;
        WriteJsonLine(std::cout, json);
        return;
    }
    const Utf8Console console;
    std::cout << "learned:       " << learned.code << '\n';
    if (!pronto.empty()) std::cout << "pronto:        " << pronto << '\n';
    std::cout << decoded;
    // decode's own reason is preferred; the problem from ProntoOf stands in when decode left no
    // error line.
    if (decodeExit != 0) {
        std::cout << "telegram:      none; the learned code above is no telegram ("
                  << (reason.empty() ? problem : reason) << ")\n";
    }
}

int RunLearn(const LearnArguments& args) {
    std::string error;
    std::optional<std::chrono::milliseconds> timeout = TimeoutOf(args.timeout, error);
    std::optional<senders::SenderAddress> from;
    // Skipped after a bad timeout, so error keeps the first failure. from is then empty too, and
    // the one check below covers both cases; past it, *timeout and *from are set.
    if (timeout) from = ResolveSender(args.from, args.settings, error);
    if (!from) {
        Message(std::cerr) << Name << error;
        return 2;
    }
    // Must outlive the LearnCode call, which is given its flag.
    const CancelOnInterrupt interrupt;
    // Waiting for a remote takes the timeout; the box's answers only what a send allows.
    const senders::LearnResult learned = senders::LearnCode(
        *from, {std::min(*timeout, std::chrono::milliseconds(3000)), *timeout, interrupt.Flag()});
    switch (learned.outcome) {
        case senders::Outcome::Confirmed:
            PrintLearned(args, learned);
            return 0;
        case senders::Outcome::Cancelled:
            Message(std::cerr) << Name << "cancelled; the learner is switched off";
            return InterruptedExitCode;
        // Leaves the switch for the shared error path below, which prints the sender's message and
        // returns 1.
        case senders::Outcome::Failed:
            break;
    }
    Message(std::cerr) << Name << learned.message;
    return 1;
}

}  // namespace

void AddLearnCommand(CLI::App& app, int& exitCode) {
    // The callback holds a copy of this pointer, because parsing fills and reads the arguments
    // after this function has returned.
    auto args = std::make_shared<LearnArguments>();
    CLI::App* learn = app.add_subcommand(
        "learn",
        "Switch a networked IR box's learner on, print the first code it receives "
        "(Pronto, and the telegram when it is one) and switch the learner off");
    learn
        ->add_option("--from", args->from,
                     "The box: a URL (itach://HOST, broadlink://HOST) or a name from "
                     "[Senders] of the --settings file")
        ->required();
    learn->add_option("--settings", args->settings, "LUMITEL.INI whose [Senders] names the box");
    learn->add_option("--timeout", args->timeout,
                      "Seconds to wait for a code (default 30); the box's own answers wait at "
                      "most 3 s of it");
    learn->add_flag("--json", args->json,
                    "Print decode's JSON object of the learned code, with \"learned\" (the box's "
                    "form), \"pronto\" and \"from\"");
    learn->add_flag("--two-level", args->twoLevel,
                    "Show group addresses in two levels (GADual non-zero)");
    learn->footer(std::string(SenderUrlHelp) +
                  " A learned code that is no telegram is printed all the same, with a line "
                  "saying so, and exit code 0. The learner is switched off again however the "
                  "wait ends: a code, the timeout, or Ctrl+C.");
    // The callback's only result is exitCode, taken by reference, so the caller's variable must
    // live until parsing is over.
    learn->callback([args, &exitCode] { exitCode = RunLearn(*args); });
}

}  // namespace lumitel::cli
