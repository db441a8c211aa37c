#include "ccf/ccf_patch.h"

#include <algorithm>
#include <set>

#include "telegram/text_format.h"

namespace lumitel::ccf {

namespace {

void Put16(std::string& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value >> 8);
    bytes[at + 1] = static_cast<char>(value & 0xFF);
}

void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    Put16(bytes, at, static_cast<std::uint16_t>(value >> 16));
    Put16(bytes, at + 2, static_cast<std::uint16_t>(value & 0xFFFF));
}

void Append16(std::string& bytes, std::uint16_t value) {
    bytes += static_cast<char>(value >> 8);
    bytes += static_cast<char>(value & 0xFF);
}

// Every reference to an object is its offset as four big-endian bytes
// somewhere in the file, so one occurrence proves one reference, whatever
// the fields around it that nobody has described (hard keys, timers).
std::size_t Occurrences(std::string_view data, std::uint32_t offset) {
    std::string pattern(4, '\0');
    Put32(pattern, 0, offset);
    std::size_t count = 0;
    for (std::size_t at = data.find(pattern); at != std::string_view::npos;
         at = data.find(pattern, at + 1)) {
        ++count;
    }
    return count;
}

// Ends both CRC offsets at the new length and writes the CRC.
void Seal(std::string& bytes) {
    auto crcAt = static_cast<std::uint32_t>(bytes.size() - 2);
    Put32(bytes, 16, crcAt);
    Put32(bytes, 40, crcAt);
    Put16(bytes, crcAt, Crc16Xmodem(std::string_view(bytes).substr(0, crcAt)));
}

std::string ButtonList(const CcfFile& file, const std::vector<std::size_t>& buttons) {
    std::string text;
    for (std::size_t b : buttons) {
        if (!text.empty()) text += ", ";
        text += ButtonPathText(file, b);
    }
    return text;
}

// The one action of a button that carries a code: an IR code or an alias.
std::optional<std::size_t> CodeAction(const CcfFile& file, std::size_t button, int action,
                                      std::string& error) {
    const Button& b = file.buttons[button];
    std::string name = ButtonPathText(file, button);
    if (action > 0) {
        if (static_cast<std::size_t>(action) > b.actions.size()) {
            error = "button " + name + " has " + std::to_string(b.actions.size()) +
                    " actions; there is no action " + std::to_string(action);
            return std::nullopt;
        }
        const Action& chosen = b.actions[action - 1];
        if (chosen.type != IrCode && chosen.type != AliasButton) {
            error = "action " + std::to_string(action) + " of button " + name + " is a " +
                    std::string(ActionTypeName(chosen.type)) +
                    "; only an IR code or an alias to a button carries a code";
            return std::nullopt;
        }
        return static_cast<std::size_t>(action - 1);
    }
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < b.actions.size(); ++i) {
        if (b.actions[i].type == IrCode || b.actions[i].type == AliasButton) found.push_back(i);
    }
    if (found.size() == 1) return found[0];
    error = found.empty() ? "button " + name + " has no IR code action"
                          : "button " + name + " has " + std::to_string(found.size()) +
                                " IR code or alias actions; choose one with --action N (1 to " +
                                std::to_string(b.actions.size()) + ")";
    return std::nullopt;
}

// Buttons that share the action list, and, again and again, the buttons
// that alias any of them.
std::vector<std::size_t> ButtonsChangedWith(const CcfFile& file, std::size_t button) {
    std::set<std::size_t> changed{button};
    for (std::size_t i = 0; i < file.buttons.size(); ++i) {
        if (file.buttons[i].actionList == file.buttons[button].actionList) changed.insert(i);
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t i = 0; i < file.buttons.size(); ++i) {
            if (changed.contains(i)) continue;
            for (const Action& action : file.buttons[i].actions) {
                std::optional<std::size_t> target = file.ButtonAt(action.p2);
                if (action.type == AliasButton && target && changed.contains(*target)) {
                    changed.insert(i);
                    grew = true;
                    break;
                }
            }
        }
    }
    return {changed.begin(), changed.end()};
}

}  // namespace

std::string NameText(std::string_view bytes) {
    std::string text;
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '/') {
            text += '\\';
            text += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            text += c;
        } else {
            text += ByteEscape(byte);
        }
    }
    return text;
}

