#include "pronto/ir_formats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>

#include "telegram/text_encoding.h"
#include "telegram/text_format.h"

namespace lumitel {

namespace {

// The durations a sender without a repeat count sends, as words: the
// once part, then the repeat part `times` times.
class Unrolled {
public:
    Unrolled(const ProntoCode& code, int times)
        : m_bursts(code.bursts),
          m_once(std::min<std::size_t>(std::size_t{2} * code.onceCount, code.bursts.size())),
          m_times(static_cast<std::size_t>(times)) {}
    // Only the repeat part, for a sender that repeats it itself.
    static Unrolled RepeatPart(const ProntoCode& code) {
        Unrolled part(code, 1);
        part.m_once = 0;
        return part;
    }
    std::size_t size() const { return m_once + (m_bursts.size() - m_once) * m_times; }
    // The words as runs: the once part, then the repeat part once per time.
    std::size_t Runs() const { return 1 + m_times; }
    std::span<const std::uint16_t> Run(std::size_t run) const {
        if (run == 0) return {m_bursts.data(), m_once};
        return {m_bursts.data() + m_once, m_bursts.size() - m_once};
    }
    // Calls `f(index, word)` for the first `count` words, in order.
    template <typename F>
    void ForEach(std::size_t count, F f) const {
        std::size_t i = 0;
        for (std::size_t run = 0; run < Runs() && i < count; ++run) {
            for (std::uint16_t word : Run(run)) {
                if (i == count) return;
                f(i++, word);
            }
        }
    }

private:
    const std::vector<std::uint16_t>& m_bursts;
    std::size_t m_once, m_times;
};

// What goes before each number: the first, a burst's, a space's, and,
// every `perLine` numbers, a line break's.
struct Separators {
    std::string_view first, burst, space, line = {};
    std::size_t perLine = 0;
};

// A burst or space as text, its separator in front, found again by its key
// without being made anew.
struct FormattedWord {
    std::uint64_t key = 0;  // 0: empty
    std::uint32_t length = 0;
    std::uint32_t separator = 0;  // the separator's bytes at the front
    char text[32];
};

// The words exported lately, on every thread its own: a batch writes the
// same dozen bursts and spaces row after row, so each is converted (a
// rounding of microseconds) and formatted once.
thread_local std::array<FormattedWord, 256> RecentWords;

// The forms' tags in the cache of recent words: each has its own
// conversion and separators.
enum WordForm : std::uint8_t { RawForm = 1, LircForm, FlipperForm, EsphomeForm, GlobalCacheForm };

// Appends the first `count` of `words`, each after its separator, as the
// numbers `convert` makes of a word and whether it is a burst. `form` and
// the frequency word name the conversion and separators in the cache.
template <typename Convert>
void AppendWords(std::string& out, const Unrolled& words, std::size_t count,
                 const Separators& separators, WordForm form, std::uint16_t frequency,
                 Convert convert) {
    char buffer[1024];
    char* end = buffer;
    // Room for the longest separator and number, 32 bytes.
    char* const full = buffer + sizeof buffer - 40;
    const std::uint64_t base = std::uint64_t{form} << 40 | std::uint64_t{frequency} << 24;
    // Once: where thread-local storage is emulated (MinGW), each use is a call.
    std::array<FormattedWord, 256>& recent = RecentWords;
    std::size_t i = 0, inLine = 0;
    for (std::size_t run = 0; run < words.Runs() && i < count; ++run) {
        for (std::uint16_t word : words.Run(run)) {
            if (i == count) break;
            if (end > full) {
                out.append(buffer, static_cast<std::size_t>(end - buffer));
                end = buffer;
            }
            const bool burst = i % 2 == 0;
            const std::uint64_t key = base | std::uint64_t{word} << 1 | (burst ? 1 : 0);
            FormattedWord& entry = recent[(key * 0x9E3779B97F4A7C15ull) >> 56];
            if (entry.key != key) {
                const std::string_view separator = burst ? separators.burst : separators.space;
                entry.key = key;
                entry.separator = static_cast<std::uint32_t>(separator.size());
                std::copy(separator.begin(), separator.end(), entry.text);
                entry.length = static_cast<std::uint32_t>(
                    WriteDecimal(entry.text + entry.separator, convert(word, burst)) - entry.text);
            }
            const bool lineBreak = separators.perLine != 0 && inLine == separators.perLine;
            if (i == 0 || lineBreak) {
                // The first and a line's first take their own separator.
                const std::string_view separator = i == 0 ? separators.first : separators.line;
                end = std::copy(separator.begin(), separator.end(), end);
                end = std::copy(entry.text + entry.separator, entry.text + entry.length, end);
                inLine = 0;
            } else {
                // The whole slot at once; only its length counts.
                std::memcpy(end, entry.text, sizeof entry.text);
                end += entry.length;
            }
            ++inLine;
            ++i;
        }
    }
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

double PeriodMicroseconds(std::uint16_t frequencyWord) {
    return frequencyWord * ProntoClockMicroseconds;
}

long long CarrierHz(double hz) { return std::llround(hz); }

// A word in whole microseconds, as LIRC, Flipper and ESPHome take them.
long long Whole(std::uint16_t word, double period) { return std::llround(word * period); }

std::string Base64(const unsigned char* bytes, std::size_t size) {
    std::string out((size + 2) / 3 * 4, '=');
    char* end = out.data();
    for (std::size_t i = 0; i < size; i += 3) {
        unsigned n = unsigned{bytes[i]} << 16;
        if (i + 1 < size) n |= unsigned{bytes[i + 1]} << 8;
        if (i + 2 < size) n |= bytes[i + 2];
        end[0] = Base64Digits[n >> 18 & 63];
        end[1] = Base64Digits[n >> 12 & 63];
        if (i + 1 < size) end[2] = Base64Digits[n >> 6 & 63];
        if (i + 2 < size) end[3] = Base64Digits[n & 63];
        end += 4;
    }
    return out;
}

// Broadlink's ticks of the words exported lately, as RecentNumbers.
struct RecentTicks {
    std::uint32_t key = 0;  // frequency word and word, plus one; 0: empty
    std::uint16_t ticks = 0;
};
thread_local std::array<RecentTicks, 256> RecentBroadlinkTicks;

ExportResult Error(std::string text) { return {{}, std::move(text)}; }

void AppendLircCode(std::string& out, const ProntoCode& code, int times, std::string_view name) {
    const Unrolled all(code, times);
    const double period = PeriodMicroseconds(code.frequency);
    // The final space is the remote's gap.
    std::size_t count = all.size() - (all.size() % 2 == 0 && all.size() != 0 ? 1 : 0);
    out.reserve(out.size() + name.size() + 16 + count * 7);
    out.append("    name ").append(name) += '\n';
    AppendWords(out, all, count, {"      ", " ", " ", "\n      ", 8}, LircForm, code.frequency,
                [period](std::uint16_t word, bool) { return Whole(word, period); });
    if (count != 0) out += '\n';
}

void AppendFlipperEntry(std::string& out, const ProntoCode& code, const Unrolled& all,
                        std::string_view name) {
    const double period = PeriodMicroseconds(code.frequency);
    out.reserve(out.size() + name.size() + 80 + all.size() * 6);
    out.append("#\nname: ").append(name).append("\ntype: raw\nfrequency: ");
    AppendDecimal(out, CarrierHz(1e6 / period));
    out.append("\nduty_cycle: 0.330000\ndata:");
    AppendWords(out, all, all.size(), {" ", " ", " "}, FlipperForm, code.frequency,
                [period](std::uint16_t word, bool) { return Whole(word, period); });
    out += '\n';
}

// The action, indented by `indent`.
void AppendEsphomeAction(std::string& out, const ProntoCode& code, int times,
                         std::string_view indent) {
    const double period = PeriodMicroseconds(code.frequency);
    // A code of one part: the repeat part goes to the action's own repeat.
    const bool ownRepeat = code.onceCount == 0 && times > 1;
    const Unrolled all = ownRepeat ? Unrolled::RepeatPart(code) : Unrolled(code, times);
    out.reserve(out.size() + indent.size() * 5 + 120 + all.size() * 7);
    out.append(indent).append("- remote_transmitter.transmit_raw:\n").append(indent);
    out.append("    carrier_frequency: ");
    AppendDecimal(out, CarrierHz(1e6 / period));
    out.append("Hz\n").append(indent).append("    code: [");
    AppendWords(out, all, all.size(), {"", ", ", ", "}, EsphomeForm, code.frequency,
                [period](std::uint16_t word, bool burst) {
                    return burst ? Whole(word, period) : -Whole(word, period);
                });
    out += "]\n";
    // No wait of its own (its default is 25 ms, on top of the code's final
    // space): the copies follow at the code's own gap. 0 is the smallest
    // the schema takes (a time period of at least 0).
    if (ownRepeat) {
        out.append(indent).append("    repeat:\n").append(indent).append("      times: ");
        AppendDecimal(out, times);
        out.append("\n").append(indent).append("      wait_time: 0ms\n");
    }
}

// One row of a codeset: the key, PRONTO, and the code's words in upper
// case with one blank between them, as the published codesets write them.
void AppendUcremoteRow(std::string& out, const ProntoCode& code, std::string_view name) {
    out.reserve(out.size() + name.size() + 32 + (4 + code.bursts.size()) * 5);
    out += '"';
    for (char c : name) {
        if (c == '"') out += '"';  // doubled within quotes
        out += c;
    }
    out += "\",\"PRONTO\",\"";
    const std::uint16_t head[] = {code.format, code.frequency, code.onceCount, code.repeatCount};
    std::size_t at = out.size();
    out.resize(at + (4 + code.bursts.size()) * 5);
    char* end = out.data() + at;
    auto word = [&end](std::uint16_t value) {
        end = WriteHex4(end, value, true);
        *end++ = ' ';
    };
    for (std::uint16_t w : head) word(w);
    for (std::uint16_t w : code.bursts) word(w);
    out.resize(static_cast<std::size_t>(end - out.data()) - 1);  // no blank after the last
    out += "\"\n";
}

// Flipper's file format takes at most this many timings per signal.
constexpr std::size_t FlipperMaxTimings = 1024;

}  // namespace

std::string_view IrFormatName(IrFormat format) {
    switch (format) {
        case IrFormat::Pronto:
            return "pronto";
        case IrFormat::Raw:
            return "raw";
        case IrFormat::Lirc:
            return "lirc";
        case IrFormat::GlobalCache:
            return "globalcache";
        case IrFormat::Broadlink:
            return "broadlink";
        case IrFormat::Flipper:
            return "flipper";
        case IrFormat::Esphome:
            return "esphome";
        case IrFormat::Ucremote:
            return "ucremote";
    }
    return "pronto";
}

std::optional<IrFormat> IrFormatOfName(std::string_view name) {
    for (IrFormat format : AllIrFormats) {
        if (IrFormatName(format) == name) return format;
    }
    return std::nullopt;
}

bool IsDocumentFormat(IrFormat format) {
    return format == IrFormat::Lirc || format == IrFormat::Flipper || format == IrFormat::Esphome ||
           format == IrFormat::Ucremote;
}

std::string IrFormatList(std::string_view last) {
    std::string list;
    for (std::size_t i = 0; i < AllIrFormats.size(); ++i) {
        if (i + 1 == AllIrFormats.size()) {
            list.append(" ").append(last).append(" ");
        } else if (i != 0) {
            list.append(", ");
        }
        list.append(IrFormatName(AllIrFormats[i]));
    }
    return list;
}

ProntoCode ProntoWordsOf(const Telegram& telegram, ProntoVariant variant, bool repetition,
                         std::uint16_t frequencyWord) {
    ProntoCode code;
    code.frequency = frequencyWord;
    if (telegram.bits == 0) return code;
    code.bursts.reserve(64);
    for (int index : TelegramFrames(telegram)) {
        BurstWords words = BurstWordsForValue(index, variant);
        code.bursts.insert(code.bursts.end(), words.words, words.words + words.count);
    }
    const std::size_t pairs = code.bursts.size() / 2;
    (repetition ? code.repeatCount : code.onceCount) = static_cast<std::uint16_t>(pairs);
    return code;
}

IrSignal SignalOfPronto(const ProntoCode& code) {
    IrSignal signal;
    double period = PeriodMicroseconds(code.frequency);
    signal.carrierHz = code.frequency == 0 ? 0 : 1e6 / period;
    std::size_t onceWords =
        std::min<std::size_t>(std::size_t{2} * code.onceCount, code.bursts.size());
    signal.once.reserve(onceWords);
    signal.repeat.reserve(code.bursts.size() - onceWords);
    for (std::size_t i = 0; i < code.bursts.size(); ++i) {
        (i < onceWords ? signal.once : signal.repeat).push_back(code.bursts[i] * period);
    }
    return signal;
}

namespace {

// The Latin letters U+00C0 to U+017F in ASCII: the German umlauts and ß
// spelled out as German writes them without (ae, oe, ue, ss), ligatures
// and letters of their own in their usual spelling (AE, Th), every other
// accented letter as its base letter; "" for the two signs among them.
constexpr std::array<std::string_view, 0x180 - 0xC0> LatinInAscii{
    // clang-format off
    // U+00C0
    "A", "A", "A", "A", "Ae", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    // U+00D0
    "D", "N", "O", "O", "O", "O", "Oe", "", "O", "U", "U", "U", "Ue", "Y", "Th", "ss",
    // U+00E0
    "a", "a", "a", "a", "ae", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    // U+00F0
    "d", "n", "o", "o", "o", "o", "oe", "", "o", "u", "u", "u", "ue", "y", "th", "y",
    // U+0100
    "A", "a", "A", "a", "A", "a", "C", "c", "C", "c", "C", "c", "C", "c", "D", "d",
    // U+0110
    "D", "d", "E", "e", "E", "e", "E", "e", "E", "e", "E", "e", "G", "g", "G", "g",
    // U+0120
    "G", "g", "G", "g", "H", "h", "H", "h", "I", "i", "I", "i", "I", "i", "I", "i",
    // U+0130
    "I", "i", "IJ", "ij", "J", "j", "K", "k", "k", "L", "l", "L", "l", "L", "l", "L",
    // U+0140
    "l", "L", "l", "N", "n", "N", "n", "N", "n", "n", "N", "n", "O", "o", "O", "o",
    // U+0150
    "O", "o", "OE", "oe", "R", "r", "R", "r", "R", "r", "S", "s", "S", "s", "S", "s",
    // U+0160
    "S", "s", "T", "t", "T", "t", "T", "t", "U", "u", "U", "u", "U", "u", "U", "u",
    // U+0170
    "U", "u", "U", "u", "W", "w", "Y", "y", "Y", "Z", "z", "Z", "z", "Z", "z", "s",
    // clang-format on
};

constexpr bool AllAsciiLetters() {
    for (std::string_view spelled : LatinInAscii) {
        for (char c : spelled) {
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
        }
    }
    return LatinInAscii[0xE4 - 0xC0] == "ae" && LatinInAscii[0xDF - 0xC0] == "ss" &&
           LatinInAscii[0x17E - 0xC0] == "z";
}
static_assert(AllAsciiLetters());

// An ASCII spelling of a letter beyond ASCII; empty when there is none.
std::string_view SpelledInAscii(char32_t point) {
    if (point >= 0xC0 && point < 0x180) return LatinInAscii[point - 0xC0];
    switch (point) {
        case 0x218:  // Romanian letters with a comma below
            return "S";
        case 0x219:
            return "s";
        case 0x21A:
            return "T";
        case 0x21B:
            return "t";
        case 0x1E9E:  // capital sharp s
            return "SS";
        default:
            return {};
    }
}

}  // namespace

std::string ValidCodeName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        auto c = static_cast<unsigned char>(name[i]);
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '_' || c == '.' || c == '+' || c == '-';
        if (plain) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::optional<char32_t> point = Utf8At(name, i, length);
        if (!point) {
            // A byte of no valid sequence, and the continuation bytes after it.
            out += '_';
            ++i;
            while (i < name.size() && (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) ++i;
            continue;
        }
        i += length;
        const char32_t mark = *point;
        if (mark >= 0x300 && mark <= 0x36F && !out.empty() && out.back() != '_') {
            // A combining mark (a name in decomposed form): a diaeresis on
            // a, o, u is spelled as the umlaut it makes, any other goes.
            const char base = out.back();
            if (mark == 0x308 && std::string_view("aouAOU").find(base) != std::string_view::npos) {
                out += 'e';
            }
            continue;
        }
        std::string_view spelled = SpelledInAscii(mark);
        if (spelled.empty()) {
            out += '_';
        } else {
            out += spelled;
        }
    }
    if (out.empty()) out = "code";
    return out;
}

std::string CodeNameKey(std::string_view name) {
    std::string key;
    key.reserve(name.size());
    for (char c : name) {
        key += c == '.' || c == '+' ? '_' : c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    }
    return key;
}

std::string CodeNameOf(std::string_view groupAddress, std::string_view type,
                       std::string_view value) {
    std::string name = "ga";
    name.append(groupAddress).append("_t").append(type).append("_v").append(value);
    return ValidCodeName(name);
}

std::string HeaderProblem(std::string_view header) {
    std::vector<std::string_view> words;
    for (std::size_t at = 0;;) {
        std::string_view word = NextWord(header, at);
        if (word.empty()) break;
        words.push_back(word);
    }
    if (words.empty())
        return "the header is empty; expected two words, format 0000 and the frequency";
    if (words.size() != 2) {
        return "the header has " + DecimalText(static_cast<long long>(words.size())) +
               " words; expected two, format 0000 and the frequency";
    }
    for (std::string_view word : words) {
        bool hex =
            word.size() == 4 && std::all_of(word.begin(), word.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            });
        if (!hex)
            return "the header word '" + std::string(word) + "' is not four hexadecimal digits";
    }
    if (words[0] != "0000") {
        return "the header's format word is " + std::string(words[0]) +
               "; readers take 0000 (learned, modulated)";
    }
    if (words[1] == "0000") return "the header's frequency word is 0000: a carrier of 0 Hz";
    return {};
}

