/*
 * Picks the iTach or the Broadlink implementation by the address's kind and passes arguments and
 * result through unchanged; a kind other than Itach is handled as Broadlink.
 */
#include "senders/sender.h"

#include "senders/broadlink.h"
#include "senders/itach.h"

namespace lumitel::senders {

SendResult SendCode(const SenderAddress& to, const ProntoCode& code, int times,
                    const SendOptions& options) {
    return to.kind == SenderKind::Itach ? ItachSend(to, code, times, options)
                                        : BroadlinkSend(to, code, times, options);
}

LearnResult LearnCode(const SenderAddress& from, const LearnOptions& options) {
    return from.kind == SenderKind::Itach ? ItachLearn(from, options)
                                          : BroadlinkLearn(from, options);
}

}  // namespace lumitel::senders
