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
    // Rounds to tenths of a percent before the sign is taken: 0.1234 gives 123 and "12.3 %", while
    // -0.0002 rounds to 0 and so prints "0.0 %" without a minus.
    long long tenths = std::llround(fraction * 1000);
    std::string sign = tenths < 0 ? "-" : "";
    tenths = std::llabs(tenths);
    return sign + DecimalText(tenths / 10) + "." + DecimalText(tenths % 10) + " %";
}

// Makes input fit for a one-line message: at most 24 bytes are shown, and a byte outside printable
// ASCII becomes ?. A two-byte UTF-8 character therefore shows as two question marks.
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

// The whole token must be the number: "12us" fails because the parse stops before the end.
// from_chars takes a leading minus but neither a plus nor blanks, so callers strip those first. A
// number too large for long long fails as well.
bool ReadInteger(std::string_view text, long long& value) {
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Keeps empty parts: n separators give n + 1 parts, and an empty text gives one empty part.
// Callers may therefore read the first part without a size test. The parts are views into the
// caller's text and copy nothing.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// The text cut at line feeds, with the carriage return of a CRLF ending dropped. The lines are
// views, so the text must outlive them. Indexes start at 0 while messages count from 1, hence the
// many l + 1 in the readers.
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
    // Callers that know signs have already stripped one, so "--5" arrives here as -5 and is
    // refused by the lower bound. A duration of 0 is refused too.
    if (value < 1 || value > MaxMicroseconds) {
        error = where + ": " + DecimalText(value) + " µs; expected 1 to " +
                DecimalText(MaxMicroseconds);
        return false;
    }
    us = static_cast<double>(value);
    return true;
}

