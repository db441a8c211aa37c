// Reading the other formats back into timings, and timings into telegrams.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "csv/csv.h"
#include "pronto/ir_formats.h"
#include "pronto/quoted_text.h"
#include "telegram/text_format.h"

namespace lumitel {

namespace {

std::string Count(std::size_t value) { return DecimalText(static_cast<long long>(value)); }

// A percentage with one decimal.
std::string Percent(double fraction) { return TenthsText(std::llround(fraction * 1000)) + " %"; }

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
        error = where + ": " + QuotedText(token) + " is not a whole number of microseconds";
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
            result.error = where + ": " + QuotedText(word) + "; expected " +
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
            result.error = where + ": " + QuotedText(text.substr(i, 1)) + " is not base64";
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
        result.error = at(0) + ": " + QuotedText(fields[0]) + "; expected sendir";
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
            result.error = at(limit.field) + ": " + QuotedText(fields[limit.field]) +
                           "; expected the " + limit.what + ", " + DecimalText(limit.low) + " to " +
                           DecimalText(limit.high);
            return result;
        }
    }
    std::string_view address = Trim(fields[1]);
    if (address.find(':') == std::string_view::npos) {
        result.error = at(1) + ": " + QuotedText(address) + "; expected MODULE:PORT, e.g. 1:1";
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
            result.error = at(i) + ": " + QuotedText(field) +
                           "; expected a count of carrier periods, 1 to 65535";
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
            result.error = "line " + Count((i)) + ": type " + QuotedText(v) +
                           "; only raw signals carry a telegram";
            return result;
        }
        if (!expect("frequency")) return result;
        long long hz = 0;
        if (!ReadInteger(v, hz) || hz < 10000 || hz > 56000) {
            result.error = "line " + Count((i)) + ": frequency " + QuotedText(v) +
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

// A lircd.conf as its words: each remote's keys, then its raw codes; a
// step that fails leaves its error in the result.
class LircReader {
public:
    explicit LircReader(std::string_view text) : m_lines(text) {
        for (std::size_t l = 0; l < m_lines.lines.size(); ++l) {
            std::string_view line = m_lines.lines[l];
            if (!line.empty() && line.front() == '#') continue;
            std::size_t column = 0;
            for (std::size_t at = 0;;) {
                std::string_view word = NextWord(line, at);
                if (word.empty()) break;
                m_tokens.push_back({word, l + 1, ++column});
            }
        }
    }

    FormatReading Read() {
        while (m_t < m_tokens.size()) {
            if (!Remote()) return std::move(m_result);
        }
        if (m_result.codes.empty()) Fail(0, "no raw code in the file");
        return std::move(m_result);
    }

private:
    struct Token {
        std::string_view text;
        std::size_t line, column;
    };
    // What a remote's keys say of every code in it.
    struct RemoteKeys {
        double hz = 0, gap = 0;
        bool raw = false;
    };

    std::string Where(std::size_t k) const {
        if (k >= m_tokens.size()) return "line " + Count((m_lines.lines.size())) + ", the end";
        return "line " + Count((m_tokens[k].line)) + ", word " + Count((m_tokens[k].column));
    }
    bool Is(std::size_t k, std::string_view word) const {
        return k < m_tokens.size() && m_tokens[k].text == word;
    }
    bool Fail(std::size_t k, const std::string& what) {
        m_result.error = Where(k) + ": " +
                         (k < m_tokens.size() ? QuotedText(m_tokens[k].text) + "; " : "") + what;
        return false;
    }

    // begin remote, its keys, its raw codes, end remote.
    bool Remote() {
        if (!Is(m_t, "begin") || !Is(m_t + 1, "remote")) {
            return Fail(m_t, "expected \"begin remote\"");
        }
        m_t += 2;
        RemoteKeys keys;
        if (!Keys(keys)) return false;
        if (!Is(m_t + 1, "raw_codes")) {
            return Fail(m_t + 1, "expected \"begin raw_codes\"; only raw remotes carry a telegram");
        }
        if (!keys.raw) return Fail(m_t, "expected \"flags RAW_CODES\" before the raw codes");
        if (keys.gap <= 0) return Fail(m_t, "expected a gap, the final space of every code");
        m_t += 2;
        while (!Is(m_t, "end")) {
            if (!RawCode(keys)) return false;
        }
        if (!Is(m_t + 1, "raw_codes") || !Is(m_t + 2, "end") || !Is(m_t + 3, "remote")) {
            return Fail(m_t, "expected \"end raw_codes\" and \"end remote\"");
        }
        m_t += 4;
        return true;
    }

    // The key and value pairs up to the next "begin".
    bool Keys(RemoteKeys& keys) {
        while (m_t < m_tokens.size() && !Is(m_t, "begin")) {
            std::string_view key = m_tokens[m_t].text;
            if (m_t + 1 >= m_tokens.size()) {
                return Fail(m_t + 1, "expected the value of " + std::string(key));
            }
            std::string_view value = m_tokens[m_t + 1].text;
            long long number = 0;
            if (key == "flags") {
                keys.raw = value.find("RAW_CODES") != std::string_view::npos;
            } else if (key == "frequency" || key == "gap") {
                if (!ReadInteger(value, number) || number < 0 || number > MaxMicroseconds) {
                    return Fail(m_t + 1, "expected a whole number for " + std::string(key));
                }
                (key == "gap" ? keys.gap : keys.hz) = static_cast<double>(number);
            }
            m_t += 2;
        }
        return true;
    }

    // name BUTTON and its durations; an odd count ends with the gap.
    bool RawCode(const RemoteKeys& keys) {
        if (!Is(m_t, "name") || m_t + 1 >= m_tokens.size()) {
            return Fail(m_t, "expected \"name\" and a button name");
        }
        ReadCode code;
        code.name = std::string(m_tokens[m_t + 1].text);
        code.signal.carrierHz = keys.hz;
        code.carrierStated = keys.hz > 0;
        m_t += 2;
        while (m_t < m_tokens.size() && !Is(m_t, "name") && !Is(m_t, "end")) {
            double us = 0;
            if (!ReadDuration(m_tokens[m_t].text, Where(m_t), us, m_result.error)) return false;
            code.signal.once.push_back(us);
            code.where.push_back(Where(m_t));
            ++m_t;
        }
        if (code.signal.once.empty()) return Fail(m_t, "expected the durations of " + code.name);
        if (code.signal.once.size() % 2 == 1) {
            code.signal.once.push_back(keys.gap);
            code.where.push_back("gap");
        }
        m_result.codes.push_back(std::move(code));
        return true;
    }

    Lines m_lines;
    std::vector<Token> m_tokens;
    std::size_t m_t = 0;
    FormatReading m_result;
};

FormatReading ReadLirc(std::string_view text) { return LircReader(text).Read(); }

// ESPHome's time periods as its schema writes them: a number and a unit.
bool ReadTimePeriod(std::string_view text, double& microseconds) {
    struct Unit {
        std::string_view name;
        double scale;
    };
    constexpr Unit units[] = {{"us", 1}, {"\xC2\xB5s", 1}, {"ms", 1e3}, {"s", 1e6}, {"min", 60e6}};
    for (const Unit& unit : units) {
        if (!text.ends_with(unit.name)) continue;
        std::string_view number = Trim(text.substr(0, text.size() - unit.name.size()));
        double value = 0;
        auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (number.empty() || error != std::errc() || end != number.data() + number.size() ||
            !std::isfinite(value) || value < 0 || value * unit.scale > 60e6) {
            return false;
        }
        microseconds = value * unit.scale;
        return true;
    }
    return false;
}

// ESPHome's YAML, line by line: each transmit_raw action a code, its keys
// in any order, each once; a step that fails leaves its error in the result.
class EsphomeReader {
public:
    explicit EsphomeReader(std::string_view text) : m_lines(text) {}

    FormatReading Read() {
        for (std::size_t l = 0; l < m_lines.lines.size(); ++l) {
            if (!ReadLine(l)) return std::move(m_result);
        }
        CheckActions();
        return std::move(m_result);
    }

private:
    // The lines of an action's keys, 0: not given. The durations are put
    // into the repeat part once the action is read, if it has a times.
    struct Keys {
        std::size_t carrier = 0, times = 0, wait = 0, code = 0;
        std::size_t action = 0;
    };

    bool Fail(std::string error) {
        m_result.error = std::move(error);
        return false;
    }
    bool Once(std::size_t& seen, std::size_t l, std::string_view key) {
        if (seen == 0) {
            seen = l + 1;
            return true;
        }
        return Fail("line " + Count((l + 1)) + ": a second " + std::string(key) +
                    " in one transmit_raw action (the first in line " + Count(seen) + ")");
    }

    // One line, and for a code list the lines it runs over (l moves on).
    bool ReadLine(std::size_t& l) {
        std::string_view line = Trim(m_lines.lines[l]);
        if (line.starts_with("- ")) line = Trim(line.substr(2));
        const std::string lineText = "line " + Count((l + 1));
        if (line.starts_with("name:")) {
            m_name = std::string(Trim(line.substr(5)));
            if (m_name.size() >= 2 && m_name.front() == '"' && m_name.back() == '"')
                m_name = m_name.substr(1, m_name.size() - 2);
        } else if (line.starts_with("remote_transmitter.transmit_raw:")) {
            ReadCode code;
            code.name = m_name;
            code.carrierStated = true;
            m_result.codes.push_back(std::move(code));
            m_keys.emplace_back();
            m_keys.back().action = l + 1;
            m_open = true;
        } else if (m_open && line.starts_with("carrier_frequency:")) {
            return Once(m_keys.back().carrier, l, "carrier_frequency") &&
                   Carrier(Trim(line.substr(18)), lineText);
        } else if (m_open && line.starts_with("times:")) {
            return Once(m_keys.back().times, l, "times") && Times(Trim(line.substr(6)), lineText);
        } else if (m_open && line.starts_with("wait_time:")) {
            return Once(m_keys.back().wait, l, "wait_time") &&
                   Wait(Trim(line.substr(10)), lineText);
        } else if (m_open && line.starts_with("code:")) {
            return Once(m_keys.back().code, l, "code") && CodeList(Trim(line.substr(5)), l);
        }
        return true;
    }

    bool Carrier(std::string_view given, const std::string& lineText) {
        std::string_view v = given;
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
        // 0 (ESPHome's default) sends no carrier; nan and inf are no frequency.
        if (error != std::errc() || end != v.data() + v.size() || !std::isfinite(hz) || hz <= 0 ||
            hz * scale > 1e6) {
            return Fail(lineText + ": carrier_frequency " + QuotedText(given) +
                        "; expected a carrier above 0 such as 38000Hz or 38kHz (0Hz "
                        "sends none)");
        }
        m_result.codes.back().signal.carrierHz = hz * scale;
        return true;
    }

    bool Times(std::string_view given, const std::string& lineText) {
        long long times = 0;
        if (!ReadInteger(given, times) || times < 1 || times > 1000) {
            return Fail(lineText + ": times " + QuotedText(given) + "; expected 1 to 1000");
        }
        m_result.codes.back().signal.times = static_cast<int>(times);
        return true;
    }

    bool Wait(std::string_view given, const std::string& lineText) {
        double us = 0;
        if (!ReadTimePeriod(given, us)) {
            return Fail(lineText + ": wait_time " + QuotedText(given) +
                        "; expected a time with its unit, 0ms or more (0us, 25ms)");
        }
        m_result.codes.back().signal.waitMicroseconds = us;
        return true;
    }

    // The list may run over many lines: each value read where it stands.
    bool CodeList(std::string_view rest, std::size_t& l) {
        if (!rest.starts_with("[")) {
            return Fail("line " + Count((l + 1)) + ": expected code: [pulse, -space, ...]");
        }
        rest.remove_prefix(1);
        ReadCode& code = m_result.codes.back();
        std::size_t index = 0;
        for (bool closed = false; !closed;) {
            std::size_t close = rest.find(']');
            closed = close != std::string_view::npos;
            std::string_view part = closed ? rest.substr(0, close) : rest;
            if (closed && !Trim(rest.substr(close + 1)).empty()) {
                return Fail("line " + Count(l + 1) + ": " +
                            QuotedText(Trim(rest.substr(close + 1))) + " after the code list's ]");
            }
            std::vector<std::string_view> tokens = Split(part, ',');
            for (std::size_t k = 0; k < tokens.size(); ++k) {
                std::string_view token = Trim(tokens[k]);
                // A line may end after a comma, and the list after its last value.
                if (token.empty() && (k + 1 == tokens.size() || (closed && index == 0))) continue;
                std::string where = At(l + 1, ++index);
                bool pulse = index % 2 == 1;
                if (token.empty() || (token.front() == '-') == pulse) {
                    return Fail(where + ": " + QuotedText(token) + "; expected " +
                                (pulse ? "a pulse (positive)" : "a space (negative)"));
                }
                if (token.front() == '-') token.remove_prefix(1);
                double us = 0;
                if (!ReadDuration(token, where, us, m_result.error)) return false;
                code.signal.once.push_back(us);
                code.where.push_back(std::move(where));
            }
            if (closed) break;
            if (l + 1 >= m_lines.lines.size()) {
                return Fail("line " + Count(m_keys.back().code) +
                            ": the code list is not closed by ] before the end");
            }
            rest = Trim(m_lines.lines[++l]);
        }
        return true;
    }

    // Each action complete: a code and a carrier; a wait only with times.
    void CheckActions() {
        if (m_result.codes.empty()) {
            Fail("line 1: no remote_transmitter.transmit_raw action");
            return;
        }
        for (std::size_t i = 0; i < m_result.codes.size(); ++i) {
            IrSignal& signal = m_result.codes[i].signal;
            const std::string action = "line " + Count(m_keys[i].action);
            if (signal.once.empty()) {
                Fail(action + ": a transmit_raw action without code");
                return;
            }
            if (m_keys[i].carrier == 0) {
                Fail(action +
                     ": a transmit_raw action without carrier_frequency, which ESPHome "
                     "then sends with none (0Hz); expected one such as 38000Hz");
                return;
            }
            if (m_keys[i].wait != 0 && m_keys[i].times == 0) {
                Fail("line " + Count(m_keys[i].wait) + ": wait_time without times");
                return;
            }
            if (m_keys[i].times != 0) signal.repeat = std::exchange(signal.once, {});
        }
    }

    Lines m_lines;
    FormatReading m_result;
    std::string m_name;
    bool m_open = false;
    std::vector<Keys> m_keys;
};

FormatReading ReadEsphome(std::string_view text) { return EsphomeReader(text).Read(); }

// A codeset's CSV: its fields may stand in blanks around their quotes,
// and no field spans lines.
CsvDialect CodesetDialect() {
    CsvDialect dialect;
    dialect.byteOrderMark = false;
    dialect.blanksAroundQuotes = true;
    dialect.quotedLineBreaks = 0;
    dialect.fieldBytes = dialect.recordFields = dialect.recordBytes = CsvUnlimited;
    return dialect;
}

bool IsBlankRecord(const CsvRecord& record) {
    return record.fields.size() == 1 && Trim(record.fields[0]).empty();
}

// A codeset for the Bulk Import of Unfolded Circle's remotes: a header row
// naming key, format and code (other columns may stand beside them), then
// one row per code; only PRONTO rows carry a telegram.
FormatReading ReadUcremote(std::string_view text) {
    FormatReading result;
    CsvReader reader(text, CodesetDialect());
    CsvRecord record;
    bool more = reader.Next(record);
    while (more && record.error.empty() && IsBlankRecord(record)) more = reader.Next(record);
    if (!more || !record.error.empty()) {
        // A text of blank lines: the line after its last.
        result.error = "line " + Count(more ? record.line : reader.Line() + 1) +
                       ": expected the header " + std::string(UcremoteHeader);
        return result;
    }
    const std::vector<std::string> header = record.fields;
    std::size_t key = header.size(), format = header.size(), code = header.size();
    for (std::size_t i = 0; i < header.size(); ++i) {
        std::string column = LowerAscii(Trim(header[i]));
        if (column == "key") key = i;
        if (column == "format") format = i;
        if (column == "code") code = i;
    }
    if (key == header.size() || format == header.size() || code == header.size()) {
        result.error = "line " + Count(record.line) + ": expected the header " +
                       std::string(UcremoteHeader) + " (the columns key, format and code)";
        return result;
    }
    const std::size_t width = header.size();
    while (reader.Next(record)) {
        const std::string lineText = "line " + Count(record.line);
        if (record.problem == CsvProblem::QuoteNotClosed) {
            result.error = lineText + ": a quoted field is not closed on its line";
            return result;
        }
        if (!record.error.empty()) {
            result.error = lineText + ": " + record.error;
            return result;
        }
        const std::vector<std::string>& fields = record.fields;
        if (IsBlankRecord(record)) continue;
        if (fields.size() != width) {
            result.error = lineText + ": " + Count(fields.size()) + " fields, expected " +
                           Count(width) + " as in the header";
            return result;
        }
        if (!EqualsNoCase(Trim(fields[format]), "PRONTO")) {
            result.error = lineText + ": key " + QuotedText(fields[key]) + " has the format " +
                           QuotedText(fields[format]) + "; only PRONTO codes carry a telegram";
            return result;
        }
        ProntoParse parse = ParseProntoCode(fields[code]);
        if (parse.error) {
            result.error = lineText + ", " + parse.error.message;
            return result;
        }
        ReadCode read;
        read.name = std::string(Trim(fields[key]));
        read.signal = SignalOfPronto(parse.code);
        read.carrierStated = true;
        read.pronto = fields[code];
        read.prontoWhere = lineText;
        for (std::size_t i = 0; i < parse.code.bursts.size(); ++i) {
            read.where.push_back(lineText + ", word " +
                                 DecimalText(FirstBurstWord + static_cast<long long>(i)));
        }
        result.codes.push_back(std::move(read));
    }
    if (result.codes.empty()) {
        result.error = "line " + Count(reader.Line()) + ": no code in the codeset";
    }
    return result;
}

// The first line names the columns key, format and code.
bool IsUcremoteHeader(std::string_view text) {
    CsvReader reader(Trim(text.substr(0, text.find('\n'))), CodesetDialect());
    CsvRecord record;
    if (!reader.Next(record) || !record.error.empty()) return false;
    int found = 0;
    for (const std::string& field : record.fields) {
        std::string column = LowerAscii(Trim(field));
        found += column == "key" || column == "format" || column == "code";
    }
    return found == 3;
}

}  // namespace

