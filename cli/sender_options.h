#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "senders/net.h"
#include "senders/sender_address.h"

namespace lumitel::cli {

// --to/--from: a URL, or a name from [Senders] of the --settings file.
// Fails with a usage message (exit code 2).
std::optional<senders::SenderAddress> ResolveSender(const std::string& text,
                                                    const std::optional<std::string>& settings,
                                                    std::string& error);

// --timeout in seconds (decimals allowed): more than 0, at most an hour.
std::optional<std::chrono::milliseconds> TimeoutOf(double seconds, std::string& error);

// Set by Ctrl+C (and SIGTERM, or the console closing) while it lives: the
// waits end, and what must be switched off is switched off.
class CancelOnInterrupt {
public:
    CancelOnInterrupt();
    ~CancelOnInterrupt();
    CancelOnInterrupt(const CancelOnInterrupt&) = delete;
    CancelOnInterrupt& operator=(const CancelOnInterrupt&) = delete;
    const senders::CancelFlag* Flag() const;
};

// The exit code of a run that Ctrl+C ended, as shells give it.
inline constexpr int InterruptedExitCode = 130;

// The help texts the two subcommands share.
extern const char* const SenderUrlHelp;

}  // namespace lumitel::cli
