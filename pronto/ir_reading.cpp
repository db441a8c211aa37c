// Reading the other formats back into timings, and timings into telegrams.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "pronto/ir_formats.h"
#include "telegram/text_format.h"

namespace lumitel {

namespace {

std::string Count(std::size_t value) { return DecimalText(static_cast<long long>(value)); }

// A percentage with one decimal, never "0.-3": the sign goes in front.
std::string Percent(double fraction) {
    long long tenths = std::llround(fraction * 1000);
    std::string sign = tenths < 0 ? "-" : "";
    tenths = std::llabs(tenths);
    return sign + DecimalText(tenths / 10) + "." + DecimalText(tenths % 10) + " %";
}

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < 24; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    if (text.size() > 24) out += "...";
    return out + "\"";
}

// No duration of a telegram code comes near this; larger values are refused
// before they can overflow anything.
constexpr long long MaxMicroseconds = 10'000'000;

bool ReadInteger(std::string_view text, long long& value) {
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

struct Lines {
    std::vector<std::string_view> lines;
    explicit Lines(std::string_view text) {
        for (std::string_view line : Split(text, '\n')) {
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            lines.push_back(line);
        }
    }
};

std::string At(std::size_t line, std::size_t value) {
    return "line " + Count((line)) + ", value " + Count((value));
}

// One duration in whole microseconds, at least 1.
bool ReadDuration(std::string_view token, const std::string& where, double& us,
                  std::string& error) {
    long long value = 0;
    if (!ReadInteger(token, value)) {
        error = where + ": " + Quoted(token) + " is not a whole number of microseconds";
        return false;
    }
    if (value < 1 || value > MaxMicroseconds) {
        error = where + ": " + DecimalText(value) + " µs; expected 1 to " +
                DecimalText(MaxMicroseconds);
        return false;
    }
    us = static_cast<double>(value);
    return true;
}

FormatReading ReadRaw(std::string_view text) {
    FormatReading result;
    ReadCode code;
    std::size_t index = 0;
    for (std::size_t at = 0;;) {
        const std::string_view word = NextWord(text, at);
        if (word.empty()) break;
        std::string_view token = word;
        ++index;
        std::string where = "value " + Count((index));
        bool pulse = index % 2 == 1;
        char sign = token.empty() ? 0 : token.front();
        if (sign == '+' || sign == '-') token.remove_prefix(1);
        if ((sign == '-') == pulse || (pulse && sign != '+' && !(sign >= '0' && sign <= '9'))) {
            result.error = where + ": " + Quoted(word) + "; expected " +
                           (pulse ? "a pulse, +MICROSECONDS" : "a space, -MICROSECONDS");
            return result;
        }
        double us = 0;
        if (!ReadDuration(token, where, us, result.error)) return result;
        code.signal.once.push_back(us);
        code.where.push_back(where);
    }
    if (code.signal.once.empty()) {
        result.error = "value 1: the code is empty; expected +pulse -space values";
        return result;
    }
    result.codes.push_back(std::move(code));
    return result;
}

std::string_view StripB64(std::string_view text) {
    text = Trim(text);
    if (text.starts_with("b64:")) text.remove_prefix(4);
    return text;
}

FormatReading ReadBroadlink(std::string_view text) {
    FormatReading result;
    std::size_t offset = Trim(text).starts_with("b64:") ? 5 : 1;  // characters, from 1
    text = StripB64(text);
    std::vector<unsigned char> bytes;
    unsigned bits = 0;
    int have = 0;
    std::size_t padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        const std::size_t found = Base64Digits.find(c);
        std::string where = "character " + Count((i + offset));
        if (c == '=' && padding < 2) {
            ++padding;
            continue;
        }
        if (found == std::string_view::npos || padding != 0) {
            result.error = where + ": " + Quoted(text.substr(i, 1)) + " is not base64";
            return result;
        }
        bits = bits << 6 | static_cast<unsigned>(found);
        have += 6;
        if (have >= 8) {
            have -= 8;
            bytes.push_back(static_cast<unsigned char>(bits >> have & 0xFF));
        }
    }
    if ((text.size() % 4) != 0) {
        result.error = "character " + Count((text.size() + offset)) + ": base64 ends after " +
                       Count((text.size())) + " characters; expected a multiple of 4";
        return result;
    }
    auto byteAt = [](std::size_t i) { return "byte " + Count((i + 1)); };
    if (bytes.size() < 4) {
        result.error = byteAt(bytes.size()) + ": the packet ends before its 4-byte head";
        return result;
    }
    if (bytes[0] != 0x26) {
        result.error =
            byteAt(0) + ": type " + DecimalText(bytes[0]) + "; expected 38 (0x26, infrared)";
        return result;
    }
    std::size_t length = bytes[2] | std::size_t{bytes[3]} << 8;
    if (4 + length > bytes.size()) {
        result.error = byteAt(2) + ": a length of " + Count((length)) + " bytes, but " +
                       Count((bytes.size() - 4)) + " follow";
        return result;
    }
    ReadCode code;
    std::vector<double> all;
    std::size_t end = 4 + length;
    for (std::size_t i = 4; i < end;) {
        std::size_t first = i;
        unsigned ticks = bytes[i++];
        if (ticks == 0) {
            if (i + 2 > end) {
                result.error =
                    byteAt(first) + ": a long value (0x00) cut off by the packet's length";
                return result;
            }
            ticks = unsigned{bytes[i]} << 8 | bytes[i + 1];
            i += 2;
            if (ticks == 0) {
                result.error = byteAt(first) + ": a duration of 0 ticks";
                return result;
            }
        }
        all.push_back(ticks * BroadlinkTickMicroseconds);
        code.where.push_back(byteAt(first));
    }
    // Captures pad the packet with zeros.
    for (std::size_t i = end; i < bytes.size(); ++i) {
        if (bytes[i] != 0) {
            result.error = byteAt(i) + ": data after the packet's length";
            return result;
        }
    }
    if (all.size() < 2) {
        result.error = byteAt(4) + ": no pulses";
        return result;
    }
    (bytes[1] == 0 ? code.signal.once : code.signal.repeat) = std::move(all);
    code.signal.times = bytes[1] + 1;
    result.codes.push_back(std::move(code));
    return result;
}

FormatReading ReadGlobalCache(std::string_view text) {
    FormatReading result;
    std::vector<std::string_view> fields = Split(Trim(text), ',');
    auto at = [](std::size_t i) { return "field " + Count((i + 1)); };
    if (fields[0] != "sendir") {
        result.error = at(0) + ": " + Quoted(fields[0]) + "; expected sendir";
        return result;
    }
    if (fields.size() < 8) {
        result.error = at(fields.size()) + ": the command ends after " + Count((fields.size())) +
                       " fields; expected sendir,MODULE:PORT,ID,FREQ,COUNT,OFFSET,on,off...";
        return result;
    }
    long long numbers[4] = {};
    const struct {
        std::size_t field;
        long long low, high;
        const char* what;
    } limits[] = {{2, 0, 65535, "ID"},
                  {3, 15000, 500000, "frequency (Hz)"},
                  {4, 1, 50, "repeat count"},
                  {5, 1, 383, "offset"}};
    for (std::size_t k = 0; k < 4; ++k) {
        auto& limit = limits[k];
        if (!ReadInteger(Trim(fields[limit.field]), numbers[k]) || numbers[k] < limit.low ||
            numbers[k] > limit.high) {
            result.error = at(limit.field) + ": " + Quoted(fields[limit.field]) +
                           "; expected the " + limit.what + ", " + DecimalText(limit.low) + " to " +
                           DecimalText(limit.high);
            return result;
        }
    }
    std::string_view address = Trim(fields[1]);
    if (address.find(':') == std::string_view::npos) {
        result.error = at(1) + ": " + Quoted(address) + "; expected MODULE:PORT, e.g. 1:1";
        return result;
    }
    std::size_t values = fields.size() - 6;
    if (values % 2 != 0) {
        result.error = at(fields.size() - 1) + ": an odd count of on/off values (" +
                       Count((values)) + "); expected on,off pairs";
        return result;
    }
    if (values / 2 >= 260) {
        result.error = at(6 + 519) + ": " + Count((values / 2)) +
                       " on/off pairs; the iTach takes fewer than 260";
        return result;
    }
    std::size_t offset = static_cast<std::size_t>(numbers[3]);
    if (offset % 2 == 0 || offset > values) {
        result.error = at(5) + ": offset " + DecimalText(numbers[3]) +
                       "; expected an odd value index (from 1) of an on value";
        return result;
    }
    ReadCode code;
    code.carrierStated = true;
    code.signal.carrierHz = static_cast<double>(numbers[1]);
    code.signal.times = static_cast<int>(numbers[2]);
    for (std::size_t i = 6; i < fields.size(); ++i) {
        long long periods = 0;
        std::string_view field = Trim(fields[i]);
        if (!ReadInteger(field, periods) || periods < 1 || periods > 65535) {
            result.error =
                at(i) + ": " + Quoted(field) + "; expected a count of carrier periods, 1 to 65535";
            return result;
        }
        double us = static_cast<double>(periods) * 1e6 / code.signal.carrierHz;
        bool once = i - 6 < offset - 1 || numbers[2] == 1;
        (once ? code.signal.once : code.signal.repeat).push_back(us);
        code.where.push_back(at(i));
    }
    result.codes.push_back(std::move(code));
    return result;
}

// "key: value" lines of a Flipper file.
FormatReading ReadFlipper(std::string_view text) {
    FormatReading result;
    Lines lines(text);
    auto value = [&](std::size_t i, std::string_view key, std::string_view& out) {
        std::string_view line = Trim(lines.lines[i]);
        if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ':')
            return false;
        out = Trim(line.substr(key.size() + 1));
        return true;
    };
    std::string_view v;
    if (lines.lines.empty() || !value(0, "Filetype", v) || v != "IR signals file") {
        result.error = "line 1: expected \"Filetype: IR signals file\"";
        return result;
    }
    if (lines.lines.size() < 2 || !value(1, "Version", v) || v != "1") {
        result.error = "line 2: expected \"Version: 1\"";
        return result;
    }
    std::size_t i = 2;
    auto next = [&]() {
        while (i < lines.lines.size()) {
            std::string_view line = Trim(lines.lines[i]);
            if (!line.empty() && line.front() != '#') return true;
            ++i;
        }
        return false;
    };
    while (next()) {
        ReadCode code;
        auto expect = [&](std::string_view key) {
            if (!next() || !value(i, key, v)) {
                result.error =
                    "line " + Count((i + 1)) + ": expected \"" + std::string(key) + ": ...\"";
                return false;
            }
            ++i;
            return true;
        };
        if (!expect("name")) return result;
        code.name = std::string(v);
        if (!expect("type")) return result;
        if (v != "raw") {
            result.error = "line " + Count((i)) + ": type " + Quoted(v) +
                           "; only raw signals carry a telegram";
            return result;
        }
        if (!expect("frequency")) return result;
        long long hz = 0;
        if (!ReadInteger(v, hz) || hz < 10000 || hz > 56000) {
            result.error = "line " + Count((i)) + ": frequency " + Quoted(v) +
                           "; expected 10000 to 56000 (Hz)";
            return result;
        }
        code.signal.carrierHz = static_cast<double>(hz);
        code.carrierStated = true;
        if (!expect("duty_cycle")) return result;
        if (!expect("data")) return result;
        std::size_t line = i;
        std::size_t index = 0;
        for (std::string_view token : Split(v, ' ')) {
            if (token.empty()) continue;
            double us = 0;
            std::string where = At(line, ++index);
            if (!ReadDuration(token, where, us, result.error)) return result;
            code.signal.once.push_back(us);
            code.where.push_back(where);
        }
        if (index == 0 || index > 1024) {
            result.error = At(line, std::max<std::size_t>(index, 1)) + ": " + Count((index)) +
                           " timings; expected 1 to 1024";
            return result;
        }
        result.codes.push_back(std::move(code));
    }
    if (result.codes.empty()) result.error = "line 3: no signal in the file";
    return result;
}