IrFormat DetectIrFormat(std::string_view text) {
    std::string_view start = Trim(text);
    if (start.starts_with("sendir")) return IrFormat::GlobalCache;
    if (start.starts_with("b64:") || start.starts_with("Jg")) return IrFormat::Broadlink;
    if (start.starts_with("Filetype:")) return IrFormat::Flipper;
    if (start.starts_with("+")) return IrFormat::Raw;
    if (IsUcremoteHeader(start)) return IrFormat::Ucremote;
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
        case IrFormat::Ucremote:
            return ReadUcremote(text);
        case IrFormat::Pronto:
            break;
    }
    return {{}, "Pronto codes are read by DecodeTelegramCode"};
}

namespace {

constexpr double DefaultCarrierPeriod = 0x6D * ProntoClockMicroseconds;

// "value 1-8" for two places that differ in their last number only.
std::string PlaceRange(const std::string& first, const std::string& last) {
    std::size_t digits = first.size();
    while (digits > 0 && first[digits - 1] >= '0' && first[digits - 1] <= '9') --digits;
    std::size_t lastDigits = last.size();
    while (lastDigits > 0 && last[lastDigits - 1] >= '0' && last[lastDigits - 1] <= '9')
        --lastDigits;
    if (digits == lastDigits && digits < first.size() && digits >= 2 &&
        first.compare(0, digits, last, 0, digits) == 0 && first[digits - 1] == ' ') {
        // "value 1" and "value 8": "values 1-8".
        return first.substr(0, digits - 1) + "s " + first.substr(digits) + "-" +
               last.substr(digits);
    }
    return first + " to " + last;
}

std::string Microseconds(double us) { return DecimalText(std::llround(us)) + " \xC2\xB5s"; }

// The figures of a code read as Pronto, for the report beside its reading.
void TakeProntoFigures(SignalReading& result) {
    const TelegramReading& reading = result.reading;
    result.copies = reading.copies;
    const double period = reading.pronto.frequency * ProntoClockMicroseconds;
    result.cellMicroseconds = reading.timing.cell * period;
    result.cellOff = reading.timing.cell / CellLength - 1;
    result.markExcessMicroseconds = reading.timing.markExcess * period;
}

// A code of durations read back: the carrier, the cell, the frames, then
// the Pronto words of one copy and how far the timings are from encode's.
class SignalDecoder {
public:
    explicit SignalDecoder(const ReadCode& code)
        : m_code(code), m_signal(code.signal), m_reading(m_result.reading) {
        m_us = m_signal.once;
        m_us.insert(m_us.end(), m_signal.repeat.begin(), m_signal.repeat.end());
    }

