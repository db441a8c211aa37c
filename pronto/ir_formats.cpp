#include "pronto/ir_formats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "telegram/text_format.h"

namespace lumitel {

namespace {

// Appends `count` numbers, each after its separator, written in place. A
// code holds dozens of numbers but only a handful of distinct ones, so
// each is formatted once: formatting was most of an export's time.
template <typename Separator, typename Number>
void AppendNumbers(std::string& out, std::size_t count, Separator separator, Number number) {
    struct Formatted {
        long long value;
        std::size_t length;
        char text[21];
    };
    std::array<Formatted, 16> seen;
    std::size_t known = 0;
    std::size_t at = out.size();
    out.resize(at + count * 32);  // a separator of at most 8, a number of at most 21
    char* end = out.data() + at;
    for (std::size_t i = 0; i < count; ++i) {
        std::string_view before = separator(i);
        // Byte by byte: these runs are too short for a memmove call.
        for (char c : before) *end++ = c;
        const long long value = number(i);
        const Formatted* hit = nullptr;
        for (std::size_t k = 0; k < known && hit == nullptr; ++k) {
            if (seen[k].value == value) hit = &seen[k];
        }
        Formatted made;
        if (hit == nullptr) {
            made.value = value;
            made.length = static_cast<std::size_t>(WriteDecimal(made.text, value) - made.text);
            if (known < seen.size()) seen[known++] = made;
            hit = &made;
        }
        for (std::size_t c = 0; c < hit->length; ++c) *end++ = hit->text[c];
    }
    out.resize(static_cast<std::size_t>(end - out.data()));
}

// Whole microseconds, as LIRC, Flipper and ESPHome take them.
long long Whole(double microseconds) { return std::llround(microseconds); }

double PeriodMicroseconds(std::uint16_t frequencyWord) {
    return frequencyWord * ProntoClockMicroseconds;
}

long long CarrierHz(double hz) { return std::llround(hz); }

// The durations a sender without a repeat count sends: the once part,
// then the repeat part `times` times.
std::vector<double> Unrolled(const IrSignal& signal, int times) {
    std::vector<double> all;
    all.reserve(signal.once.size() + signal.repeat.size() * static_cast<std::size_t>(times));
    all = signal.once;
    for (int t = 0; t < times; ++t)
        all.insert(all.end(), signal.repeat.begin(), signal.repeat.end());
    return all;
}

std::string Base64(const std::vector<unsigned char>& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        unsigned n = bytes[i] << 16;
        if (i + 1 < bytes.size()) n |= bytes[i + 1] << 8;
        if (i + 2 < bytes.size()) n |= bytes[i + 2];
        out += Base64Digits[n >> 18 & 63];
        out += Base64Digits[n >> 12 & 63];
        out += i + 1 < bytes.size() ? Base64Digits[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? Base64Digits[n & 63] : '=';
    }
    return out;
}

ExportResult Error(std::string text) { return {{}, std::move(text)}; }

std::string LircCode(const std::vector<double>& all, std::string_view name) {
    // The final space is the remote's gap.
    std::size_t count = all.size() - (all.size() % 2 == 0 && !all.empty() ? 1 : 0);
    std::string out;
    out.reserve(name.size() + 16 + count * 7);
    out.append("    name ").append(name) += '\n';
    AppendNumbers(
        out, count,
        [](std::size_t i) -> std::string_view {
            return i == 0 ? "      " : i % 8 == 0 ? "\n      " : " ";
        },
        [&](std::size_t i) { return Whole(all[i]); });
    if (count != 0) out += '\n';
    return out;
}

std::string FlipperEntry(const IrSignal& signal, const std::vector<double>& all,
                         std::string_view name) {
    std::string out;
    out.reserve(name.size() + 80 + all.size() * 6);
    out.append("#\nname: ").append(name).append("\ntype: raw\nfrequency: ");
    AppendDecimal(out, CarrierHz(signal.carrierHz));
    out.append("\nduty_cycle: 0.330000\ndata:");
    AppendNumbers(
        out, all.size(), [](std::size_t) { return std::string_view(" "); },
        [&](std::size_t i) { return Whole(all[i]); });
    out += '\n';
    return out;
}

// The action, indented by `indent`.
std::string EsphomeAction(const IrSignal& signal, int times, std::string_view indent) {
    std::string in(indent);
    // A code of one part: the repeat part goes to the action's own repeat.
    bool ownRepeat = signal.once.empty() && times > 1;
    std::vector<double> all = ownRepeat ? signal.repeat : Unrolled(signal, times);
    std::string out;
    out.reserve(in.size() * 3 + 96 + all.size() * 7);
    out.append(in).append("- remote_transmitter.transmit_raw:\n").append(in);
    out.append("    carrier_frequency: ");
    AppendDecimal(out, CarrierHz(signal.carrierHz));
    out.append("Hz\n").append(in).append("    code: [");
    AppendNumbers(
        out, all.size(), [](std::size_t i) { return std::string_view(i == 0 ? "" : ", "); },
        [&](std::size_t i) { return i % 2 == 0 ? Whole(all[i]) : -Whole(all[i]); });
    out += "]\n";
    // No wait of its own (its default is 25 ms, on top of the code's final
    // space): the copies follow at the code's own gap. 0 is the smallest
    // the schema takes (a time period of at least 0).
    if (ownRepeat) {
        out += in + "    repeat:\n" + in + "      times: " + DecimalText(times) + "\n" + in +
               "      wait_time: 0ms\n";
    }
    return out;
}

// One row of a codeset: the key, PRONTO, and the code's words in upper
// case with one blank between them, as the published codesets write them.
std::string UcremoteRow(const ProntoCode& code, std::string_view name) {
    std::string out;
    out.reserve(name.size() + 32 + (4 + code.bursts.size()) * 5);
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
    return out;
}

// The value of each hexadecimal digit, either case, looked up: the burst
// texts hold nothing else, and this runs for every digit of an export.
constexpr std::array<std::uint8_t, 256> HexDigitValues = [] {
    std::array<std::uint8_t, 256> values{};
    for (int c = 0; c < 256; ++c) {
        const int digit = HexDigitValue(static_cast<char>(c));
        if (digit >= 0) values[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(digit);
    }
    return values;
}();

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
    int pairs = 0;
    for (int index : TelegramFrames(telegram)) {
        BurstText burst = BurstsForValue(index, variant);
        pairs += burst.pairs;
        // Four hexadecimal digits and a blank, word after word.
        for (std::size_t at = 0; at + 4 <= burst.text.size(); at += 5) {
            unsigned word = 0;
            for (std::size_t i = at; i < at + 4; ++i) {
                word = word << 4 | HexDigitValues[static_cast<unsigned char>(burst.text[i])];
            }
            code.bursts.push_back(static_cast<std::uint16_t>(word));
        }
    }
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

std::string ValidCodeName(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '_' || c == '.' || c == '+' || c == '-';
        if (plain) {
            out += static_cast<char>(c);
            continue;
        }
        out += '_';
        // The continuation bytes of a UTF-8 sequence go with it.
        while (c >= 0xC0 && i + 1 < name.size() &&
               (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80)
            ++i;
    }
    if (out.empty()) out = "code";
    return out;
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
                   DecimalText(Whole(gapPeriods * period)) + "\n  begin raw_codes\n";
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

ExportResult DocumentEntry(IrFormat format, const ProntoCode& code, int times,
                           std::string_view name) {
    IrSignal signal = SignalOfPronto(code);
    switch (format) {
        case IrFormat::Lirc:
            return {LircCode(Unrolled(signal, times), name), {}};
        case IrFormat::Flipper: {
            std::vector<double> all = Unrolled(signal, times);
            if (all.size() > FlipperMaxTimings) {
                return Error(DecimalText(static_cast<long long>(all.size())) +
                             " timings; a Flipper signal takes at most " +
                             DecimalText(FlipperMaxTimings) + " (lower --times)");
            }
            return {FlipperEntry(signal, all, name), {}};
        }
        case IrFormat::Esphome: {
            std::string out =
                "  - platform: template\n    name: \"" + std::string(name) + "\"\n    on_press:\n";
            out += EsphomeAction(signal, times, "      ");
            return {std::move(out), {}};
        }
        case IrFormat::Ucremote:
            return {UcremoteRow(code, name), {}};
        default:
            return Error("not a document format");
    }
}

ExportResult ExportCode(IrFormat format, const ProntoCode& code, int times, std::string_view name) {
    if (times < 1) return Error("--times must be at least 1");
    IrSignal signal = SignalOfPronto(code);
    switch (format) {
        case IrFormat::Pronto:
            return Error("Pronto codes are made by BuildProntoCode");
        case IrFormat::Raw: {
            std::vector<double> all = Unrolled(signal, times);
            std::string out;
            AppendNumbers(
                out, all.size(),
                [](std::size_t i) -> std::string_view {
                    return i == 0 ? "+" : i % 2 == 0 ? " +" : " -";
                },
                [&](std::size_t i) { return Whole(all[i]); });
            return {std::move(out), {}};
        }
        case IrFormat::GlobalCache: {
            // The iTach API: 1 to 50 sends, the repeat part from the odd
            // OFFSET (counted from 1 over the on/off values) on every
            // send after the first.
            long long hz = CarrierHz(signal.carrierHz);
            if (hz < 15000 || hz > 500000) {
                return Error("carrier " + DecimalText(hz) +
                             " Hz; the iTach sends 15000 to 500000 Hz");
            }
            bool repeats = !signal.repeat.empty();
            int count = repeats ? times : 1;
            if (count > 50)
                return Error("--times " + DecimalText(times) + "; the iTach repeats 1 to 50 times");
            if (code.bursts.size() / 2 >= 260) return Error("more than 259 on/off pairs");
            std::size_t offset = repeats ? signal.once.size() + 1 : 1;
            std::string out = "sendir,1:1,1," + DecimalText(hz) + "," + DecimalText(count) + "," +
                              DecimalText(static_cast<long long>(offset));
            AppendNumbers(
                out, code.bursts.size(), [](std::size_t) { return std::string_view(","); },
                [&](std::size_t i) { return code.bursts[i]; });
            return {std::move(out), {}};
        }
        case IrFormat::Broadlink: {
            // Its repeat byte sends the whole packet again; a code of two
            // parts is unrolled.
            bool ownRepeat = signal.once.empty();
            int repeatByte = ownRepeat ? times - 1 : 0;
            if (repeatByte > 255)
                return Error("--times " + DecimalText(times) +
                             "; Broadlink repeats at most 255 times more");
            std::vector<double> all = ownRepeat ? signal.repeat : Unrolled(signal, times);
            std::vector<unsigned char> packet{0x26, static_cast<unsigned char>(repeatByte), 0, 0};
            std::size_t count = all.size() - (all.size() % 2 == 0 && !all.empty() ? 1 : 0);
            for (std::size_t i = 0; i < count; ++i) {
                long long ticks = std::llround(all[i] / BroadlinkTickMicroseconds);
                ticks = std::clamp<long long>(ticks, 1, 0xFFFF);
                if (ticks > 255) {
                    packet.push_back(0);
                    packet.push_back(static_cast<unsigned char>(ticks >> 8));
                }
                packet.push_back(static_cast<unsigned char>(ticks & 0xFF));
            }
            // The final space is the end marker, as the device's own captures end.
            packet.insert(packet.end(), {0x00, 0x0D, 0x05});
            std::size_t length = packet.size() - 4;
            packet[2] = static_cast<unsigned char>(length & 0xFF);
            packet[3] = static_cast<unsigned char>(length >> 8);
            return {"b64:" + Base64(packet), {}};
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
        case IrFormat::Esphome:
            return {EsphomeAction(signal, times, ""), {}};
        case IrFormat::Ucremote:
            // The remote repeats the code's second part itself, as a Pronto remote does.
            return {DocumentHead(format, code.frequency, 0) + UcremoteRow(code, name), {}};
    }
    return Error("unknown format");
}

}  // namespace lumitel