FormatReading ReadLirc(std::string_view text) {
    FormatReading result;
    Lines lines(text);
    struct Token {
        std::string_view text;
        std::size_t line, column;
    };
    std::vector<Token> tokens;
    for (std::size_t l = 0; l < lines.lines.size(); ++l) {
        std::string_view line = lines.lines[l];
        if (!line.empty() && line.front() == '#') continue;
        std::size_t column = 0;
        for (std::size_t at = 0;;) {
            std::string_view word = NextWord(line, at);
            if (word.empty()) break;
            tokens.push_back({word, l + 1, ++column});
        }
    }
    std::size_t t = 0;
    auto where = [&](std::size_t k) {
        if (k >= tokens.size()) return "line " + Count((lines.lines.size())) + ", the end";
        return "line " + Count((tokens[k].line)) + ", word " + Count((tokens[k].column));
    };
    auto is = [&](std::size_t k, std::string_view word) {
        return k < tokens.size() && tokens[k].text == word;
    };
    auto fail = [&](std::size_t k, const std::string& what) {
        result.error =
            where(k) + ": " + (k < tokens.size() ? Quoted(tokens[k].text) + "; " : "") + what;
    };
    while (t < tokens.size()) {
        if (!is(t, "begin") || !is(t + 1, "remote")) {
            fail(t, "expected \"begin remote\"");
            return result;
        }
        t += 2;
        double hz = 0, gap = 0;
        bool raw = false;
        while (t < tokens.size() && !is(t, "begin")) {
            std::string_view key = tokens[t].text;
            if (t + 1 >= tokens.size()) {
                fail(t + 1, "expected the value of " + std::string(key));
                return result;
            }
            std::string_view value = tokens[t + 1].text;
            long long number = 0;
            if (key == "flags") {
                raw = value.find("RAW_CODES") != std::string_view::npos;
            } else if (key == "frequency" || key == "gap") {
                if (!ReadInteger(value, number) || number < 0 || number > MaxMicroseconds) {
                    fail(t + 1, "expected a whole number for " + std::string(key));
                    return result;
                }
                (key == "gap" ? gap : hz) = static_cast<double>(number);
            }
            t += 2;
        }
        if (!is(t + 1, "raw_codes")) {
            fail(t + 1, "expected \"begin raw_codes\"; only raw remotes carry a telegram");
            return result;
        }
        if (!raw) {
            fail(t, "expected \"flags RAW_CODES\" before the raw codes");
            return result;
        }
        if (gap <= 0) {
            fail(t, "expected a gap, the final space of every code");
            return result;
        }
        t += 2;
        while (!is(t, "end")) {
            if (!is(t, "name") || t + 1 >= tokens.size()) {
                fail(t, "expected \"name\" and a button name");
                return result;
            }
            ReadCode code;
            code.name = std::string(tokens[t + 1].text);
            code.signal.carrierHz = hz;
            code.carrierStated = hz > 0;
            t += 2;
            while (t < tokens.size() && !is(t, "name") && !is(t, "end")) {
                double us = 0;
                if (!ReadDuration(tokens[t].text, where(t), us, result.error)) return result;
                code.signal.once.push_back(us);
                code.where.push_back(where(t));
                ++t;
            }
            if (code.signal.once.empty()) {
                fail(t, "expected the durations of " + code.name);
                return result;
            }
            if (code.signal.once.size() % 2 == 1) {
                code.signal.once.push_back(gap);
                code.where.push_back("gap");
            }
            result.codes.push_back(std::move(code));
        }
        if (!is(t + 1, "raw_codes") || !is(t + 2, "end") || !is(t + 3, "remote")) {
            fail(t, "expected \"end raw_codes\" and \"end remote\"");
            return result;
        }
        t += 4;
    }
    if (result.codes.empty()) fail(0, "no raw code in the file");
    return result;
}

