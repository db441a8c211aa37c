#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ccf/ccf_file.h"

namespace lumitel::ccf {

// A name as ccf list shows it and --button takes it: printable ASCII as it
// stands, '\' and '/' with a '\' before them, every other byte as \xNN.
// Names are in the remote's own font; beyond ASCII nobody publishes how it
// maps to characters, so those bytes are never guessed at.
std::string NameText(std::string_view bytes);

// "DEVICE/PANEL/BUTTON" with the names in NameText's form.
std::string ButtonPathText(const CcfFile& file, std::size_t button);

struct ButtonPath {
    std::string device, panel, button;  // the file's bytes
};

// The reverse of ButtonPathText. A character beyond ASCII cannot be
// converted to the file's bytes and is an error that says so.
std::optional<ButtonPath> ParseButtonPath(std::string_view text, std::string& error);

std::vector<std::size_t> FindButtons(const CcfFile& file, const ButtonPath& path);

// What planning changes to one file looks up again and again, found once
// for the whole file, so that a run of many changes stays linear in it.
class PatchIndex {
public:
    // The file (read from the bytes) must outlive the index.
    PatchIndex(std::string_view bytes, const CcfFile& file);

    const CcfFile& File() const { return m_file; }
    // The buttons a path names, as FindButtons gives them.
    std::vector<std::size_t> Find(const ButtonPath& path) const;
    // The buttons that share this one's action list and, again and again,
    // those that alias any of them; sorted, the button itself included.
    std::vector<std::size_t> ChangedWith(std::size_t button) const;
    // How often an IR object's offset stands as four bytes in the file's
    // data: every reference to it is one of them.
    std::size_t References(std::uint32_t irOffset) const;

private:
    std::size_t Ordinal(std::uint32_t irOffset) const;  // its place in the file's list

    const CcfFile& m_file;
    std::unordered_map<std::string, std::vector<std::size_t>> m_byPath;
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> m_byActionList;
    std::vector<std::vector<std::size_t>> m_aliasedBy;
    std::vector<std::size_t> m_references;  // for each IR object of the file
};

// One action's code replaced.
struct Change {
    std::size_t named = 0;         // the button asked for
    std::size_t button = 0;        // the one whose action changes (an alias's target)
    std::uint32_t action = 0;      // the action record's offset
    std::uint32_t irOffset = 0;    // where the new IR object lies
    std::uint32_t inPlace = 0;     // the object's size when written over the old one, else 0
    std::uint32_t nameOffset = 0;  // the old object's name, which the new one takes
    std::vector<std::uint16_t> words;
    std::vector<std::size_t> changed;  // every button whose codes change, these two included
};

struct PatchOutcome {
    std::string bytes;  // the whole new file
    Change change;
    std::string error;  // empty when it worked
};

// A code asked into a button. action counts from 1; 0 picks the button's
// one IR or alias action. Aliases, and other buttons that would change
// with this one, are refused unless followAlias is set.
struct ChangeRequest {
    std::size_t button = 0;
    int action = 0;
    bool followAlias = false;
    std::vector<std::uint16_t> words;
};

// The minimal patch: the new IR object appended (or written over the old
// one when that is referenced exactly once and is as long), the action's p2,
// both CRC offsets and the CRC changed. The result has passed VerifyPatch.
PatchOutcome PatchButton(std::string_view bytes, const CcfFile& file, const ChangeRequest& request);

// What one change would do, decided on the original file: which action,
// which buttons change with it, whether the old object can be written
// over. Nothing is written; the error says why the change is refused.
std::optional<Change> PlanChange(const PatchIndex& patchIndex, const ChangeRequest& request,
                                 std::string& error);

// The bytes a planned change adds to the file: none when it is written in
// place, else its new IR object.
std::uint32_t AddedBytes(const CcfFile& file, const Change& change);

// What the file's length would be with that many bytes added (the padding
// before them and the CRC counted); the text says why it does not fit the
// model's memory, empty when it fits.
std::uint64_t LengthWith(const CcfFile& file, std::uint64_t added);
std::string MemoryProblem(const CcfFile& file, std::uint64_t length);

struct Patched {
    std::string bytes;
    std::string error;
};

// All planned changes at once (each to another action): objects written
// over in place, the others appended in order (their irOffset filled in),
// the file sealed, then checked with VerifyPatch; a failed check is an
// error and no bytes.
Patched ApplyChanges(std::string_view bytes, const CcfFile& file, std::vector<Change>& changes);

// The memory the result must fit: the model's, or for a layout without a
// published figure the smallest published.
std::uint32_t MemoryLimit(const Layout& layout);

// Checks a patched file against the original: it reads, every changed
// action yields its new words, every other button's codes and actions are
// unchanged, bytes differ only at the CRC offsets, the changed p2 fields,
// objects written in place and the tail, and it fits the model's memory.
// Empty when all holds, else what failed.
std::string VerifyPatch(std::string_view before, std::string_view after,
                        const std::vector<Change>& changes);
// The same with the original already read (from before's bytes).
std::string VerifyPatch(const CcfFile& original, std::string_view before, std::string_view after,
                        const std::vector<Change>& changes);

}  // namespace lumitel::ccf