// Position alone decides what a value is: odd ones are pulses, even ones spaces. Everything goes
// into the once part, as the form has no repeat part, and no carrier is set, so DecodeSignal has
// to imply one from the cell.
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
        // The first test refuses a minus on a pulse and a missing minus on a space: in "+560
        // +1690" the second value is a space without its minus. The second test lets a pulse begin
        // with + or with a bare digit.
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
    // Places are counted from the first character after leading blanks. The prefix takes
    // characters 1 to 4, so the first base64 digit is then character 5. This has to be worked out
    // before StripB64 removes the prefix.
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
        // Up to two = signs are passed over. A third falls through to the next test and is refused
        // there, as it is not in the alphabet, and so is a digit that follows padding.
        if (c == '=' && padding < 2) {
            ++padding;
            continue;
        }
        if (found == std::string_view::npos || padding != 0) {
            result.error = where + ": " + Quoted(text.substr(i, 1)) + " is not base64";
            return result;
        }
        // Each digit adds six bits at the low end, and a byte is taken as soon as eight are
        // waiting. "Jg" gives 9 and 32, so bits is 608 with 12 waiting; shifted right by 4 that is
        // 38, or 0x26. Older bits may run off the top of the unsigned value, since at most 13 are
        // ever needed.
        bits = bits << 6 | static_cast<unsigned>(found);
        have += 6;
        if (have >= 8) {
            have -= 8;
            bytes.push_back(static_cast<unsigned char>(bits >> have & 0xFF));
        }
    }
    // The length counts the padding but not the prefix. The place named is the one just after the
    // last character, where the next digit was expected.
    if ((text.size() % 4) != 0) {
        result.error = "character " + Count((text.size() + offset)) + ": base64 ends after " +
                       Count((text.size())) + " characters; expected a multiple of 4";
        return result;
    }
    auto byteAt = [](std::size_t i) { return "byte " + Count((i + 1)); };
    // The head must be complete before its type, repeat and length bytes are read below. The
    // message names the first byte that is absent, which is byte 1 for an empty text.
    if (bytes.size() < 4) {
        result.error = byteAt(bytes.size()) + ": the packet ends before its 4-byte head";
        return result;
    }
    if (bytes[0] != 0x26) {
        result.error =
            byteAt(0) + ": type " + DecimalText(bytes[0]) + "; expected 38 (0x26, infrared)";
        return result;
    }
    // The length is stored low byte first: 0x34 0x01 is 0x134, or 308 bytes. It counts what
    // follows the 4-byte head, and the test below keeps the loop from reading past the decoded
    // bytes.
    std::size_t length = bytes[2] | std::size_t{bytes[3]} << 8;
    if (4 + length > bytes.size()) {
        result.error = byteAt(2) + ": a length of " + Count((length)) + " bytes, but " +
                       Count((bytes.size() - 4)) + " follow";
        return result;
    }
    ReadCode code;
    std::vector<double> all;
    std::size_t end = 4 + length;
    // A byte from 1 to 255 is a duration in ticks by itself. A zero byte announces a long value in
    // the next two bytes, high byte first, unlike the length: 00 01 0D is 269 ticks, which is 8192
    // µs.
    for (std::size_t i = 4; i < end;) {
        std::size_t first = i;
        unsigned ticks = bytes[i++];
        if (ticks == 0) {
            // At this point i is already past the zero marker, so two more bytes have to lie
            // inside the stated length. Padding behind that length must not be taken for part of
            // the value.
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
        // One place per duration, at its first byte, even when the duration took three bytes.
        // DecodeSignal looks places up by the index of the duration, so both lists must grow
        // together.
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
    // The packet's byte counts the sends after the first, so 2 becomes 3 times; RepetitionText
    // takes the 1 off again. With 0 the durations were put into the once part, otherwise into the
    // repeat part. No carrier is set, as the packet states none.
    code.signal.times = bytes[1] + 1;
    result.codes.push_back(std::move(code));
    return result;
}

FormatReading ReadGlobalCache(std::string_view text) {
    FormatReading result;
    std::vector<std::string_view> fields = Split(Trim(text), ',');
    auto at = [](std::size_t i) { return "field " + Count((i + 1)); };
    // The first field must be the whole word, whereas DetectIrFormat looks at the beginning of the
    // text only. A text detected as this form can therefore still be refused here.
    if (fields[0] != "sendir") {
        result.error = at(0) + ": " + Quoted(fields[0]) + "; expected sendir";
        return result;
    }
    // Six head fields and at least one on/off pair make eight. The checks below index the fields
    // up to the offset without testing the size again.
    if (fields.size() < 8) {
        result.error = at(fields.size()) + ": the command ends after " + Count((fields.size())) +
                       " fields; expected sendir,MODULE:PORT,ID,FREQ,COUNT,OFFSET,on,off...";
        return result;
    }
    long long numbers[4] = {};
    // The numeric head fields by index, with the range each must keep and its name for the
    // message. numbers is filled in the same order: ID, frequency, count, offset. Reordering the
    // rows would change what numbers[1] to numbers[3] mean further down.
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
    // With 260 pairs or more there are at least 520 values, so the field named exists: index 6 +
    // 519 is value 520, the off value that completes pair 260.
    if (values / 2 >= 260) {
        result.error = at(6 + 519) + ": " + Count((values / 2)) +
                       " on/off pairs; the iTach takes fewer than 260";
        return result;
    }
    std::size_t offset = static_cast<std::size_t>(numbers[3]);
    // Values are counted from 1, on values being the odd ones. As the count of values is even, an
    // odd offset within it leaves at least one whole pair from there to the end, so the repeat
    // part cannot be empty when COUNT is above 1.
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
        // Converts carrier periods to microseconds, the unit of every IrSignal: 38 periods at
        // 38000 Hz are 1000 µs. The lower limit on the frequency rules out a division by zero.
        double us = static_cast<double>(periods) * 1e6 / code.signal.carrierHz;
        // With offset 3 the values 1 and 2 are sent once and the repeat part begins at value 3.
        // For COUNT 1 everything goes into the once part, and RepetitionText takes the empty
        // repeat part as the sign of that. Places stay in step because the once values come first
        // in either case.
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
    // Matches a line that is the key with a colon right behind it, so "name" does not match
    // "names:". The size is tested before the character at key.size() is read.
    auto value = [&](std::size_t i, std::string_view key, std::string_view& out) {
        std::string_view line = Trim(lines.lines[i]);
        if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ':')
            return false;
        out = Trim(line.substr(key.size() + 1));
        return true;
    };
    std::string_view v;
    // The two head lines must be the first two lines of the text. Blank lines and # comments are
    // skipped only from the third line on, by next().
    if (lines.lines.empty() || !value(0, "Filetype", v) || v != "IR signals file") {
        result.error = "line 1: expected \"Filetype: IR signals file\"";
        return result;
    }
    if (lines.lines.size() < 2 || !value(1, "Version", v) || v != "1") {
        result.error = "line 2: expected \"Version: 1\"";
        return result;
    }
    std::size_t i = 2;
    // Moves i to the next line that is neither blank nor a comment and leaves it there, without
    // consuming it. False means the text has ended.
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
        // Consumes one line with the given key, so the keys must come in the order of the calls
        // below. Afterwards i equals the number, from 1, of the line just read, which is why later
        // messages use i and not i + 1. The value is in v until the next call overwrites it.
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
        // One signal of another type ends the reading with an error; it is not skipped, and the
        // caller gets no telegram from the signals before it either.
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
        // The line has to be there to keep the order of keys, but its value is not looked at.
        if (!expect("duty_cycle")) return result;
        if (!expect("data")) return result;
        std::size_t line = i;
        std::size_t index = 0;
        for (std::string_view token : Split(v, ' ')) {
            // Two blanks in a row make an empty part, which neither counts as a value nor shifts
            // the numbering. The values carry no signs: pulse and space follow from the position
            // alone.
            if (token.empty()) continue;
            double us = 0;
            std::string where = At(line, ++index);
            if (!ReadDuration(token, where, us, result.error)) return result;
            code.signal.once.push_back(us);
            code.where.push_back(where);
        }
        // Reports the last value when there are too many, and value 1 when there are none, so that
        // a message never speaks of value 0.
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

// Works on a flat list of words, as line breaks carry no meaning here beyond comments and places
// in messages. Each pass of the outer loop takes one remote: pairs of key and value, then the raw
// codes, then the closing words. A file may hold several remotes, each with its own frequency and
// gap.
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
        // A line is a comment only when # is its very first character; after a blank it is read as
        // a word.
        if (!line.empty() && line.front() == '#') continue;
        std::size_t column = 0;
        for (std::size_t at = 0;;) {
            std::string_view word = NextWord(line, at);
            if (word.empty()) break;
            tokens.push_back({word, l + 1, ++column});
        }
    }
    std::size_t t = 0;
    // Takes an index past the last word too and then names the end of the text, so errors about
    // absent words can be reported with the same call.
    auto where = [&](std::size_t k) {
        if (k >= tokens.size()) return "line " + Count((lines.lines.size())) + ", the end";
        return "line " + Count((tokens[k].line)) + ", word " + Count((tokens[k].column));
    };
    // False past the end, so the grammar checks can look up to three words ahead without a bounds
    // test of their own.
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
        // Header entries are taken two words at a time up to "begin". A key not handled below is
        // passed over with its value.
        while (t < tokens.size() && !is(t, "begin")) {
            std::string_view key = tokens[t].text;
            if (t + 1 >= tokens.size()) {
                fail(t + 1, "expected the value of " + std::string(key));
                return result;
            }
            std::string_view value = tokens[t + 1].text;
            long long number = 0;
            if (key == "flags") {
                // Searches within the word, so flags joined in one word, such as
                // RAW_CODES|CONST_LENGTH, count as raw.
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
        // The gap has to be known before the codes are read, because it completes each code that
        // ends on a pulse.
        if (gap <= 0) {
            fail(t, "expected a gap, the final space of every code");
            return result;
        }
        t += 2;
        // At the end of the text is() is false and the loop is entered once more, where the test
        // for "name" reports the error. The loop therefore ends even when the closing words are
        // absent.
        while (!is(t, "end")) {
            if (!is(t, "name") || t + 1 >= tokens.size()) {
                fail(t, "expected \"name\" and a button name");
                return result;
            }
            ReadCode code;
            code.name = std::string(tokens[t + 1].text);
            code.signal.carrierHz = hz;
            // A frequency that is absent or 0 leaves the carrier unstated, and DecodeSignal then
            // implies it from the cell.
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
            // An odd count ends on a pulse: after three durations the gap is added as the fourth,
            // a space. An even count already ends on its own space and is left alone. The place
            // "gap" keeps the list of places as long as the durations.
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
        // Steps over "end raw_codes end remote", all four words checked just above, to where
        // another remote may begin.
        t += 4;
    }
    // Reached without codes when the text has no words or the raw sections are empty.
    if (result.codes.empty()) fail(0, "no raw code in the file");
    return result;
}

// ESPHome's time periods as its schema writes them: a number and a unit.
bool ReadTimePeriod(std::string_view text, double& microseconds) {
    struct Unit {
        std::string_view name;
        double scale;
    };
    // The order matters because the first matching ending decides: "us", "µs" and "ms" also end in
    // "s". Were "s" tried first, "25ms" would leave "25m" as its number and fail. The second entry
    // is µs spelled in UTF-8 bytes.
    constexpr Unit units[] = {{"us", 1}, {"\xC2\xB5s", 1}, {"ms", 1e3}, {"s", 1e6}, {"min", 60e6}};
    for (const Unit& unit : units) {
        if (!text.ends_with(unit.name)) continue;
        std::string_view number = Trim(text.substr(0, text.size() - unit.name.size()));
        double value = 0;
        // from_chars also accepts "nan", "inf" and negative numbers, which the tests below refuse.
        // The upper limit is one minute after scaling, so "1min" passes and "61s" does not.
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

// Scans line by line for the few keys it needs and is no general YAML parser: lines it does not
// know are ignored. A first pass collects the actions and their keys, and a second one checks that
// each action is complete and moves the durations.
FormatReading ReadEsphome(std::string_view text) {
    FormatReading result;
    Lines lines(text);
    std::string name;
    // Until the first action has been seen, keys such as times: or code: belong to something else
    // and are ignored. From then on they go to the latest action.
    bool open = false;
    // A mapping's keys come in any order, each once: the durations are put
    // into the repeat part once the action is read, if it has a times.
    struct Keys {
        std::size_t carrier = 0, times = 0, wait = 0, code = 0;  // lines, 0: not given
        std::size_t action = 0;
    };
    // Runs parallel to result.codes: both get one entry when an action begins, and the second pass
    // relies on equal indexes.
    std::vector<Keys> keys;
    // Notes the line of a key the first time and refuses it the second time. The line is stored
    // counted from 1, which leaves 0 free to mean that the key was not given.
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
            // The name is remembered until another replaces it, and an action takes the latest one
            // standing above it.
            name = std::string(Trim(line.substr(5)));
            // The size test is for a lone quotation mark, which is first and last character at
            // once and stays as it is.
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
                name = name.substr(1, name.size() - 2);
        } else if (line.starts_with("remote_transmitter.transmit_raw:")) {
            ReadCode code;
            code.name = name;
            // Set before a carrier has been read. This holds in the end because the second pass
            // refuses an action without carrier_frequency.
            code.carrierStated = true;
            result.codes.push_back(std::move(code));
            keys.emplace_back();
            keys.back().action = l + 1;
            open = true;
        } else if (open && line.starts_with("carrier_frequency:")) {
            if (!once(keys.back().carrier, l, "carrier_frequency")) return result;
            std::string_view v = Trim(line.substr(18));
            double scale = 1;
            // kHz must be tried before Hz, since it ends in Hz too: the other way round "38kHz"
            // would leave "38k", which is no number. A number without a unit is taken as Hz.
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
            if (error != std::errc() || end != v.data() + v.size() || !std::isfinite(hz) ||
                hz <= 0 || hz * scale > 1e6) {
                result.error = lineText + ": carrier_frequency " + Quoted(Trim(line.substr(18))) +
                               "; expected a carrier above 0 such as 38000Hz or 38kHz (0Hz "
                               "sends none)";
                return result;
            }
            result.codes.back().signal.carrierHz = hz * scale;
        } else if (open && line.starts_with("times:")) {
            if (!once(keys.back().times, l, "times")) return result;
            long long times = 0;
            if (!ReadInteger(Trim(line.substr(6)), times) || times < 1 || times > 1000) {
                result.error =
                    lineText + ": times " + Quoted(Trim(line.substr(6))) + "; expected 1 to 1000";
                return result;
            }
            result.codes.back().signal.times = static_cast<int>(times);
        } else if (open && line.starts_with("wait_time:")) {
            if (!once(keys.back().wait, l, "wait_time")) return result;
            double us = 0;
            if (!ReadTimePeriod(Trim(line.substr(10)), us)) {
                result.error = lineText + ": wait_time " + Quoted(Trim(line.substr(10))) +
                               "; expected a time with its unit, 0ms or more (0us, 25ms)";
                return result;
            }
            result.codes.back().signal.waitMicroseconds = us;
        } else if (open && line.starts_with("code:")) {
            if (!once(keys.back().code, l, "code")) return result;
            // The list may run over many lines: each value read where it stands.
            std::string_view rest = Trim(line.substr(5));
            if (!rest.starts_with("[")) {
                result.error = lineText + ": expected code: [pulse, -space, ...]";
                return result;
            }
            rest.remove_prefix(1);
            ReadCode& code = result.codes.back();
            std::size_t index = 0;
            // Runs over the lines of the list up to the one with the closing bracket. It advances
            // the same l as the outer loop, which therefore goes on after the list and does not
            // read its lines a second time.
            for (bool closed = false; !closed;) {
                std::size_t close = rest.find(']');
                closed = close != std::string_view::npos;
                std::string_view part = closed ? rest.substr(0, close) : rest;
                // Text behind the bracket, a comment included, is refused.
                if (closed && !Trim(rest.substr(close + 1)).empty()) {
                    result.error = "line " + Count(l + 1) + ": " +
                                   Quoted(Trim(rest.substr(close + 1))) +
                                   " after the code list's ]";
                    return result;
                }
                std::vector<std::string_view> tokens = Split(part, ',');
                for (std::size_t k = 0; k < tokens.size(); ++k) {
                    std::string_view token = Trim(tokens[k]);
                    // A line may end after a comma, and the list after its last value.
                    if (token.empty() && (k + 1 == tokens.size() || (closed && index == 0)))
                        continue;
                    // The index runs on from line to line, so whether a value is a pulse depends
                    // on its place in the whole list, while the line named is the one the value
                    // stands in.
                    std::string where = At(l + 1, ++index);
                    bool pulse = index % 2 == 1;
                    // Emptiness is tested first because front() of an empty view is undefined. An
                    // empty value in the middle, as in "560,,-560", is refused here: skipping it
                    // would swap pulses and spaces for the rest of the list.
                    if (token.empty() || (token.front() == '-') == pulse) {
                        result.error = where + ": " + Quoted(token) + "; expected " +
                                       (pulse ? "a pulse (positive)" : "a space (negative)");
                        return result;
                    }
                    if (token.front() == '-') token.remove_prefix(1);
                    double us = 0;
                    if (!ReadDuration(token, where, us, result.error)) return result;
                    code.signal.once.push_back(us);
                    code.where.push_back(std::move(where));
                }
                if (closed) break;
                if (l + 1 >= lines.lines.size()) {
                    // Names the line where the list was opened, which helps more than the end of
                    // the text.
                    result.error = "line " + Count(keys.back().code) +
                                   ": the code list is not closed by ] before the end";
                    return result;
                }
                rest = Trim(lines.lines[++l]);
            }
        }
    }
    if (result.codes.empty()) {
        result.error = "line 1: no remote_transmitter.transmit_raw action";
        return result;
    }
    for (std::size_t i = 0; i < result.codes.size(); ++i) {
        IrSignal& signal = result.codes[i].signal;
        const std::string action = "line " + Count(keys[i].action);
        if (signal.once.empty()) {
            result.error = action + ": a transmit_raw action without code";
            return result;
        }
        if (keys[i].carrier == 0) {
            result.error = action +
                           ": a transmit_raw action without carrier_frequency, which ESPHome "
                           "then sends with none (0Hz); expected one such as 38000Hz";
            return result;
        }
        if (keys[i].wait != 0 && keys[i].times == 0) {
            result.error = "line " + Count(keys[i].wait) + ": wait_time without times";
            return result;
        }
        // The presence of times: decides, even with the value 1. The once part is left empty, so
        // the durations keep their order and their places still fit. RepetitionText later tells by
        // the repeat part whether to speak of times and wait_time.
        if (keys[i].times != 0) signal.repeat = std::exchange(signal.once, {});
    }
    return result;
}

// One line of a CSV file: fields, quoted ones with "" for a quote.
bool CsvFields(std::string_view line, std::vector<std::string>& fields) {
    // Starts with one empty field and drops what an earlier row left behind, as the caller passes
    // the same vector for row after row.
    fields.assign(1, {});
    bool quoted = false, wasQuoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // Inside quotes a comma is plain text. A doubled quote stands for one quote and a single
        // one ends the quoted part, so "a ""b""" yields a "b".
        if (quoted) {
            if (c != '"') {
                fields.back() += c;
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == ',') {
            fields.emplace_back();
            wasQuoted = false;
        } else if (c == '"' && Trim(fields.back()).empty() && !wasQuoted) {
            fields.back().clear();
            quoted = wasQuoted = true;
        } else {
            fields.back() += c;
        }
    }
    // False when a quote is still open, so a quoted field cannot run over a line break.
    return !quoted;
}

// A codeset for the Bulk Import of Unfolded Circle's remotes: a header row
// naming key, format and code (other columns may stand beside them), then
// one row per code; only PRONTO rows carry a telegram.
FormatReading ReadUcremote(std::string_view text) {
    FormatReading result;
    Lines lines(text);
    std::vector<std::string> fields;
    std::size_t l = 0;
    while (l < lines.lines.size() && Trim(lines.lines[l]).empty()) ++l;
    if (l == lines.lines.size() || !CsvFields(lines.lines[l], fields)) {
        result.error =
            "line " + Count(l + 1) + ": expected the header " + std::string(UcremoteHeader);
        return result;
    }
    // The count of fields serves as "not found", being no valid index. Columns are matched without
    // regard to case, and other columns are allowed in between.
    std::size_t key = fields.size(), format = fields.size(), code = fields.size();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::string column = LowerAscii(Trim(fields[i]));
        if (column == "key") key = i;
        if (column == "format") format = i;
        if (column == "code") code = i;
    }
    if (key == fields.size() || format == fields.size() || code == fields.size()) {
        result.error = "line " + Count(l + 1) + ": expected the header " +
                       std::string(UcremoteHeader) + " (the columns key, format and code)";
        return result;
    }
    // Kept because fields is overwritten by each row. Only the comparison with this width makes
    // the three column indexes valid for a row.
    const std::size_t width = fields.size();
    for (++l; l < lines.lines.size(); ++l) {
        const std::string lineText = "line " + Count(l + 1);
        if (Trim(lines.lines[l]).empty()) continue;
        if (!CsvFields(lines.lines[l], fields)) {
            result.error = lineText + ": a quoted field is not closed on its line";
            return result;
        }
        if (fields.size() != width) {
            result.error = lineText + ": " + Count(fields.size()) + " fields, expected " +
                           Count(width) + " as in the header";
            return result;
        }
        if (!EqualsNoCase(Trim(fields[format]), "PRONTO")) {
            result.error = lineText + ": key " + Quoted(fields[key]) + " has the format " +
                           Quoted(fields[format]) + "; only PRONTO codes carry a telegram";
            return result;
        }
        ProntoParse parse = ParseProntoCode(fields[code]);
        if (parse.error) {
            result.error = lineText + ", " + parse.error.message;
            return result;
        }
        ReadCode read;
        read.name = std::string(Trim(fields[key]));
        // The timings are filled in for users of the signal, but DecodeSignal goes by the Pronto
        // text kept below whenever it is not empty.
        read.signal = SignalOfPronto(parse.code);
        read.carrierStated = true;
        read.pronto = fields[code];
        read.prontoWhere = lineText;
        // One place per burst word, numbered as in the Pronto code itself, where the header words
        // come before the first burst.
        for (std::size_t i = 0; i < parse.code.bursts.size(); ++i) {
            read.where.push_back(lineText + ", word " +
                                 DecimalText(FirstBurstWord + static_cast<long long>(i)));
        }
        result.codes.push_back(std::move(read));
    }
    // The loop leaves l at the number of lines, which counted from 1 is the last line.
    if (result.codes.empty()) result.error = "line " + Count(l) + ": no code in the codeset";
    return result;
}