std::string ButtonPathText(const CcfFile& file, std::size_t button) {
    const Button& b = file.buttons[button];
    return NameText(file.devices[b.device].name) + "/" + NameText(file.panels[b.panel].name) + "/" +
           NameText(b.name);
}

std::optional<ButtonPath> ParseButtonPath(std::string_view text, std::string& error) {
    std::vector<std::string> parts(1);
    auto hexDigit = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        auto byte = static_cast<unsigned char>(c);
        if (c == '/') {
            parts.emplace_back();
        } else if (c == '\\') {
            if (i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '/')) {
                parts.back() += text[++i];
            } else if (i + 3 < text.size() && text[i + 1] == 'x' && hexDigit(text[i + 2]) >= 0 &&
                       hexDigit(text[i + 3]) >= 0) {
                parts.back() +=
                    static_cast<char>(hexDigit(text[i + 2]) << 4 | hexDigit(text[i + 3]));
                i += 3;
            } else {
                error = "a '\\' at character " + std::to_string(i + 1) +
                        " of the button path is not followed by '\\', '/' or xNN";
                return std::nullopt;
            }
        } else if (byte >= 0x80) {
            error = "the button path holds a character beyond ASCII (at byte " +
                    std::to_string(i + 1) +
                    "), which cannot be converted: names are in the remote's own font, whose "
                    "characters beyond ASCII are not publicly known; write the file's byte as "
                    "\\xNN, as ccf list shows it";
            return std::nullopt;
        } else {
            parts.back() += c;
        }
    }
    if (parts.size() != 3) {
        error = "the button path has " + std::to_string(parts.size()) +
                " parts; expected DEVICE/PANEL/BUTTON (a '/' in a name is written \\/)";
        return std::nullopt;
    }
    for (const std::string& part : parts) {
        if (part.size() > 255) {
            error =
                "a name in the button path is longer than 255 bytes, longer than any name in "
                "a file";
            return std::nullopt;
        }
    }
    return ButtonPath{parts[0], parts[1], parts[2]};
}

std::vector<std::size_t> FindButtons(const CcfFile& file, const ButtonPath& path) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < file.buttons.size(); ++i) {
        const Button& b = file.buttons[i];
        if (b.name == path.button && file.panels[b.panel].name == path.panel &&
            file.devices[b.device].name == path.device) {
            found.push_back(i);
        }
    }
    return found;
}

std::uint32_t MemoryLimit(const Layout& layout) {
    return layout.memoryBytes != 0 ? layout.memoryBytes : SmallestPublishedMemory;
}

std::optional<Change> PlanChange(std::string_view bytes, const CcfFile& file, std::size_t button,
                                 int action, bool followAlias,
                                 const std::vector<std::uint16_t>& words, std::string& error) {
    Change change;
    change.named = button;
    change.words = words;
    std::optional<std::size_t> index = CodeAction(file, button, action, error);
    if (!index) return std::nullopt;
    std::set<std::size_t> visited{button};
    std::size_t at = button;
    while (file.buttons[at].actions[*index].type == AliasButton) {
        const Action& alias = file.buttons[at].actions[*index];
        std::optional<std::size_t> target = file.ButtonAt(alias.p2);
        if (!target) {
            error = "the alias at " + HexText(alias.offset) + " of button " +
                    ButtonPathText(file, at) + " points to " + HexText(alias.p2) +
                    ", where the file has no button; its target cannot be verified";
            return std::nullopt;
        }
        if (alias.p1 != file.devices[file.buttons[*target].device].offset) {
            error = "the alias at " + HexText(alias.offset) + " of button " +
                    ButtonPathText(file, at) + " names the device at " + HexText(alias.p1) +
                    ", but its button lies in the device at " +
                    HexText(file.devices[file.buttons[*target].device].offset) +
                    "; its target cannot be verified";
            return std::nullopt;
        }
        if (!followAlias) {
            error = "button " + ButtonPathText(file, at) + " is an alias to button " +
                    ButtonPathText(file, *target) +
                    "; give --follow-alias to change that button's code, and with it "
                    "every button that aliases it";
            return std::nullopt;
        }
        if (!visited.insert(*target).second) {
            error =
                "the aliases from button " + ButtonPathText(file, button) + " go round in a circle";
            return std::nullopt;
        }
        at = *target;
        std::string why;
        index = CodeAction(file, at, 0, why);
        if (!index) {
            error = "the alias target: " + why;
            return std::nullopt;
        }
    }
    const Button& target = file.buttons[at];
    const Action& chosen = target.actions[*index];
    const IrObject* old = file.Ir(chosen.p2);
    if (old == nullptr) {
        error = "the IR object of the action at " + HexText(chosen.offset) + " was not read";
        return std::nullopt;
    }
    change.button = at;
    change.action = chosen.offset;
    change.changed = ButtonsChangedWith(file, at);
    std::vector<std::size_t> others;
    for (std::size_t b : change.changed) {
        if (b != button) others.push_back(b);
    }
    if (!others.empty() && !followAlias) {
        error = "changing button " + ButtonPathText(file, button) + " changes other buttons too (" +
                ButtonList(file, others) + "); give --follow-alias to accept that";
        return std::nullopt;
    }

    const std::uint32_t head = file.IrHeadSize();
    if (words.empty() || words.size() > (0xFFFF - head) / 2) {
        error = "a code of " + std::to_string(words.size()) +
                " words does not fit an IR object (1 to " + std::to_string((0xFFFF - head) / 2) +
                " words)";
        return std::nullopt;
    }
    auto size = static_cast<std::uint16_t>(head + 2 * words.size());
    change.nameOffset = old->nameOffset;
    if (size == old->size && Occurrences(bytes.substr(0, file.length - 2), old->offset) == 1) {
        change.irOffset = old->offset;
        change.inPlace = size;
    }
    return change;
}