std::string DocumentHead(IrFormat format, std::uint16_t frequencyWord, std::uint32_t gapPeriods) {
    double period = PeriodMicroseconds(frequencyWord);
    switch (format) {
        case IrFormat::Lirc:
            return "# EIB group telegrams as infrared codes, made by lumitel-cli\n"
                   "begin remote\n"
                   "  name  lumitel\n"
                   "  flags RAW_CODES\n"
                   "  eps   30\n"
                   "  aeps  100\n"
                   "  frequency " +
                   DecimalText(CarrierHz(1e6 / period)) + "\n  gap   " +
                   DecimalText(std::llround(gapPeriods * period)) + "\n  begin raw_codes\n";
        case IrFormat::Flipper:
            return "Filetype: IR signals file\nVersion: 1\n";
        case IrFormat::Esphome:
            return "button:\n";
        case IrFormat::Ucremote:
            return std::string(UcremoteHeader) + "\n";
        default:
            return {};
    }
}

std::string DocumentTail(IrFormat format) {
    return format == IrFormat::Lirc ? "  end raw_codes\nend remote\n" : std::string();
}

std::string AppendDocumentEntry(std::string& out, IrFormat format, const ProntoCode& code,
                                int times, std::string_view name) {
    switch (format) {
        case IrFormat::Lirc:
            AppendLircCode(out, code, times, name);
            return {};
        case IrFormat::Flipper: {
            const Unrolled all(code, times);
            if (all.size() > FlipperMaxTimings) {
                return DecimalText(static_cast<long long>(all.size())) +
                       " timings; a Flipper signal takes at most " +
                       DecimalText(FlipperMaxTimings) + " (lower --times)";
            }
            AppendFlipperEntry(out, code, all, name);
            return {};
        }
        case IrFormat::Esphome:
            out.append("  - platform: template\n    name: \"")
                .append(name)
                .append("\"\n    on_press:\n");
            AppendEsphomeAction(out, code, times, "      ");
            return {};
        case IrFormat::Ucremote:
            AppendUcremoteRow(out, code, name);
            return {};
        default:
            return "not a document format";
    }
}