FormatReading ReadEsphome(std::string_view text) {
    FormatReading result;
    Lines lines(text);
    std::string name;
    bool open = false;
    // A mapping's keys come in any order, each once: the durations are put
    // into the repeat part once the action is read, if it has a times.
    struct Keys {
        std::size_t carrier = 0, times = 0, code = 0;  // lines, 0: not given
    };
    std::vector<Keys> keys;
    auto once = [&](std::size_t& seen, std::size_t l, std::string_view key) {
        if (seen == 0) {
            seen = l + 1;
            return true;
        }
        result.error = "line " + Count((l + 1)) + ": a second " + std::string(key) +
                       " in one transmit_raw action (the first in line " + Count(seen) + ")";
        return false;
    };
    for (std::size_t l = 0; l < lines.lines.size(); ++l) {
        std::string_view line = Trim(lines.lines[l]);
        if (line.starts_with("- ")) line = Trim(line.substr(2));
        std::string lineText = "line " + Count((l + 1));
        if (line.starts_with("name:")) {
            name = std::string(Trim(line.substr(5)));
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
                name = name.substr(1, name.size() - 2);
        } else if (line.starts_with("remote_transmitter.transmit_raw:")) {
            ReadCode code;
            code.name = name;
            result.codes.push_back(std::move(code));
            keys.emplace_back();
            open = true;
        } else if (open && line.starts_with("carrier_frequency:")) {
            if (!once(keys.back().carrier, l, "carrier_frequency")) return result;
            std::string_view v = Trim(line.substr(18));
            double scale = 1;
            if (v.ends_with("kHz")) {
                scale = 1000;
                v.remove_suffix(3);
            } else if (v.ends_with("Hz")) {
                v.remove_suffix(2);
            }
            v = Trim(v);
            double hz = 0;
            auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), hz);
            if (error != std::errc() || end != v.data() + v.size() || hz < 0 || hz * scale > 1e6) {
                result.error = lineText + ": carrier_frequency " + Quoted(v) +
                               "; expected a frequency such as 38000Hz or 38kHz";
                return result;
            }
            result.codes.back().signal.carrierHz = hz * scale;
            result.codes.back().carrierStated = hz > 0;
        } else if (open && line.starts_with("times:")) {
            if (!once(keys.back().times, l, "times")) return result;
            long long times = 0;
            if (!ReadInteger(Trim(line.substr(6)), times) || times < 1 || times > 1000) {
                result.error =
                    lineText + ": times " + Quoted(Trim(line.substr(6))) + "; expected 1 to 1000";
                return result;
            }
            result.codes.back().signal.times = static_cast<int>(times);
        } else if (open && line.starts_with("code:")) {
            if (!once(keys.back().code, l, "code")) return result;
            std::string_view v = Trim(line.substr(5));
            std::size_t first = l;
            std::string all(v);
            while (all.find(']') == std::string::npos && l + 1 < lines.lines.size()) {
                all += ' ';
                all += Trim(lines.lines[++l]);
            }
            std::string_view list = Trim(all);
            if (!list.starts_with("[") || !list.ends_with("]")) {
                result.error =
                    "line " + Count((first + 1)) + ": expected code: [pulse, -space, ...]";
                return result;
            }
            list = list.substr(1, list.size() - 2);
            ReadCode& code = result.codes.back();
            std::size_t index = 0;
            for (std::string_view token : Split(list, ',')) {
                token = Trim(token);
                std::string where = At(first + 1, ++index);
                bool pulse = index % 2 == 1;
                if (token.empty() || (token.front() == '-') == pulse) {
                    result.error = where + ": " + Quoted(token) + "; expected " +
                                   (pulse ? "a pulse (positive)" : "a space (negative)");
                    return result;
                }
                if (token.front() == '-') token.remove_prefix(1);
                double us = 0;
                if (!ReadDuration(token, where, us, result.error)) return result;
                code.signal.once.push_back(us);
                code.where.push_back(where);
            }
        }
    }
    if (result.codes.empty()) {
        result.error = "line 1: no remote_transmitter.transmit_raw action";
        return result;
    }
    for (std::size_t i = 0; i < result.codes.size(); ++i) {
        IrSignal& signal = result.codes[i].signal;
        if (signal.once.empty()) {
            result.error =
                "line " + Count((lines.lines.size())) + ": a transmit_raw action without code";
            return result;
        }
        if (keys[i].times != 0) signal.repeat = std::exchange(signal.once, {});
    }
    return result;
}

}  // namespace

