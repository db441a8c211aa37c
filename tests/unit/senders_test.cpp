// The protocol pieces of the senders room, without a network: URLs, the
// iTach's replies, Broadlink's packets and the platform's AES (BCrypt when
// cross-built and run under Wine).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pronto/code_assembly.h"
#include "pronto/ir_formats.h"
#include "senders/aes.h"
#include "senders/broadlink.h"
#include "senders/itach.h"
#include "senders/sender_address.h"
#include "telegram/composition.h"

namespace lumitel::senders {
namespace {

// Reads two digits at a time. An odd last digit is dropped, an empty text gives no bytes, and a
// pair that does not start with a hex digit makes stoi throw, which fails the test.
Bytes FromHex(std::string_view hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(
            static_cast<unsigned char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

// What a URL leaves out is filled in: port 4998 for an iTach and 80 for a Broadlink, module 1 and
// connector 1. The scheme is read without regard to case.
TEST(SenderUrl, Forms) {
    struct Case {
        const char* url;
        SenderKind kind;
        const char* host;
        std::uint16_t port;
        int module, connector;
        int type;  // -1: none
    };
    const Case cases[] = {
        {"itach://192.168.1.70", SenderKind::Itach, "192.168.1.70", 4998, 1, 1, -1},
        {"itach://box.local:5000/1:3", SenderKind::Itach, "box.local", 5000, 1, 3, -1},
        {"ITACH://gc100/2:1", SenderKind::Itach, "gc100", 4998, 2, 1, -1},
        {"broadlink://10.0.0.5", SenderKind::Broadlink, "10.0.0.5", 80, 1, 1, -1},
        {"broadlink://rm:8080?type=0x51da", SenderKind::Broadlink, "rm", 8080, 1, 1, 0x51da},
        {"Broadlink://rm?type=10039", SenderKind::Broadlink, "rm", 80, 1, 1, 0x2737},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const SenderAddressParse parsed = ParseSenderUrl(c.url);
        ASSERT_TRUE(parsed.address) << parsed.error;
        EXPECT_EQ(parsed.address->kind, c.kind);
        EXPECT_EQ(parsed.address->host, c.host);
        EXPECT_EQ(parsed.address->port, c.port);
        EXPECT_EQ(parsed.address->module, c.module);
        EXPECT_EQ(parsed.address->connector, c.connector);
        // The optional type is turned into an int so that -1, which no 16-bit type can be, stands
        // for a URL without one.
        EXPECT_EQ(parsed.address->deviceType ? int{*parsed.address->deviceType} : -1, c.type);
        // The address keeps the URL exactly as it was given, capitals in the scheme included.
        EXPECT_EQ(parsed.address->url, c.url);
    }
}

// Each message quotes the offending part and, where that is not the whole, mostly the URL around
// it as well. The numeric cases sit just outside the range: ports 0 and 65536, and type 0x10000,
// which is one more than 16 bits hold.
TEST(SenderUrl, Refusals) {
    struct Case {
        const char* url;
        const char* error;
    };
    const Case cases[] = {
        {"http://box", "unknown scheme 'http' in 'http://box'; expected itach:// or broadlink://"},
        {"box", "'box' is no URL; expected itach://HOST or broadlink://HOST"},
        {"itach://", "'itach://' names no host"},
        {"itach://box:0", "port '0' in 'itach://box:0'; expected 1 to 65535"},
        {"itach://box:65536", "port '65536' in 'itach://box:65536'; expected 1 to 65535"},
        {"itach://box:x", "port 'x' in 'itach://box:x'; expected 1 to 65535"},
        {"itach://box/13", "'/13' in 'itach://box/13'; expected /MODULE:CONNECTOR, e.g. /1:3"},
        {"itach://box/1:", "'/1:' in 'itach://box/1:'; expected /MODULE:CONNECTOR, e.g. /1:3"},
        {"itach://box?type=1", "an iTach URL takes no '?type=1'"},
        {"itach://[::1]",
         "'itach://[::1]': IPv6 addresses are not supported; give an IPv4 address or a name"},
        {"itach://a b", "host 'a b' in 'itach://a b'; expected a name or an IPv4 address"},
        {"broadlink://rm/1:1", "a Broadlink URL takes no path ('/1:1')"},
        {"broadlink://rm?type=0x10000",
         "'?type=0x10000' in 'broadlink://rm?type=0x10000'; expected ?type=0xNNNN, the device "
         "type"},
        {"broadlink://rm?kind=1",
         "'?kind=1' in 'broadlink://rm?kind=1'; expected ?type=0xNNNN, the device type"},
    };
    for (const Case& c : cases) {
        const SenderAddressParse parsed = ParseSenderUrl(c.url);
        EXPECT_FALSE(parsed.address) << c.url;
        // The whole message is compared, so a change of wording has to be made in the table too.
        EXPECT_EQ(parsed.error, c.error);
    }
}

TEST(SenderUrl, NamesFromTheSettings) {
    // Names are compared without regard to case, so the first and third entries collide and the
    // earlier one wins. The third value is no URL, and the lookup would not mind: it hands back
    // what is stored.
    const SenderList list = {
        {"Living", "itach://a"}, {"KITCHEN", "broadlink://b"}, {"living", "x"}};
    EXPECT_EQ(SenderUrlOfName(list, "living"), "itach://a");  // the first of a name
    EXPECT_EQ(SenderUrlOfName(list, "Kitchen"), "broadlink://b");
    EXPECT_FALSE(SenderUrlOfName(list, "Cellar"));
    EXPECT_TRUE(IsSenderUrl("itach://a"));
    EXPECT_FALSE(IsSenderUrl("Living"));
}

// An id of -1 means that the reply carries none, and a code of 0 that it states no error. Numbers
// are decimal even with leading zeros, so 010 is 10 and not 8.
TEST(Itach, Replies) {
    struct Case {
        const char* line;
        ItachReplyKind kind;
        const char* connector;
        int id;
        int code;
    };
    const Case cases[] = {
        {"completeir,1:3,4711", ItachReplyKind::Complete, "1:3", 4711, 0},
        {"busyIR,1:1,7", ItachReplyKind::Busy, "1:1", 7, 0},
        {"ERR_1:1,010", ItachReplyKind::Error, "1:1", -1, 10},
        {"ERR_01", ItachReplyKind::Error, "", -1, 1},
        {"unknowncommand,14", ItachReplyKind::UnknownCommand, "", -1, 14},
        {"unknowncommand, 3", ItachReplyKind::UnknownCommand, "", -1, 3},
        {"IR Learner Enabled", ItachReplyKind::LearnerEnabled, "", -1, 0},
        {"IR Learner Disabled", ItachReplyKind::LearnerDisabled, "", -1, 0},
        {"IR Learner Unavailable", ItachReplyKind::LearnerUnavailable, "", -1, 0},
        {"sendir,1:1,0,38000,1,1,1,2", ItachReplyKind::Learned, "", -1, 0},
        {"completeir,1:1,x", ItachReplyKind::Other, "1:1", -1, 0},
        {"device,1,3 IR", ItachReplyKind::Other, "", -1, 0},
        {"ERR_1:1,abc", ItachReplyKind::Other, "1:1", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ItachReply reply = ParseItachReply(c.line);
        EXPECT_EQ(reply.kind, c.kind);
        // A reply whose number cannot be read becomes Other but keeps the connector found before
        // it, as in completeir,1:1,x.
        EXPECT_EQ(reply.connector, c.connector);
        EXPECT_EQ(reply.id, c.id);
        EXPECT_EQ(reply.code, c.code);
    }
    EXPECT_EQ(ItachErrorText(10), "an odd number of on/off values");
    // A code without a text of its own falls back to its number. The GC-100 has a separate
    // function for its codes.
    EXPECT_EQ(ItachErrorText(99), "error 99");
    EXPECT_EQ(Gc100ErrorText(14), "command not supported by the GC-100");
}

TEST(Itach, LinesEndWithCrLfOrCrLf) {
    LineReader lines;
    // One chunk holds a line ended by CR, one ended by CR and LF, and the start of a third. The
    // pair has to count as one end, or an empty line would come out after busyIR.
    lines.Add("completeir,1:1,1\rbusyIR,1:1,2\r\nIR Learner ");
    EXPECT_EQ(lines.Next(), "completeir,1:1,1");
    EXPECT_EQ(lines.Next(), "busyIR,1:1,2");
    // An unfinished line is held back, not returned in part; the next Add completes it to IR
    // Learner Enabled.
    EXPECT_FALSE(lines.Next());
    lines.Add("Enabled\n");
    EXPECT_EQ(lines.Next(), "IR Learner Enabled");
    EXPECT_FALSE(lines.Next());
}

TEST(Itach, SendirForAConnectorAndId) {
    const ComposedTelegram composed = ComposeTelegram("1/2/3", "20,5", 0x5001, 0);
    const ProntoCode once =
        ParseProntoCode(
            BuildProntoCode(composed.telegram, ProntoVariant::Standard, false, DefaultHeader))
            .code;
    // Asks for 3 sends with the id 65535, the largest that 16 bits hold.
    const ExportResult command = GlobalCacheCommand(once, 3, "1:3", 65535);
    ASSERT_EQ(command.error, "");
    // No repeat part: sent once whatever the count asked.
    EXPECT_EQ(command.text.substr(0, 33), "sendir,1:3,65535,38029,1,1,38,38,");
    // The writer of the globalcache format is the same one.
    EXPECT_EQ(ExportCode(IrFormat::GlobalCache, once, 1, "").text,
              GlobalCacheCommand(once, 1, "1:1", 1).text);
    const ProntoCode repeated =
        ParseProntoCode(BuildProntoCode(composed.telegram, ProntoVariant::Ng, true, DefaultHeader))
            .code;
    // With a repeat part the count is passed on. 50 is the largest accepted, and 51 gives an error
    // instead of a command.
    EXPECT_EQ(GlobalCacheCommand(repeated, 50, "1:1", 2).text.substr(0, 27),
              "sendir,1:1,2,38029,50,1,38,");
    EXPECT_EQ(GlobalCacheCommand(repeated, 51, "1:1", 2).error,
              "--times 51; the iTach repeats 1 to 50 times");
}

// NIST SP 800-38A, F.2.1 and F.2.2: CBC-AES128.
TEST(Aes, KnownVectorsThroughThePlatform) {
    AesKey key;
    AesIv iv;
    const Bytes keyBytes = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
    const Bytes ivBytes = FromHex("000102030405060708090a0b0c0d0e0f");
    // The arrays have a fixed size and std::copy does not check it, so both hex texts have to be
    // exactly 16 bytes long.
    std::copy(keyBytes.begin(), keyBytes.end(), key.begin());
    std::copy(ivBytes.begin(), ivBytes.end(), iv.begin());
    // Two blocks, so the second one also proves the chaining: its result depends on the cipher
    // text of the first.
    const Bytes plain = FromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    const Bytes cipher =
        FromHex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");
    // The cipher text is as long as the plain text, which shows that no padding is added. Callers
    // have to bring whole blocks of 16 bytes.
    EXPECT_EQ(AesCbcEncrypt(key, iv, plain), cipher);
    EXPECT_EQ(AesCbcDecrypt(key, iv, cipher), plain);
    // 15 bytes are no whole block and give no result, whereas an empty input is valid and gives an
    // empty one.
    EXPECT_FALSE(AesCbcEncrypt(key, iv, Bytes(15, 0)));
    EXPECT_EQ(AesCbcEncrypt(key, iv, {}), Bytes());
}

TEST(Broadlink, ChecksumAndHello) {
    // The sum starts at 0xbeaf, adds each byte and keeps the low 16 bits. The third case
    // overflows: 0xbeaf + 0x1fe00 is 0x2bcaf, which leaves 0xbcaf.
    EXPECT_EQ(BroadlinkChecksum({}), 0xbeaf);
    EXPECT_EQ(BroadlinkChecksum({0xff, 0xff}), (0xbeaf + 0x1fe) & 0xffff);
    EXPECT_EQ(BroadlinkChecksum(Bytes(0x200, 0xff)), (0xbeaf + 0x200 * 0xff) & 0xffff);
    const Bytes hello = BroadlinkHelloPacket();
    ASSERT_EQ(hello.size(), 0x30u);
    EXPECT_EQ(hello[0x26], 0x06);
    // The checksum lies inside the bytes it covers, so it is computed with its own two bytes at
    // zero. It is stored low byte first.
    Bytes zeroed = hello;
    zeroed[0x20] = zeroed[0x21] = 0;
    EXPECT_EQ(hello[0x20] | hello[0x21] << 8, BroadlinkChecksum(zeroed));

    Bytes answer(0x80, 0);
    answer[0x34] = 0xda;
    answer[0x35] = 0x51;
    // Six different bytes, so that a wrong offset or a reversed order would show in mac[0].
    for (int i = 0; i < 6; ++i) answer[0x3a + i] = static_cast<unsigned char>(i + 1);
    std::optional<BroadlinkHello> read = ReadBroadlinkHello(answer);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->deviceType, 0x51da);
    EXPECT_EQ(read->mac[0], 1);
    EXPECT_FALSE(read->locked);
    answer[0x7f] = 1;
    EXPECT_TRUE(ReadBroadlinkHello(answer)->locked);
    // The address fills 0x3a to 0x3f, so an answer needs at least 0x40 bytes; this one is a single
    // byte short.
    EXPECT_FALSE(ReadBroadlinkHello(Bytes(0x3f, 0)));
}

TEST(Broadlink, CommandPacketAndItsAnswer) {
    BroadlinkSession session;
    session.deviceType = 0x2737;
    session.mac = {0x56, 0x34, 0x12, 0x34, 0xea, 0x34};
    session.id = {1, 2, 3, 4};
    // The next count is 0x0100, so the step has to carry into the high byte.
    session.count = 0x00ff;
    const Bytes payload(20, 0x42);
    // Making a packet changes the session: the count is raised first and then written, so packet
    // and session agree afterwards.
    std::optional<Bytes> packet = MakeBroadlinkPacket(session, BroadlinkCommand, payload);
    ASSERT_TRUE(packet);
    ASSERT_EQ(packet->size(), 0x38u + 32u);  // padded to two blocks
    EXPECT_EQ(Bytes(packet->begin(), packet->begin() + 8),
              (Bytes{0x5a, 0xa5, 0xaa, 0x55, 0x5a, 0xa5, 0xaa, 0x55}));
    EXPECT_EQ((*packet)[0x24] | (*packet)[0x25] << 8, 0x2737);
    EXPECT_EQ((*packet)[0x26] | (*packet)[0x27] << 8, 0x006a);
    EXPECT_EQ((*packet)[0x28] | (*packet)[0x29] << 8, 0x0100);  // counted on
    EXPECT_EQ(session.count, 0x0100);
    EXPECT_EQ((*packet)[0x2a], 0x56);
    EXPECT_EQ((*packet)[0x30], 1);
    EXPECT_EQ((*packet)[0x33], 4);
    // The payload's checksum before encryption, the packet's over all of it.
    EXPECT_EQ((*packet)[0x34] | (*packet)[0x35] << 8, (0xbeaf + 20 * 0x42) & 0xffff);
    Bytes zeroed = *packet;
    zeroed[0x20] = zeroed[0x21] = 0;
    // The outer checksum is taken after encryption, so it covers the encrypted bytes and can be
    // checked without the key.
    EXPECT_EQ((*packet)[0x20] | (*packet)[0x21] << 8, BroadlinkChecksum(zeroed));
    const Bytes encrypted(packet->begin() + 0x38, packet->end());
    Bytes padded = payload;
    // Decryption does not strip the padding, so the expected text has the twelve zeros at its end.
    padded.resize(32, 0);
    EXPECT_EQ(AesCbcDecrypt(session.key, BroadlinkIv, encrypted), padded);

    // The device's answer to it, read back: error, counter and checksum.
    Bytes answer = *packet;
    answer[0x22] = 0xf8;  // -8
    answer[0x23] = 0xff;
    // The error bytes count in the checksum, so it has to be computed again after they are set and
    // with its own field at zero.
    answer[0x20] = answer[0x21] = 0;
    const std::uint16_t sum = BroadlinkChecksum(answer);
    answer[0x20] = static_cast<unsigned char>(sum & 0xff);
    answer[0x21] = static_cast<unsigned char>(sum >> 8);
    BroadlinkAnswer read = ReadBroadlinkAnswer(session, answer);
    // An answer can be valid and still report an error: valid speaks of the packet, error of what
    // the device said.
    EXPECT_TRUE(read.valid) << read.problem;
    EXPECT_EQ(read.error, -8);
    EXPECT_EQ(read.payload, padded);
    Bytes damaged = answer;
    // Flipping the lowest bit of a payload byte changes the sum by one, enough for the checksum to
    // differ.
    damaged[0x40] ^= 1;
    EXPECT_EQ(ReadBroadlinkAnswer(session, damaged).problem, "its checksum is wrong");
    BroadlinkSession later = session;
    // The answer carries the count 0x0100 while this session has gone on to 0x0101, so it is taken
    // for a late answer to an earlier packet.
    ++later.count;
    EXPECT_EQ(ReadBroadlinkAnswer(later, answer).problem, "an answer to another packet");
    EXPECT_EQ(ReadBroadlinkAnswer(session, Bytes(0x37, 0)).problem, "shorter than its header");
}

TEST(Broadlink, FramingOfBothFamilies) {
    const Bytes data = {0x26, 0x00, 0x01, 0x00, 0x21};
    // The command is four bytes, low byte first, followed by the data.
    EXPECT_EQ(BroadlinkCommandPayload(BroadlinkFamily::RmMini3, 2, data),
              (Bytes{2, 0, 0, 0, 0x26, 0x00, 0x01, 0x00, 0x21}));
    // The RM4 puts a two-byte length in front, which counts what follows it: 4 bytes of command
    // and 5 of data make 9.
    EXPECT_EQ(BroadlinkCommandPayload(BroadlinkFamily::Rm4, 2, data),
              (Bytes{9, 0, 2, 0, 0, 0, 0x26, 0x00, 0x01, 0x00, 0x21}));
    EXPECT_EQ(BroadlinkAnswerData(BroadlinkFamily::RmMini3, {4, 0, 0, 0, 7, 8}), (Bytes{7, 8}));
    // RM4: the length counts the command and the data; padding after it is cut.
    EXPECT_EQ(BroadlinkAnswerData(BroadlinkFamily::Rm4, {6, 0, 4, 0, 0, 0, 7, 8, 0, 0}),
              (Bytes{7, 8}));
    // The length claims 9 bytes but 6 follow it, so nothing is returned instead of a shortened
    // result.
    EXPECT_FALSE(BroadlinkAnswerData(BroadlinkFamily::Rm4, {9, 0, 4, 0, 0, 0, 7, 8}));
    struct Family {
        std::uint16_t type;
        std::optional<BroadlinkFamily> family;
    };
    // The first entry names its type because the loop cannot deduce it from bare braces. The last
    // two types are unknown and must give no family.
    for (const Family f : {Family{0x2737, BroadlinkFamily::RmMini3},
                           {0x27c2, BroadlinkFamily::RmMini3},
                           {0x2712, BroadlinkFamily::RmMini3},
                           {0x2787, BroadlinkFamily::RmMini3},
                           {0x5f36, BroadlinkFamily::Rm4},
                           {0x6508, BroadlinkFamily::Rm4},
                           {0x51da, BroadlinkFamily::Rm4},
                           {0x653c, BroadlinkFamily::Rm4},
                           {0x9999, std::nullopt},
                           {0x0000, std::nullopt}}) {
        EXPECT_EQ(BroadlinkFamilyOf(f.type), f.family) << f.type;
    }
    const Bytes auth = BroadlinkAuthorisationPayload();
    // 0x50 bytes are five whole AES blocks, so this payload needs no padding.
    ASSERT_EQ(auth.size(), 0x50u);
    EXPECT_EQ(auth[0x04], '1');
    EXPECT_EQ(auth[0x13], '1');
    EXPECT_EQ(auth[0x1e], 1);
    EXPECT_EQ(auth[0x2d], 1);
    EXPECT_EQ(BroadlinkErrorText(-1), "authentication failed, code -1");
    EXPECT_EQ(BroadlinkErrorText(-42), "error, code -42");
}

TEST(Broadlink, PacketOfACodeIsTheBroadlinkFormat) {
    const ComposedTelegram composed = ComposeTelegram("1/2/3", "20,5", 0x5001, 0);
    for (bool repetition : {false, true}) {
        const ProntoCode code =
            ParseProntoCode(BuildProntoCode(composed.telegram, ProntoVariant::Standard, repetition,
                                            DefaultHeader))
                .code;
        // The count of 3 goes to both writers, so the raw packet and the exported text must hold
        // the same bytes.
        const BroadlinkPacket packet = BroadlinkPacketOf(code, 3);
        ASSERT_EQ(packet.error, "");
        EXPECT_EQ("b64:" + Base64Text(packet.bytes),
                  ExportCode(IrFormat::Broadlink, code, 3, "").text);
        // The second byte counts the sends after the first: 3 sends give 2. A code without a
        // repeat part is sent once whatever the count, which gives 0.
        EXPECT_EQ(packet.bytes[1], repetition ? 2 : 0);
    }
}

TEST(ProntoOfSignal, LearnedTimingsAsProntoWords) {
    IrSignal signal;
    signal.carrierHz = 38029;
    // Times are in microseconds and become carrier periods of about 26.3 each: 999.2 gives 38 and
    // 2997.6 gives 114.
    signal.once = {999.2, 999.2, 2997.6};  // an open final space gets the longest gap
    signal.repeat = {999.2, 25980};
    const ProntoCode code = ProntoCodeOfSignal(signal);
    EXPECT_EQ(code.frequency, 0x6D);
    // The counts are pairs of on and off. The three times become two pairs once the missing last
    // space is filled in.
    EXPECT_EQ(code.onceCount, 2);
    EXPECT_EQ(code.repeatCount, 1);
    EXPECT_EQ(code.bursts, (std::vector<std::uint16_t>{38, 38, 114, LongestFinalSpace, 38, 988}));
    // The same numbers as hexadecimal words: 38 is 0026, 114 is 0072 and 988 is 03DC, which is
    // also the value of the filled-in gap. Each word is followed by a space, the last one too.
    EXPECT_EQ(ProntoTextOf(code), "0000 006D 0002 0001 0026 0026 0072 03DC 0026 03DC ");
    signal.carrierHz = 0;  // none stated: the default header's
    EXPECT_EQ(ProntoCodeOfSignal(signal).frequency, 0x6D);
}

}  // namespace
}  // namespace lumitel::senders
