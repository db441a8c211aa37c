#pragma once

// What both kinds of box share: one wait with its deadline and what it
// waits for, the one-line texts of its failures, and the way to a box.

#include <chrono>
#include <string>

#include "senders/net.h"
#include "senders/sender.h"
#include "senders/sender_address.h"

namespace lumitel::senders {

struct Wait {
    std::string what;  // "the connection", "completeir for ID 7"
    Clock::time_point deadline;
    std::chrono::milliseconds timeout;  // for the message
};

// Until the timeout has passed, after `besides` (a time the box is known
// to need, such as the code's own length).
Wait WaitFor(std::string what, std::chrono::milliseconds timeout,
             std::chrono::milliseconds besides = {});

// The one line that says how a wait failed, in the box's own terms.
std::string WaitFailure(const SenderAddress& box, const NetResult& result, const Wait& wait);

// "3 s", "0.5 s".
std::string SecondsText(std::chrono::milliseconds duration);

// The host resolved and the socket connected (TCP) or bound to it (UDP);
// a failure in words.
struct Reached {
    bool ok = false;
    std::string failure;
    bool cancelled = false;
};
Reached Reach(Socket& socket, const SenderAddress& box, bool datagram,
              std::chrono::milliseconds timeout, const CancelFlag* cancel);

// A pause that the cancel flag ends early; false when it did.
bool Pause(std::chrono::milliseconds duration, const CancelFlag* cancel);

SendResult SendFailure(std::string message);
SendResult SendCancelled(const SenderAddress& box);

}  // namespace lumitel::senders