// The first line names the columns key, format and code.
bool IsUcremoteHeader(std::string_view text) {
    std::string_view first = Trim(text.substr(0, text.find('\n')));
    std::vector<std::string> fields;
    if (!CsvFields(first, fields)) return false;
    int found = 0;
    for (const std::string& field : fields) {
        std::string column = LowerAscii(Trim(field));
        // Each condition adds 0 or 1, so 3 stands for the three columns in whatever order they
        // come.
        found += column == "key" || column == "format" || column == "code";
    }
    return found == 3;
}

}  // namespace

// Goes from the narrowest signs to the widest: fixed beginnings, then the header row, then words
// found anywhere in the text. What matches nothing is taken as Pronto, whose reader then reports
// what is wrong with it.
IrFormat DetectIrFormat(std::string_view text) {
    std::string_view start = Trim(text);
    if (start.starts_with("sendir")) return IrFormat::GlobalCache;
    // A packet that begins with 0x26 and a repeat byte below 16 gives "Jg" as its first two base64
    // digits. With a larger repeat byte the second digit differs, and the prefix or a stated
    // format has to tell the form.
    if (start.starts_with("b64:") || start.starts_with("Jg")) return IrFormat::Broadlink;
    if (start.starts_with("Filetype:")) return IrFormat::Flipper;
    // ReadRaw would accept a bare digit at the start too, but Pronto text also begins with digits,
    // so only the plus tells raw.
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
    // Pronto has no reader here: DecodeCodeText handles it before calling, and a direct call gets
    // this error and no codes.
    return {{}, "Pronto codes are read by DecodeTelegramCode"};
}