IrFormat DetectIrFormat(std::string_view text) {
    std::string_view start = Trim(text);
    if (start.starts_with("sendir")) return IrFormat::GlobalCache;
    if (start.starts_with("b64:") || start.starts_with("Jg")) return IrFormat::Broadlink;
    if (start.starts_with("Filetype:")) return IrFormat::Flipper;
    if (start.starts_with("+")) return IrFormat::Raw;
    if (text.find("begin remote") != std::string_view::npos) return IrFormat::Lirc;
    if (text.find("transmit_raw") != std::string_view::npos) return IrFormat::Esphome;
    return IrFormat::Pronto;
}

FormatReading ReadIrFormat(IrFormat format, std::string_view text) {
    switch (format) {
        case IrFormat::Raw:
            return ReadRaw(text);
        case IrFormat::Lirc:
            return ReadLirc(text);
        case IrFormat::GlobalCache:
            return ReadGlobalCache(text);
        case IrFormat::Broadlink:
            return ReadBroadlink(text);
        case IrFormat::Flipper:
            return ReadFlipper(text);
        case IrFormat::Esphome:
            return ReadEsphome(text);
        case IrFormat::Pronto:
            break;
    }
    return {{}, "Pronto codes are read by DecodeTelegramCode"};
}

namespace {

// The code's words as a Pronto code, all pairs in the first count.
std::string ProntoText(std::uint16_t frequencyWord, const std::vector<std::uint16_t>& words,
                       std::size_t begin, std::size_t end) {
    std::string text = "0000 " + WordText(frequencyWord) + " " +
                       WordText(static_cast<std::uint16_t>((end - begin) / 2)) + " 0000 ";
    for (std::size_t i = begin; i < end; ++i) text += WordText(words[i]) + " ";
    return text;
}

// The reading's message with its Pronto word number put in the format's terms.
std::string Positioned(const CodeError& error, std::size_t firstDuration,
                       const std::vector<std::string>& where) {
    std::string message = error.message;
    if (error.word >= FirstBurstWord) {
        std::size_t k = firstDuration + static_cast<std::size_t>(error.word - FirstBurstWord);
        std::string place = k < where.size() ? where[k] : "the end";
        std::string word = "word " + DecimalText(error.word);
        std::size_t at = message.find(word);
        if (at != std::string::npos) {
            message.replace(at, word.size(), place);
        } else {
            message = place + ": " + message;
        }
    }
    return message;
}

}  // namespace

