/*
 * Lists the buttons of a CCF file and puts Pronto codes into them, one at a time or from a CSV. A
 * file is loaded and read into a tree of devices, panels and buttons; changes are planned against
 * that unchanged tree, applied together to the file's bytes, and written to a new file that is
 * read back before it gets its name. Single and batch changes share the steps from code text to
 * words, from path to button and from patched bytes to checked output. The tree and the original
 * bytes must stay alive and unchanged until the changes are applied, and the report on them comes
 * last because new objects get their offsets only then.
 */
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "batch/message.h"
#include "batch/telegram_rows.h"
#include "ccf/ccf_file.h"
#include "ccf/ccf_patch.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/encode_command.h"
#include "files/output_file.h"
#include "csv/csv.h"
#include "pronto/code_assembly.h"
#include "pronto/code_reading.h"
#include "telegram/composition.h"
#include "telegram/group_address.h"
#include "telegram/text_format.h"

namespace lumitel::cli {

namespace {

using Json = nlohmann::ordered_json;
using ccf::CcfFile;

// The separator goes before a word only once there is text, so there is no blank at either end and
// an empty list gives an empty text.
std::string WordsText(const std::vector<std::uint16_t>& words) {
    std::string text;
    for (std::uint16_t word : words) {
        if (!text.empty()) text += ' ';
        text += WordText(word);
    }
    return text;
}

// Reads and checks a file; the error names the file.
std::optional<CcfFile> LoadCcf(const std::string& path, std::string& bytes, std::string& error,
                               int& exitCode) {
    // Nothing larger fits any remote: refused before it is read whole.
    InputBytes read = ReadInput(path, ccf::LargestPublishedMemory);
    // Asked before the general failure below because it has its own exit code: a file that is too
    // large counts as bad content (1), one that cannot be read as a bad argument (2).
    if (read.status == InputStatus::TooLarge) {
        error = InputProblemText(path, read.status, ccf::LargestPublishedMemory) +
                " (no Pronto's memory holds more)";
        exitCode = 1;
        return std::nullopt;
    }
    if (read.status != InputStatus::Read) {
        error = InputProblemText(path, read.status, 0);
        exitCode = 2;
        return std::nullopt;
    }
    // The bytes go into the caller's string before they are read, because the index and
    // ApplyChanges later need exactly the bytes this tree came from.
    bytes = std::move(read.bytes);
    ccf::ReadResult result = ccf::ReadCcf(bytes);
    // A failed read falls through and returns the empty optional with error and exit code set. On
    // success neither is touched, so callers start exitCode at 0.
    if (!result.file) {
        error = path + ": " + result.error;
        exitCode = 1;
    }
    return std::move(result.file);
}

// An IR action shows its code and an alias its target's path; other kinds show their raw p1 and
// p2. The IR object is used without a null check, so p2 of an IR action must be the offset of an
// object that the file's tree holds.
std::string ActionText(const CcfFile& file, const ccf::Action& action) {
    std::string text(ccf::ActionTypeName(action.type));
    if (action.type == ccf::IrCode) {
        const ccf::IrObject* ir = file.Ir(action.p2);
        return text + " at " + HexText(action.p2) + ": " + WordsText(ir->words);
    }
    if (action.type == ccf::AliasButton) {
        // An alias whose p2 matches no button drops to the last line and shows its raw numbers, so
        // the listing still gives something to look it up by.
        if (std::optional<std::size_t> target = file.ButtonAt(action.p2)) {
            return text + " " + ccf::ButtonPathText(file, *target);
        }
    }
    return text + " (p1 " + HexText(action.p1) + ", p2 " + HexText(action.p2) + ")";
}

std::string LayoutText(const CcfFile& file) {
    const ccf::Layout& layout = *file.layout;
    // The expected place depends on the layout: 64 with timers, 60 without. A timer layout with
    // its attributes at 60 therefore gets "; attributes at 60, as Tonto saves them", while the
    // same offset in a layout without timers adds nothing.
    const bool ownPlace = file.attributesOffset == (layout.timers ? 64U : 60U);
    return HexText(layout.capability) + " (" + std::string(layout.models) + "; " +
           (layout.colour ? "colour" : "gray") + (layout.timers ? ", timers" : "") +
           (layout.udb ? ", UDB" : "") +
           (ownPlace ? ""
                     : "; attributes at " + std::to_string(file.attributesOffset) +
                           ", as Tonto saves them") +
           ")";
}

// Builds the tree from the inside out: a list is filled completely, then moved into the object
// that owns it. Devices hold indices into file.panels, and panels hold indices into file.buttons,
// so p and b are positions in the whole file and not within their parent. The ordered JSON type
// keeps the keys in the order written here.
Json ListJson(const CcfFile& file) {
    Json devices = Json::array();
    for (const ccf::Device& device : file.devices) {
        Json panels = Json::array();
        for (std::size_t p : device.panels) {
            const ccf::Panel& panel = file.panels[p];
            Json buttons = Json::array();
            for (std::size_t b : panel.buttons) {
                const ccf::Button& button = file.buttons[b];
                Json actions = Json::array();
                for (const ccf::Action& action : button.actions) {
                    Json item{{"type", action.type},
                              {"kind", ccf::ActionTypeName(action.type)},
                              {"offset", action.offset},
                              {"p1", action.p1},
                              {"p2", action.p2}};
                    // Only IR actions get a "code" key and only aliases a "target" key. A target
                    // that is not found is written as null, so a reader can tell a dangling alias
                    // from an action of another kind.
                    if (action.type == ccf::IrCode) {
                        item["code"] = WordsText(file.Ir(action.p2)->words);
                    } else if (action.type == ccf::AliasButton) {
                        std::optional<std::size_t> target = file.ButtonAt(action.p2);
                        item["target"] =
                            target ? Json(ccf::ButtonPathText(file, *target)) : Json(nullptr);
                    }
                    actions.push_back(std::move(item));
                }
                buttons.push_back({{"name", ccf::NameText(button.name)},
                                   {"path", ccf::ButtonPathText(file, b)},
                                   {"offset", button.offset},
                                   {"actions", std::move(actions)}});
            }
            panels.push_back({{"name", ccf::NameText(panel.name)},
                              {"hidden", panel.hidden},
                              {"offset", panel.offset},
                              {"buttons", std::move(buttons)}});
        }
        devices.push_back({{"kind", ccf::DeviceKindName(device.kind)},
                           {"name", ccf::NameText(device.name)},
                           {"offset", device.offset},
                           {"panels", std::move(panels)}});
    }
    return Json{{"capability", file.layout->capability},
                {"models", file.layout->models},
                {"colour", file.layout->colour},
                {"timers", file.layout->timers},
                {"udb", file.layout->udb},
                {"attributes_offset", file.attributesOffset},
                {"size", file.length},
                {"memory_limit", ccf::MemoryLimit(*file.layout)},
                {"devices", std::move(devices)}};
}

struct ListArguments {
    std::string file;
    bool json = false;
};

// Both forms are built as one string from the same tree and then written as bytes, so line ends
// stay plain LF on Windows as well.
int RunList(const ListArguments& args) {
    std::string bytes, error;
    int exitCode = 0;
    std::optional<CcfFile> file = LoadCcf(args.file, bytes, error, exitCode);
    if (!file) {
        Message(std::cerr) << "lumitel-cli ccf list: " << error;
        return exitCode;
    }
    std::string out;
    if (args.json) {
        out = ListJson(*file).dump(2) + '\n';
    } else {
        out = "capability " + LayoutText(*file) + ", " + std::to_string(file->length) + " bytes\n";
        for (const ccf::Device& device : file->devices) {
            out += std::string(ccf::DeviceKindName(device.kind)) + " " +
                   ccf::NameText(device.name) + "\n";
            for (std::size_t p : device.panels) {
                const ccf::Panel& panel = file->panels[p];
                out += "  panel " + ccf::NameText(panel.name) + (panel.hidden ? " (hidden)" : "") +
                       "\n";
                for (std::size_t b : panel.buttons) {
                    const ccf::Button& button = file->buttons[b];
                    out += "    button " + ccf::ButtonPathText(*file, b) + "\n";
                    for (std::size_t a = 0; a < button.actions.size(); ++a) {
                        // Numbered from 1 because that is how --action counts: the entry at index
                        // 2 is listed as 3 and is changed with --action 3.
                        out += "      " + std::to_string(a + 1) + " " +
                               ActionText(*file, button.actions[a]) + "\n";
                    }
                }
            }
        }
    }
    WriteBinaryStdout(out);
    return 0;
}

// The code's words: a Pronto code checked strictly, or one made from a telegram.
std::optional<std::vector<std::uint16_t>> CodeWords(const std::string& code, std::string& error) {
    ProntoParse parse = ParseProntoCode(code);
    if (parse.error) {
        error = "the code is not a Pronto code: " + parse.error.message;
        return std::nullopt;
    }
    // The four header words come first and the bursts follow, the order in which a Pronto code is
    // written out. A code with 72 burst words thus gives 76 words in all.
    std::vector<std::uint16_t> words{parse.code.format, parse.code.frequency, parse.code.onceCount,
                                     parse.code.repeatCount};
    words.insert(words.end(), parse.code.bursts.begin(), parse.code.bursts.end());
    return words;
}

// The code of a telegram; `warning` says which address it sends when the
// typed one is beyond its fields.
std::optional<std::string> TelegramCode(const std::string& groupAddress, const RowTelegram& row,
                                        const std::string& value, const CodeSettings& settings,
                                        std::string& error, std::string& warning) {
    // The telegram is composed even when the typed address overflows, because the warning has to
    // quote the address that results. An overflow is no failure: the code is still made, and the
    // caller decides how to print the warning.
    ComposedTelegram composed = ComposeTelegram(groupAddress, value, row.type, settings.gaDual);
    warning.clear();
    if (std::string overflow = GroupAddressOverflow(groupAddress); !overflow.empty()) {
        warning = AddressOverflowText(groupAddress, overflow, composed.telegram.groupAddress,
                                      settings.gaDual);
    }
    // A type without value bits leaves nothing to send and is refused. The warning may be set by
    // then too; both callers test the result first and print only the error.
    if (composed.telegram.bits == 0) {
        error = "type " + std::string(row.typeText) + " has no value bits; no code";
        return std::nullopt;
    }
    return BuildProntoCode(composed.telegram, row.variant, row.repetition, settings.header);
}

// The one button a path names.
std::optional<std::size_t> OneButton(const ccf::PatchIndex& index, const std::string& text,
                                     std::string& error) {
    // The error is meaningful only when nothing is returned. Names in a file need not be unique,
    // so a path can match none, one or several buttons, and just the single match is accepted.
    const CcfFile& file = index.File();
    std::optional<ccf::ButtonPath> path = ccf::ParseButtonPath(text, error);
    if (!path) return std::nullopt;
    std::vector<std::size_t> found = index.Find(*path);
    if (found.size() == 1) return found[0];
    if (found.empty()) {
        error = "no button " + text + " in the file (ccf list shows the paths)";
    } else {
        error = std::to_string(found.size()) + " buttons are called " + text + " (at";
        // Buttons with the same path cannot be told apart by name, so the message gives their
        // offsets, which ccf list --json shows too (there in decimal).
        for (std::size_t b : found) error += " " + HexText(file.buttons[b].offset);
        error += "); names must single out one button";
    }
    return std::nullopt;
}

// Describes a change using names from the original tree. Call it after ApplyChanges: for an
// appended object irOffset is filled in only there, and before that the text would give a wrong
// place.
std::string ChangeText(const CcfFile& file, const ccf::Change& change) {
    std::string text = ccf::ButtonPathText(file, change.named) + ": ";
    if (change.button != change.named) {
        text += "alias followed to " + ccf::ButtonPathText(file, change.button) + "; ";
    }
    // inPlace holds a size, so any value but 0 means the old object was overwritten and irOffset
    // is its existing place.
    text += std::to_string(change.words.size()) + " words " +
            (change.inPlace != 0 ? "written over the IR object at " : "in a new IR object at ") +
            HexText(change.irOffset);
    std::string others;
    for (std::size_t b : change.changed) {
        // Only the named button is left out, since it opens the line. A followed alias's target is
        // in the list again, because its code changes as well: for an alias X to Y the text has
        // "alias followed to" Y and later Y among the buttons that change.
        if (b == change.named) continue;
        others += (others.empty() ? "" : ", ") + ccf::ButtonPathText(file, b);
    }
    if (!others.empty()) text += "; these buttons change with it: " + others;
    return text;
}

// OUT names a new file: never standard output, never one that is there.
// The file is checked as it lies on the disk, and that needs a file.
std::optional<int> RefusedOutput(const std::string& command, const std::string& path) {
    // Returns the exit code to end with, or nothing when the run may go on. This early test spares
    // the work of planning; it cannot hold the name free, so the writer checks again when it gives
    // the file its name.
    if (path == "-") {
        Message(std::cerr)
            << command
            << ": OUT is '-', but a CCF file is binary and is checked after writing, so it "
               "is never written to standard output (write ./- for a file named -)";
        return 2;
    }
    if (files::PathExists(path)) {
        Message(std::cerr) << command << ": '" << path
                           << "' exists already; the output is always a new file";
        return 2;
    }
    return std::nullopt;
}

// Writes bytes that have passed VerifyPatch to a temporary file beside
// OUT, reads that back (the same bytes: the same check holds), and only
// then gives it its name, which must still be free.
int WriteChecked(const std::string& command, const std::string& path, const std::string& after) {
    // Existing::Keep makes the writer leave alone a file that has taken the name since
    // RefusedOutput looked; that comes back as Exists. The callback gets the temporary file's path
    // and accepts it with an empty string; other text is the reason for rejecting it.
    files::OutputOutcome out =
        files::WriteOutputFile(path, after, files::Existing::Keep, [&](const std::string& temporary) {
            // The expected size is also the read limit, so a file that came out longer is not read
            // whole. Whatever status results, only Read goes on to the comparison.
            InputBytes back = ReadInput(temporary, after.size());
            if (back.status != InputStatus::Read) return std::string("it cannot be read");
            return back.bytes == after ? std::string() : std::string("other bytes");
        });
    switch (out.result) {
        case files::OutputResult::Written:
            return 0;
        case files::OutputResult::Exists:
            Message(std::cerr)
                << command << ": '" << path
                << "' exists already (it appeared while this ran); the output is always a "
                   "new file, nothing written";
            return 2;
        case files::OutputResult::CheckFailed:
            Message(std::cerr) << command << ": '" << path << "' did not read back as written ("
                               << out.why << "); nothing written";
            return 1;
        // Leaves the switch for the shared message below. There is no default case, so a compiler
        // that warns about unhandled enum values will point here when a result is added.
        case files::OutputResult::Failed:
            break;
    }
    Message(std::cerr) << command << ": cannot write '" << path << "' (" << out.why
                       << "); nothing written";
    return 1;
}

// The report of a file that is written and checked; when standard output
// fails, the file still stands, and the message says both.
int Report(const std::string& command, const std::string& path, const std::string& report) {
    std::cout << report;
    // Output may sit in a buffer after the insertion above, so a full disk or closed pipe may show
    // only at the flush. Success is decided here and not at the insertion.
    if (FlushStdout()) return 0;
    Message(std::cerr)
        << command << ": '" << path
        << "' is written and checked, but the report could not be written to standard "
           "output";
    return 1;
}

// code is optional so that an empty --code still counts as given, and telegram holds its three
// values in the order address, type, value. action stays 0 when the option is absent, which
// PlanChange takes as "the button's one IR or alias action".
struct SetArguments {
    EncodeOptions options;
    std::string in, out, button;
    std::optional<std::string> code;
    std::vector<std::string> telegram;
    int action = 0;
    bool followAlias = false;
};

int RunSet(const SetArguments& args) {
    const std::string command = "lumitel-cli ccf set";
    auto fail = [&](int code, const std::string& what) {
        Message(std::cerr) << command << ": " << what;
        return code;
    };
    // The first test refuses both sources and neither: the two sides are equal when both are true
    // or both false. A code with two telegram values would pass it (true against false), so the
    // second test refuses a telegram that is begun but not complete.
    if (args.code.has_value() == (args.telegram.size() == 3) ||
        (!args.telegram.empty() && args.telegram.size() != 3)) {
        return fail(2, "give either --code TEXT or GROUP_ADDRESS TYPE VALUE");
    }
    std::string error;
    std::optional<CodeSettings> settings = ResolveCodeSettings(args.options, error);
    if (!settings) return fail(2, error);
    std::string code;
    if (args.code) {
        code = *args.code;
    } else {
        // The telegram as a row of its own, read by the same rules.
        const std::vector<std::string> fields{args.telegram[1]};
        RowHeader typeOnly;
        typeOnly.at[static_cast<std::size_t>(RowColumn::Type)] = 0;
        std::optional<RowTelegram> row =
            ReadRowTelegram(fields, typeOnly, settings->variant, settings->repetition, error);
        std::optional<std::string> made;
        std::string warning;
        if (row) {
            made =
                TelegramCode(args.telegram[0], *row, args.telegram[2], *settings, error, warning);
        }
        // One test for two failures: when the type could not be read, made was never filled and
        // error holds the reader's text; otherwise it holds TelegramCode's.
        if (!made) return fail(1, error);
        if (!warning.empty()) Message(std::cerr) << command << ": " << warning;
        code = *made;
    }
    // A code made from a telegram goes through the same strict parse as a typed one, so the words
    // that reach the file have passed one check whatever their source.
    std::optional<std::vector<std::uint16_t>> words = CodeWords(code, error);
    if (!words) return fail(1, error);
    // Parsed here only to refuse a malformed path as a bad argument (2) before the file is read.
    // OneButton parses it again to look it up, and there a path that matches no button gives 1.
    std::optional<ccf::ButtonPath> path = ccf::ParseButtonPath(args.button, error);
    if (!path) return fail(2, error);
    if (std::optional<int> refused = RefusedOutput(command, args.out)) return *refused;

    std::string bytes;
    int exitCode = 0;
    std::optional<CcfFile> file = LoadCcf(args.in, bytes, error, exitCode);
    if (!file) return fail(exitCode, error);
    // The index keeps a reference to the tree, so `file` must neither move nor change while the
    // index is in use.
    const ccf::PatchIndex index(bytes, *file);
    std::optional<std::size_t> button = OneButton(index, args.button, error);
    if (!button) return fail(1, error);
    // The words are moved into the request and are gone afterwards; later steps take them from the
    // change.
    std::optional<ccf::Change> change =
        ccf::PlanChange(index, {*button, args.action, args.followAlias, std::move(*words)}, error);
    if (!change) return fail(1, error);
    // ApplyChanges works on a list and fills in the new object's offset there. The report must
    // therefore read changes[0], not the change moved from here.
    std::vector<ccf::Change> changes{std::move(*change)};
    ccf::Patched patched = ccf::ApplyChanges(bytes, *file, changes);
    if (!patched.error.empty()) return fail(1, patched.error);
    int written = WriteChecked(command, args.out, patched.bytes);
    if (written != 0) return written;
    return Report(command, args.out,
                  ChangeText(*file, changes[0]) + '\n' + args.out + ": " +
                      std::to_string(patched.bytes.size()) + " bytes, checked\n");
}

// Unlike the arguments of set there is no action number: rows are planned with action 0, so a
// button in the CSV needs a single IR or alias action to choose.
struct BatchArguments {
    EncodeOptions options;
    std::string in, out, csv;
    bool followAlias = false;
};

// The CSV's header: a column button and either code or a telegram's
// three. Said on stderr when it is not; `exitCode` is then set.
std::optional<RowHeader> ReadChangeHeader(RowReader& reader, CsvRecord& record,
                                          const std::string& csvPath, const std::string& command,
                                          int& exitCode) {
    std::string error;
    std::optional<RowHeader> header;
    if (reader.Header(record) && record.error.empty()) header = ReadRowHeader(record.fields, error);
    // Set before it is known whether the header is good, so it holds 1 even on success. The caller
    // may use it only when no header is returned.
    exitCode = 1;
    // Asked first, because a failed read also leaves no header and would otherwise be reported as
    // a CSV without one.
    if (reader.Failed()) {
        Message(std::cerr) << command << ": "
                           << InputProblemText(csvPath, InputStatus::CannotRead, 0);
        exitCode = 2;
        return std::nullopt;
    }
    if (!header && !error.empty()) {
        Message(std::cerr) << command << ": line " << record.line << ": " << error;
        return std::nullopt;
    }
    // Reached with no error text: the input was empty, or its first record could not be split into
    // fields.
    if (!header) {
        Message(std::cerr) << command
                           << ": line 1: expected a header row with button and code, or "
                              "button and group_address,type,value";
        return std::nullopt;
    }
    // A telegram needs all three columns. With group_address and value but no type this is false,
    // and the header passes only if it has a code column.
    const bool telegrams = header->Has(RowColumn::GroupAddress) && header->Has(RowColumn::Type) &&
                           header->Has(RowColumn::Value);
    if (!header->Has(RowColumn::Button) || (!header->Has(RowColumn::Code) && !telegrams)) {
        Message(std::cerr) << command << ": line " << record.line
                           << ": the header needs a column button and either code or "
                              "group_address,type,value";
        return std::nullopt;
    }
    return header;
}

// The rows of a ccf batch, each planned on the original file (the tree
// stays as it is); every bad row is kept to be listed, and while there is
// one nothing is written.
class ChangePlan {
public:
    // Apart from the flag, the arguments are kept as references, so the index, header, settings
    // and command must outlive the plan.
    ChangePlan(const ccf::PatchIndex& index, const RowHeader& header, const CodeSettings& settings,
               bool followAlias, const std::string& command)
        : m_index(index),
          m_file(index.File()),
          m_header(header),
          m_settings(settings),
          m_followAlias(followAlias),
          m_command(command) {}