ExportResult DocumentEntry(IrFormat format, const ProntoCode& code, int times,
                           std::string_view name) {
    ExportResult result;
    result.error = AppendDocumentEntry(result.text, format, code, times, name);
    if (!result.error.empty()) result.text.clear();
    return result;
}

ExportResult ExportCode(IrFormat format, const ProntoCode& code, int times, std::string_view name) {
    if (times < 1) return Error("--times must be at least 1");
    const double period = PeriodMicroseconds(code.frequency);
    switch (format) {
        case IrFormat::Pronto:
            return Error("Pronto codes are made by BuildProntoCode");
        case IrFormat::Raw: {
            const Unrolled all(code, times);
            std::string out;
            AppendWords(out, all, all.size(), {"+", " +", " -"}, RawForm, code.frequency,
                        [period](std::uint16_t word, bool) { return Whole(word, period); });
            return {std::move(out), {}};
        }
        case IrFormat::GlobalCache:
            return GlobalCacheCommand(code, times, "1:1", 1);
        case IrFormat::Broadlink: {
            BroadlinkPacket packet = BroadlinkPacketOf(code, times);
            if (!packet.error.empty()) return Error(std::move(packet.error));
            return {"b64:" + Base64(packet.bytes.data(), packet.bytes.size()), {}};
        }
        case IrFormat::Lirc: {
            std::uint32_t gap = code.bursts.empty() ? LongestFinalSpace : code.bursts.back();
            ExportResult entry = DocumentEntry(format, code, times, name);
            if (!entry.error.empty()) return entry;
            return {DocumentHead(format, code.frequency, gap) + entry.text + DocumentTail(format),
                    {}};
        }
        case IrFormat::Flipper: {
            ExportResult entry = DocumentEntry(format, code, times, name);
            if (!entry.error.empty()) return entry;
            return {DocumentHead(format, code.frequency, 0) + entry.text, {}};
        }
        case IrFormat::Esphome: {
            std::string out;
            AppendEsphomeAction(out, code, times, "");
            return {std::move(out), {}};
        }
        case IrFormat::Ucremote:
            // The remote repeats the code's second part itself, as a Pronto remote does.
            ExportResult result{DocumentHead(format, code.frequency, 0), {}};
            AppendUcremoteRow(result.text, code, name);
            return result;
    }
    return Error("unknown format");
}