Patched ApplyChanges(std::string_view bytes, const CcfFile& file, std::vector<Change>& changes) {
    Patched patched;
    const std::uint32_t head = file.IrHeadSize();
    patched.bytes.reserve(bytes.size() + 1 + changes.size() * 128);
    patched.bytes.assign(bytes.substr(0, file.length - 2));
    for (Change& change : changes) {
        if (change.inPlace == 0) continue;
        std::size_t put = change.irOffset + 6;
        for (std::uint32_t i = 6; i < head; ++i) patched.bytes[put++] = '\0';
        for (std::uint16_t word : change.words) {
            Put16(patched.bytes, put, word);
            put += 2;
        }
    }
    bool appends = std::any_of(changes.begin(), changes.end(),
                               [](const Change& change) { return change.inPlace == 0; });
    if (appends && patched.bytes.size() % 2 != 0) patched.bytes += '\0';
    for (Change& change : changes) {
        if (change.inPlace != 0) continue;
        change.irOffset = static_cast<std::uint32_t>(patched.bytes.size());
        Append16(patched.bytes, static_cast<std::uint16_t>(head + 2 * change.words.size()));
        // The old object's name ("Learned" as a rule) serves the new one.
        patched.bytes.append(4, '\0');
        Put32(patched.bytes, change.irOffset + 2, change.nameOffset);
        patched.bytes.append(head - 6, '\0');  // UDB: meaning unknown, zeros as writers put
        for (std::uint16_t word : change.words) Append16(patched.bytes, word);
        Put32(patched.bytes, change.action + 5, change.irOffset);
    }
    patched.bytes.append(2, '\0');
    Seal(patched.bytes);
    if (patched.bytes.size() > MemoryLimit(*file.layout)) {
        patched.error = "the result has " + std::to_string(patched.bytes.size()) +
                        " bytes, more than the " + std::to_string(MemoryLimit(*file.layout)) +
                        " bytes of the model's memory";
        if (file.layout->memoryBytes == 0) {
            patched.error +=
                " (no figure is published for this capability; the smallest "
                "published one is the limit)";
        }
        patched.bytes.clear();
        return patched;
    }
    // Objects of a file may overlap (a name across an action's p2, say);
    // what the check would find is refused here already.
    if (std::string problem = VerifyPatch(bytes, patched.bytes, changes); !problem.empty()) {
        patched.error = "the patched file would not pass its check (" + problem +
                        "); objects of the file overlap, and this change is refused";
        patched.bytes.clear();
    }
    return patched;
}