namespace {

constexpr double DefaultCarrierPeriod = 0x6D * ProntoClockMicroseconds;

// "value 1-8" for two places that differ in their last number only.
std::string PlaceRange(const std::string& first, const std::string& last) {
    // digits ends up where the trailing number begins: 5 for "byte 12".
    std::size_t digits = first.size();
    while (digits > 0 && first[digits - 1] >= '0' && first[digits - 1] <= '9') --digits;
    std::size_t lastDigits = last.size();
    while (lastDigits > 0 && last[lastDigits - 1] >= '0' && last[lastDigits - 1] <= '9')
        --lastDigits;
    // Shortens only when everything before the last number is the same and ends in a blank: "byte
    // 5" and "byte 12" become "bytes 5-12". Places in different lines fail the comparison, and
    // "gap" has no trailing number, so those are joined by "to".
    if (digits == lastDigits && digits < first.size() && digits >= 2 &&
        first.compare(0, digits, last, 0, digits) == 0 && first[digits - 1] == ' ') {
        // "value 1" and "value 8": "values 1-8".
        return first.substr(0, digits - 1) + "s " + first.substr(digits) + "-" +
               last.substr(digits);
    }
    return first + " to " + last;
}

std::string Microseconds(double us) { return DecimalText(std::llround(us)) + " \xC2\xB5s"; }

}  // namespace