    // False when the changes so far are past the model's memory: no later
    // row can help, and that is said now rather than after every row.
    bool Add(const CsvRecord& record) {
        // The checks run from the row's text to its effect on the file, and the first that fails
        // refuses the row. The result is still true then, so that reading goes on and one run
        // lists all the bad rows.
        if (!record.error.empty()) {
            Refuse(record.line, record.error);
            return true;
        }
        std::optional<std::vector<std::uint16_t>> words = RowWords(record);
        // RowWords has already recorded why, so a Refuse here would list the row twice.
        if (!words) return true;
        const std::string buttonText(TrimBlanks(record.fields[m_header[RowColumn::Button]]));
        std::optional<std::size_t> button = OneButton(m_index, buttonText, m_error);
        if (!button) {
            Refuse(record.line, m_error);
            return true;
        }
        // Compares the button as the row names it. Two names can still lead to one action, which
        // only the check after planning can see.
        if (m_buttonLine.contains(*button)) {
            Refuse(record.line, "button " + buttonText + " is set on line " +
                                    std::to_string(m_buttonLine[*button]) + " already");
            return true;
        }
        // Planning looks at the original file and knows nothing of earlier rows. Clashes between
        // rows are therefore caught in this class.
        std::optional<ccf::Change> change =
            ccf::PlanChange(m_index, {*button, 0, m_followAlias, std::move(*words)}, m_error);
        if (!change) {
            Refuse(record.line, m_error);
            return true;
        }
        if (m_actionLine.contains(change->action)) {
            Refuse(record.line, "changes the same action as line " +
                                    std::to_string(m_actionLine[change->action]));
            return true;
        }
        // Recorded only once the row is accepted. A button whose first row was refused is thus not
        // reported as set already when a later row names it.
        m_buttonLine[*button] = record.line;
        m_actionLine[change->action] = record.line;
        // Changes written in place add 0 here, so a batch that only overwrites objects does not
        // make the file grow.
        m_added += ccf::AddedBytes(m_file, *change);
        m_changes.push_back(std::move(*change));
        // The length is worked out afresh from the running total, not added up per row, because
        // the padding and the CRC belong to the file once and not to each object.
        if (std::string problem = ccf::MemoryProblem(m_file, ccf::LengthWith(m_file, m_added));
            !problem.empty()) {
            // The caller ends at once when this returns false and does not list refused rows
            // itself, so the earlier ones are printed here, before the row that broke the limit.
            SayRefused();
            Message(std::cerr) << m_command << ": line " << record.line << ": with this row "
                               << problem << "; nothing written";
            return false;
        }
        return true;
    }

