/*
 * Turns the sender and timeout options of a command line into checked values, and lets an
 * interrupt end a run early. A sender text is either a URL or a name looked up in the settings
 * file; both ways end in the same URL parser, and a failure leaves its reason in the caller's
 * error string. The interrupt handlers only set one shared flag, which callers read through
 * CancelOnInterrupt while it keeps the handlers installed.
 */
#include "cli/sender_options.h"

#include <cmath>

#include "cli/console.h"
#include "cli/profile_file.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

namespace lumitel::cli {

// A const pointer at namespace scope is local to its file by default; the extern declaration in
// the included header is what lets other files link to it.
const char* const SenderUrlHelp =
    "URL: itach://HOST[:PORT][/MODULE:CONNECTOR] (port 4998, connector 1:1 by default) or "
    "broadlink://HOST[:PORT][?type=0xNNNN] (port 80; ?type= names the device type whose "
    "framing is used, for a type the tables lack), or a name from [Senders] of the --settings "
    "file (Living=itach://192.168.1.70/1:3). Exit codes: 0 the box confirmed, 1 it refused, "
    "failed or did not answer (one line on stderr says which and what to do), 2 usage, 130 "
    "Ctrl+C.";

std::optional<senders::SenderAddress> ResolveSender(const std::string& text,
                                                    const std::optional<std::string>& settings,
                                                    std::string& error) {
    std::string url = text;
    // A URL is used as it stands, even when a settings file is given; only other text is looked up
    // as a name.
    if (!senders::IsSenderUrl(text)) {
        if (!settings) {
            error = "'" + text +
                    "' is no URL; give itach://HOST or broadlink://HOST, or name a sender of "
                    "[Senders] with --settings LUMITEL.INI";
            return std::nullopt;
        }
        InputStatus status = InputStatus::CannotRead;
        std::optional<ProfileFile> file = ProfileFile::Load(*settings, status);
        if (!file) {
            error = status == InputStatus::TooLarge
                        ? "settings file " + InputProblemText(*settings, status, MaxTextInputBytes)
                        : "cannot read settings file '" + *settings + "'";
            return std::nullopt;
        }
        senders::SenderList list;
        for (const std::string& key : file->Keys("Senders")) {
            list.emplace_back(key, file->String("Senders", key, ""));
        }
        std::optional<std::string> found = senders::SenderUrlOfName(list, text);
        if (!found) {
            error = "no sender '" + text + "' in [Senders] of '" + *settings + "'";
            return std::nullopt;
        }
        url = *found;
    }
    senders::SenderAddressParse parsed = senders::ParseSenderUrl(url);
    if (!parsed.address) {
        error = parsed.error;
        return std::nullopt;
    }
    return parsed.address;
}

std::optional<std::chrono::milliseconds> TimeoutOf(double seconds, std::string& error) {
    // The negated comparison refuses NaN too, and the upper bound keeps the rounding below within
    // range.
    if (!(seconds > 0) || seconds > 3600) {
        error = "--timeout: expected more than 0 and at most 3600 seconds";
        return std::nullopt;
    }
    // 1.5 becomes 1500 ms; 0.0004 would round to 0 and is raised to 1 ms, so an accepted timeout
    // is never zero.
    return std::chrono::milliseconds(std::max<long long>(1, std::llround(seconds * 1000)));
}

namespace {

// Shared by the whole process, because the handlers are passed no pointer through which they could
// reach an object.
senders::CancelFlag interrupted{false};

#ifdef _WIN32
BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
        interrupted.store(true);
        // TRUE ends the handling here; after FALSE the default handler would end the process.
        return TRUE;
    }
    return FALSE;
}
#else
extern "C" void OnSignal(int) { interrupted.store(true); }
#endif

}  // namespace

CancelOnInterrupt::CancelOnInterrupt() {
#ifdef _WIN32
    SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
#else
    // Once: a second Ctrl+C ends the program at once.
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    // SA_RESTART is left out, so a blocking system call can return with EINTR and its caller can
    // look at the flag.
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
}

CancelOnInterrupt::~CancelOnInterrupt() {
#ifdef _WIN32
    SetConsoleCtrlHandler(&OnConsoleEvent, FALSE);
#else
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
#endif
}

const senders::CancelFlag* CancelOnInterrupt::Flag() const { return &interrupted; }

}  // namespace lumitel::cli