// Turns the durations into carrier periods, measures cell and mark excess, fits the durations to
// whole burst words and has ReadTelegrams find the telegrams in them. After that it rebuilds the
// code this telegram would have and compares the received durations with it. On failure the error
// is set both in the result and in its reading.
SignalReading DecodeSignal(const ReadCode& code) {
    SignalReading result;
    TelegramReading& reading = result.reading;
    if (!code.pronto.empty()) {
        // Pronto text in another form: read as Pronto, placed in its form.
        reading = DecodeTelegramCode(code.pronto);
        if (reading.error) {
            // The place inside the Pronto text is put behind the line of the form, so the reader
            // of the message finds the row first and then the word.
            reading.error.where = code.prontoWhere + ", " + reading.error.where;
            result.error = code.prontoWhere + ": " + reading.error.message;
        }
        result.copies = reading.copies;
        // The Pronto reading measures in carrier periods; the length of one period turns its
        // values into the microseconds this struct promises.
        const double period = reading.pronto.frequency * ProntoClockMicroseconds;
        result.cellMicroseconds = reading.timing.cell * period;
        result.cellOff = reading.timing.cell / CellLength - 1;
        result.markExcessMicroseconds = reading.timing.markExcess * period;
        return result;
    }

    const IrSignal& signal = code.signal;
    std::vector<double> us = signal.once;
    // Both parts are read as one run of durations, once part first, the same order as code.where.
    // An index into us is therefore an index into the places too.
    us.insert(us.end(), signal.repeat.begin(), signal.repeat.end());
    auto where = [&code](std::size_t index) {
        return index < code.where.size() ? code.where[index] : std::string("the end");
    };
    // Returns a copy of the result as it stands, so the cell measurements made before the failure
    // still reach the caller.
    auto fail = [&](CodeProblem problem, const std::string& message) {
        reading.error = {problem, 0, 0, message, {}};
        result.error = message;
        return result;
    };

    // The carrier: as stated, or 38 periods of the cell found in the durations.
    const bool stated = code.carrierStated && signal.carrierHz > 0;
    double period = DefaultCarrierPeriod;
    if (stated) {
        period = 1e6 / signal.carrierHz;
    } else {
        result.carrierImplied = true;
        // First measurement, in microseconds, made only to find the carrier. It expects a cell of
        // 38 periods at the default frequency, which is about 999 µs.
        TimingFit fit = MeasureTiming(us, CellLength * DefaultCarrierPeriod);
        result.cellMicroseconds = fit.cell;
        result.cellOff = fit.cell / (CellLength * DefaultCarrierPeriod) - 1;
        // The frequency word follows from the cell: 1030 µs divided by 38 clock units is about
        // 112.4, so the word is 112, or 0x70, near 37 kHz. The range is tested while the value is
        // still a long long, before it is narrowed to 16 bits.
        long long word = std::llround(fit.cell / (CellLength * ProntoClockMicroseconds));
        if (word < LowestImpliedFrequencyWord || word > HighestImpliedFrequencyWord) {
            const double low = CellLength * LowestImpliedFrequencyWord * ProntoClockMicroseconds;
            const double high = CellLength * HighestImpliedFrequencyWord * ProntoClockMicroseconds;
            return fail(CodeProblem::CellOff,
                        "a cell lasts " + Microseconds(fit.cell) + ", " + Percent(result.cellOff) +
                            " off 38 periods of 38.03 kHz; where the form states no carrier, "
                            "expected " +
                            Microseconds(low) + " to " + Microseconds(high) +
                            " (38 periods of frequency words 0062 to 007C, about 12 % either "
                            "way)");
        }
        period = static_cast<double>(word) * ProntoClockMicroseconds;
    }
    // For a stated 38000 Hz the period is about 109.08 clock units, which rounds to 109, the word
    // 006D. The clamp keeps an extreme carrier within 16 bits and above 0, so the period computed
    // from it is never 0.
    long long wordValue = std::llround(period / ProntoClockMicroseconds);
    const auto frequencyWord =
        static_cast<std::uint16_t>(std::clamp<long long>(wordValue, 1, 0xFFFF));
    // From here on the period is that of the rounded word, not of the exact carrier. The durations
    // are thus counted in the same periods that the reported Pronto code states.
    period = frequencyWord * ProntoClockMicroseconds;

    std::vector<double> periods;
    periods.reserve(us.size());
    for (double d : us) periods.push_back(d / period);
    // Second measurement, now in periods, as the grid and the comparison below need it.
    reading.timing = MeasureTiming(periods, CellLength);
    const TimingFit& fit = reading.timing;
    // With an implied carrier the values of the first measurement stay. Measured against a word
    // derived from the cell itself, the deviation would come out near zero and say nothing.
    if (stated) {
        result.cellMicroseconds = fit.cell * period;
        result.cellOff = fit.cell / CellLength - 1;
    }
    result.markExcessMicroseconds = fit.markExcess * period;
    // Left out for an implied carrier, whose cell was already held to the range of permitted
    // frequency words.
    if (stated && std::abs(result.cellOff) > CellTolerance) {
        return fail(CodeProblem::CellOff, "a cell lasts " + Microseconds(result.cellMicroseconds) +
                                              ", " + Percent(result.cellOff) +
                                              " off 38 periods of the carrier (" +
                                              Microseconds(CellLength * period) + " at " +
                                              DecimalText(std::llround(1e6 / period)) +
                                              " Hz); expected within " + Percent(CellTolerance));
    }

    // Gives the durations as whole burst words with the measured cell and mark excess taken out.
    // The words must match us index by index, as the comparison further down uses one index for
    // both.
    std::vector<std::uint16_t> words = GridBursts(periods, fit);
    ReadTelegrams(words, true, where, reading);
    result.copies = reading.copies;
    if (reading.error) {
        result.error = reading.error.message;
        return result;
    }

    // The Pronto words of one copy, as the rest of decode shows a code.
    reading.pronto.format = 0;
    reading.pronto.frequency = frequencyWord;
    // What encode would write for the telegram just read, built as text and parsed back. It serves
    // as the yardstick for the comparison and is not what the result reports as its code.
    ProntoCode ours =
        ParseProntoCode(BuildProntoCodeOfFrames(TelegramFrames(reading.telegram), reading.variant,
                                                false, "0000 " + WordText(frequencyWord)))
            .code;
    const TelegramFrame& trailer = reading.frames.back();
    // One copy runs from the first word to the end of the last frame. The minimum keeps the range
    // within the words that were received.
    const auto oneCopy = static_cast<std::ptrdiff_t>(
        std::min(words.size(), trailer.firstBurst + static_cast<std::size_t>(trailer.words)));
    reading.pronto.bursts.assign(words.begin(), words.begin() + oneCopy);
    // Pronto counts bursts in pairs, so a copy that ends on a pulse gets a closing space of 26
    // cells, 988 periods. Without it the division by two below would lose the last pulse.
    if (reading.pronto.bursts.size() % 2 == 1) reading.pronto.bursts.push_back(LongestFinalSpace);
    const auto pairs = static_cast<std::uint16_t>(reading.pronto.bursts.size() / 2);
    // Sent again: as Pronto says it, the pairs in the second count word.
    reading.repetition = !signal.repeat.empty() || reading.copies > 1;
    // The pairs go into one count word and the other is 0, which is how ProntoRepetitionText tells
    // which of the two to name.
    reading.pronto.onceCount = reading.repetition ? 0 : pairs;
    reading.pronto.repeatCount = reading.repetition ? pairs : 0;

    // How far each duration is from the code this telegram makes, copy by
    // copy, and where the timings first differ from encode's.
    const std::vector<std::uint16_t>& nominal = ours.bursts;
    // With an even count the last duration is a space, whose length says nothing about the
    // telegram, and it is left out of the comparison. With an odd count this is one past the end,
    // so nothing is left out.
    const std::size_t last =
        us.size() % 2 == 0 ? us.size() - 1 : us.size();  // the open final space
    std::size_t differs = std::string::npos;
    // Copies of another length than encode's (NG's closing pair after a
    // Standard trailer) are compared as far as the first goes.
    const std::size_t all = nominal.size() * static_cast<std::size_t>(reading.copies);
    // The received durations may be one short of whole copies, as a signal can lack its final
    // space: three copies of 20 words fit 60 durations or 59.
    const bool aligned = us.size() == all || us.size() + 1 == all;
    const std::size_t compared = aligned ? us.size() : std::min(us.size(), nominal.size());
    for (std::size_t i = 0; i < compared; ++i) {
        // The index wraps round, so every copy is held against the same nominal code.
        const std::uint16_t want = nominal[i % nominal.size()];
        if (differs == std::string::npos && i != last && words[i] != want) differs = i;
        if (i == last) continue;
        // The nominal length is scaled to the measured cell, so a sender that is slow throughout
        // does not show as an error in each duration. With a cell of 39 periods a nominal 76
        // becomes 78, and a measured 80.34 is then 3 % off.
        const double expected = want * fit.cell / CellLength;
        const double off = (periods[i] - expected) / expected;
        // The first of those that look alike to 0.1 %.
        if (std::abs(off) > std::abs(result.worstOff) + 0.001 || result.worstWhere.empty()) {
            result.worstOff = off;
            result.worstMicroseconds = us[i];
            result.worstExpected = expected * period;
            result.worstWhere = where(i);
        }
    }
    // All that could be compared agreed, but the lengths differ, so the first difference is the
    // word right after the compared part.
    if (differs == std::string::npos && !aligned) differs = compared;
    // Given as a word number of the Pronto code; 0 means no difference.
    reading.differentWord =
        differs == std::string::npos ? 0 : FirstBurstWord + static_cast<int>(differs);
    return result;
}

