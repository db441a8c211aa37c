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

std::string FrameLine(const TelegramReading& reading, std::size_t index) {
    const TelegramFrame& frame = reading.frames[index];
    int number = static_cast<int>(index) + 1;
    std::string line = ByteText(frame.value) + " " + std::string(FrameRoleName(number)) +
                       ", words " + std::to_string(frame.firstWord) + "-" +
                       std::to_string(frame.firstWord + frame.words - 1);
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

void PrintText(std::ostream& out, const TelegramReading& reading, int gaDual) {
    const ProntoCode& code = reading.pronto;
    bool pronto = !reading.error || IsFramingProblem(reading.error.problem);
    if (pronto) {
        out << "carrier:       " << FixedText(CarrierKilohertz(code.frequency), 3)
            << " kHz (frequency word " << WordText(code.frequency) << "), a cell of " << CellLength
            << " periods lasts " << FixedText(PeriodsToMilliseconds(CellLength, code.frequency), 3)
            << " ms\n";
    }
    if (!reading.error) {
        if (reading.repetition) {
            out << "repetition:    on, " << code.repeatCount
                << " burst pairs in word 4, repeated while the key is held\n";
        } else {
            out << "repetition:    off, " << code.onceCount
                << " burst pairs in word 3, sent once\n";
        }
        bool ng = reading.variant == ProntoVariant::Ng;
        out << "variant:       " << (ng ? "NG (gaps of 5 cells)" : "Standard (gaps of 3 cells)")
            << '\n';
    }
    for (std::size_t i = 0; i < reading.frames.size(); ++i) {
        out << "frame " << i + 1 << ":       " << FrameLine(reading, i) << '\n';
    }
    if (reading.error) {
        out << "error:         " << reading.error.message << '\n';
        return;
    }
    const Telegram& telegram = reading.telegram;
    // The word too: bit 15, which only out-of-range input sets, is sent but never shown.
    out << "group address: " << FormatGroupAddress(telegram.groupAddress, gaDual) << " (word "
        << WordText(telegram.groupAddress) << ")\n";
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
    if (reading.differentWord == 0) {
        out << "encode:        makes the same words\n";
    } else {
        out << "encode:        makes other words, from word " << reading.differentWord << " on\n";
    }
}

Json JsonOf(const Input& input, const TelegramReading& reading, int gaDual) {
    Json json;
    json["code"] = input.text;
    json["valid"] = !reading.error;
    const ProntoCode& code = reading.pronto;
    bool pronto = !reading.error || IsFramingProblem(reading.error.problem);
    if (pronto) {
        json["carrier"] = {
            {"frequencyWord", WordText(code.frequency)},
            {"kHz", CarrierKilohertz(code.frequency)},
            {"cellMs", PeriodsToMilliseconds(CellLength, code.frequency)},
        };
        json["counts"] = {code.onceCount, code.repeatCount};
    }
    if (!reading.error) {
        json["repetition"] = reading.repetition;
        json["variant"] = reading.variant == ProntoVariant::Ng ? "ng" : "standard";
    }
    Json frames = Json::array();
    for (std::size_t i = 0; i < reading.frames.size(); ++i) {
        const TelegramFrame& frame = reading.frames[i];
        frames.push_back({
            {"frame", i + 1},
            {"role", FrameRoleName(static_cast<int>(i) + 1)},
            {"value", frame.value},
            {"hex", ByteText(frame.value)},
            {"firstWord", frame.firstWord},
            {"words", frame.words},
            {"ngFixed", frame.ngFixed},
            {"startMs", PeriodsToMilliseconds(static_cast<double>(frame.start), code.frequency)},
            {"lengthMs", PeriodsToMilliseconds(static_cast<double>(frame.length), code.frequency)},
        });
    }
    json["frames"] = frames;
    if (reading.error) {
        json["error"] = {
            {"problem", CodeProblemName(reading.error.problem)},
            {"word", reading.error.word},
            {"frame", reading.error.frame == 0 ? Json() : Json(reading.error.frame)},
            {"message", reading.error.message},
        };
        return json;
    }
    const Telegram& telegram = reading.telegram;
    json["groupAddress"] = FormatGroupAddress(telegram.groupAddress, gaDual);
    json["groupAddressWord"] = telegram.groupAddress;
    json["sizeCode"] = reading.sizeCode;
    json["bits"] = telegram.bits != 0 ? Json(telegram.bits) : Json();
    json["data"] = WordText(telegram.data);
    json["summary"] = telegram.bits != 0 ? Json(FormatSummary(telegram, gaDual)) : Json();
    Json meanings = Json::array();
    for (const TypedReading& typed : ReadTelegramValue(telegram)) {
        const ValueReading& value = typed.reading;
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

std::vector<Input> InputsFrom(const DecodeArguments& args, InputStatus& status) {
    std::vector<Input> inputs;
    if (!args.codes.empty()) {
        for (std::size_t i = 0; i < args.codes.size(); ++i) {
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
    IrFormat seen = forced ? *forced : DetectIrFormat(*all);
    if (IsDocumentFormat(seen)) {
        inputs.push_back({*all, ""});
        return inputs;
    }
    std::string_view rest = *all;
    for (std::size_t line = 1; !rest.empty(); ++line) {
        std::size_t end = rest.find('\n');
        std::string_view text = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (text.find_first_not_of(" \t\r\v\f") == std::string_view::npos) continue;
        inputs.push_back({std::string(text), "line " + std::to_string(line)});
    }
    return inputs;
}

std::string SignalLine(const SignalReading& signal) {
    std::string line = "a cell lasts " + FixedText(signal.cellMicroseconds, 1) + " µs (" +
                       FixedText(signal.cellOff * 100, 1) +
                       " % off 38 carrier periods; at most 5 %)";
    if (!signal.worstWhere.empty()) {
        line += "; worst duration: " + signal.worstWhere + ", " +
                FixedText(signal.worstMicroseconds, 0) + " µs for " +
                FixedText(signal.worstExpected, 0) + " µs (" + FixedText(signal.worstOff * 100, 1) +
                " %)";
    }
    return line;
}

int DecodeOther(const Input& input, IrFormat format, const DecodeArguments& args, bool& first) {
    int gaDual = args.twoLevel ? 1 : 0;
    std::string where = input.where.empty() ? "" : input.where + ": ";
    std::string name(IrFormatName(format));
    FormatReading read = ReadIrFormat(format, input.text);
    if (!read.error.empty()) {
        Message(std::cerr) << "lumitel-cli decode: " << where << name << ": " << read.error;
        if (args.json) {
            Json json;
            json["code"] = input.text;
            json["format"] = name;
            json["valid"] = false;
            json["error"] = {{"problem", "bad-" + name}, {"message", read.error}};
            std::cout << json.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
        } else {
            if (!first) std::cout << '\n';
            std::cout << "format:        " << name << "\nerror:         " << read.error << '\n';
        }
        first = false;
        return 1;
    }
    int exitCode = 0;
    for (const ReadCode& code : read.codes) {
        SignalReading signal = DecodeSignal(code);
        std::string label = name + (code.name.empty() ? "" : " code " + code.name);
        if (!signal.error.empty()) {
            exitCode = 1;
            Message(std::cerr) << "lumitel-cli decode: " << where << label << ": " << signal.error;
        }
        if (args.json) {
            Json json = JsonOf({input.text, input.where}, signal.reading, gaDual);
            json["format"] = name;
            json["name"] = code.name;
            json["valid"] = signal.error.empty();
            json["cellUs"] = signal.cellMicroseconds;
            json["cellOffPercent"] = signal.cellOff * 100;
            json["worstOffPercent"] = signal.worstOff * 100;
            json["worstWhere"] = signal.worstWhere;
            json["copies"] = signal.copies;
            if (!signal.error.empty()) json["error"]["message"] = signal.error;
            std::cout << json.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
            continue;
        }
        if (!first) std::cout << '\n';
        first = false;
        std::cout << "format:        " << label << '\n';
        if (signal.error.empty() || signal.reading.error) {
            std::cout << "timing:        " << SignalLine(signal) << '\n';
        }
        if (signal.copies > 1) std::cout << "telegrams:     " << signal.copies << ", the same\n";
        if (code.signal.times > 1) {
            std::cout << "sent:          the repeat part " << code.signal.times << " times\n";
        }
        if (!signal.error.empty() && !signal.reading.error) {
            std::cout << "error:         " << signal.error << '\n';
            continue;
        }
        PrintText(std::cout, signal.reading, gaDual);
    }
    return exitCode;
}

int RunDecode(const DecodeArguments& args) {
    std::optional<IrFormat> forced = IrFormatOfName(args.format);
    if (!forced && args.format != "auto") {
        Message(std::cerr)
            << "lumitel-cli decode: --format '" << args.format
            << "': expected auto, pronto, raw, lirc, globalcache, broadlink, flipper or "
               "esphome";
        return 2;
    }
    InputStatus status = InputStatus::Read;
    std::vector<Input> inputs = InputsFrom(args, status);
    if (status != InputStatus::Read) {
        Message(std::cerr) << "lumitel-cli decode: "
                           << InputProblemText("-", status, MaxTextInputBytes);
        return status == InputStatus::TooLarge ? 1 : 2;
    }
    int gaDual = args.twoLevel ? 1 : 0;
    int exitCode = 0;
    Utf8Console console;
    bool headers = inputs.size() > 1;
    bool first = true;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        Input& input = inputs[i];
        IrFormat format = forced ? *forced : DetectIrFormat(input.text);
        if (format != IrFormat::Pronto) {
            if (headers && !args.json) {
                if (!first) std::cout << '\n';
                std::cout << input.where << ":\n";
                first = true;
            }
            exitCode = std::max(exitCode, DecodeOther(input, format, args, first));
            continue;
        }
        input.text = std::string(Trim(input.text));
        TelegramReading reading = DecodeTelegramCode(input.text);
        if (reading.error) {
            exitCode = 1;
            Message(std::cerr) << "lumitel-cli decode: "
                               << (input.where.empty() ? "" : input.where + ": ")
                               << reading.error.message;
        }
        if (args.json) {
            // Codes come from outside: bytes that are no UTF-8 must not stop the output.
            std::cout << JsonOf(input, reading, gaDual)
                             .dump(-1, ' ', false, Json::error_handler_t::replace)
                      << '\n';
            continue;
        }
        if (!first) std::cout << '\n';
        first = false;
        if (headers) std::cout << input.where << ":\n";
        PrintText(std::cout, reading, gaDual);
    }
    return exitCode;
}

}  // namespace

int PrintDecodedCode(const std::string& code, bool json, bool twoLevel) {
    DecodeArguments args;
    args.json = json;
    args.twoLevel = twoLevel;
    args.codes = {code};
    return RunDecode(args);
}

void AddDecodeCommand(CLI::App& app, int& exitCode) {
    auto args = std::make_shared<DecodeArguments>();
    CLI::App* decode =
        app.add_subcommand("decode", "Read Pronto codes back into the telegrams they send");
    decode->add_flag("--two-level", args->twoLevel,
                     "Show group addresses in two levels (GADual non-zero)");
    decode->add_flag("--json", args->json, "Print one JSON object per code, one per line");
    decode->add_option("--format", args->format,
                       "auto (default: told from the text), pronto, raw, lirc, globalcache, "
                       "broadlink, flipper or esphome");
    std::vector<std::string> formats{"auto"};
    for (const std::string& name : FormatNames()) formats.push_back(name);
    decode->get_option("--format")->check(reference::Choices(formats));
    decode->add_option("CODE", args->codes,
                       "Codes, each as one argument (quoted); none: one per line on stdin (a "
                       "lircd.conf, Flipper file or ESPHome YAML: the whole input)");
    decode->footer(
        "Codes in other forms than Pronto are read as timings. Tolerance: the cell is measured "
        "from the code and may be 5 % off 38 carrier periods (or of 38.03 kHz where the format "
        "has no carrier); every edge must lie within 0.45 cell of the cell grid from its "
        "frame's start, so each duration may be 10 % off (runs of up to 4 cells; longer ones "
        "0.45 cell). The worst duration is reported.");
    decode->callback([args, &exitCode] { exitCode = RunDecode(*args); });
}

}  // namespace lumitel::cli
