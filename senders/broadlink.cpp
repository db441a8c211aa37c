/*
 * Talks to one device over UDP to send an IR code or to learn one. The order is fixed: Greet
 * fetches the device type and MAC, Authorise replaces the initial id and key in the session, and
 * then Run can issue commands. Run wraps the data in the family's framing, Command encrypts it
 * into a packet, and Exchange sends that until a matching answer comes. They share m_session,
 * whose counter ties an answer to its packet. Failures travel up as optional text, where nullopt
 * means success, while a refusal by the device comes back separately as an error number.
 */
#include "senders/broadlink.h"

#include <algorithm>

#include "pronto/ir_formats.h"
#include "senders/box_wait.h"
#include "telegram/text_format.h"

namespace lumitel::senders {

namespace {

// The device tables of the published clients, by framing.
constexpr std::uint16_t RmMini3Types[] = {
    0x2737, 0x278f, 0x27c2, 0x27c7, 0x27cc, 0x27cd, 0x27d0, 0x27d1, 0x27d3, 0x27dc,
    0x27de,                                                          // RM mini 3
    0x2712, 0x272a, 0x273d, 0x277c, 0x2783, 0x2787, 0x278b, 0x2797,  // RM pro, home, plus
    0x279d, 0x27a1, 0x27a6, 0x27a9, 0x27c3};
// The two tables share no value, so the order in which BroadlinkFamilyOf searches them does not
// matter. A type in neither makes Greet fail, unless the URL names one that is listed.
constexpr std::uint16_t Rm4Types[] = {
    0x5f36, 0x6507, 0x6508,                                          // RM mini 3 "B"
    0x51da, 0x5209, 0x520c, 0x520d, 0x5211, 0x5212, 0x5216, 0x521c,  // RM4 mini, TV mate
    0x6070, 0x610e, 0x610f, 0x62bc, 0x62be, 0x6364, 0x648d, 0x6539, 0x653a,
    0x520b, 0x5213, 0x5218, 0x6026, 0x6184, 0x61a2, 0x649b, 0x653c};  // RM4 pro

// Low byte first: 0x2737 is stored as 37 27. Neither this nor Le16 checks the range, so the caller
// must know that at + 1 lies inside the buffer.
void PutLe16(Bytes& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<unsigned char>(value & 0xFF);
    bytes[at + 1] = static_cast<unsigned char>(value >> 8);
}

std::uint16_t Le16(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::string HexType(std::uint16_t type) {
    char text[8] = {'0', 'x'};
    return std::string(text, WriteHex(text + 2, type, 4, false));
}

// The device: its address, the session, and the exchange of one command
// packet for its answer.
class BroadlinkDevice {
public:
    BroadlinkDevice(const SenderAddress& box, std::chrono::milliseconds timeout,
                    const CancelFlag* cancel)
        : m_box(box), m_timeout(timeout), m_cancel(cancel) {
        // The low 16 bits of the clock give runs different starting counters, which helps tell a
        // late answer to an earlier run from one to this run.
        m_session.count = static_cast<std::uint16_t>(Clock::now().time_since_epoch().count());
    }

    // Reached, said hello: the type, so the framing, and the MAC are known.
    std::optional<std::string> Greet() {
        if (Reached reached = Reach(m_socket, m_box, true, m_timeout, m_cancel); !reached.ok) {
            m_cancelled = reached.cancelled;
            return reached.failure;
        }
        const Wait wait = WaitFor("the answer to the hello", m_timeout);
        Bytes answer;
        if (std::optional<std::string> failed = Exchange(
                BroadlinkHelloPacket(), wait, answer,
                [](const Bytes& bytes) { return ReadBroadlinkHello(bytes).has_value(); })) {
            return failed;
        }
        // Exchange returns success just for bytes that its predicate could parse, so this second
        // parse has a value to dereference.
        const BroadlinkHello hello = *ReadBroadlinkHello(answer);
        m_session.deviceType = hello.deviceType;
        m_session.mac = hello.mac;
        // The packet header takes the MAC in the reverse of the hello's byte order. It is turned
        // once here, and MakeBroadlinkPacket then copies it as it stands.
        std::reverse(m_session.mac.begin(), m_session.mac.end());
        m_locked = hello.locked;
        // A type named in the URL overrides the choice of framing alone; packet headers still
        // carry the type that the device itself reported.
        const std::uint16_t framing = m_box.deviceType.value_or(hello.deviceType);
        std::optional<BroadlinkFamily> family = BroadlinkFamilyOf(framing);
        if (!family) {
            return m_box.url + ": device type " + HexType(framing) +
                   (m_box.deviceType ? " (named in the URL)" : "") +
                   " is not known as an RM device; if it is one, name a type of its family "
                   "in the URL instead: ?type=0x2737 (RM mini 3 / RM pro framing) or "
                   "?type=0x51da (RM4 framing)";
        }
        m_family = *family;
        return std::nullopt;
    }

    std::optional<std::string> Authorise() {
        BroadlinkAnswer answer;
        if (std::optional<std::string> failed = Command(
                BroadlinkAuthorise, BroadlinkAuthorisationPayload(), "the authorisation", answer)) {
            return failed;
        }
        // 0x14 is 20 bytes: a 4-byte id followed by the 16-byte key. A shorter payload would make
        // the copies below read past its end.
        if (answer.error != 0 || answer.payload.size() < 0x14) {
            return m_box.url + ": authorisation refused (" +
                   (answer.error != 0 ? BroadlinkErrorText(answer.error)
                                      : std::string("no session key in the answer")) +
                   ")" +
                   (m_locked ? "; the device is locked in the Broadlink app: unlock it there"
                             : "; reset the device or unlock it in the Broadlink app");
        }
        // The session changes only after Command has decrypted this answer with the key it was
        // asked with. Packets made from here on carry the new id and are encrypted with the new
        // key.
        std::copy_n(answer.payload.begin(), 4, m_session.id.begin());
        std::copy_n(answer.payload.begin() + 4, 16, m_session.key.begin());
        return std::nullopt;
    }

    // One 0x006a command in the family's framing; its answer's data.
    std::optional<std::string> Run(std::uint32_t command, const Bytes& data, const char* what,
                                   int& error, Bytes& answerData,
                                   std::optional<std::chrono::milliseconds> timeout = {}) {
        BroadlinkAnswer answer;
        if (std::optional<std::string> failed =
                Command(BroadlinkCommand, BroadlinkCommandPayload(m_family, command, data), what,
                        answer, timeout)) {
            return failed;
        }
        error = answer.error;
        // A refusal is no failure of the exchange: nullopt is returned with `error` set and
        // answerData left as it was. Callers therefore have to look at both the returned text and
        // `error` before they use the data.
        if (error != 0) return std::nullopt;
        std::optional<Bytes> read = BroadlinkAnswerData(m_family, answer.payload);
        if (!read) {
            return m_box.url + ": the answer to " + what + " is not in the " +
                   BroadlinkFamilyName(m_family) +
                   " framing; name the device's family with ?type=0x... in the URL";
        }
        answerData = std::move(*read);
        return std::nullopt;
    }

    // A refusal of a command, in the device's terms.
    std::string Refusal(const char* what, int error) const {
        std::string text =
            m_box.url + ": the device refused " + what + " (" + BroadlinkErrorText(error) + ")";
        // The wrong framing reads as an unknown command.
        if (error == -4 && m_box.deviceType) {
            text += "; the URL's ?type= chose the " + BroadlinkFamilyName(m_family) +
                    " framing, which the device may not speak: leave ?type= out or name a type "
                    "of the other family";
        } else if (error == -4) {
            text += "; if the device speaks the other framing than " +
                    BroadlinkFamilyName(m_family) +
                    ", name a type of that family in the URL (?type=0x2737 or ?type=0x51da)";
        }
        return text;
    }

    // cancel learning, answered or not; the cancel flag cannot stop it.
    void StopLearning() {
        // With a flag that is already set, the exchange could end as cancelled before the device
        // was told, so the flag is taken away for this one command. m_cancelled is saved as well,
        // because a failing Exchange overwrites it and the earlier cancellation would be
        // forgotten.
        const CancelFlag* cancel = m_cancel;
        const bool cancelled = m_cancelled;
        m_cancel = nullptr;
        int error = 0;
        Bytes data;
        // The result is ignored, as nothing more can be done if the device stays silent. The wait
        // is capped at 2 s: a 3 s answer timeout becomes 2 s here, one of 500 ms stays.
        Run(BroadlinkCancelLearning, {}, "cancel_learning", error, data,
            std::min(m_timeout, std::chrono::milliseconds(2000)));
        m_cancel = cancel;
        m_cancelled = cancelled;
    }

    bool Cancelled() const { return m_cancelled; }
    const SenderAddress& Box() const { return m_box; }

private:
    std::optional<std::string> Command(std::uint16_t command, const Bytes& payload,
                                       const char* what, BroadlinkAnswer& answer,
                                       std::optional<std::chrono::milliseconds> timeout = {}) {
        // This increments the session's counter, so the copy below must be taken after it. A copy
        // from before would hold the old counter, and the device's answer would be rejected as
        // belonging to another packet.
        std::optional<Bytes> packet = MakeBroadlinkPacket(m_session, command, payload);
        // The answer is read with the key and counter it was asked with.
        const BroadlinkSession sent = m_session;
        if (!packet) {
            return m_box.url + ": the system's AES-128-CBC failed; the packet cannot be made";
        }
        const Wait wait =
            WaitFor(std::string("the answer to ") + what, timeout.value_or(m_timeout));
        Bytes bytes;
        // Validity covers length, checksum, counter and decryption, but not the device's error
        // number: a refusal is an answer too, and ends the resending.
        const auto isAnswer = [&](const Bytes& got) {
            return ReadBroadlinkAnswer(sent, got).valid;
        };
        if (std::optional<std::string> failed = Exchange(*packet, wait, bytes, isAnswer)) {
            return failed;
        }
        answer = ReadBroadlinkAnswer(sent, bytes);
        return std::nullopt;
    }

    // Sends, and again every second until an answer that `accept` takes
    // arrives (a datagram can be lost); what else arrives is passed by.
    template <typename Accept>
    std::optional<std::string> Exchange(const Bytes& packet, const Wait& wait, Bytes& answer,
                                        Accept accept) {
        // The same bytes go out at each resend, counter included, so an answer to the first copy
        // that arrives after the second was sent still matches.
        const std::string_view bytes(reinterpret_cast<const char*>(packet.data()), packet.size());
        for (;;) {
            if (NetResult sent = m_socket.Write(bytes, wait.deadline, m_cancel); !sent) {
                m_cancelled = sent.end == NetEnd::Cancelled;
                return WaitFailure(m_box, sent, wait);
            }
            // The next resend or the end of the whole wait, whichever is sooner. With a 3 s wait
            // the packet goes out at about 0, 1 and 2 s, and the last read runs up to the
            // deadline.
            const auto resend = std::min(wait.deadline, Clock::now() + BroadlinkResend);
            for (;;) {
                std::string got;
                NetResult read = m_socket.Read(got, resend, m_cancel);
                // Running out of this slice just means sending again. Once the slice ends at the
                // deadline itself, the timeout falls through and is reported as the failure of the
                // wait.
                if (read.end == NetEnd::TimedOut && resend < wait.deadline) break;
                if (!read) {
                    m_cancelled = read.end == NetEnd::Cancelled;
                    return WaitFailure(m_box, read, wait);
                }
                answer.assign(got.begin(), got.end());
                // A datagram that is not accepted leads to another read against the same `resend`
                // time, so a stream of foreign packets cannot put off the resend or the deadline.
                if (accept(answer)) return std::nullopt;
            }
        }
    }

    const SenderAddress& m_box;
    std::chrono::milliseconds m_timeout;
    const CancelFlag* m_cancel;
    Socket m_socket;
    BroadlinkSession m_session;
    BroadlinkFamily m_family = BroadlinkFamily::RmMini3;
    bool m_locked = false;
    bool m_cancelled = false;
};

// The device's flag decides, not the text: after a cancellation the message is dropped for the
// common "cancelled" line.
SendResult Failed(const BroadlinkDevice& device, std::string message) {
    return device.Cancelled() ? SendCancelled(device.Box()) : SendFailure(std::move(message));
}

}  // namespace

std::optional<BroadlinkFamily> BroadlinkFamilyOf(std::uint16_t deviceType) {
    if (std::find(std::begin(RmMini3Types), std::end(RmMini3Types), deviceType) !=
        std::end(RmMini3Types)) {
        return BroadlinkFamily::RmMini3;
    }
    if (std::find(std::begin(Rm4Types), std::end(Rm4Types), deviceType) != std::end(Rm4Types)) {
        return BroadlinkFamily::Rm4;
    }
    return std::nullopt;
}

std::string BroadlinkFamilyName(BroadlinkFamily family) {
    return family == BroadlinkFamily::Rm4 ? "RM4" : "RM mini 3 / RM pro";
}

std::string BroadlinkErrorText(int code) {
    std::string text;
    switch (code) {
        case -1:
            text = "authentication failed";
            break;
        case -2:
            text = "logged out";
            break;
        case -3:
            text = "device offline";
            break;
        case -4:
            text = "command not supported";
            break;
        case -5:
            text = "storage full";
            break;
        case -6:
            text = "structure abnormal";
            break;
        case -7:
            text = "control key expired";
            break;
        case -8:
            text = "send error";
            break;
        case -9:
            text = "write error";
            break;
        case -10:
            text = "read error";
            break;
        default:
            // A code without a text of its own still reaches the user by its number, which is
            // appended below for all codes.
            text = "error";
            break;
    }
    return text + ", code " + DecimalText(code);
}

std::uint16_t BroadlinkChecksum(const Bytes& bytes) {
    unsigned sum = 0xbeaf;
    // The sum may grow past 16 bits on the way; the cast at the end keeps the low 16, which is the
    // wrap the protocol wants.
    for (unsigned char b : bytes) sum += b;
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

Bytes BroadlinkHelloPacket() {
    // Time and our address may stay zero: the device answers a unicast
    // hello all the same.
    Bytes packet(0x30, 0);
    packet[0x26] = 0x06;
    // The checksum field is still zero while the packet is summed. With 0x06 as the one byte that
    // is not zero, the sum is 0xbeaf + 0x06 = 0xbeb5, stored as b5 be.
    PutLe16(packet, 0x20, BroadlinkChecksum(packet));
    return packet;
}

std::optional<BroadlinkHello> ReadBroadlinkHello(const Bytes& answer) {
    // 0x40 is where the 6-byte MAC at 0x3a ends, so both fields read below exist. The lock byte at
    // 0x7f needs a longer answer; without it the device counts as unlocked.
    if (answer.size() < 0x40) return std::nullopt;
    BroadlinkHello hello;
    hello.deviceType = Le16(answer, 0x34);
    std::copy_n(answer.begin() + 0x3a, 6, hello.mac.begin());
    hello.locked = answer.size() >= 0x80 && answer[0x7f] != 0;
    return hello;
}

std::optional<Bytes> MakeBroadlinkPacket(BroadlinkSession& session, std::uint16_t command,
                                         const Bytes& payload) {
    Bytes packet(BroadlinkHeaderSize, 0);
    const unsigned char magic[] = {0x5a, 0xa5, 0xaa, 0x55, 0x5a, 0xa5, 0xaa, 0x55};
    std::copy(std::begin(magic), std::end(magic), packet.begin());
    // Counted before anything can fail, so the number is used up even if the encryption fails.
    // After 65535 it wraps to 0, which is harmless to the matching, as that tests for equality and
    // not for order.
    ++session.count;
    PutLe16(packet, 0x24, session.deviceType);
    PutLe16(packet, 0x26, command);
    PutLe16(packet, 0x28, session.count);
    std::copy(session.mac.begin(), session.mac.end(), packet.begin() + 0x2a);
    std::copy(session.id.begin(), session.id.end(), packet.begin() + 0x30);
    Bytes padded = payload;
    // CBC without cipher padding needs whole blocks, so zeros fill up the last one: 6 bytes become
    // 16, 16 stay 16, and an empty payload stays empty.
    padded.resize((payload.size() + 15) / 16 * 16, 0);
    // Taken over the plain payload with its zeros, so it must come after the padding and before
    // the encryption.
    PutLe16(packet, 0x34, BroadlinkChecksum(padded));
    std::optional<Bytes> encrypted = AesCbcEncrypt(session.key, BroadlinkIv, padded);
    if (!encrypted) return std::nullopt;
    packet.insert(packet.end(), encrypted->begin(), encrypted->end());
    // This comes last because it covers the finished header and the encrypted payload. Its own
    // field is still zero at this point; a header field written later would make the checksum
    // wrong.
    PutLe16(packet, 0x20, BroadlinkChecksum(packet));
    return packet;
}

BroadlinkAnswer ReadBroadlinkAnswer(const BroadlinkSession& session, const Bytes& packet) {
    BroadlinkAnswer answer;
    if (packet.size() < BroadlinkHeaderSize) {
        answer.problem = "shorter than its header";
        return answer;
    }
    Bytes zeroed = packet;
    // The sender summed the packet with this field at zero, so the check has to do the same. It
    // works on a copy because the received value is still needed for the comparison.
    zeroed[0x20] = zeroed[0x21] = 0;
    if (BroadlinkChecksum(zeroed) != Le16(packet, 0x20)) {
        answer.problem = "its checksum is wrong";
        return answer;
    }
    // Passes over a late answer to an earlier command, which would otherwise be taken for the
    // answer to this one.
    if (Le16(packet, 0x28) != session.count) {
        answer.problem = "an answer to another packet";
        return answer;
    }
    // The cast to a signed 16-bit value makes the codes negative: bytes fc ff read as 0xfffc,
    // which is -4.
    answer.error = static_cast<std::int16_t>(Le16(packet, 0x22));
    Bytes encrypted(packet.begin() + BroadlinkHeaderSize, packet.end());
    // Cuts off an incomplete last block, which CBC could not decrypt: 50 bytes become 48. An
    // answer of nothing but a header, or with less than one block after it, stays valid with an
    // empty payload.
    encrypted.resize(encrypted.size() / 16 * 16);
    if (!encrypted.empty()) {
        std::optional<Bytes> plain = AesCbcDecrypt(session.key, BroadlinkIv, encrypted);
        if (!plain) {
            answer.problem = "its payload cannot be decrypted";
            return answer;
        }
        answer.payload = std::move(*plain);
    }
    answer.valid = true;
    return answer;
}

Bytes BroadlinkAuthorisationPayload() {
    Bytes payload(0x50, 0);
    std::fill(payload.begin() + 0x04, payload.begin() + 0x14, '1');
    payload[0x1e] = 0x01;
    payload[0x2d] = 0x01;
    const char name[] = "Lumitel";
    // The terminating zero is left out of the copy; the bytes after the name are zero from the
    // start.
    std::copy(name, name + sizeof name - 1, payload.begin() + 0x30);
    return payload;
}

Bytes BroadlinkCommandPayload(BroadlinkFamily family, std::uint32_t command, const Bytes& data) {
    Bytes payload;
    if (family == BroadlinkFamily::Rm4) {
        // The length counts the 4-byte command and the data but not its own two bytes: 10 bytes of
        // data give 14, sent as 0e 00.
        const auto length = static_cast<std::uint16_t>(data.size() + 4);
        payload.push_back(static_cast<unsigned char>(length & 0xFF));
        payload.push_back(static_cast<unsigned char>(length >> 8));
    }
    // The command goes out as four bytes, lowest first, so 0x02 becomes 02 00 00 00.
    for (int shift = 0; shift < 32; shift += 8) {
        payload.push_back(static_cast<unsigned char>(command >> shift & 0xFF));
    }
    payload.insert(payload.end(), data.begin(), data.end());
    return payload;
}

std::optional<Bytes> BroadlinkAnswerData(BroadlinkFamily family, const Bytes& payload) {
    if (family == BroadlinkFamily::RmMini3) {
        // This framing has no length, so padding after the data stays in the result, and there is
        // nothing by which a wrong family could be noticed. A payload too short for the echoed
        // head counts as an answer without data.
        if (payload.size() < 4) return Bytes();
        return Bytes(payload.begin() + 4, payload.end());
    }
    if (payload.size() < 6) return Bytes();
    const std::size_t length = Le16(payload, 0);
    // The length includes the four command bytes, so less than 4 would put the end before the
    // start, and a length past the payload would overrun it. Both suggest the other framing, which
    // Run reports. In a 32-byte payload a length of 14 gives bytes 6 to 15, ten bytes of data, and
    // the padding is dropped.
    if (length < 4 || length + 2 > payload.size()) return std::nullopt;
    return Bytes(payload.begin() + 6, payload.begin() + static_cast<std::ptrdiff_t>(length + 2));
}

SendResult BroadlinkSend(const SenderAddress& to, const ProntoCode& code, int times,
                         const SendOptions& options) {
    // The code is converted and measured before any contact with the device, so one that does not
    // fit costs no network wait.
    const BroadlinkPacket packet = BroadlinkPacketOf(code, times);
    if (!packet.error.empty()) {
        return SendFailure(to.url + ": the code does not fit the device: " + packet.error);
    }
    if (packet.bytes.size() >= BroadlinkMaxPacket) {
        return SendFailure(to.url + ": the code's IR packet of " +
                           DecimalText(static_cast<long long>(packet.bytes.size())) +
                           " bytes is too long for the device (fewer than 900); lower --times");
    }
    BroadlinkDevice device(to, options.answerTimeout, options.cancel);
    if (std::optional<std::string> failed = device.Greet()) return Failed(device, *failed);
    if (std::optional<std::string> failed = device.Authorise()) return Failed(device, *failed);
    int error = 0;
    Bytes answer;
    if (std::optional<std::string> failed =
            device.Run(BroadlinkSendData, packet.bytes, "send_data", error, answer)) {
        return Failed(device, *failed);
    }
    if (error != 0) return SendFailure(device.Refusal("send_data", error));
    return {Outcome::Confirmed, to.url + ": sent (send_data answered 0)"};
}

LearnResult BroadlinkLearn(const SenderAddress& from, const LearnOptions& options) {
    LearnResult result;
    BroadlinkDevice device(from, options.answerTimeout, options.cancel);
    // Asks the device whether its last exchange was cancelled, so it suits failures that come from
    // Greet, Authorise or Run. The polling loop below does not use it, since a cancelled Pause
    // leaves no trace in the device.
    auto fail = [&](std::string message) {
        result.outcome = device.Cancelled() ? Outcome::Cancelled : Outcome::Failed;
        result.message = std::move(message);
        return result;
    };
    if (std::optional<std::string> failed = device.Greet()) return fail(*failed);
    if (std::optional<std::string> failed = device.Authorise()) return fail(*failed);
    int error = 0;
    Bytes data;
    if (std::optional<std::string> failed =
            device.Run(BroadlinkEnterLearning, {}, "enter_learning", error, data)) {
        return fail(*failed);
    }
    if (error != 0) {
        return fail(from.url + ": the device's learner is unavailable: " +
                    device.Refusal("enter_learning", error));
    }

    // check_data answers with an error until a code has arrived.
    const Wait learning = WaitFor("a code from a remote", options.learnTimeout);
    std::optional<std::string> failed;
    bool learned = false;
    while (!learned && Clock::now() < learning.deadline) {
        if (!Pause(BroadlinkLearnPoll, options.cancel)) {
            failed = from.url + ": cancelled while waiting for a code";
            break;
        }
        // `failed` is overwritten in each round and is empty after a good one, so after the loop
        // it tells an early end from a plain timeout.
        failed = device.Run(BroadlinkCheckData, {}, "check_data", error, data);
        if (failed) break;
        // Success without data means that no code has come yet and the polling goes on, as it does
        // for errors -10 and -5. Another error, such as -1, ends the learning with the device's
        // refusal.
        if (error == 0 && !data.empty()) {
            learned = true;
        } else if (error != 0 && error != -10 && error != -5) {
            failed = device.Refusal("check_data", error);
        }
        if (failed) break;
    }
    // The device leaves learning by itself once a code is taken; else it is
    // told to stop, also after Ctrl+C.
    if (!learned) device.StopLearning();
    if (!learned) {
        // The flag itself is read here, because it may have ended the Pause rather than an
        // exchange.
        result.outcome = options.cancel != nullptr && options.cancel->load() ? Outcome::Cancelled
                                                                             : Outcome::Failed;
        result.message = failed ? *failed
                                : from.url + ": no code arrived within " +
                                      SecondsText(options.learnTimeout) +
                                      "; point the remote at the device and press a key";
        return result;
    }
    // The answer's padding is no part of the IR packet.
    if (data.size() >= 4 && 4u + (data[2] | data[3] << 8) <= data.size()) {
        // Bytes 2 and 3 hold the length of what follows the 4-byte head, low byte first: 34 00 is
        // 52, so 56 bytes are kept and a 60-byte answer loses 4. If the length points past the
        // data, the data stays whole.
        data.resize(4u + (data[2] | data[3] << 8));
    }
    result.outcome = Outcome::Confirmed;
    result.code = "b64:" + Base64Text(data);
    result.message = from.url + ": learned";
    return result;
}

}  // namespace lumitel::senders
