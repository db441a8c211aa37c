/*
 * Replaces the infrared code of a button inside a CCF file's bytes and proves that nothing else
 * changed. PlanChange follows the request through any aliases to one IR action and decides whether
 * the new words can overwrite the old object or need a new one. ApplyChanges then writes one or
 * more plans into a copy, appending new objects before the CRC and pointing their actions at them,
 * and reseals the file. Its last step is VerifyPatch, which reads the result again and compares it
 * with the original as a tree and byte by byte. PatchIndex holds the lookups that planning needs,
 * so one index can serve several plans on the same unchanged file, while PatchButton runs the
 * whole path for a single request.
 */
#include "ccf/ccf_patch.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "telegram/text_format.h"

namespace lumitel::ccf {

namespace {

// Numbers are written high byte first, so 0x1234 becomes 12 34. The two bytes must already exist:
// this overwrites and never grows the string.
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

// Ends both CRC offsets at the new length and writes the CRC.
void Seal(std::string& bytes) {
    // The last two bytes must already be there as room for the CRC, so callers append them first.
    // With 1000 bytes, both offsets become 998.
    auto crcAt = static_cast<std::uint32_t>(bytes.size() - 2);
    Put32(bytes, 16, crcAt);
    Put32(bytes, 40, crcAt);
    // The CRC covers the bytes before it, including the two offsets just written at 16 and 40, so
    // it has to be computed after them.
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
    // Action numbers from the user start at 1, while the result is an index from 0. Zero or less
    // means that no action was named: then the button must have exactly one candidate, because
    // choosing among several would be a guess.
    const Button& b = file.buttons[button];
    std::string name = ButtonPathText(file, button);
    if (action > 0) {
        if (static_cast<std::size_t>(action) > b.actions.size()) {
            error = "button " + name + " has " + std::to_string(b.actions.size()) +
                    " actions; there is no action " + std::to_string(action);
            return std::nullopt;
        }
        const Action& chosen = b.actions[action - 1];
        // Jumps, delays and the other types are refused here, which lets later code assume that a
        // chosen action is either an IR code or an alias to a button.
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

// For each button, the buttons with an alias action to it.
std::vector<std::vector<std::size_t>> AliasedBy(const CcfFile& file) {
    // The alias edges are turned round: if button 5 has an alias to button 2, entry 2 holds 5. A
    // button with two aliases to the same target appears twice there, which is harmless because
    // FollowAliasing asks its mark about each meeting.
    std::vector<std::vector<std::size_t>> aliasedBy(file.buttons.size());
    for (std::size_t i = 0; i < file.buttons.size(); ++i) {
        for (const Action& action : file.buttons[i].actions) {
            if (action.type != AliasButton) continue;
            // An alias whose p2 is no button's offset adds no edge. It is reported as an error
            // only if a request has to go through it.
            if (std::optional<std::size_t> target = file.ButtonAt(action.p2)) {
                aliasedBy[*target].push_back(i);
            }
        }
    }
    return aliasedBy;
}

// From the buttons to do on, every button that aliases one of them, again
// and again; mark(i) is true the first time it meets i.
template <typename Mark>
void FollowAliasing(const std::vector<std::vector<std::size_t>>& aliasedBy,
                    std::vector<std::size_t> todo, Mark mark) {
    // The loop ends even when aliases form a circle, because a button is pushed only when mark
    // accepts it, and that happens at most once per button. The starting buttons are not passed to
    // mark, so the caller must have marked them already.
    while (!todo.empty()) {
        std::size_t at = todo.back();
        todo.pop_back();
        for (std::size_t by : aliasedBy[at]) {
            if (mark(by)) todo.push_back(by);
        }
    }
}

// A button's three names as one key, each with its length before it, so
// that no two paths give the same key.
std::string PathKey(std::string_view device, std::string_view panel, std::string_view button) {
    std::string key;
    key.reserve(device.size() + panel.size() + button.size() + 3);
    for (std::string_view part : {device, panel, button}) {
        // The length takes one byte, so keys are distinct as long as names stay within 255 bytes;
        // ParseButtonPath enforces this for typed paths. Without the lengths, the names "a", "bc"
        // and "ab", "c" would run together into the same bytes.
        key += static_cast<char>(part.size());
        key += part;
    }
    return key;
}

}  // namespace

std::string NameText(std::string_view bytes) {
    std::string text;
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        // Both the separator and the escape character get a backslash, so a name holding '/' still
        // counts as one part when ParseButtonPath splits the text.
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

// The text is for people and for retyping, not for lookup by itself: buttons with equal names on
// equally named panels and devices get the same text.
std::string ButtonPathText(const CcfFile& file, std::size_t button) {
    const Button& b = file.buttons[button];
    return NameText(file.devices[b.device].name) + "/" + NameText(file.panels[b.panel].name) + "/" +
           NameText(b.name);
}

std::optional<ButtonPath> ParseButtonPath(std::string_view text, std::string& error) {
    // Starting with one empty part means that each unescaped '/' opens the next. "TV/Main/"
    // therefore has three parts, the last one empty, and asks for a button with an empty name.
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
            // The length test comes first, so a backslash at the very end of the text falls
            // through to the error instead of reading past it.
            if (i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '/')) {
                parts.back() += text[++i];
            } else if (i + 3 < text.size() && text[i + 1] == 'x' && hexDigit(text[i + 2]) >= 0 &&
                       hexDigit(text[i + 3]) >= 0) {
                // The two digits become one raw byte: \x4A gives 4 << 4 | 10, which is 74. This is
                // the way to name bytes that the check further down refuses when typed directly.
                parts.back() +=
                    static_cast<char>(hexDigit(text[i + 2]) << 4 | hexDigit(text[i + 3]));
                // Three characters are skipped here and the loop's own step passes the fourth, so
                // all of \xNN is consumed.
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
        // The limit is measured after unescaping, so \x4A counts as one byte. It also keeps the
        // length within the single byte PathKey has for it.
        if (part.size() > 255) {
            error =
                "a name in the button path is longer than 255 bytes, longer than any name in "
                "a file";
            return std::nullopt;
        }
    }
    return ButtonPath{parts[0], parts[1], parts[2]};
}

PatchIndex::PatchIndex(std::string_view bytes, const CcfFile& file)
    : m_file(file), m_aliasedBy(AliasedBy(file)) {
    // Buttons are entered in rising index order, so the lists under one key are sorted, and Find
    // returns matches in the same order as FindButtons.
    for (std::size_t i = 0; i < file.buttons.size(); ++i) {
        const Button& b = file.buttons[i];
        m_byPath[PathKey(file.devices[b.device].name, file.panels[b.panel].name, b.name)].push_back(
            i);
        // Zero stands for no action list. Grouping such buttons would make unrelated empty buttons
        // look as if they shared their actions.
        if (b.actionList != 0) m_byActionList[b.actionList].push_back(i);
    }
    // One pass over the data for every object's count: a byte map of the
    // objects' offsets answers each four-byte window at once.
    const std::uint32_t dataEnd = file.length - 2;
    // The map has one entry per byte of the file, so a window may index it once it is known to be
    // below the length.
    std::vector<bool> isObject(file.length, false);
    for (const IrObject& object : file.irObjects) isObject[object.offset] = true;
    m_references.assign(file.irObjects.size(), 0);
    std::uint32_t window = 0;
    for (std::uint32_t at = 0; at < dataEnd; ++at) {
        // The shift drops the oldest byte, so window holds the last four bytes as one number.
        // After the bytes 00 00 12 34 it is 0x1234.
        window = window << 8 | static_cast<unsigned char>(bytes[at]);
        // Before the fourth byte the window is incomplete. Windows are taken at every byte
        // position, not just at known fields, so unrelated data that looks like an object's offset
        // is counted too. That errs towards appending a new object, never towards overwriting one
        // that something else may use.
        if (at >= 3 && window < file.length && isObject[window]) ++m_references[Ordinal(window)];
    }
}

std::vector<std::size_t> PatchIndex::Find(const ButtonPath& path) const {
    // An unknown path gives an empty list, and several buttons with the same three names are all
    // returned; the choice is left to the caller.
    auto found = m_byPath.find(PathKey(path.device, path.panel, path.button));
    return found == m_byPath.end() ? std::vector<std::size_t>{} : found->second;
}

std::vector<std::size_t> PatchIndex::ChangedWith(std::size_t button) const {
    // A set, not a mark for every button: the cost stays with what changes.
    std::unordered_set<std::size_t> changed{button};
    // Buttons with the same action list hold the very same action record, so pointing that record
    // at a new code changes them together. A button without a list finds no entry, since zero is
    // never stored as a key.
    if (auto sharers = m_byActionList.find(m_file.buttons[button].actionList);
        sharers != m_byActionList.end()) {
        changed.insert(sharers->second.begin(), sharers->second.end());
    }
    // The starting list is a copy of the set, which lets the lambda insert into the set during the
    // walk. insert().second is true just for new members, as FollowAliasing's mark requires.
    FollowAliasing(m_aliasedBy, {changed.begin(), changed.end()},
                   [&](std::size_t i) { return changed.insert(i).second; });
    // The set has no fixed order, so sorting makes the result, and the messages built from it, the
    // same from run to run.
    std::vector<std::size_t> sorted(changed.begin(), changed.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

std::size_t PatchIndex::Ordinal(std::uint32_t irOffset) const {
    const std::vector<IrObject>& objects = m_file.irObjects;
    // The search relies on irObjects being sorted by offset. For an offset that is no object's, it
    // gives the position of the next object or the list's size, so the caller must know that the
    // object exists or compare the offset afterwards, as References does.
    return static_cast<std::size_t>(std::lower_bound(objects.begin(), objects.end(), irOffset,
                                                     [](const IrObject& object, std::uint32_t at) {
                                                         return object.offset < at;
                                                     }) -
                                    objects.begin());
}

std::size_t PatchIndex::References(std::uint32_t irOffset) const {
    const std::size_t ordinal = Ordinal(irOffset);
    const bool known =
        ordinal < m_file.irObjects.size() && m_file.irObjects[ordinal].offset == irOffset;
    return known ? m_references[ordinal] : 0;
}

// Finds the same buttons as PatchIndex::Find by a plain scan, which avoids building an index for a
// single lookup. Names are compared as raw bytes, not in their escaped form.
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

namespace {

// A button's action and the one it stands for.
struct ActionAt {
    std::size_t button = 0;
    std::size_t index = 0;
};

// The action whose code changes: the one asked for, or where its aliases
// lead, each alias checked on the way.
std::optional<ActionAt> CodeActionFollowed(const CcfFile& file, const ChangeRequest& request,
                                           std::string& error) {
    // The requested action number applies to the named button alone. Further along the aliases
    // CodeAction is called with 0, so a target must have exactly one code or alias action.
    std::optional<std::size_t> index = CodeAction(file, request.button, request.action, error);
    if (!index) return std::nullopt;
    // The named button counts as visited from the start, so an alias to itself, or A to B and back
    // to A, is reported as a circle rather than followed forever.
    std::unordered_set<std::size_t> visited{request.button};
    std::size_t at = request.button;
    while (file.buttons[at].actions[*index].type == AliasButton) {
        const Action& alias = file.buttons[at].actions[*index];
        std::optional<std::size_t> target = file.ButtonAt(alias.p2);
        if (!target) {
            error = "the alias at " + HexText(alias.offset) + " of button " +
                    ButtonPathText(file, at) + " points to " + HexText(alias.p2) +
                    ", where the file has no button; its target cannot be verified";
            return std::nullopt;
        }
        // An alias gives its target twice, as a device in p1 and as a button in p2. If they
        // disagree, it is unclear which button is meant, so nothing is changed.
        if (alias.p1 != file.devices[file.buttons[*target].device].offset) {
            error = "the alias at " + HexText(alias.offset) + " of button " +
                    ButtonPathText(file, at) + " names the device at " + HexText(alias.p1) +
                    ", but its button lies in the device at " +
                    HexText(file.devices[file.buttons[*target].device].offset) +
                    "; its target cannot be verified";
            return std::nullopt;
        }
        // Consent is asked for after the target has been verified, so the message can name the
        // button that would really change.
        if (!request.followAlias) {
            error = "button " + ButtonPathText(file, at) + " is an alias to button " +
                    ButtonPathText(file, *target) +
                    "; give --follow-alias to change that button's code, and with it "
                    "every button that aliases it";
            return std::nullopt;
        }
        if (!visited.insert(*target).second) {
            error = "the aliases from button " + ButtonPathText(file, request.button) +
                    " go round in a circle";
            return std::nullopt;
        }
        at = *target;
        // A separate string receives the reason, so the message can say that the fault lies with
        // the alias's target and not with the button the user named.
        std::string why;
        index = CodeAction(file, at, 0, why);
        if (!index) {
            error = "the alias target: " + why;
            return std::nullopt;
        }
    }
    return ActionAt{at, *index};
}

}  // namespace

std::optional<Change> PlanChange(const PatchIndex& patchIndex, const ChangeRequest& request,
                                 std::string& error) {
    const CcfFile& file = patchIndex.File();
    const std::vector<std::uint16_t>& words = request.words;
    Change change;
    change.named = request.button;
    change.words = words;
    std::optional<ActionAt> found = CodeActionFollowed(file, request, error);
    if (!found) return std::nullopt;
    // CodeActionFollowed stops only at an action that is no alias, and CodeAction admits just the
    // two types, so this one is an IR code and its p2 is the offset of an IR object.
    const Action& chosen = file.buttons[found->button].actions[found->index];
    const IrObject* old = file.Ir(chosen.p2);
    if (old == nullptr) {
        error = "the IR object of the action at " + HexText(chosen.offset) + " was not read";
        return std::nullopt;
    }
    change.button = found->button;
    change.action = chosen.offset;
    change.changed = patchIndex.ChangedWith(found->button);
    std::vector<std::size_t> others;
    // Even without an alias on the way, other buttons may share the action list or alias this
    // button. They would change silently, so they are listed and need the same consent as a
    // followed alias.
    for (std::size_t b : change.changed) {
        if (b != request.button) others.push_back(b);
    }
    if (!others.empty() && !request.followAlias) {
        error = "changing button " + ButtonPathText(file, request.button) +
                " changes other buttons too (" + ButtonList(file, others) +
                "); give --follow-alias to accept that";
        return std::nullopt;
    }

    const std::uint32_t head = file.IrHeadSize();
    // The object's size field has 16 bits and counts the head as well. With a head of 6 the limit
    // is 65529 / 2 = 32764 words, which makes 65534 bytes; with 12 it is 32761. Past this check,
    // the cast to 16 bits below loses nothing.
    if (words.empty() || words.size() > (0xFFFF - head) / 2) {
        error = "a code of " + std::to_string(words.size()) +
                " words does not fit an IR object (1 to " + std::to_string((0xFFFF - head) / 2) +
                " words)";
        return std::nullopt;
    }
    auto size = static_cast<std::uint16_t>(head + 2 * words.size());
    change.nameOffset = old->nameOffset;
    // Overwriting needs the same size, since the bytes after the object must not move, and exactly
    // one reference, since any other user of the object would get the new code too. Otherwise a
    // new object is appended and the old one stays as it is.
    if (size == old->size && patchIndex.References(old->offset) == 1) {
        change.irOffset = old->offset;
        // The value is both a flag and the object's size. It cannot be 0 by accident, as the
        // smallest object, a head of 6 and one word, has 8 bytes.
        change.inPlace = size;
    }
    return change;
}

// The padding byte is left out here, because it is needed at most once however many objects are
// appended; LengthWith adds it.
std::uint32_t AddedBytes(const CcfFile& file, const Change& change) {
    if (change.inPlace != 0) return 0;
    return file.IrHeadSize() + 2 * static_cast<std::uint32_t>(change.words.size());
}

std::uint64_t LengthWith(const CcfFile& file, std::uint64_t added) {
    const std::uint64_t data = file.length - 2;
    // This must agree with ApplyChanges, which pads odd data before its first new object. A file
    // of 1001 bytes with 20 added gives 999 + 1 + 20 + 2 = 1022. For several changes, pass the sum
    // of their AddedBytes, so that the padding is counted once.
    const std::uint64_t padding = added != 0 && data % 2 != 0 ? 1 : 0;
    return data + padding + added + 2;
}

std::string MemoryProblem(const CcfFile& file, std::uint64_t length) {
    const std::uint32_t limit = MemoryLimit(*file.layout);
    // A length equal to the limit still fits. An empty text means that there is no problem, as
    // with the other checks here that return text.
    if (length <= limit) return {};
    std::string problem = "the result has " + std::to_string(length) + " bytes, more than the " +
                          std::to_string(limit) + " bytes of the model's memory";
    if (file.layout->memoryBytes == 0) {
        problem +=
            " (no figure is published for this capability; the smallest "
            "published one is the limit)";
    }
    return problem;
}

// The changes must have been planned against this same file, since they carry offsets into it. For
// appended objects irOffset is filled in here, and VerifyPatch needs that value.
Patched ApplyChanges(std::string_view bytes, const CcfFile& file, std::vector<Change>& changes) {
    Patched patched;
    const std::uint32_t head = file.IrHeadSize();
    patched.bytes.reserve(bytes.size() + 1 + changes.size() * 128);
    // The old CRC is cut off so that new objects can follow the data directly; room for the new
    // one is added at the end.
    patched.bytes.assign(bytes.substr(0, file.length - 2));
    for (Change& change : changes) {
        if (change.inPlace == 0) continue;
        // The first six bytes, the size and the name's offset, stay untouched: the size is equal
        // by plan, and the name is kept. With UDB the six bytes after them are zeroed, and the
        // words begin at +12.
        std::size_t put = change.irOffset + 6;
        for (std::uint32_t i = 6; i < head; ++i) patched.bytes[put++] = '\0';
        for (std::uint16_t word : change.words) {
            Put16(patched.bytes, put, word);
            put += 2;
        }
    }
    bool appends = std::any_of(changes.begin(), changes.end(),
                               [](const Change& change) { return change.inPlace == 0; });
    // This puts the first new object at an even offset. The head and the words have even sizes, so
    // the objects after it stay even without more padding.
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
        // p2 lies five bytes into the action's record. Until it is changed, the action still sends
        // the old object's words; the old object itself is not removed.
        Put32(patched.bytes, change.action + 5, change.irOffset);
    }
    // Seal expects these two bytes at the end and takes its CRC position from the size that
    // includes them.
    patched.bytes.append(2, '\0');
    Seal(patched.bytes);
    if (std::string problem = MemoryProblem(file, patched.bytes.size()); !problem.empty()) {
        patched.error = std::move(problem);
        // On failure the bytes are emptied, so a result is never handed back together with an
        // error.
        patched.bytes.clear();
        return patched;
    }
    // The reader refuses objects that overlap; should anything else make
    // the result fail its check, the change is refused here already.
    if (std::string problem = VerifyPatch(file, bytes, patched.bytes, changes); !problem.empty()) {
        patched.error = "the patched file would not pass its check (" + problem +
                        "); objects of the file overlap, and this change is refused";
        patched.bytes.clear();
    }
    return patched;
}

PatchOutcome PatchButton(std::string_view bytes, const CcfFile& file,
                         const ChangeRequest& request) {
    PatchOutcome outcome;
    const PatchIndex index(bytes, file);
    std::optional<Change> change = PlanChange(index, request, outcome.error);
    if (!change) return outcome;
    // ApplyChanges takes a list and completes its entries, so the change is moved in and taken
    // back out afterwards, by then with its final irOffset.
    std::vector<Change> changes{std::move(*change)};
    Patched patched = ApplyChanges(bytes, file, changes);
    outcome.bytes = std::move(patched.bytes);
    outcome.error = std::move(patched.error);
    outcome.change = std::move(changes[0]);
    return outcome;
}

std::string VerifyPatch(std::string_view before, std::string_view after,
                        const std::vector<Change>& changes) {
    // This form serves callers without a parsed original. It reads the file once and hands over to
    // the overload that takes a CcfFile.
    ReadResult first = ReadCcf(before);
    if (!first.file) return "the original does not read: " + first.error;
    return VerifyPatch(*first.file, before, after, changes);
}

namespace {

// The file's frame: capability, attributes, memory, devices and panels.
std::string FrameProblem(const CcfFile& a, const CcfFile& b) {
    // Layouts are compared by address, so both files must have been given the same Layout object.
    if (a.layout != b.layout) return "the capability changed";
    if (a.attributesOffset != b.attributesOffset) return "the attributes moved";
    if (b.length > MemoryLimit(*b.layout)) {
        return "the result has " + std::to_string(b.length) + " bytes, more than the model's " +
               std::to_string(MemoryLimit(*b.layout));
    }
    // Equal counts have to be settled first: the loops here, and later ButtonsProblem, use one
    // index for the lists of both files.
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
    return {};
}

// What the changes may touch: their buttons, their actions, and the byte
// ranges (the CRC offsets, each action's p2, objects written in place).
struct Allowed {
    std::vector<bool> buttons;
    std::unordered_set<std::uint32_t> actions;
    // Ranges are half open, so {16, 20} covers the bytes 16 to 19. These two are the CRC offsets
    // that Seal rewrites in every result.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges{{16, 20}, {40, 44}};
};

// Every change yields its new code in the result; `allowed` collects what
// they may touch.
std::string ChangesProblem(const CcfFile& b, const std::vector<Change>& changes, Allowed& allowed) {
    for (const Change& change : changes) {
        for (std::size_t i : change.changed) {
            // The lists in a change come from the caller, so an index beyond the original's
            // buttons is skipped instead of written out of bounds.
            if (i < allowed.buttons.size()) allowed.buttons[i] = true;
        }
        allowed.actions.insert(change.action);
        allowed.ranges.emplace_back(change.action + 5, change.action + 9);
        if (change.inPlace != 0) {
            // The range begins after the size and the name's offset, so a change to either of them
            // in an object written in place is still found by BytesProblem.
            allowed.ranges.emplace_back(change.irOffset + 6, change.irOffset + change.inPlace);
        }
        if (change.button >= b.buttons.size()) return "a changed button is missing";
        const Button& button = b.buttons[change.button];
        auto action = std::find_if(button.actions.begin(), button.actions.end(),
                                   [&](const Action& x) { return x.offset == change.action; });
        // A missing action also leaves ir null, and the test below checks ir first, so the end
        // iterator is never dereferenced.
        const IrObject* ir = action == button.actions.end() ? nullptr : b.Ir(action->p2);
        if (ir == nullptr || action->type != IrCode || action->p2 != change.irOffset ||
            ir->words != change.words) {
            return "button " + ButtonPathText(b, change.button) + " does not yield the new code";
        }
    }
    return {};
}

// Same buttons, same actions: only the changed actions' p2 may differ.
// So both files alias alike, and a button's codes can differ only where
// an IR action's words differ, in it or in a button it reaches through
// aliases. `differing` gets the buttons whose own IR words differ.
std::string ButtonsProblem(const CcfFile& a, const CcfFile& b, const Allowed& allowed,
                           std::vector<std::size_t>& differing) {
    std::unordered_map<std::uint32_t, bool> sameObject;  // shared objects compared once
    for (std::size_t i = 0; i < a.buttons.size(); ++i) {
        const Button& x = a.buttons[i];
        const Button& y = b.buttons[i];
        bool same = x.offset == y.offset && x.name == y.name && x.actionList == y.actionList &&
                    x.actions.size() == y.actions.size();
        bool differs = false;
        // Once same is false the loop stops before indexing, which matters when the two action
        // lists differ in length.
        for (std::size_t k = 0; same && k < x.actions.size(); ++k) {
            const Action& p = x.actions[k];
            const Action& q = y.actions[k];
            // Changed actions may move their p2, but not their type, p1 or place. ChangesProblem
            // has already required them to be IR codes in the result, so no alias can be
            // redirected under this exception.
            same = p.offset == q.offset && p.type == q.type && p.p1 == q.p1 &&
                   (p.p2 == q.p2 || allowed.actions.contains(p.offset));
            if (!same || p.type != IrCode) continue;
            const IrObject* old = a.Ir(p.p2);
            const IrObject* now = b.Ir(q.p2);
            if (old == nullptr || now == nullptr) {
                // If both objects are missing, the pointers are equal and nothing differs; if just
                // one is missing, the code appeared or vanished.
                differs = differs || old != now;
            } else if (p.p2 != q.p2) {
                differs = differs || old->words != now->words;
            } else {
                // An equal offset does not prove equal words, because an object may have been
                // written in place. The result is kept by offset, so a code used by many buttons
                // is compared word by word just once.
                auto [known, fresh] = sameObject.try_emplace(p.p2, true);
                if (fresh) known->second = old->words == now->words;
                differs = differs || !known->second;
            }
        }
        if (!same) return "button " + ButtonPathText(a, i) + " changed beyond its code";
        if (differs) differing.push_back(i);
    }
    return {};
}

// No button's codes change but those the changes name.
std::string ReachedProblem(const CcfFile& a, const std::vector<std::size_t>& differing,
                           const Allowed& allowed) {
    std::vector<bool> reaches(a.buttons.size(), false);
    // The starting buttons are marked before the walk, as FollowAliasing expects. The original's
    // aliases serve for both files, which holds because ButtonsProblem has passed by now.
    for (std::size_t i : differing) reaches[i] = true;
    FollowAliasing(AliasedBy(a), differing, [&](std::size_t i) {
        if (reaches[i]) return false;
        reaches[i] = true;
        return true;
    });
    for (std::size_t i = 0; i < a.buttons.size(); ++i) {
        // The test goes one way: an allowed button may keep its codes, for example when the new
        // words equal the old, but a changed button outside the plan is an error.
        if (reaches[i] && !allowed.buttons[i])
            return "the codes of button " + ButtonPathText(a, i) + " changed";
    }
    return {};
}

// The data before the old CRC, compared between the allowed ranges.
std::string BytesProblem(std::string_view before, std::string_view after, Allowed& allowed) {
    // This makes the same positions readable in both files, since the comparison never goes beyond
    // the original's data.
    if (after.size() < before.size()) return "the result is shorter than the original";
    std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges = allowed.ranges;
    // Sorting lets a single forward pass visit the gaps. With only the two CRC offsets allowed, it
    // compares 0 to 15, 20 to 39, and 44 to the end of the data.
    std::sort(ranges.begin(), ranges.end());
    const std::size_t data = before.size() >= 2 ? before.size() - 2 : 0;
    std::size_t at = 0;
    auto compareUpTo = [&](std::size_t end) -> std::optional<std::size_t> {
        end = std::min(end, data);
        // The block comparison settles the usual case quickly. The byte loop runs only after a
        // difference is known to exist before end, so it needs no bound of its own.
        if (at < end && std::memcmp(before.data() + at, after.data() + at, end - at) != 0) {
            while (before[at] == after[at]) ++at;
            return at;
        }
        at = std::max(at, end);
        return std::nullopt;
    };
    // An empty range at the end of the data makes the loop compare the last gap as well. It is
    // added after sorting so that it comes last.
    ranges.emplace_back(data, data);
    for (const auto& [from, to] : ranges) {
        if (std::optional<std::size_t> changedByte = compareUpTo(from)) {
            return "the byte at " + HexText(static_cast<std::uint32_t>(*changedByte)) +
                   " changed, where no change belongs";
        }
        // Taking the larger value keeps the position from moving back when ranges overlap or one
        // lies within another.
        at = std::max<std::size_t>(at, to);
    }
    return {};
}

}  // namespace

std::string VerifyPatch(const CcfFile& a, std::string_view before, std::string_view after,
                        const std::vector<Change>& changes) {
    ReadResult second = ReadCcf(after);
    if (!second.file) return "the result does not read: " + second.error;
    const CcfFile& b = *second.file;
    // The order of the checks matters: FrameProblem proves that the lists have equal sizes,
    // ChangesProblem fills allowed, ButtonsProblem uses both and collects differing, and
    // ReachedProblem relies on the equal aliases that ButtonsProblem has shown.
    if (std::string problem = FrameProblem(a, b); !problem.empty()) return problem;
    Allowed allowed;
    allowed.buttons.assign(a.buttons.size(), false);
    if (std::string problem = ChangesProblem(b, changes, allowed); !problem.empty()) {
        return problem;
    }
    std::vector<std::size_t> differing;
    if (std::string problem = ButtonsProblem(a, b, allowed, differing); !problem.empty()) {
        return problem;
    }
    if (std::string problem = ReachedProblem(a, differing, allowed); !problem.empty()) {
        return problem;
    }
    // The comparison of the trees sees just what the reader keeps. This last one covers the
    // remaining bytes of the original's data, such as those that belong to no parsed field.
    return BytesProblem(before, after, allowed);
}

}  // namespace lumitel::ccf