std::string Base64Text(const std::vector<unsigned char>& bytes) {
    return Base64(bytes.data(), bytes.size());
}

ExportResult GlobalCacheCommand(const ProntoCode& code, int times, std::string_view connector,
                                int id) {
    if (times < 1) return Error("--times must be at least 1");
    // The iTach API: 1 to 50 sends, the repeat part from the odd OFFSET
    // (counted from 1 over the on/off values) on every send after the first.
    const double period = PeriodMicroseconds(code.frequency);
    const std::size_t onceWords =
        std::min<std::size_t>(std::size_t{2} * code.onceCount, code.bursts.size());
    long long hz = code.frequency == 0 ? 0 : CarrierHz(1e6 / period);
    if (hz < 15000 || hz > 500000) {
        return Error("carrier " + DecimalText(hz) + " Hz; the iTach sends 15000 to 500000 Hz");
    }
    bool repeats = onceWords < code.bursts.size();
    int count = repeats ? times : 1;
    if (count > 50)
        return Error("--times " + DecimalText(times) + "; the iTach repeats 1 to 50 times");
    if (code.bursts.size() / 2 >= 260) return Error("more than 259 on/off pairs");
    std::size_t offset = repeats ? onceWords + 1 : 1;
    std::string out = "sendir," + std::string(connector) + "," + DecimalText(id) + "," +
                      DecimalText(hz) + "," + DecimalText(count) + "," +
                      DecimalText(static_cast<long long>(offset));
    AppendWords(out, Unrolled(code, 1), code.bursts.size(), {",", ",", ","}, GlobalCacheForm, 0,
                [](std::uint16_t word, bool) { return static_cast<long long>(word); });
    return {std::move(out), {}};
}

