#pragma once

// Broadlink RM devices: UDP packets of a 56-byte header and a payload
// encrypted with AES-128-CBC.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "senders/aes.h"
#include "senders/sender.h"

namespace lumitel::senders {

using Bytes = std::vector<unsigned char>;

// The published protocol constants every device shares (not secrets): the
// key before authorisation, and the IV, which never changes.
inline constexpr AesKey BroadlinkInitialKey{0x09, 0x76, 0x28, 0x34, 0x3f, 0xe9, 0x9e, 0x23,
                                            0x76, 0x5c, 0x15, 0x13, 0xac, 0xcf, 0x8b, 0x02};
inline constexpr AesIv BroadlinkIv{0x56, 0x2e, 0x17, 0x99, 0x6d, 0x09, 0x3d, 0x28,
                                   0xdd, 0xb3, 0xba, 0x69, 0x5a, 0x2e, 0x6f, 0x58};

inline constexpr std::size_t BroadlinkHeaderSize = 0x38;
inline constexpr std::uint16_t BroadlinkAuthorise = 0x0065;
inline constexpr std::uint16_t BroadlinkCommand = 0x006a;

// The commands inside 0x006a.
inline constexpr std::uint32_t BroadlinkSendData = 0x02;
inline constexpr std::uint32_t BroadlinkEnterLearning = 0x03;
inline constexpr std::uint32_t BroadlinkCheckData = 0x04;
inline constexpr std::uint32_t BroadlinkCancelLearning = 0x1e;

// How the payload of 0x006a is framed: the RM mini 3 / RM pro family puts
// the command first; the RM4 family (and the newer RM mini 3) a length
// before it.
enum class BroadlinkFamily { RmMini3, Rm4 };

// From the device tables of the published clients; nothing for a type
// they do not list.
std::optional<BroadlinkFamily> BroadlinkFamilyOf(std::uint16_t deviceType);
std::string BroadlinkFamilyName(BroadlinkFamily family);

// The error codes of the answer's bytes 0x22 and 0x23, in a few words.
std::string BroadlinkErrorText(int code);

// Start at 0xbeaf, add every byte, wrap at 16 bits.
std::uint16_t BroadlinkChecksum(const Bytes& bytes);

// The 48-byte hello, unicast to the device.
Bytes BroadlinkHelloPacket();

struct BroadlinkHello {
    std::uint16_t deviceType = 0;
    std::array<unsigned char, 6> mac{};  // as the answer holds it
    bool locked = false;                 // the app's lock: authorisation is refused
};
std::optional<BroadlinkHello> ReadBroadlinkHello(const Bytes& answer);

// What every packet after the hello carries.
struct BroadlinkSession {
    std::uint16_t deviceType = 0;
    std::array<unsigned char, 6> mac{};  // the device's, from its hello
    std::array<unsigned char, 4> id{};   // from the authorisation; zero before
    AesKey key = BroadlinkInitialKey;
    std::uint16_t count = 0;  // the packet counter, incremented per packet
};

// A command packet; the counter moves on. Nothing if the platform's
// cryptography failed.
std::optional<Bytes> MakeBroadlinkPacket(BroadlinkSession& session, std::uint16_t command,
                                         const Bytes& payload);

struct BroadlinkAnswer {
    bool valid = false;
    std::string problem;  // when not valid: why the packet is no answer
    int error = 0;        // signed, 0 for success
    Bytes payload;        // decrypted
};
BroadlinkAnswer ReadBroadlinkAnswer(const BroadlinkSession& session, const Bytes& packet);

// The authorisation's payload, as the common clients send it.
Bytes BroadlinkAuthorisationPayload();

// The payload of a 0x006a command in the family's framing, and the data
// of an answer's payload.
Bytes BroadlinkCommandPayload(BroadlinkFamily family, std::uint32_t command, const Bytes& data);
std::optional<Bytes> BroadlinkAnswerData(BroadlinkFamily family, const Bytes& payload);

// An IR packet of this many bytes or more is refused: the limit that the
// device's own app reports ("must be less than 900 bytes").
inline constexpr std::size_t BroadlinkMaxPacket = 900;

// How often an unanswered packet is sent again, and how often check_data
// asks while learning.
inline constexpr std::chrono::milliseconds BroadlinkResend{1000};
inline constexpr std::chrono::milliseconds BroadlinkLearnPoll{250};

SendResult BroadlinkSend(const SenderAddress& to, const ProntoCode& code, int times,
                         const SendOptions& options);
LearnResult BroadlinkLearn(const SenderAddress& from, const LearnOptions& options);

}  // namespace lumitel::senders