    // Only stores the text; SayRefused prints it. Address warnings are printed as they arise, so
    // they come out ahead of the refused rows even when their line numbers are higher.
    void Refuse(std::size_t line, const std::string& what) {
        m_bad.push_back("line " + std::to_string(line) + ": " + what);
    }
    bool AnyRefused() const { return !m_bad.empty(); }
    std::size_t RefusedCount() const { return m_bad.size(); }
    void SayRefused() const {
        for (const std::string& line : m_bad) Message(std::cerr) << m_command << ": " << line;
    }
    // ApplyChanges places the new IR objects: the changes learn their offsets.
    std::vector<ccf::Change>& Changes() { return m_changes; }

private:
    // The row's code as words: its column code, or made from its telegram.
    std::optional<std::vector<std::uint16_t>> RowWords(const CsvRecord& record) {
        const std::vector<std::string>& fields = record.fields;
        std::string code;
        // The code column wins when the telegram columns are there too, as in CSV that batch has
        // written. The choice is made by the header, not by the cell: an empty code cell is parsed
        // as it stands and does not fall back to the row's telegram.
        if (m_header.Has(RowColumn::Code)) {
            code = fields[m_header[RowColumn::Code]];
        } else {
            // The settings supply variant and repetition where the CSV has no such columns; the
            // real header is passed, so the row's own cells can be found.
            std::optional<RowTelegram> row = ReadRowTelegram(fields, m_header, m_settings.variant,
                                                             m_settings.repetition, m_error);
            if (!row) {
                Refuse(record.line, m_error);
                return std::nullopt;
            }
            std::string warning;
            std::optional<std::string> made =
                TelegramCode(fields[m_header[RowColumn::GroupAddress]], *row,
                             fields[m_header[RowColumn::Value]], m_settings, m_error, warning);
            if (!made) {
                Refuse(record.line, m_error);
                return std::nullopt;
            }
            if (!warning.empty()) {
                Message(std::cerr) << m_command << ": line " << record.line << ": " << warning;
            }
            code = *made;
        }
        std::optional<std::vector<std::uint16_t>> words = CodeWords(code, m_error);
        if (!words) Refuse(record.line, m_error);
        return words;
    }

