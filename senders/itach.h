#pragma once

// The iTach API: text lines over TCP, each ended by a carriage return.

#include <optional>
#include <string>
#include <string_view>

#include "senders/sender.h"

namespace lumitel::senders {

enum class ItachReplyKind {
    Complete,            // completeir,M:C,ID
    Busy,                // busyIR,M:C,ID: still sending an earlier code
    Error,               // ERR_M:C,NNN (iTach; also ERR_NN of older firmware)
    UnknownCommand,      // unknowncommand,N (GC-100)
    LearnerEnabled,      // IR Learner Enabled
    LearnerDisabled,     // IR Learner Disabled
    LearnerUnavailable,  // IR Learner Unavailable
    Learned,             // sendir,...: a code the learner received
    Other,
};

struct ItachReply {
    ItachReplyKind kind = ItachReplyKind::Other;
    std::string connector;  // "1:1", where the reply names one
    int id = -1;            // completeir and busyIR
    int code = 0;           // ERR and unknowncommand
    std::string line;
};

ItachReply ParseItachReply(std::string_view line);

// What an iTach's ERR code and a GC-100's unknowncommand code mean, in a
// few words; "error NNN" for one that the API documents do not list.
std::string ItachErrorText(int code);
std::string Gc100ErrorText(int code);

// Lines out of a byte stream: a line ends with CR, LF or CR LF.
class LineReader {
public:
    void Add(std::string_view bytes) { m_buffer.append(bytes); }
    std::optional<std::string> Next();
    // What has arrived after the last line end.
    std::size_t Pending() const { return m_buffer.size(); }

private:
    std::string m_buffer;
};

SendResult ItachSend(const SenderAddress& to, const ProntoCode& code, int times,
                     const SendOptions& options);
LearnResult ItachLearn(const SenderAddress& from, const LearnOptions& options);

// The longest line a box may send: a learned sendir of 259 pairs takes
// some 3 KB; a peer that sends more without a line end is no iTach.
inline constexpr std::size_t ItachMaxLine = std::size_t{64} * 1024;

// How often a busy port is tried, and the pause between the tries.
inline constexpr int ItachBusyTries = 5;
inline constexpr std::chrono::milliseconds ItachBusyPause{200};

}  // namespace lumitel::senders