    SignalReading Decode() {
        if (!FindCarrier() || !MeasureCells()) return m_result;
        m_words = GridBursts(m_periods, m_reading.timing);
        ReadTelegrams(
            m_words, true, [this](std::size_t index) { return Where(index); }, m_reading);
        m_result.copies = m_reading.copies;
        if (m_reading.error) {
            m_result.error = m_reading.error.message;
            return m_result;
        }
        SetProntoWords();
        CompareWithEncode();
        return m_result;
    }

private:
    std::string Where(std::size_t index) const {
        return index < m_code.where.size() ? m_code.where[index] : std::string("the end");
    }
    bool Fail(CodeProblem problem, const std::string& message) {
        m_reading.error = {problem, 0, 0, message, {}};
        m_result.error = message;
        return false;
    }

    // The carrier: as stated, or 38 periods of the cell found in the durations.
    bool FindCarrier() {
        m_stated = m_code.carrierStated && m_signal.carrierHz > 0;
        double period = DefaultCarrierPeriod;
        if (m_stated) {
            period = 1e6 / m_signal.carrierHz;
        } else {
            m_result.carrierImplied = true;
            TimingFit fit = MeasureTiming(m_us, CellLength * DefaultCarrierPeriod);
            m_result.cellMicroseconds = fit.cell;
            m_result.cellOff = fit.cell / (CellLength * DefaultCarrierPeriod) - 1;
            long long word = std::llround(fit.cell / (CellLength * ProntoClockMicroseconds));
            if (word < LowestImpliedFrequencyWord || word > HighestImpliedFrequencyWord) {
                const double low =
                    CellLength * LowestImpliedFrequencyWord * ProntoClockMicroseconds;
                const double high =
                    CellLength * HighestImpliedFrequencyWord * ProntoClockMicroseconds;
                return Fail(CodeProblem::CellOff,
                            "a cell lasts " + Microseconds(fit.cell) + ", " +
                                Percent(m_result.cellOff) +
                                " off 38 periods of 38.03 kHz; where the form states no carrier, "
                                "expected " +
                                Microseconds(low) + " to " + Microseconds(high) +
                                " (38 periods of frequency words 0062 to 007C, about 12 % either "
                                "way)");
            }
            period = static_cast<double>(word) * ProntoClockMicroseconds;
        }
        long long wordValue = std::llround(period / ProntoClockMicroseconds);
        m_frequencyWord = static_cast<std::uint16_t>(std::clamp<long long>(wordValue, 1, 0xFFFF));
        m_period = m_frequencyWord * ProntoClockMicroseconds;
        return true;
    }