BroadlinkPacket BroadlinkPacketOf(const ProntoCode& code, int times) {
    if (times < 1) return {{}, "--times must be at least 1"};
    const double period = PeriodMicroseconds(code.frequency);
    const std::size_t onceWords =
        std::min<std::size_t>(std::size_t{2} * code.onceCount, code.bursts.size());
    // Its repeat byte sends the whole packet again; a code of two parts is
    // unrolled.
    bool ownRepeat = onceWords == 0;
    int repeatByte = ownRepeat ? times - 1 : 0;
    if (repeatByte > 255) {
        return {{}, "--times " + DecimalText(times) + "; Broadlink repeats at most 255 times more"};
    }
    const Unrolled all = ownRepeat ? Unrolled::RepeatPart(code) : Unrolled(code, times);
    std::size_t count = all.size() - (all.size() % 2 == 0 && all.size() != 0 ? 1 : 0);
    // Up to three bytes a duration, the head and the end marker.
    std::vector<unsigned char> packet(4 + count * 3 + 3);
    packet[0] = 0x26;
    packet[1] = static_cast<unsigned char>(repeatByte);
    unsigned char* end = packet.data() + 4;
    std::array<RecentTicks, 256>& recentTicks = RecentBroadlinkTicks;  // once, as above
    all.ForEach(count, [&](std::size_t, std::uint16_t word) {
        const std::uint32_t key = (std::uint32_t{code.frequency} << 16 | word) + 1;
        RecentTicks& recent = recentTicks[(key * 0x9E3779B1u) >> 24];
        if (recent.key != key) {
            recent.key = key;
            recent.ticks = static_cast<std::uint16_t>(std::clamp<long long>(
                std::llround(word * period / BroadlinkTickMicroseconds), 1, 0xFFFF));
        }
        if (recent.ticks > 255) {
            *end++ = 0;
            *end++ = static_cast<unsigned char>(recent.ticks >> 8);
        }
        *end++ = static_cast<unsigned char>(recent.ticks & 0xFF);
    });
    // The final space is the end marker, as the device's own captures end.
    for (unsigned char marker : {0x00, 0x0D, 0x05}) *end++ = marker;
    std::size_t length = static_cast<std::size_t>(end - packet.data()) - 4;
    if (length > 0xFFFF) {
        return {{},
                "the packet's " + DecimalText(static_cast<long long>(length)) +
                    " bytes pass its 16-bit length"};
    }
    packet[2] = static_cast<unsigned char>(length & 0xFF);
    packet[3] = static_cast<unsigned char>(length >> 8);
    packet.resize(length + 4);
    return {std::move(packet), {}};
}