PatchOutcome PatchButton(std::string_view bytes, const CcfFile& file, std::size_t button,
                         int action, bool followAlias, const std::vector<std::uint16_t>& words) {
    PatchOutcome outcome;
    std::optional<Change> change =
        PlanChange(bytes, file, button, action, followAlias, words, outcome.error);
    if (!change) return outcome;
    std::vector<Change> changes{std::move(*change)};
    Patched patched = ApplyChanges(bytes, file, changes);
    outcome.bytes = std::move(patched.bytes);
    outcome.error = std::move(patched.error);
    outcome.change = std::move(changes[0]);
    return outcome;
}

std::string VerifyPatch(std::string_view before, std::string_view after,
                        const std::vector<Change>& changes) {
    ReadResult first = ReadCcf(before);
    if (!first.file) return "the original does not read: " + first.error;
    ReadResult second = ReadCcf(after);
    if (!second.file) return "the result does not read: " + second.error;
    const CcfFile& a = *first.file;
    const CcfFile& b = *second.file;
    if (a.layout != b.layout) return "the capability changed";
    if (b.length > MemoryLimit(*b.layout)) {
        return "the result has " + std::to_string(b.length) + " bytes, more than the model's " +
               std::to_string(MemoryLimit(*b.layout));
    }
    if (a.devices.size() != b.devices.size() || a.panels.size() != b.panels.size() ||
        a.buttons.size() != b.buttons.size()) {
        return "the result's tree differs from the original's";
    }
    for (std::size_t i = 0; i < a.devices.size(); ++i) {
        if (a.devices[i].offset != b.devices[i].offset || a.devices[i].name != b.devices[i].name) {
            return "device " + NameText(a.devices[i].name) + " changed";
        }
    }
    for (std::size_t i = 0; i < a.panels.size(); ++i) {
        if (a.panels[i].offset != b.panels[i].offset || a.panels[i].name != b.panels[i].name ||
            a.panels[i].hidden != b.panels[i].hidden) {
            return "panel " + NameText(a.panels[i].name) + " changed";
        }
    }

    std::set<std::size_t> changed;
    std::set<std::uint32_t> changedActions;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> allowed{{16, 20}, {40, 44}};
    for (const Change& change : changes) {
        changed.insert(change.changed.begin(), change.changed.end());
        changedActions.insert(change.action);
        allowed.emplace_back(change.action + 5, change.action + 9);
        if (change.inPlace != 0) {
            allowed.emplace_back(change.irOffset + 6, change.irOffset + change.inPlace);
        }
        if (change.button >= b.buttons.size()) return "a changed button is missing";
        const Button& button = b.buttons[change.button];
        auto action = std::find_if(button.actions.begin(), button.actions.end(),
                                   [&](const Action& x) { return x.offset == change.action; });
        const IrObject* ir = action == button.actions.end() ? nullptr : b.Ir(action->p2);
        if (ir == nullptr || action->type != IrCode || action->p2 != change.irOffset ||
            ir->words != change.words) {
            return "button " + ButtonPathText(b, change.button) + " does not yield the new code";
        }
    }
    for (std::size_t i = 0; i < a.buttons.size(); ++i) {
        const Button& x = a.buttons[i];
        const Button& y = b.buttons[i];
        bool same = x.offset == y.offset && x.name == y.name && x.actionList == y.actionList &&
                    x.actions.size() == y.actions.size();
        for (std::size_t k = 0; same && k < x.actions.size(); ++k) {
            same = x.actions[k].offset == y.actions[k].offset &&
                   x.actions[k].type == y.actions[k].type && x.actions[k].p1 == y.actions[k].p1 &&
                   (x.actions[k].p2 == y.actions[k].p2 ||
                    changedActions.contains(x.actions[k].offset));
        }
        if (!same) return "button " + ButtonPathText(a, i) + " changed beyond its code";
        if (!changed.contains(i) && ButtonCodes(a, i) != ButtonCodes(b, i)) {
            return "the codes of button " + ButtonPathText(a, i) + " changed";
        }
    }
    if (after.size() < before.size()) return "the result is shorter than the original";
    for (std::size_t at = 0; at + 2 < before.size(); ++at) {
        if (before[at] == after[at]) continue;
        bool inside = std::any_of(allowed.begin(), allowed.end(), [&](const auto& range) {
            return at >= range.first && at < range.second;
        });
        if (!inside) {
            return "the byte at " + HexText(static_cast<std::uint32_t>(at)) +
                   " changed, where no change belongs";
        }
    }
    return {};
}

}  // namespace lumitel::ccf