    // The durations in carrier periods, and the cell and mark excess in them.
    bool MeasureCells() {
        m_periods.reserve(m_us.size());
        for (double d : m_us) m_periods.push_back(d / m_period);
        m_reading.timing = MeasureTiming(m_periods, CellLength);
        const TimingFit& fit = m_reading.timing;
        if (m_stated) {
            m_result.cellMicroseconds = fit.cell * m_period;
            m_result.cellOff = fit.cell / CellLength - 1;
        }
        m_result.markExcessMicroseconds = fit.markExcess * m_period;
        if (m_stated && std::abs(m_result.cellOff) > CellTolerance) {
            return Fail(CodeProblem::CellOff,
                        "a cell lasts " + Microseconds(m_result.cellMicroseconds) + ", " +
                            Percent(m_result.cellOff) + " off 38 periods of the carrier (" +
                            Microseconds(CellLength * m_period) + " at " +
                            DecimalText(std::llround(1e6 / m_period)) + " Hz); expected within " +
                            Percent(CellTolerance));
        }
        return true;
    }

    // The Pronto words of one copy, as the rest of decode shows a code.
    void SetProntoWords() {
        ProntoCode& pronto = m_reading.pronto;
        pronto.format = 0;
        pronto.frequency = m_frequencyWord;
        const TelegramFrame& trailer = m_reading.frames.back();
        const auto oneCopy = static_cast<std::ptrdiff_t>(
            std::min(m_words.size(), trailer.firstBurst + static_cast<std::size_t>(trailer.words)));
        pronto.bursts.assign(m_words.begin(), m_words.begin() + oneCopy);
        if (pronto.bursts.size() % 2 == 1) pronto.bursts.push_back(LongestFinalSpace);
        const auto pairs = static_cast<std::uint16_t>(pronto.bursts.size() / 2);
        // Sent again: as Pronto says it, the pairs in the second count word.
        m_reading.repetition = !m_signal.repeat.empty() || m_reading.copies > 1;
        pronto.onceCount = m_reading.repetition ? 0 : pairs;
        pronto.repeatCount = m_reading.repetition ? pairs : 0;
    }