    const ccf::PatchIndex& m_index;
    const CcfFile& m_file;
    const RowHeader& m_header;
    const CodeSettings& m_settings;
    const bool m_followAlias;
    const std::string& m_command;
    std::vector<ccf::Change> m_changes;
    std::map<std::size_t, std::size_t> m_buttonLine;    // named button -> its row's line
    std::map<std::uint32_t, std::size_t> m_actionLine;  // changed action -> its row's line
    std::vector<std::string> m_bad;
    std::uint64_t m_added = 0;  // bytes the planned changes append
    // Scratch text shared by the steps of a row. It may keep an old message after a success, so it
    // is read only right after a step has failed.
    std::string m_error;
};

// The planned changes applied, written, checked and reported.
int WriteChanges(const std::string& command, const std::string& out, const std::string& original,
                 const CcfFile& file, std::vector<ccf::Change>& changes) {
    // Patches the whole batch in memory before the output is touched, so an error here leaves no
    // file behind, not even a temporary one.
    ccf::Patched patched = ccf::ApplyChanges(original, file, changes);
    if (!patched.error.empty()) {
        Message(std::cerr) << command << ": " << patched.error << "; nothing written";
        return 1;
    }
    int written = WriteChecked(command, out, patched.bytes);
    if (written != 0) return written;
    std::string done;
    // Must follow ApplyChanges, which sets the offsets, but still uses the original tree, whose
    // button indices the changes carry.
    for (const ccf::Change& change : changes) done += ChangeText(file, change) + '\n';
    // Counts accepted rows, not affected buttons: three rows of which one also alters two aliases
    // are reported as 3 buttons, and the aliases appear in that row's own line.
    done += out + ": " + std::to_string(changes.size()) + " buttons, " +
            std::to_string(patched.bytes.size()) + " bytes, checked\n";
    return Report(command, out, done);
}

// Options and output name are checked first, then the CCF file, then the CSV, so a cheap mistake
// is reported before the larger reads. Nothing is written until all rows are planned and none was
// refused.
int RunBatch(const BatchArguments& args) {
    const std::string command = "lumitel-cli ccf batch";
    std::string error;
    std::optional<CodeSettings> settings = ResolveCodeSettings(args.options, error);
    if (!settings) {
        Message(std::cerr) << command << ": " << error;
        return 2;
    }
    if (std::optional<int> refused = RefusedOutput(command, args.out)) return *refused;
    std::string original;
    int exitCode = 0;
    std::optional<CcfFile> file = LoadCcf(args.in, original, error, exitCode);
    if (!file) {
        Message(std::cerr) << command << ": " << error;
        return exitCode;
    }
    const ccf::PatchIndex index(original, *file);
    InputFile csv(args.csv);
    if (!csv.IsOpen()) {
        Message(std::cerr) << command << ": "
                           << InputProblemText(args.csv, InputStatus::CannotRead, 0);
        return 2;
    }
    // The stream reads through `csv` and the reader through the stream; declared in this order,
    // they are destroyed in reverse and none outlives what it reads from.
    std::istream in(&csv);
    RowReader reader(in);
    CsvRecord record;
    std::optional<RowHeader> header = ReadChangeHeader(reader, record, args.csv, command, exitCode);
    if (!header) return exitCode;

    ChangePlan plan(index, *header, *settings, args.followAlias, command);
    while (reader.Next(record)) {
        // Add has already printed the refused rows and the memory problem, so only the exit code
        // is left to give.
        if (!plan.Add(record)) return 1;
    }
    // Next ends the loop both at the end of the input and on a failed read. Without this question
    // a CSV cut short would pass for a complete one, and its first rows would be applied alone.
    // Recording the failure as a refused row stops the write and lists it after the others.
    if (reader.Failed()) {
        plan.Refuse(reader.Line(), InputProblemText(args.csv, InputStatus::CannotRead, 0) +
                                       ": the read failed here");
    }
    if (plan.AnyRefused()) {
        plan.SayRefused();
        Message(std::cerr) << command << ": " << plan.RefusedCount()
                           << " bad row(s); nothing written";
        return 1;
    }
    // A header with no rows is an error and not a plain copy of the input. It is tested after the
    // refused rows, since a CSV with only bad rows leaves the list empty too.
    if (plan.Changes().empty()) {
        Message(std::cerr) << command << ": the CSV has no rows; nothing written";
        return 1;
    }
    return WriteChanges(command, args.out, original, *file, plan.Changes());
}

}  // namespace

// Only declares the commands; the work runs in their callbacks during parsing, after this function
// has returned. The callbacks own their argument structs through shared pointers but hold exitCode
// by reference, so the caller's integer must live until parsing is done.
void AddCcfCommand(CLI::App& app, int& exitCode) {
    CLI::App* ccf = app.add_subcommand(
        "ccf", "Read a classic Pronto configuration file (CCF) and put codes into its buttons");
    ccf->require_subcommand(1);
    ccf->footer(
        "Buttons are named DEVICE/PANEL/BUTTON as ccf list shows them: printable ASCII as it "
        "stands, \\/ and \\\\ for / and \\, every other byte as \\xNN. The output is always a new "
        "file, never '-': written beside OUT under a temporary name, read back and checked, and "
        "only then given its name, never over an existing file.");

    auto list = std::make_shared<ListArguments>();
    CLI::App* listCommand = ccf->add_subcommand("list",
                                                "Show the devices, panels and buttons, "
                                                "with each button's actions and codes");
    listCommand->add_option("FILE", list->file, "The CCF file")->required();
    listCommand->add_flag("--json", list->json, "Write JSON");
    listCommand->callback([list, &exitCode] { exitCode = RunList(*list); });

    auto set = std::make_shared<SetArguments>();
    CLI::App* setCommand =
        ccf->add_subcommand("set", "Put one code into one button, as a new file");
    AddEncodeOptions(*setCommand, set->options);
    // Positional arguments are filled in the order they are added, so IN and OUT must come before
    // the optional telegram values.
    setCommand->add_option("IN", set->in, "The CCF file to read")->required();
    setCommand->add_option("OUT", set->out, "The new CCF file; must not exist")->required();
    // Exactly three when given: with a count still to come, a "--" after
    // IN OUT stays with this command (CLI11 hands it up otherwise).
    setCommand->add_option("TELEGRAM", set->telegram, "GROUP_ADDRESS TYPE VALUE, as for encode")
        ->expected(3);
    setCommand->add_option("--button", set->button, "DEVICE/PANEL/BUTTON")->required();
    setCommand->add_option("--code", set->code, "A Pronto code to put in, instead of a telegram");
    // The range begins at 1, so a user cannot type the 0 that stands for "not given" inside the
    // program.
    setCommand
        ->add_option("--action", set->action, "Which of the button's actions to change, from 1")
        ->check(CLI::Range(1, 255));
    setCommand->add_flag("--follow-alias", set->followAlias,
                         "Change an alias's target, and accept that other buttons change too");
    setCommand->callback([set, &exitCode] { exitCode = RunSet(*set); });

    auto batch = std::make_shared<BatchArguments>();
    CLI::App* batchCommand = ccf->add_subcommand(
        "batch", "Put the codes of a CSV file into many buttons, all or nothing, as a new file");
    AddEncodeOptions(*batchCommand, batch->options);
    // IN, OUT and CSV are positional as well, and the order of these three calls is the order on
    // the command line.
    batchCommand->add_option("IN", batch->in, "The CCF file to read")->required();
    batchCommand->add_option("OUT", batch->out, "The new CCF file; must not exist")->required();
    batchCommand
        ->add_option("CSV", batch->csv,
                     "Rows with a column button and either code or group_address,type,value "
                     "(optionally variant, repeat), as batch reads and writes them; - for stdin")
        ->required();
    batchCommand->add_flag("--follow-alias", batch->followAlias,
                           "Change aliases' targets, and accept that other buttons change too");
    batchCommand->callback([batch, &exitCode] { exitCode = RunBatch(*batch); });
}

}  // namespace lumitel::cli