ProntoCode ProntoCodeOfSignal(const IrSignal& signal) {
    ProntoCode code;
    double hz = signal.carrierHz > 0 ? signal.carrierHz : 1e6 / (0x6D * ProntoClockMicroseconds);
    code.frequency = static_cast<std::uint16_t>(
        std::clamp<long long>(std::llround(1e6 / (hz * ProntoClockMicroseconds)), 1, 0xFFFF));
    const double period = PeriodMicroseconds(code.frequency);
    auto append = [&](const std::vector<double>& part) {
        for (double us : part) {
            code.bursts.push_back(static_cast<std::uint16_t>(
                std::clamp<long long>(std::llround(us / period), 1, 0xFFFF)));
        }
        // A part ends with a space: one left open gets the longest gap.
        if (part.size() % 2 == 1) code.bursts.push_back(LongestFinalSpace);
    };
    append(signal.once);
    code.onceCount = static_cast<std::uint16_t>(code.bursts.size() / 2);
    append(signal.repeat);
    code.repeatCount = static_cast<std::uint16_t>(code.bursts.size() / 2 - code.onceCount);
    return code;
}

std::string ProntoTextOf(const ProntoCode& code) {
    std::string text = WordText(code.format) + " " + WordText(code.frequency) + " " +
                       WordText(code.onceCount) + " " + WordText(code.repeatCount) + " ";
    for (std::uint16_t word : code.bursts) text += WordText(word) + " ";
    return text;
}

}  // namespace lumitel