    // How far each duration is from the code this telegram makes, copy by
    // copy, and where the timings first differ from encode's.
    void CompareWithEncode() {
        const ProntoCode ours =
            ParseProntoCode(BuildProntoCodeOfFrames(TelegramFrames(m_reading.telegram),
                                                    m_reading.variant, false,
                                                    "0000 " + WordText(m_frequencyWord)))
                .code;
        const TimingFit& fit = m_reading.timing;
        const std::vector<std::uint16_t>& nominal = ours.bursts;
        const std::size_t last =
            m_us.size() % 2 == 0 ? m_us.size() - 1 : m_us.size();  // the open final space
        std::size_t differs = std::string::npos;
        // Copies of another length than encode's (NG's closing pair after a
        // Standard trailer) are compared as far as the first goes.
        const std::size_t all = nominal.size() * static_cast<std::size_t>(m_reading.copies);
        const bool aligned = m_us.size() == all || m_us.size() + 1 == all;
        const std::size_t compared = aligned ? m_us.size() : std::min(m_us.size(), nominal.size());
        for (std::size_t i = 0; i < compared; ++i) {
            const std::uint16_t want = nominal[i % nominal.size()];
            if (differs == std::string::npos && i != last && m_words[i] != want) differs = i;
            if (i == last) continue;
            const double expected = want * fit.cell / CellLength;
            const double off = (m_periods[i] - expected) / expected;
            // The first of those that look alike to 0.1 %.
            if (std::abs(off) > std::abs(m_result.worstOff) + 0.001 ||
                m_result.worstWhere.empty()) {
                m_result.worstOff = off;
                m_result.worstMicroseconds = m_us[i];
                m_result.worstExpected = expected * m_period;
                m_result.worstWhere = Where(i);
            }
        }
        if (differs == std::string::npos && !aligned) differs = compared;
        m_reading.differentWord =
            differs == std::string::npos ? 0 : FirstBurstWord + static_cast<int>(differs);
    }

