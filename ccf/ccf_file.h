#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumitel::ccf {

// CRC-16/XMODEM: polynomial 0x1021, initial 0, no reflection, no final XOR.
std::uint16_t Crc16Xmodem(std::string_view bytes);

// A classic layout this reader knows; every other capability is refused.
struct Layout {
    std::uint32_t capability = 0;
    std::string_view models;  // "TS1000, RU890, RU940"
    bool colour = false;
    bool timers = false;
    bool udb = false;
    // The model's published memory; 0 when none is published.
    std::uint32_t memoryBytes = 0;
};

const Layout* FindLayout(std::uint32_t capability);

// The least memory published for a classic model: the limit for a layout
// whose own memory nobody publishes.
inline constexpr std::uint32_t SmallestPublishedMemory = 380 * 1024;

// The most memory of any classic model (the TSU6000's): no file past it
// fits a remote, so none is read.
inline constexpr std::uint32_t LargestPublishedMemory = 5952 * 1024;

enum class DeviceKind { Home, Device, MacroGroup };
std::string_view DeviceKindName(DeviceKind kind);  // "HOME", "device", "macro group"

enum ActionType : std::uint8_t {
    IrCode = 1,
    AliasButton = 2,
    Jump = 3,
    Delay = 4,
    AliasKey = 5,
    AliasDevice = 6,
    Timer = 7,
    Beep = 8,
};
std::string_view ActionTypeName(std::uint8_t type);  // "IR code", "alias to a button"...

struct IrObject {
    std::uint32_t offset = 0;
    std::uint16_t size = 0;  // head, the UDB bytes and the words
    std::uint32_t nameOffset = 0;
    std::string name;
    std::vector<std::uint16_t> words;
};

struct Action {
    std::uint32_t offset = 0;  // of its 9-byte record; p2 lies at +5
    std::uint8_t type = 0;
    std::uint32_t p1 = 0;
    std::uint32_t p2 = 0;
};

struct Button {
    std::uint32_t offset = 0;
    std::string name;  // the file's bytes
    std::uint32_t actionList = 0;
    std::vector<Action> actions;
    std::size_t device = 0;  // indices into CcfFile's lists
    std::size_t panel = 0;
};

struct Panel {
    std::uint32_t offset = 0;
    std::string name;
    bool hidden = false;
    std::size_t device = 0;
    std::vector<std::size_t> buttons;  // in the order of the walk, nested frames included
};

struct Device {
    std::uint32_t offset = 0;
    DeviceKind kind = DeviceKind::Device;
    std::string name;
    std::vector<std::size_t> panels;
};

struct CcfFile {
    const Layout* layout = nullptr;
    // Where the attributes lie: the layout's own place, or 64 in a file
    // without timers as Tonto saves it (the four bytes at 60 then zero).
    std::uint32_t attributesOffset = 0;
    std::uint32_t length = 0;
    std::vector<Device> devices;
    std::vector<Panel> panels;
    std::vector<Button> buttons;
    std::vector<IrObject> irObjects;  // sorted by offset, each once
    std::vector<std::pair<std::uint32_t, std::size_t>> buttonsByOffset;  // sorted

    const IrObject* Ir(std::uint32_t offset) const;
    // The button whose object lies at this offset, if the walk met one.
    std::optional<std::size_t> ButtonAt(std::uint32_t offset) const;
    // The head before an IR object's words: 6 bytes, 12 with UDB.
    std::uint32_t IrHeadSize() const { return layout != nullptr && layout->udb ? 12 : 6; }
};

struct ReadResult {
    std::optional<CcfFile> file;
    std::uint32_t errorOffset = 0;
    std::string error;  // "offset 0x00000010: ...", empty when the file was read
};

// Reads and checks a whole file: magics, capability, CRC and its two
// offsets, then the tree from the three device chains down to the IR
// objects, every offset and count bound-checked against the file, every
// chain checked for cycles, and no two objects sharing a byte (a change
// written into one must not land in another). Never reads outside the
// bytes; never fails on input other than through the result's error.
ReadResult ReadCcf(std::string_view bytes);

// The IR code words a button sends: its IR actions' words in order, alias
// actions to buttons followed, each button once (so loops end).
std::vector<std::vector<std::uint16_t>> ButtonCodes(const CcfFile& file, std::size_t button);

}  // namespace lumitel::ccf
