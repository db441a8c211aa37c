/*
 * Gives each network step its own deadline and turns the way it ended into one line of text.
 * WaitFor fixes the deadline at the moment it is called, so a Wait must be made just before the
 * step it covers. Reach does this twice, for the name lookup and then for the connection, and
 * WaitFailure words a failure from the same Wait.
 */
#include "senders/box_wait.h"

#include <thread>

#include "telegram/text_format.h"

namespace lumitel::senders {

Wait WaitFor(std::string what, std::chrono::milliseconds timeout,
             std::chrono::milliseconds besides) {
    // `besides` moves the deadline but stays out of the stored timeout: with 3 s and 2 s besides,
    // the wait ends after 5 s and the message still says 3 s.
    return {std::move(what), Clock::now() + besides + timeout, timeout};
}

std::string SecondsText(std::chrono::milliseconds duration) {
    const long long ms = duration.count();
    std::string text = DecimalText(ms / 1000);
    if (ms % 1000 != 0) {
        // Adding 1000 keeps the leading zeros: 1050 ms leaves 50, becomes "1050", is cut to "050"
        // and trimmed to "05", so "1.05 s". The remainder is not zero here, so the trimming stops
        // at a digit.
        std::string fraction = DecimalText(1000 + ms % 1000).substr(1);
        while (fraction.back() == '0') fraction.pop_back();
        text += "." + fraction;
    }
    return text + " s";
}

std::string WaitFailure(const SenderAddress& box, const NetResult& result, const Wait& wait) {
    const std::string where = box.host + ":" + DecimalText(box.port);
    const std::string kind = box.kind == SenderKind::Itach ? "an iTach (TCP port 4998)"
                                                           : "a Broadlink device (UDP port 80)";
    switch (result.end) {
        case NetEnd::Done:
            break;
        case NetEnd::TimedOut:
            return box.url + ": no answer from " + where + " within " + SecondsText(wait.timeout) +
                   " (waiting for " + wait.what + "); is the box on, and is it " + kind + "?";
        case NetEnd::Cancelled:
            return box.url + ": cancelled while waiting for " + wait.what;
        case NetEnd::Refused:
            return box.url + ": " + where + " refused " +
                   (box.kind == SenderKind::Itach ? "the connection" : "the packet") +
                   ": nothing listens there; is it " + kind + "?";
        case NetEnd::Closed:
            return box.url + ": the box closed the connection while we waited for " + wait.what;
        case NetEnd::Failed:
            return box.url + ": " + result.message + " (waiting for " + wait.what + ")";
    }
    return box.url + ": " + wait.what + " failed";
}

Reached Reach(Socket& socket, const SenderAddress& box, bool datagram,
              std::chrono::milliseconds timeout, const CancelFlag* cancel) {
    Reached reached;
    const Wait lookup = WaitFor("the address of '" + box.host + "'", timeout);
    const Resolved peer = Resolve(box.host, box.port, datagram, lookup.deadline, cancel);
    if (!peer.result) {
        reached.cancelled = peer.result.end == NetEnd::Cancelled;
        // A failed lookup points at the host name; a timeout or a cancellation gets the ordinary
        // wait text.
        reached.failure = peer.result.end == NetEnd::Failed
                              ? box.url + ": host '" + box.host +
                                    "' unknown: " + peer.result.message +
                                    "; check the name, or give the box's address"
                              : WaitFailure(box, peer.result, lookup);
        return reached;
    }
    const Wait connection = WaitFor("the connection", timeout);
    const NetResult connected = socket.Connect(peer, datagram, connection.deadline, cancel);
    if (!connected) {
        reached.cancelled = connected.end == NetEnd::Cancelled;
        reached.failure = WaitFailure(box, connected, connection);
        return reached;
    }
    reached.ok = true;
    return reached;
}

bool Pause(std::chrono::milliseconds duration, const CancelFlag* cancel) {
    const auto end = Clock::now() + duration;
    for (;;) {
        if (cancel != nullptr && cancel->load()) return false;
        const auto now = Clock::now();
        if (now >= end) return true;
        // Sleeps at most one CancelSlice at a time, so a flag set meanwhile is seen at the next
        // round; the last slice shrinks to what is left.
        std::this_thread::sleep_for(std::min<Clock::duration>(end - now, CancelSlice));
    }
}

SendResult SendFailure(std::string message) { return {Outcome::Failed, std::move(message)}; }

SendResult SendCancelled(const SenderAddress& box) {
    return {Outcome::Cancelled, box.url + ": cancelled"};
}

}  // namespace lumitel::senders
