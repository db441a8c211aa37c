#pragma once

// Sending a code through a networked IR box and learning one from it: the
// front door that the command line and the dialog share.

#include <chrono>
#include <string>

#include "pronto/code_reading.h"
#include "senders/net.h"
#include "senders/sender_address.h"

namespace lumitel::senders {

enum class Outcome {
    Confirmed,  // the box said it was done
    Failed,     // refused, failed or no answer; the message says which
    Cancelled,  // the cancel flag was set
};

struct SendOptions {
    // The bound of every wait for the box: the name, the connection, each
    // answer (the iTach's completeir also gets the code's own length).
    std::chrono::milliseconds answerTimeout{3000};
    const CancelFlag* cancel = nullptr;
};

struct LearnOptions {
    std::chrono::milliseconds answerTimeout{3000};
    std::chrono::milliseconds learnTimeout{30000};  // for a code to arrive
    const CancelFlag* cancel = nullptr;
};

struct SendResult {
    Outcome outcome = Outcome::Failed;
    std::string message;  // one line: what the box said, or what failed and what to do
};

struct LearnResult {
    Outcome outcome = Outcome::Failed;
    std::string message;
    // The learned code as the box gave it: an iTach sendir line, or a
    // Broadlink IR packet as "b64:..." (the forms decode reads).
    std::string code;
};

// The code's repeat part is sent `times` times (iTach: its COUNT;
// Broadlink: its repeat byte, or unrolled).
SendResult SendCode(const SenderAddress& to, const ProntoCode& code, int times,
                    const SendOptions& options);

// Switches the box's learner on, waits for one code and switches the
// learner off again, whatever ends the wait.
LearnResult LearnCode(const SenderAddress& from, const LearnOptions& options);

}  // namespace lumitel::senders