DecodedText DecodeCodeText(std::string_view text, std::optional<IrFormat> format) {
    DecodedText result;
    result.format = format ? *format : DetectIrFormat(text);
    if (result.format == IrFormat::Pronto) {
        DecodedCode one;
        one.code.pronto = std::string(Trim(text));
        // Pronto text goes straight to its decoder. A failure is stored with the code, in
        // signal.error, while result.error stays empty because it is kept for forms whose text
        // could not be read.
        one.signal.reading = DecodeTelegramCode(one.code.pronto);
        const TelegramReading& reading = one.signal.reading;
        one.signal.error = reading.error ? reading.error.message : std::string();
        one.signal.copies = reading.copies;
        const double period = reading.pronto.frequency * ProntoClockMicroseconds;
        one.signal.cellMicroseconds = reading.timing.cell * period;
        one.signal.cellOff = reading.timing.cell / CellLength - 1;
        one.signal.markExcessMicroseconds = reading.timing.markExcess * period;
        result.codes.push_back(std::move(one));
        return result;
    }
    FormatReading read = ReadIrFormat(result.format, text);
    result.error = std::move(read.error);
    // One mistake in the text refuses all of it, even the codes read before that place.
    if (!result.error.empty()) return result;
    for (ReadCode& code : read.codes) {
        DecodedCode one{std::move(code), {}};
        // Decodes from one.code because the element of the loop has been moved from. A code that
        // fails to decode keeps its own error, and the ones after it are still decoded.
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

// Keeps two counts apart: how often the sender transmits the code, from the form, and how many
// telegrams one transmission holds, from the decoding.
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
            // ReadGlobalCache leaves the repeat part empty just for COUNT 1. Otherwise OFFSET is
            // recovered as the size of the once part plus 1: two values sent once mean offset 3.
            // COUNT includes the first sending, so COUNT 3 reads as "2 times more".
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
            // The repeat part is filled when the action had times:, so an action with times: 1 is
            // still described with its times and its wait.
            if (sent.repeat.empty()) return "no repeat: sent once; " + holds;
            std::string wait = sent.waitMicroseconds < 0
                                   ? "no wait_time (ESPHome waits 25 ms)"
                                   : "wait_time " + Microseconds(sent.waitMicroseconds);
            return "repeat: times: " + DecimalText(sent.times) + ", " + wait + ": sent " +
                   DecimalText(sent.times) + " times; " + holds;
        }
    }
    // Reached only for a value outside the enumeration, as each format returns above.
    return holds;
}

std::string FramePlaces(const TelegramFrame& frame, const BurstPlace& where) {
    // Both ends are included: a frame at burst 10 with 4 words covers 10 to 13. The frame must
    // hold at least one word, or the last place would come before the first.
    return PlaceRange(where(frame.firstBurst),
                      where(frame.firstBurst + static_cast<std::size_t>(frame.words) - 1));
}

}  // namespace lumitel