SignalReading DecodeSignal(const ReadCode& code) {
    SignalReading result;
    const IrSignal& signal = code.signal;
    std::vector<double> us = signal.once;
    us.insert(us.end(), signal.repeat.begin(), signal.repeat.end());
    std::vector<std::string> where = code.where;

    // Formats without a carrier: the default header's, 006D.
    double hz = code.carrierStated && signal.carrierHz > 0 ? signal.carrierHz
                                                           : 1e6 / (0x6D * ProntoClockMicroseconds);
    long long wordValue = std::llround(1e6 / (hz * ProntoClockMicroseconds));
    auto frequencyWord = static_cast<std::uint16_t>(std::clamp<long long>(wordValue, 1, 0xFFFF));
    double period = frequencyWord * ProntoClockMicroseconds;

    std::vector<double> periods;
    periods.reserve(us.size() + 1);
    for (double d : us) periods.push_back(d / period);
    if (periods.size() % 2 == 1) {  // the final space is the silence after the code
        periods.push_back(LongestFinalSpace);
        us.push_back(LongestFinalSpace * period);
        where.emplace_back("the end");
    }

    // The cell: the median over the pairs of short runs (one or two cells
    // each), a pulse with its space, so that receivers' long pulses and
    // short spaces cancel.
    std::vector<double> cells;
    auto isShort = [](double p) { return p >= 0.5 * CellLength && p < 2.5 * CellLength; };
    for (std::size_t i = 0; i + 1 < periods.size(); i += 2) {
        if (!isShort(periods[i]) || !isShort(periods[i + 1])) continue;
        double n = std::round(periods[i] / CellLength) + std::round(periods[i + 1] / CellLength);
        cells.push_back((periods[i] + periods[i + 1]) / n);
    }
    double cell = CellLength;
    if (!cells.empty()) {
        std::nth_element(cells.begin(),
                         cells.begin() + static_cast<std::ptrdiff_t>(cells.size() / 2),
                         cells.end());
        cell = cells[cells.size() / 2];
    }
    result.cellMicroseconds = cell * period;
    result.cellOff = cell / CellLength - 1;
    if (std::abs(result.cellOff) > CellTolerance) {
        result.error = "a cell lasts " + DecimalText(std::llround(result.cellMicroseconds)) +
                       " µs, " + Percent(result.cellOff) + " off 38 periods of the carrier (" +
                       DecimalText(std::llround(38 * period)) + " µs at " +
                       DecimalText(std::llround(hz)) + " Hz); expected within 5 %";
        return result;
    }
    std::vector<std::uint16_t> words;
    words.reserve(periods.size());
    for (double p : periods) {
        words.push_back(static_cast<std::uint16_t>(
            std::clamp<long long>(std::llround(p * CellLength / cell), 1, 0xFFFF)));
    }
    // The final space runs into silence: only its lower bound counts, so
    // it is taken no longer than a trailer ends (NG's short closing pair:
    // its 24 periods).
    std::size_t last = words.size() - 1;
    std::uint16_t longest = words[last - 1] < CellLength ? 24 : LongestFinalSpace;
    if (words[last] > longest) words[last] = longest;

    for (std::size_t at = 0; at < words.size();) {
        TelegramReading reading =
            DecodeTelegramCode(ProntoText(frequencyWord, words, at, words.size()));
        std::size_t end = words.size();
        if (reading.error.problem == CodeProblem::ExtraWords) {
            end = at + static_cast<std::size_t>(reading.error.word - FirstBurstWord);
            // NG's trailer closes with a pair shorter than a cell.
            if (end + 2 <= words.size() && words[end] < CellLength && words[end + 1] < CellLength) {
                end += 2;
            }
            reading = DecodeTelegramCode(ProntoText(frequencyWord, words, at, end));
        }
        ++result.copies;
        if (reading.error) {
            result.error = Positioned(reading.error, at, where);
            if (result.copies > 1)
                result.error = "telegram " + DecimalText(result.copies) + ": " + result.error;
            if (result.copies == 1) result.reading = std::move(reading);
            return result;
        }
        if (result.copies == 1) {
            result.reading = reading;
        } else if (reading.telegram.groupAddress != result.reading.telegram.groupAddress ||
                   reading.telegram.data != result.reading.telegram.data ||
                   reading.telegram.bits != result.reading.telegram.bits ||
                   reading.variant != result.reading.variant) {
            result.error = where[at] + ": telegram " + DecimalText(result.copies) +
                           " differs from the first; expected the same telegram repeated";
            return result;
        }
        // How far each duration is from the code this telegram makes.
        ProntoParse nominal = ParseProntoCode(
            BuildProntoCodeOfFrames(TelegramFrames(reading.telegram), reading.variant, false,
                                    "0000 " + WordText(frequencyWord)));
        if (nominal.code.bursts.size() == end - at) {
            for (std::size_t i = at; i < end; ++i) {
                if (i == last) continue;  // the open final space
                double expected = nominal.code.bursts[i - at] * cell / CellLength;
                double off = (periods[i] - expected) / expected;
                if (std::abs(off) > std::abs(result.worstOff) || result.worstWhere.empty()) {
                    result.worstOff = off;
                    result.worstMicroseconds = us[i];
                    result.worstExpected = expected * period;
                    result.worstWhere = where[i];
                }
            }
        }
        at = end;
    }
    // Sent again: as Pronto says it, the pairs in the second count word.
    if (!signal.repeat.empty() || result.copies > 1) {
        result.reading.repetition = true;
        std::swap(result.reading.pronto.onceCount, result.reading.pronto.repeatCount);
    }
    return result;
}

}  // namespace lumitel
