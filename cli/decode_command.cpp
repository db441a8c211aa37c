/*
 * Turns code text into a report of the telegram it carries, as labelled text lines or one JSON
 * object per code. RunDecode checks the format name, gathers inputs from the arguments or standard
 * input, and settles the format of each. It decodes Pronto codes itself and hands other forms to
 * DecodeOther, where one input may hold several codes. Both paths wrap a TelegramReading in a
 * CodeView, which carries the form's own wording for places and repetition, so PrintText and
 * JsonOf serve both. Problems go to standard error as well as into the report.
 */
#include "batch/message.h"
#include "cli/commands.h"

#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/encode_command.h"
#include "cli/text.h"
#include "pronto/code_reading.h"
#include "pronto/ir_formats.h"
#include "reference/command_model.h"
#include "telegram/composition.h"
#include "telegram/eis_catalogue.h"
#include "telegram/group_address.h"
#include "telegram/text_encoding.h"

namespace lumitel::cli {

namespace {

using Json = nlohmann::ordered_json;

// Filled by the option parser or by PrintDecodedCode. An empty codes list sends InputsFrom to
// standard input.
struct DecodeArguments {
    bool twoLevel = false;
    bool json = false;
    std::string format = "auto";
    std::vector<std::string> codes;
};

struct Input {
    std::string text;
    std::string where;  // "line 3", "code 2", or empty for a lone argument
};

// A decoded code as a form shows it: its places, its repetition.
struct CodeView {
    // Keeps a reference, so the reading must outlive the view. The defaults suit a plain Pronto
    // code; DecodeOther overrides them for the other forms.
    explicit CodeView(const TelegramReading& read) : reading(read) {}
    const TelegramReading& reading;
    // Turns a burst index, counted from 0, into a place in the form's own terms. Places hands it
    // to FramePlaces, and PrintText calls it for the first difference from encode.
    BurstPlace where = ProntoWordPlace;
    bool words = true;   // the form's places are Pronto words
    bool pronto = true;  // the form holds Pronto text, so encode's are words
    std::string repetition;
    bool carrierImplied = false;
    std::string form;  // the form's name, for what it does not state
};

std::string Places(const CodeView& view, const TelegramFrame& frame) {
    // The range includes its last word: firstWord 5 with 4 words reads "words 5-8".
    if (view.words) {
        return "words " + std::to_string(frame.firstWord) + "-" +
               std::to_string(frame.firstWord + frame.words - 1);
    }
    return FramePlaces(frame, view.where);
}

std::string FrameLine(const CodeView& view, std::size_t index) {
    const TelegramFrame& frame = view.reading.frames[index];
    // Frames are stored from 0 but named from 1.
    int number = static_cast<int>(index) + 1;
    std::string line = ByteText(frame.value) + " " + std::string(FrameRoleName(number)) + ", " +
                       Places(view, frame);
    // The first frame carries the size code in its low four bits: a value of 0x93 gives 3. A bit
    // count of 0 marks a code that stands for no single size.
    if (number == 1) {
        int sizeCode = frame.value & 0x0F;
        int bits = BitsForSizeCode(sizeCode);
        line += ": size code " + std::to_string(sizeCode) +
                (bits != 0 ? ", " + std::to_string(bits) + " bits"
                           : ", a size other than 1, 2, 4, 8, 16 bits");
    }
    if (frame.ngFixed) line += " (NG fixed text)";
    return line;
}

// PrintText calls this with a frequency word other than 0. For an implied carrier the text says
// that the cell gave it, so that nobody takes it for something the code states.
std::string CarrierLine(const CodeView& view) {
    const ProntoCode& code = view.reading.pronto;
    std::string line = FixedText(CarrierKilohertz(code.frequency), 3) + " kHz";
    line += view.carrierImplied
                ? " implied by the cell, as " + view.form + " states none (frequency word " +
                      WordText(code.frequency) + ")"
                : " (frequency word " + WordText(code.frequency) + ")";
    return line + ", a cell of " + std::to_string(CellLength) + " periods lasts " +
           FixedText(PeriodsToMilliseconds(CellLength, code.frequency), 3) + " ms";
}

// What the receiver did to bursts and spaces: "bursts 100 µs longer, spaces 100 µs shorter".
std::string ExcessText(double excess, int decimals, const std::string& unit) {
    // The sign picks the words and the amount is shown without it: -100 in µs gives "bursts 100 µs
    // shorter, spaces 100 µs longer". An excess of 0 takes the "longer" wording.
    const std::string amount = FixedText(std::abs(excess), decimals) + " " + unit;
    return excess < 0 ? "bursts " + amount + " shorter, spaces " + amount + " longer"
                      : "bursts " + amount + " longer, spaces " + amount + " shorter";
}

// The timing line of a Pronto code that is not encode's own: the cell and
// mark excess measured and taken out.
std::string ProntoTimingLine(const TelegramReading& reading) {
    // The offset is relative to CellLength: with 38 periods as the nominal cell, a measured 39.9
    // gives (39.9 / 38 - 1) * 100, shown as 5.0 %. A shorter cell gives a negative figure.
    const TimingFit& fit = reading.timing;
    return "a cell lasts " + FixedText(fit.cell, 1) + " periods (" +
           FixedText((fit.cell / CellLength - 1) * 100, 1) + " % off 38; at most " +
           FixedText(CellTolerance * 100, 0) + " %); " + ExcessText(fit.markExcess, 1, "periods");
}

// A code that failed still gets the frames its reading holds, then the error line, and nothing
// after it. gaDual goes on to the address formatting, where the callers pass 1 for two levels.
void PrintText(std::ostream& out, const CodeView& view, int gaDual) {
    const TelegramReading& reading = view.reading;
    const ProntoCode& code = reading.pronto;
    // After a framing problem the carrier is still shown; after other errors it is left out, as it
    // is for a frequency word of 0. JsonOf applies the same test.
    bool pronto = !reading.error || IsFramingProblem(reading.error.problem);
    if (pronto && code.frequency != 0) out << "carrier:       " << CarrierLine(view) << '\n';
    // Repetition and variant describe a complete telegram, so a failed reading has neither line.
    if (!reading.error) {
        out << "repetition:    " << view.repetition << '\n';
        bool ng = reading.variant == ProntoVariant::Ng;
        out << "variant:       " << (ng ? "NG (gaps of 5 cells)" : "Standard (gaps of 3 cells)")
            << '\n';
    }
    for (std::size_t i = 0; i < reading.frames.size(); ++i) {
        out << "frame " << i + 1 << ":       " << FrameLine(view, i) << '\n';
    }
    if (reading.error) {
        out << "error:         " << reading.error.message << '\n';
        return;
    }
    const Telegram& telegram = reading.telegram;
    // The word too: bit 15, which only out-of-range input sets, is sent but never shown.
    out << "group address: " << FormatGroupAddress(telegram.groupAddress, gaDual) << " (word "
        << WordText(telegram.groupAddress) << ")\n";
    // The summary and the "no offered type" line both need a bit count, so they are skipped when
    // this one is 0.
    if (telegram.bits != 0) {
        out << "bits:          " << telegram.bits << '\n';
    } else {
        out << "bits:          unknown: size code 0 stands for every size but 1, 2, 4, 8, 16\n";
    }
    out << "data:          [" << WordText(telegram.data) << "]\n";
    if (telegram.bits != 0) out << "summary:       " << FormatSummary(telegram, gaDual) << '\n';

    std::vector<MeaningGroup> groups = MeaningGroups(telegram);
    for (const MeaningGroup& group : groups) {
        out << "meaning:       " << MeaningText(group) << " for " << group.types << " ("
            << group.typed << ")\n";
    }
    if (groups.empty() && telegram.bits != 0) {
        out << "meaning:       no offered type has " << telegram.bits << " bits\n";
    }
    const char* what = view.pronto ? "words" : "timings";
    // differentWord is 0 when encode makes the same code, and otherwise the number of the first
    // word that differs.
    if (reading.differentWord == 0) {
        // Words before FirstBurstWord have no burst index, so a difference there is named by its
        // word number even in a timing form.
        out << "encode:        makes the same " << what << '\n';
    } else if (view.words || reading.differentWord < FirstBurstWord) {
        out << "encode:        makes other " << what << ", from word " << reading.differentWord
            << " on\n";
    } else {
        // The subtraction gives the index that where expects: a difference at FirstBurstWord
        // itself asks for place 0.
        out << "encode:        makes other " << what << ", from "
            << view.where(static_cast<std::size_t>(reading.differentWord - FirstBurstWord))
            << " on\n";
    }
}

// Keys come out in the order they are set here, as Json is the ordered type. A failed code lacks
// the telegram's keys, since the error branch returns early; in a good one, values that are not
// known are null.
Json JsonOf(const std::string& text, const CodeView& view, int gaDual) {
    const TelegramReading& reading = view.reading;
    Json json;
    json["code"] = text;
    json["valid"] = !reading.error;
    const ProntoCode& code = reading.pronto;
    bool pronto = !reading.error || IsFramingProblem(reading.error.problem);
    if (pronto && code.frequency != 0) {
        // A braced list made of pairs that start with a string becomes an object, while the two
        // plain numbers of counts below become an array.
        json["carrier"] = {
            {"frequencyWord", WordText(code.frequency)},
            {"kHz", CarrierKilohertz(code.frequency)},
            {"cellMs", PeriodsToMilliseconds(CellLength, code.frequency)},
        };
        json["counts"] = {code.onceCount, code.repeatCount};
    }
    if (!reading.error) {
        json["repetition"] = reading.repetition;
        json["repetitionText"] = view.repetition;
        json["copies"] = reading.copies;
        json["variant"] = reading.variant == ProntoVariant::Ng ? "ng" : "standard";
    }
    // Set even when no frame was read, so "frames" is an array for failed codes too.
    Json frames = Json::array();
    for (std::size_t i = 0; i < reading.frames.size(); ++i) {
        const TelegramFrame& frame = reading.frames[i];
        Json entry = {
            {"frame", i + 1},
            {"role", FrameRoleName(static_cast<int>(i) + 1)},
            {"value", frame.value},
            {"hex", ByteText(frame.value)},
        };
        // Word numbers fit where the form itself is words; for the other forms the place is one
        // text in the form's terms.
        if (view.words) {
            entry["firstWord"] = frame.firstWord;
            entry["words"] = frame.words;
        } else {
            entry["where"] = Places(view, frame);
        }
        entry["ngFixed"] = frame.ngFixed;
        // Start and length are counted in carrier periods, so the code's frequency is needed to
        // turn them into time.
        entry["startMs"] = PeriodsToMilliseconds(static_cast<double>(frame.start), code.frequency);
        entry["lengthMs"] =
            PeriodsToMilliseconds(static_cast<double>(frame.length), code.frequency);
        frames.push_back(entry);
    }
    json["frames"] = frames;
    if (reading.error) {
        Json error = {{"problem", CodeProblemName(reading.error.problem)}};
        if (view.words) {
            error["word"] = reading.error.word;
        } else {
            // An empty place becomes null, as does frame number 0 below: frames count from 1, so 0
            // stands for no frame.
            error["where"] = reading.error.where.empty() ? Json() : Json(reading.error.where);
        }
        error["frame"] = reading.error.frame == 0 ? Json() : Json(reading.error.frame);
        error["message"] = reading.error.message;
        json["error"] = error;
        return json;
    }
    const Telegram& telegram = reading.telegram;
    json["groupAddress"] = FormatGroupAddress(telegram.groupAddress, gaDual);
    // The plain word goes along with the formatted address because the formatted one does not show
    // bit 15.
    json["groupAddressWord"] = telegram.groupAddress;
    json["sizeCode"] = reading.sizeCode;
    json["bits"] = telegram.bits != 0 ? Json(telegram.bits) : Json();
    json["data"] = WordText(telegram.data);
    json["summary"] = telegram.bits != 0 ? Json(FormatSummary(telegram, gaDual)) : Json();
    Json meanings = Json::array();
    for (const TypedReading& typed : ReadTelegramValue(telegram)) {
        const ValueReading& value = typed.reading;
        // A type whose conversion is Ignored is still listed, but with null as its value.
        meanings.push_back({
            {"type", TypeCodeText(typed.type->code)},
            {"text", Windows1252ToUtf8(EisTypeText(typed.type->textId, TextLanguage::English))},
            {"unit", UnitText(typed.type->code)},
            {"conversion", ValueConversionName(value.conversion)},
            {"value", value.conversion == ValueConversion::Ignored ? Json() : Json(value.value)},
            {"valueText", value.valueText.empty() ? Json() : Json(value.valueText)},
        });
    }
    json["meanings"] = meanings;
    json["sameAsEncode"] = reading.differentWord == 0;
    json["differentWord"] = reading.differentWord == 0 ? Json() : Json(reading.differentWord);
    return json;
}

// Writes status only when it reads standard input, so the caller must start it at Read.
std::vector<Input> InputsFrom(const DecodeArguments& args, InputStatus& status) {
    std::vector<Input> inputs;
    if (!args.codes.empty()) {
        for (std::size_t i = 0; i < args.codes.size(); ++i) {
            // A lone argument needs no place in messages, so where stays empty for it; of two, the
            // second is "code 2".
            inputs.push_back(
                {args.codes[i], args.codes.size() > 1 ? "code " + std::to_string(i + 1) : ""});
        }
        return inputs;
    }
    InputBytes read = ReadInput("-", MaxTextInputBytes);
    status = read.status;
    if (status != InputStatus::Read) return inputs;
    const std::string* all = &read.bytes;
    std::optional<IrFormat> forced = IrFormatOfName(args.format);
    // Told here from the whole input, to choose between one document and separate lines. Unless a
    // format is forced, RunDecode tells it again for each input, so the lines may differ in form.
    IrFormat seen = forced ? *forced : DetectIrFormat(*all);
    if (IsDocumentFormat(seen)) {
        inputs.push_back({*all, ""});
        return inputs;
    }
    std::string_view rest = *all;
    for (std::size_t line = 1; !rest.empty(); ++line) {
        // When the last line has no line break, end is npos: the first substr takes all that is
        // left, and rest becomes empty, which ends the loop.
        std::size_t end = rest.find('\n');
        std::string_view text = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (text.find_first_not_of(" \t\r\v\f") == std::string_view::npos) continue;
        inputs.push_back({std::string(text), "line " + std::to_string(line)});
    }
    return inputs;
}

std::string SignalLine(const SignalReading& signal, const std::string& form) {
    // cellOff is a fraction, so 0.05 is shown as 5.0 %.
    std::string line = "a cell lasts " + FixedText(signal.cellMicroseconds, 1) + " µs (" +
                       FixedText(signal.cellOff * 100, 1) + " % off ";
    // Without a stated carrier the cell is compared with 38 periods of 38.03 kHz, about 999 µs,
    // and the limit named is 12 % in place of CellTolerance.
    if (signal.carrierImplied) {
        line += "38 periods of 38.03 kHz; " + form + " states no carrier: at most 12 %)";
    } else {
        line += "38 carrier periods; at most " + FixedText(CellTolerance * 100, 0) + " %)";
    }
    line += "; " + ExcessText(signal.markExcessMicroseconds, 0, "µs");
    // With no worst duration to name, the whole clause is left out.
    if (!signal.worstWhere.empty()) {
        line += "; worst duration: " + signal.worstWhere + ", " +
                FixedText(signal.worstMicroseconds, 0) + " µs for " +
                FixedText(signal.worstExpected, 0) + " µs (" + FixedText(signal.worstOff * 100, 1) +
                " %)";
    }
    return line;
}

// Returns 1 when the text or one of its codes fails, else 0. first is shared with RunDecode: while
// it is true, no blank line is put before the next block of text output.
int DecodeOther(const Input& input, IrFormat format, const DecodeArguments& args, bool& first) {
    int gaDual = args.twoLevel ? 1 : 0;
    std::string where = input.where.empty() ? "" : input.where + ": ";
    std::string name(IrFormatName(format));
    DecodedText read = DecodeCodeText(input.text, format);
    // The text as a whole could not be read, so there are no codes to walk: one report stands for
    // the whole input and ends the call.
    if (!read.error.empty()) {
        Message(std::cerr) << "lumitel-cli decode: " << where << name << ": " << read.error;
        if (args.json) {
            Json json;
            json["code"] = input.text;
            json["format"] = name;
            json["valid"] = false;
            json["error"] = {{"problem", "bad-" + name}, {"message", read.error}};
            // The replace handler puts a replacement character where bytes are not valid UTF-8;
            // the library's default handler would throw on them.
            std::cout << json.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
        } else {
            if (!first) std::cout << '\n';
            std::cout << "format:        " << name << "\nerror:         " << read.error << '\n';
        }
        first = false;
        return 1;
    }
    int exitCode = 0;
    for (const DecodedCode& decoded : read.codes) {
        const ReadCode& code = decoded.code;
        const SignalReading& signal = decoded.signal;
        std::string label = name + (code.name.empty() ? "" : " code " + code.name);
        // One failed code sets the result but does not end the loop; its own report is still
        // printed and the codes after it are read.
        if (!signal.error.empty()) {
            exitCode = 1;
            Message(std::cerr) << "lumitel-cli decode: " << where << label << ": " << signal.error;
        }
        const bool prontoText = !code.pronto.empty();
        // signal and code refer into read, which outlasts the loop, so the view and the lambda
        // below may hold references to them.
        CodeView view(signal.reading);
        view.words = false;
        view.pronto = prontoText;
        view.form = name;
        view.carrierImplied = signal.carrierImplied;
        view.repetition = RepetitionText(format, code, signal);
        // For Pronto text inside another form, the place is that text's own place plus the word.
        // Otherwise the index picks an entry of where, and one past the last entry reads "the
        // end", as when encode's code is longer.
        view.where = [&code, prontoText](std::size_t index) {
            if (prontoText) return code.prontoWhere + ", " + ProntoWordPlace(index);
            return index < code.where.size() ? code.where[index] : std::string("the end");
        };
        if (args.json) {
            // JsonOf gives the keys common to both paths, and the lines below add what the form
            // itself tells. For a good code copies is set twice: the signal's count replaces the
            // reading's but keeps its position in the object.
            Json json = JsonOf(input.text, view, gaDual);
            json["format"] = name;
            json["name"] = code.name;
            json["cellUs"] = signal.cellMicroseconds;
            json["cellOffPercent"] = signal.cellOff * 100;
            json["markExcessUs"] = signal.markExcessMicroseconds;
            json["carrierImplied"] = signal.carrierImplied;
            json["worstOffPercent"] = signal.worstOff * 100;
            json["worstWhere"] = signal.worstWhere;
            json["copies"] = signal.copies;
            // With no repeat part the signal counts as sent once, whatever times holds.
            json["sent"] = code.signal.repeat.empty() ? 1 : code.signal.times;
            // A negative wait gives no key at all, not a null.
            if (code.signal.waitMicroseconds >= 0) json["waitUs"] = code.signal.waitMicroseconds;
            std::cout << json.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
            continue;
        }
        if (!first) std::cout << '\n';
        first = false;
        std::cout << "format:        " << label << '\n';
        // Pronto text whose words match encode's needs no timing line; it is printed when they
        // differ or the reading failed. It counts in periods, while the timing forms below count
        // in µs.
        if (prontoText) {
            if (signal.reading.differentWord != 0 || signal.reading.error)
                std::cout << "timing:        " << ProntoTimingLine(signal.reading) << '\n';
        } else if (signal.cellMicroseconds > 0) {
            // Needs a measured cell, so a cell of 0 prints no line.
            std::cout << "timing:        " << SignalLine(signal, name) << '\n';
        }
        if (signal.error.empty() && signal.copies > 1)
            std::cout << "telegrams:     " << signal.copies << ", the same\n";
        PrintText(std::cout, view, gaDual);
    }
    return exitCode;
}

// Returns 0 when the inputs were read well, 1 for bad input data, and 2 for a wrong format name or
// unreadable standard input. A bad code does not stop the loop, so the codes after it are still
// reported.
int RunDecode(const DecodeArguments& args) {
    // Checked before InputsFrom, so a wrong name ends the run without waiting for standard input.
    std::optional<IrFormat> forced = IrFormatOfName(args.format);
    if (!forced && args.format != "auto") {
        Message(std::cerr) << "lumitel-cli decode: --format '" << args.format
                           << "': expected auto, " << IrFormatList();
        return 2;
    }
    InputStatus status = InputStatus::Read;
    std::vector<Input> inputs = InputsFrom(args, status);
    if (status != InputStatus::Read) {
        Message(std::cerr) << "lumitel-cli decode: "
                           << InputProblemText("-", status, MaxTextInputBytes);
        // Too much input counts as bad data; input that cannot be read counts with the usage
        // errors.
        return status == InputStatus::TooLarge ? 1 : 2;
    }
    int gaDual = args.twoLevel ? 1 : 0;
    int exitCode = 0;
    // Made before the first report and alive until the return, so that signs such as µ show
    // properly on a Windows console.
    Utf8Console console;
    bool headers = inputs.size() > 1;
    bool first = true;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        Input& input = inputs[i];
        // Settled per input, so one run may mix Pronto codes with other forms when no format is
        // forced.
        IrFormat format = forced ? *forced : DetectIrFormat(input.text);
        if (format != IrFormat::Pronto) {
            if (headers && !args.json) {
                if (!first) std::cout << '\n';
                std::cout << input.where << ":\n";
                // The header line was just printed, so DecodeOther must not put a blank line
                // between it and the first code. DecodeOther sets first back to false once it has
                // printed text.
                first = true;
            }
            // max keeps a 1 from an earlier input when this one is good.
            exitCode = std::max(exitCode, DecodeOther(input, format, args, first));
            continue;
        }
        // A line from standard input may still end in CR, as InputsFrom splits at LF alone. The
        // trimmed text is also what the JSON shows as "code".
        input.text = std::string(Trim(input.text));
        TelegramReading reading = DecodeTelegramCode(input.text);
        if (reading.error) {
            exitCode = 1;
            Message(std::cerr) << "lumitel-cli decode: "
                               << (input.where.empty() ? "" : input.where + ": ")
                               << reading.error.message;
        }
        // The view refers to reading, which lives until the end of this pass of the loop. Its
        // other defaults already fit Pronto, so just the repetition is set.
        CodeView view(reading);
        view.repetition = ProntoRepetitionText(reading);
        if (args.json) {
            // Codes come from outside: bytes that are no UTF-8 must not stop the output.
            std::cout << JsonOf(input.text, view, gaDual)
                             .dump(-1, ' ', false, Json::error_handler_t::replace)
                      << '\n';
            continue;
        }
        if (!first) std::cout << '\n';
        first = false;
        if (headers) std::cout << input.where << ":\n";
        const TimingFit& fit = reading.timing;
        // With pairs at 0 the fit has nothing to report. A cell of exactly CellLength and no mark
        // excess is the nominal timing and needs no line either.
        const bool measured = fit.pairs != 0 && (fit.cell != CellLength || fit.markExcess != 0);
        // An off-nominal code also goes without the line when its words match encode's, unless its
        // framing failed.
        if (measured && (reading.differentWord != 0 || IsFramingProblem(reading.error.problem)))
            std::cout << "timing:        " << ProntoTimingLine(reading) << '\n';
        PrintText(std::cout, view, gaDual);
    }
    return exitCode;
}

}  // namespace

