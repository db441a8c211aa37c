#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pronto/code_assembly.h"
#include "pronto/code_reading.h"

namespace lumitel {

// The text forms of a code that today's IR senders take. Pronto is the
// system's own; the others are written from its words and read back.
enum class IrFormat { Pronto, Raw, Lirc, GlobalCache, Broadlink, Flipper, Esphome, Ucremote };

// Broadlink's base64 alphabet, for writing and reading its codes.
inline constexpr std::string_view Base64Digits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

inline constexpr std::array<IrFormat, 8> AllIrFormats{
    IrFormat::Pronto,    IrFormat::Raw,     IrFormat::Lirc,    IrFormat::GlobalCache,
    IrFormat::Broadlink, IrFormat::Flipper, IrFormat::Esphome, IrFormat::Ucremote};

// "pronto", "raw", "lirc", "globalcache", "broadlink", "flipper", "esphome",
// "ucremote".
std::string_view IrFormatName(IrFormat format);
std::optional<IrFormat> IrFormatOfName(std::string_view name);

// Formats whose batch output is one document of named codes.
bool IsDocumentFormat(IrFormat format);

// The names of every format, "pronto, raw, ..., esphome or ucremote", for
// messages and help texts.
std::string IrFormatList(std::string_view last = "or");

// The header row of a codeset for the Bulk Import of Unfolded Circle's
// remotes, as their published codesets begin.
inline constexpr std::string_view UcremoteHeader = "\"key\",\"format\",\"code\"";

// Broadlink counts durations in ticks of 8192/269 µs (about 30.45 µs).
inline constexpr double BroadlinkTickMicroseconds = 8192.0 / 269.0;

// Timings: the carrier, and on/off durations in microseconds, on first,
// for the part sent once and the part sent again.
struct IrSignal {
    double carrierHz = 0;  // 0 where the format states none
    std::vector<double> once;
    std::vector<double> repeat;
    int times = 1;  // how often the repeat part is sent, where the format says
    // ESPHome's wait between its repeats, in microseconds; -1 where the
    // action names none (ESPHome then waits 25 ms).
    double waitMicroseconds = -1;
};

// The words of the code BuildProntoCode makes, without its text: what a
// batch exports from, row after row.
ProntoCode ProntoWordsOf(const Telegram& telegram, ProntoVariant variant, bool repetition,
                         std::uint16_t frequencyWord);

// The timings of a Pronto code: periods times the frequency word's period.
IrSignal SignalOfPronto(const ProntoCode& code);

// A name that the format takes for a code: letters, digits and _ . + -
// only, never empty. Latin letters beyond ASCII are spelled out first
// (ä ö ü ß as ae oe ue ss, other accented letters as their base letter,
// also when written with combining marks); any other character, a UTF-8
// sequence as one, becomes _. Used for LIRC, Flipper and ESPHome alike,
// so one name serves all.
std::string ValidCodeName(std::string_view name);

// What tells two valid names apart in every named form: LIRC finds codes
// by name without regard to case, and ESPHome refuses two buttons whose
// object ids (the name lower-cased, '.' and '+' as '_') are one. Names of
// one key are one name.
std::string CodeNameKey(std::string_view name);

// The name of a telegram's code: "ga1_2_3_t5001_v20_5", made valid.
std::string CodeNameOf(std::string_view groupAddress, std::string_view type,
                       std::string_view value);

// The written form of one code, for --format. Pronto codes are written by
// BuildProntoCode and are not taken here. For the document formats this
// is a whole document holding the one code named `name`.
struct ExportResult {
    std::string text;
    std::string error;  // a limit of the format that the code or --times exceeds
};
ExportResult ExportCode(IrFormat format, const ProntoCode& code, int times, std::string_view name);

// The document formats piece by piece, so that a batch is written row by
// row: the head once, an entry per code, the tail once. The head takes
// the carrier's frequency word and, for LIRC, the gap in periods.
std::string DocumentHead(IrFormat format, std::uint16_t frequencyWord, std::uint32_t gapPeriods);
ExportResult DocumentEntry(IrFormat format, const ProntoCode& code, int times,
                           std::string_view name);
// The same appended to `out`, where a batch gathers its output; the error,
// empty when the entry was appended.
std::string AppendDocumentEntry(std::string& out, IrFormat format, const ProntoCode& code,
                                int times, std::string_view name);
std::string DocumentTail(IrFormat format);

// The iTach's sendir command of a code for one connector ("1:3") and a
// command ID (0 to 65535), as the globalcache format writes it for 1:1 and
// ID 1: the repeat part by COUNT (`times`) and OFFSET.
ExportResult GlobalCacheCommand(const ProntoCode& code, int times, std::string_view connector,
                                int id);

// The Broadlink RM device's IR packet, the bytes whose base64 the broadlink
// format writes.
struct BroadlinkPacket {
    std::vector<unsigned char> bytes;
    std::string error;  // a limit of the format that the code or `times` exceeds
};
BroadlinkPacket BroadlinkPacketOf(const ProntoCode& code, int times);

// Base64 with padding, as Broadlink codes are written.
std::string Base64Text(const std::vector<unsigned char>& bytes);

// A signal's timings as Pronto words: the stated carrier (else the default
// header's, 006D), each duration in whole periods of it (at least 1), the
// once part in the first count word and the repeat part in the second.
ProntoCode ProntoCodeOfSignal(const IrSignal& signal);

// Pronto words as text, each followed by one blank, as codes are written.
std::string ProntoTextOf(const ProntoCode& code);

// The Standard trailer's final space, the longest any telegram code ends
// with: the gap of a LIRC remote that holds several codes.
inline constexpr std::uint32_t LongestFinalSpace = 26 * 38;

// What keeps a header from making a code that readers can use: not two
// words, a word that is not four hexadecimal digits, a format word other
// than 0000, a frequency word of 0. Empty when there is nothing.
std::string HeaderProblem(std::string_view header);

// --- reading ---

// Where a value stands in the text, for messages: "field 9", "line 4, value 7".
struct ReadCode {
    std::string name;  // where the format names codes
    IrSignal signal;
    std::vector<std::string> where;  // one per duration, once part first
    bool carrierStated = false;
    // Forms that hold Pronto text (ucremote): the code as written and its
    // place ("line 3"); `signal` then holds its timings.
    std::string pronto;
    std::string prontoWhere;
};

struct FormatReading {
    std::vector<ReadCode> codes;
    std::string error;  // with its position; empty when the text was read
};

// The format a text is in, from its first characters.
IrFormat DetectIrFormat(std::string_view text);

// Strict reading of a text in a format other than Pronto.
FormatReading ReadIrFormat(IrFormat format, std::string_view text);

// Where a form states no carrier (raw, Broadlink), the cell found in the
// durations gives it: 38 periods of a carrier of frequency word 0062 to
// 007C (42.30 to 33.43 kHz), about 12 % either way of 38.03 kHz (006D).
inline constexpr std::uint16_t LowestImpliedFrequencyWord = 0x62;
inline constexpr std::uint16_t HighestImpliedFrequencyWord = 0x7C;

struct SignalReading {
    // The telegram, as the Pronto words of one copy (the frequency word
    // implied by the cell where the form states no carrier); its error
    // holds the problem and its place in the form's own terms.
    TelegramReading reading;
    std::string error;  // the message, positioned in the form's own terms
    int copies = 0;     // telegrams found, each the same
    bool carrierImplied = false;
    double cellMicroseconds = 0;
    // The measured cell's deviation from 38 periods of the stated carrier,
    // or of 38.03 kHz where the form states none.
    double cellOff = 0;
    double markExcessMicroseconds = 0;  // bursts longer, spaces shorter by this
    // The duration furthest from what the code should hold once scaled to
    // the measured cell (the mark excess left in).
    double worstOff = 0;  // fraction
    double worstMicroseconds = 0;
    double worstExpected = 0;
    std::string worstWhere;
};

// Finds the telegrams a signal sends: the carrier stated or implied, the
// cell and mark excess measured and taken out, then DecodeTelegramCode's
// demodulation with the last space open. Any text of any form comes here
// through ReadIrFormat; nothing else is needed to read a learned code.
SignalReading DecodeSignal(const ReadCode& code);

// A code given as text, as a learner or a user hands it over: the form told
// from the text (or as given), read strictly, each code in it decoded.
// Pronto text comes as one code without a name.
struct DecodedCode {
    ReadCode code;
    SignalReading signal;
};
struct DecodedText {
    IrFormat format = IrFormat::Pronto;
    std::vector<DecodedCode> codes;
    std::string error;  // the form's own reading failed, with its place
};
DecodedText DecodeCodeText(std::string_view text, std::optional<IrFormat> format = std::nullopt);

// decode's repetition line in the form's own terms: what the form says
// about sending again, and how many copies the code holds.
std::string RepetitionText(IrFormat format, const ReadCode& code, const SignalReading& signal);
std::string ProntoRepetitionText(const TelegramReading& reading);

// The places a frame takes: "words 5-14", "value 1-8", "line 3, value 9 to
// line 4, value 2".
std::string FramePlaces(const TelegramFrame& frame, const BurstPlace& where);

}  // namespace lumitel