    const ReadCode& m_code;
    const IrSignal& m_signal;
    SignalReading m_result;
    TelegramReading& m_reading;
    std::vector<double> m_us;       // the durations in microseconds, once then repeat
    std::vector<double> m_periods;  // the same in carrier periods
    std::vector<std::uint16_t> m_words;
    bool m_stated = false;
    double m_period = DefaultCarrierPeriod;
    std::uint16_t m_frequencyWord = 0;
};

}  // namespace

SignalReading DecodeSignal(const ReadCode& code) {
    if (code.pronto.empty()) return SignalDecoder(code).Decode();
    // Pronto text in another form: read as Pronto, placed in its form.
    SignalReading result;
    TelegramReading& reading = result.reading;
    reading = DecodeTelegramCode(code.pronto);
    if (reading.error) {
        reading.error.where = code.prontoWhere + ", " + reading.error.where;
        result.error = code.prontoWhere + ": " + reading.error.message;
    }
    TakeProntoFigures(result);
    return result;
}

DecodedText DecodeCodeText(std::string_view text, std::optional<IrFormat> format) {
    DecodedText result;
    result.format = format ? *format : DetectIrFormat(text);
    if (result.format == IrFormat::Pronto) {
        DecodedCode one;
        one.code.pronto = std::string(Trim(text));
        one.signal.reading = DecodeTelegramCode(one.code.pronto);
        const TelegramReading& reading = one.signal.reading;
        one.signal.error = reading.error ? reading.error.message : std::string();
        TakeProntoFigures(one.signal);
        result.codes.push_back(std::move(one));
        return result;
    }
    FormatReading read = ReadIrFormat(result.format, text);
    result.error = std::move(read.error);
    if (!result.error.empty()) return result;
    for (ReadCode& code : read.codes) {
        DecodedCode one{std::move(code), {}};
        one.signal = DecodeSignal(one.code);
        result.codes.push_back(std::move(one));
    }
    return result;
}