// Leaves the format at auto and goes through RunDecode, so the output and exit code are those of
// the command. With one code given, standard input is not read and no header is printed.
int PrintDecodedCode(const std::string& code, bool json, bool twoLevel) {
    DecodeArguments args;
    args.json = json;
    args.twoLevel = twoLevel;
    args.codes = {code};
    return RunDecode(args);
}

// The parser writes into args after this function has returned, so the callback's copy of the
// shared pointer keeps them alive. exitCode is held by reference and must outlive the parsing.
void AddDecodeCommand(CLI::App& app, int& exitCode) {
    auto args = std::make_shared<DecodeArguments>();
    CLI::App* decode =
        app.add_subcommand("decode", "Read codes of every form back into the telegrams they send");
    decode->add_flag("--two-level", args->twoLevel,
                     "Show group addresses in two levels (GADual non-zero)");
    decode->add_flag("--json", args->json, "Print one JSON object per code, one per line");
    decode->add_option("--format", args->format,
                       "auto (default: told from the text), " + IrFormatList());
    std::vector<std::string> formats{"auto"};
    for (const std::string& name : FormatNames()) formats.push_back(name);
    // get_option looks the option up by name, so this must come after add_option. The parser turns
    // down a name outside the list before the callback runs.
    decode->get_option("--format")->check(reference::Choices(formats));
    // The name has no dashes, which makes this a positional argument, and the vector lets it take
    // several codes.
    decode->add_option("CODE", args->codes,
                       "Codes, each as one argument (quoted); none: one per line on stdin (a "
                       "lircd.conf, Flipper file, ESPHome YAML or codeset: the whole input)");
    decode->footer(
        "Codes in other forms than Pronto are read as timings, by the same rules. The cell (38 "
        "carrier periods) is measured from the code and may be 8.5 % off the carrier it states; "
        "raw and Broadlink state none, so the cell gives it (898 to 1137 us, frequency words "
        "0062 to 007C). What bursts are longer than whole cells (spaces shorter) is taken out; "
        "then every edge must lie within 0.45 cell of the grid from its frame's start. Gaps of "
        "3 (Standard) or 5 (NG) cells, at least 8 after the trailer; NG's closing pair may be "
        "followed by any pause; the last space of a timing form may be of any length or "
        "missing; telegrams one after another are copies and must be the same. The cell, what "
        "bursts were longer, the worst duration and the repetition in the form's own terms are "
        "reported.");
    // Runs during parsing, once decode is on the command line and its arguments have passed their
    // checks; the caller finds the result in exitCode.
    decode->callback([args, &exitCode] { exitCode = RunDecode(*args); });
}

}  // namespace lumitel::cli
