/*
 * Speaks a text protocol over TCP to send an IR code or to learn one. ItachLink reads bytes from
 * the socket into a LineReader, which cuts them into lines; ParseItachReply gives each line a
 * kind, and lines it does not know are passed over. ItachSend writes one command and waits for the
 * reply with its own id, trying again while the connector is busy. ItachLearn switches the learner
 * on, waits for a code and switches it off again before it reports how the wait ended. Each wait
 * has one deadline, which unrelated lines do not extend.
 */
#include "senders/itach.h"

#include <charconv>

#include "pronto/ir_formats.h"
#include "senders/box_wait.h"
#include "telegram/text_format.h"

namespace lumitel::senders {

namespace {

// The whole trimmed text must be a number: "010" gives 10, while "12x" and an empty text are
// refused. On false, `value` may have changed all the same, since "12x" stores 12 before the rest
// is noticed.
bool ReadInt(std::string_view text, int& value) {
    text = Trim(text);
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// "completeir,1:1,7" -> connector "1:1", id 7.
bool ConnectorAndId(std::string_view rest, ItachReply& reply) {
    const std::size_t comma = rest.find(',');
    if (comma == std::string_view::npos) return false;
    // The connector is stored before the id is read, so it may be filled in although the function
    // returns false. The caller then leaves the kind unset, and the line counts as no reply.
    reply.connector = std::string(Trim(rest.substr(0, comma)));
    return ReadInt(rest.substr(comma + 1), reply.id);
}

// The box's end of one connection: lines in, lines out.
class ItachLink {
public:
    ItachLink(const SenderAddress& box, const CancelFlag* cancel) : m_box(box), m_cancel(cancel) {}

    Reached Open(std::chrono::milliseconds timeout) {
        return Reach(m_socket, m_box, false, timeout, m_cancel);
    }

    // The flag is a parameter here and in Next, rather than taken from m_cancel, so that
    // ItachLearn can pass null and still switch the learner off after a cancellation.
    NetResult Write(const std::string& line, const Wait& wait, const CancelFlag* cancel) {
        return m_socket.Write(line + "\r", wait.deadline, cancel);
    }

    // The next reply that is not Other, within the wait.
    NetResult Next(ItachReply& reply, const Wait& wait, const CancelFlag* cancel) {
        for (;;) {
            // Buffered lines come first, because one read may bring several replies. Reading the
            // socket first could wait for bytes that have already arrived.
            while (std::optional<std::string> line = m_lines.Next()) {
                reply = ParseItachReply(*line);
                if (reply.kind != ItachReplyKind::Other) return {};
            }
            // All complete lines are used up here, so what is pending is one unfinished line. The
            // limit keeps the buffer from growing without end on a peer that sends no line ends.
            if (m_lines.Pending() > ItachMaxLine) {
                return {NetEnd::Failed,
                        "the box sent more than 64 KiB without a line end; it "
                        "speaks no iTach API"};
            }
            std::string bytes;
            NetResult read = m_socket.Read(bytes, wait.deadline, cancel);
            if (!read) return read;
            m_lines.Add(bytes);
        }
    }

private:
    const SenderAddress& m_box;
    const CancelFlag* m_cancel;
    Socket m_socket;
    LineReader m_lines;
};

// A refusal of the box, in its own terms.
std::string Refusal(const SenderAddress& box, const ItachReply& reply) {
    // The two kinds of refusal number their errors differently: code 1 is "no carriage return in
    // time" here but "invalid command" in the ERR_ table.
    if (reply.kind == ItachReplyKind::UnknownCommand) {
        return box.url + ": the box refused the command: " + reply.line + " (" +
               Gc100ErrorText(reply.code) + ")";
    }
    return box.url + ": the box refused the command: " + reply.line + " (" +
           ItachErrorText(reply.code) + ")";
}

// How long the box sends: the part sent once, then the repeat part
// COUNT - 1 more times from OFFSET.
std::chrono::milliseconds SendingTime(const ProntoCode& code, int times) {
    const IrSignal signal = SignalOfPronto(code);
    double us = 0;
    for (double d : signal.once) us += d;
    double repeat = 0;
    for (double d : signal.repeat) repeat += d;
    us += repeat * (signal.repeat.empty() ? 0 : times);
    // The durations are in microseconds. With 60000 sent once, 40000 in the repeat part and 3
    // times, the sum is 180000, so 180 ms; the 1 added makes up for the fraction that the cast
    // drops. The result lengthens the wait for completeir, so a long code is not taken for a
    // silent box.
    return std::chrono::milliseconds(static_cast<long long>(us / 1000) + 1);
}

int NextCommandId() {
    // Different from run to run, so replies to another run's command on a
    // shared box are not taken for ours.
    static int id = static_cast<int>(Clock::now().time_since_epoch().count() % 60000) + 1;
    // Keeps the id between 1 and 65535: 65535 % 65535 is 0, so the id after 65535 is 1.
    id = id % 65535 + 1;
    return id;
}

}  // namespace

std::optional<std::string> LineReader::Next() {
    const std::size_t end = m_buffer.find_first_of("\r\n");
    if (end == std::string::npos) return std::nullopt;
    std::string line = m_buffer.substr(0, end);
    std::size_t next = end + 1;
    // CR LF counts as one line end if both are in the buffer. An LF that arrives with a later read
    // yields an empty line instead, which matches no reply form and is passed over.
    if (m_buffer[end] == '\r' && next < m_buffer.size() && m_buffer[next] == '\n') ++next;
    m_buffer.erase(0, next);
    return line;
}

ItachReply ParseItachReply(std::string_view text) {
    ItachReply reply;
    reply.line = std::string(Trim(text));
    // A view into reply.line, so that string must stay unchanged while the branches below read it.
    const std::string_view line = reply.line;
    if (line.starts_with("completeir,")) {
        // The 11 is the length of "completeir,". If the rest is malformed, the kind keeps its
        // initial value and the line is treated like an unknown one.
        if (ConnectorAndId(line.substr(11), reply)) reply.kind = ItachReplyKind::Complete;
    } else if (line.starts_with("busyIR,")) {
        if (ConnectorAndId(line.substr(7), reply)) reply.kind = ItachReplyKind::Busy;
    } else if (line.starts_with("ERR_")) {
        // ERR_1:1,010, or ERR_01 of older firmware.
        const std::size_t comma = line.rfind(',');
        // Two forms meet here: "ERR_1:1,010" gives connector "1:1" and code 10, and "ERR_01",
        // without a comma, gives code 1 and no connector.
        std::string_view digits = line.substr(4);
        if (comma != std::string_view::npos) {
            reply.connector = std::string(line.substr(4, comma - 4));
            digits = line.substr(comma + 1);
        }
        if (ReadInt(digits, reply.code)) reply.kind = ItachReplyKind::Error;
    } else if (line.starts_with("unknowncommand")) {
        const std::size_t comma = line.find(',');
        // The kind is set before the number is looked for, so this refusal counts even without a
        // readable code. An ERR_ line with no number does not.
        reply.kind = ItachReplyKind::UnknownCommand;
        if (comma != std::string_view::npos) ReadInt(line.substr(comma + 1), reply.code);
    } else if (line == "IR Learner Enabled") {
        reply.kind = ItachReplyKind::LearnerEnabled;
    } else if (line == "IR Learner Disabled") {
        reply.kind = ItachReplyKind::LearnerDisabled;
    } else if (line == "IR Learner Unavailable") {
        reply.kind = ItachReplyKind::LearnerUnavailable;
    } else if (line.starts_with("sendir,")) {
        reply.kind = ItachReplyKind::Learned;
    }
    return reply;
}

std::string ItachErrorText(int code) {
    switch (code) {
        case 1:
            return "invalid command";
        case 2:
            return "no such module";
        case 3:
            return "no such connector";
        case 4:
            return "invalid ID";
        case 5:
            return "invalid frequency";
        case 6:
            return "invalid repeat count";
        case 7:
            return "invalid offset";
        case 8:
            return "invalid pulse count";
        case 9:
            return "invalid pulse data";
        case 10:
            return "an odd number of on/off values";
        case 11:
            return "no carriage return found";
        case 12:
            return "repeat count exceeded";
        case 13:
            return "IR sent to an input connector";
        case 14:
            return "blaster command to a connector without a blaster";
        case 15:
            return "no carriage return before the buffer was full";
        case 16:
            return "no carriage return";
        case 17:
            return "bad command syntax";
        case 18:
            return "sensor command to a connector that is no input";
        case 19:
            return "repeated IR transmission failure";
        case 20:
            return "more on/off pairs than the box takes";
        case 21:
            return "symbol odd boundary";
        case 22:
            return "undefined symbol";
        case 23:
            return "unknown option";
        case 24:
            return "invalid baud rate";
        case 25:
            return "invalid flow control";
        case 26:
            return "invalid parity";
        case 27:
            return "settings are locked";
        default:
            // A number without a text is still shown, so a code the table lacks can be looked up.
            return "error " + DecimalText(code);
    }
}

std::string Gc100ErrorText(int code) {
    switch (code) {
        case 1:
            return "no carriage return in time";
        case 2:
            return "no such module (getversion)";
        case 3:
            return "no such module";
        case 4:
            return "no such connector";
        case 5:
            return "connector 1 is set up as a sensor input";
        case 6:
            return "connector 2 is set up as a sensor input";
        case 7:
            return "connector 3 is set up as a sensor input";
        case 8:
            return "the offset is even; it must be odd";
        case 9:
            return "more than 256 on/off transitions";
        case 10:
            return "an odd number of on/off transitions";
        case 11:
            return "contact closure command to a module that is no relay";
        case 12:
            return "missing carriage return";
        case 13:
            return "state asked of a connector that is no sensor input";
        case 14:
            return "command not supported by the GC-100";
        case 15:
            return "more IR transitions than the box takes";
        case 16:
            return "an odd number of IR transitions";
        case 21:
            return "IR command to a module that is no IR module";
        case 23:
            return "command not supported by this kind of module";
        default:
            return "error " + DecimalText(code);
    }
}

SendResult ItachSend(const SenderAddress& to, const ProntoCode& code, int times,
                     const SendOptions& options) {
    const std::string connector = DecimalText(to.module) + ":" + DecimalText(to.connector);
    const int id = NextCommandId();
    // The command text is built once with its id and sent again unchanged at a busy retry, so the
    // replies to all tries carry the same id.
    const ExportResult command = GlobalCacheCommand(code, times, connector, id);
    if (!command.error.empty()) {
        return SendFailure(to.url + ": the code does not fit the iTach: " + command.error);
    }
    ItachLink link(to, options.cancel);
    if (Reached reached = link.Open(options.answerTimeout); !reached.ok) {
        return reached.cancelled ? SendCancelled(to) : SendFailure(reached.failure);
    }
    // completeir comes once the box has sent it all.
    const std::chrono::milliseconds sending = SendingTime(code, times);
    for (int attempt = 1;; ++attempt) {
        const Wait written = WaitFor("the box to take the command", options.answerTimeout);
        if (NetResult sent = link.Write(command.text, written, options.cancel); !sent) {
            return sent.end == NetEnd::Cancelled ? SendCancelled(to)
                                                 : SendFailure(WaitFailure(to, sent, written));
        }
        // The sending time is added on top of the answer timeout: a code of 2 s with a timeout of
        // 3 s is given 5 s, because the box answers after it has finished sending.
        const Wait answer = WaitFor("completeir," + connector + "," + DecimalText(id) +
                                        " after the code's " + SecondsText(sending) + " of sending",
                                    options.answerTimeout, sending);
        ItachReply reply;
        for (;;) {
            if (NetResult got = link.Next(reply, answer, options.cancel); !got) {
                return got.end == NetEnd::Cancelled ? SendCancelled(to)
                                                    : SendFailure(WaitFailure(to, got, answer));
            }
            // Replies to other commands (another client's, a learner's) pass by.
            const bool ours =
                (reply.kind != ItachReplyKind::Complete && reply.kind != ItachReplyKind::Busy) ||
                reply.id == id;
            // An error line carries no id, so one that arrives on this connection is taken as the
            // answer to our command. Learner lines and learned codes are skipped, except for "IR
            // Learner Unavailable", which ends the wait and is reported below.
            if (ours && reply.kind != ItachReplyKind::Learned &&
                reply.kind != ItachReplyKind::LearnerEnabled &&
                reply.kind != ItachReplyKind::LearnerDisabled) {
                break;
            }
        }
        switch (reply.kind) {
            case ItachReplyKind::Complete:
                return {Outcome::Confirmed, to.url + ": sent (" + reply.line + ")"};
            case ItachReplyKind::Busy:
                // `continue` belongs to the loop over attempts, so it sends the command again with
                // fresh deadlines. Pause returns false when cancelled, and the next line tells
                // that case from tries that are used up.
                if (attempt < ItachBusyTries && Pause(ItachBusyPause, options.cancel)) continue;
                if (options.cancel != nullptr && options.cancel->load()) return SendCancelled(to);
                return SendFailure(to.url + ": connector " + connector +
                                   " is busy sending an earlier code (busyIR, " +
                                   DecimalText(attempt) + " tries); try again later");
            case ItachReplyKind::LearnerUnavailable:
                return SendFailure(to.url + ": the box answered '" + reply.line + "'");
            default:
                // Error and UnknownCommand end up here; Refusal picks the table that fits.
                return SendFailure(Refusal(to, reply));
        }
    }
}

LearnResult ItachLearn(const SenderAddress& from, const LearnOptions& options) {
    LearnResult result;
    ItachLink link(from, options.cancel);
    auto fail = [&](const NetResult& net, const Wait& wait) {
        result.outcome = net.end == NetEnd::Cancelled ? Outcome::Cancelled : Outcome::Failed;
        result.message = WaitFailure(from, net, wait);
        return result;
    };
    if (Reached reached = link.Open(options.answerTimeout); !reached.ok) {
        result.outcome = reached.cancelled ? Outcome::Cancelled : Outcome::Failed;
        result.message = reached.failure;
        return result;
    }
    const Wait enabling = WaitFor("IR Learner Enabled", options.answerTimeout);
    if (NetResult sent = link.Write("get_IRL", enabling, options.cancel); !sent) {
        return fail(sent, enabling);
    }
    ItachReply reply;
    if (NetResult got = link.Next(reply, enabling, options.cancel); !got) {
        // The box may have switched it on all the same.
        link.Write("stop_IRL", WaitFor("stop_IRL", options.answerTimeout), nullptr);
        return fail(got, enabling);
    }
    if (reply.kind == ItachReplyKind::LearnerUnavailable) {
        result.message = from.url +
                         ": the box's learner is unavailable ('IR Learner "
                         "Unavailable'): it cannot learn now, or not at all";
        return result;
    }
    // The first recognised reply has to be the confirmation. Anything else, an error included, is
    // shown in the box's own words.
    if (reply.kind != ItachReplyKind::LearnerEnabled) {
        result.message = from.url + ": the box did not switch its learner on: " + reply.line;
        return result;
    }

    const Wait learning = WaitFor("a code from a remote", options.learnTimeout);
    NetResult got;
    do {
        // The deadline is shared by all rounds, so other replies do not lengthen the wait. The
        // loop ends with a failed `got` or with the code in `reply`, and both are kept until the
        // learner is off.
        got = link.Next(reply, learning, options.cancel);
    } while (got && reply.kind != ItachReplyKind::Learned);

    // Off again, whatever ended the wait: Ctrl+C and the timeout too, so the
    // learner is not left catching codes (the cancel flag cannot stop this).
    const auto offTime = std::min(options.answerTimeout, std::chrono::milliseconds(2000));
    // One deadline of at most 2 s covers both the command and its confirmation, so a silent box
    // holds up the end only briefly.
    const Wait disabling = WaitFor("IR Learner Disabled", offTime);
    if (link.Write("stop_IRL", disabling, nullptr)) {
        // A reply of its own, because `reply` still holds the learned line that becomes the
        // result.
        ItachReply off;
        // Reads past whatever comes before the confirmation, such as a second code. A failure ends
        // the loop too and does not change the outcome of the learning.
        while (link.Next(off, disabling, nullptr) && off.kind != ItachReplyKind::LearnerDisabled) {
        }
    }
    if (!got) {
        // A timeout here means that no key was pressed rather than that the box is silent, so it
        // gets its own hint instead of WaitFailure's question whether the box is on.
        if (got.end == NetEnd::TimedOut) {
            result.message = from.url + ": no code arrived within " +
                             SecondsText(options.learnTimeout) +
                             "; point the remote at the box's learner and press a key";
            return result;
        }
        return fail(got, learning);
    }
    result.outcome = Outcome::Confirmed;
    // The box's sendir line is the code, kept as it came apart from the trimming.
    result.code = reply.line;
    result.message = from.url + ": learned";
    return result;
}

}  // namespace lumitel::senders