std::string ProntoRepetitionText(const TelegramReading& reading) {
    const ProntoCode& code = reading.pronto;
    std::string text =
        reading.repetition
            ? "on, " + DecimalText(code.repeatCount) +
                  " burst pairs in word 4, repeated while the key is held"
            : "off, " + DecimalText(code.onceCount) + " burst pairs in word 3, sent once";
    if (reading.copies > 1)
        text += "; they hold " + DecimalText(reading.copies) + " copies of the telegram";
    return text;
}

std::string RepetitionText(IrFormat format, const ReadCode& code, const SignalReading& signal) {
    const IrSignal& sent = code.signal;
    const int copies = signal.copies;
    std::string holds = copies > 1
                            ? "it holds the telegram " + DecimalText(copies) + " times in a row"
                            : "it holds the telegram once";
    switch (format) {
        case IrFormat::Pronto:
        case IrFormat::Ucremote:
            return ProntoRepetitionText(signal.reading);
        case IrFormat::Raw:
            return "raw has no repeat part: " + holds;
        case IrFormat::Lirc:
            return "LIRC sends the code again for as long as the key is held; " + holds;
        case IrFormat::Flipper:
            return "the Flipper sends the signal again for as long as the button is held; " + holds;
        case IrFormat::GlobalCache: {
            if (sent.repeat.empty())
                return "COUNT " + DecimalText(sent.times) + ": sent once; " + holds;
            return "COUNT " + DecimalText(sent.times) + ", OFFSET " +
                   DecimalText(static_cast<long long>(sent.once.size()) + 1) +
                   ": sent once, then from value " +
                   DecimalText(static_cast<long long>(sent.once.size()) + 1) + " " +
                   DecimalText(sent.times - 1) + " times more; " + holds;
        }
        case IrFormat::Broadlink:
            return "repeat byte " + DecimalText(sent.times - 1) + ": the packet is sent " +
                   (sent.times == 1 ? std::string("once") : DecimalText(sent.times) + " times") +
                   "; " + holds;
        case IrFormat::Esphome: {
            if (sent.repeat.empty()) return "no repeat: sent once; " + holds;
            std::string wait = sent.waitMicroseconds < 0
                                   ? "no wait_time (ESPHome waits 25 ms)"
                                   : "wait_time " + Microseconds(sent.waitMicroseconds);
            return "repeat: times: " + DecimalText(sent.times) + ", " + wait + ": sent " +
                   DecimalText(sent.times) + " times; " + holds;
        }
    }
    return holds;
}

std::string FramePlaces(const TelegramFrame& frame, const BurstPlace& where) {
    return PlaceRange(where(frame.firstBurst),
                      where(frame.firstBurst + static_cast<std::size_t>(frame.words) - 1));
}

}  // namespace lumitel
