/*
 * Reads a CCF file held in memory into devices, panels, buttons, actions and IR objects, and
 * refuses it at the first thing that does not fit. ReadCcf runs a Reader once: Header checks the
 * fixed part and the CRC and picks the layout, and then the device chains are followed down
 * through panels, frames, buttons and action lists to the IR objects. The steps share the file
 * being built, the record of offsets visited and bytes taken, and the first error, which ends the
 * walk. Only a complete walk hands the file out, sorted for the binary searches that ButtonCodes
 * uses to resolve actions.
 */
#include "ccf/ccf_file.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "telegram/text_format.h"

namespace lumitel::ccf {

namespace {

// The CRC of each byte value on its own: one lookup a byte, not eight shifts.
constexpr std::array<std::uint16_t, 256> CrcTable = [] {
    std::array<std::uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        // The byte starts in the high half because this CRC shifts left; a bit leaving at 0x8000
        // brings in the polynomial 0x1021. Byte 1 starts as 0x0100, is 0x8000 after seven shifts,
        // and the eighth makes it 0x1021.
        auto crc = static_cast<std::uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) != 0 ? static_cast<std::uint16_t>(crc << 1 ^ 0x1021)
                                      : static_cast<std::uint16_t>(crc << 1);
        }
        table[byte] = crc;
    }
    return table;
}();

constexpr std::uint16_t Crc(std::string_view bytes) {
    std::uint16_t crc = 0;
    for (char c : bytes) {
        // The high byte of the CRC, XORed with the next byte, picks the entry, and the low byte
        // moves up. The shift is done in int, so the cast is what drops the bits above 16.
        crc = static_cast<std::uint16_t>(
            crc << 8 ^ CrcTable[(crc >> 8 ^ static_cast<unsigned char>(c)) & 0xFF]);
    }
    return crc;
}
static_assert(Crc("123456789") == 0x31C3);  // the published check value

}  // namespace

std::uint16_t Crc16Xmodem(std::string_view bytes) { return Crc(bytes); }

namespace {

constexpr std::uint32_t ColourBit = 1U << 8;
constexpr std::uint32_t LaterLayoutBit = 1U << 11;
constexpr std::uint32_t TimersBit = 1U << 17;
constexpr std::uint32_t UdbBit = 1U << 18;

constexpr std::array<Layout, 5> Layouts{{
    {0x00020001, "TS1000, RU890, RU940", false, true, false, 380 * 1024},
    {0x00060001, "TSU2000", false, true, true, 960 * 1024},
    {0x00060301, "TSU6000, RU970", true, true, true, 5952 * 1024},
    {0x00060201, "timers and UDB", false, true, true, 0},
    {0x00000001, "gray, no timers", false, false, false, 0},
}};

// The flags stand in the capability's known bits; none has the later layout's.
constexpr bool LayoutsMatchTheirBits() {
    // In 0x00060301 bits 8, 17 and 18 are set, so colour, timers and udb must all be true;
    // 0x00060201 lacks bit 8, so its colour must be false. A new row whose flags disagree with its
    // capability does not compile.
    for (const Layout& layout : Layouts) {
        if (((layout.capability & ColourBit) != 0) != layout.colour ||
            ((layout.capability & TimersBit) != 0) != layout.timers ||
            ((layout.capability & UdbBit) != 0) != layout.udb ||
            (layout.capability & LaterLayoutBit) != 0) {
            return false;
        }
    }
    return true;
}
static_assert(LayoutsMatchTheirBits());

// Ties LargestPublishedMemory to the table, where 5952 * 1024 is the largest. A row with more
// memory stops the build until the constant follows; rows with 0 have no effect.
constexpr bool LargestIsTheLargest() {
    std::uint32_t largest = 0;
    for (const Layout& layout : Layouts) largest = std::max(largest, layout.memoryBytes);
    return largest == LargestPublishedMemory;
}
static_assert(LargestIsTheLargest());

constexpr std::string_view HeaderMagic{"\x40\xA5\x5A\x40\x5F\x43\x43\x46", 8};
constexpr std::string_view LzoMagic{"MLZO"};
// The length is given because a view made from the literal alone would end before the zero byte
// and could not equal the four bytes taken from the file.
constexpr std::string_view CcfMagic{"CCF\0", 4};

// Deeper nesting than any screen holds is refused rather than walked, so a
// hostile file cannot exhaust the stack.
constexpr int MaxFrameDepth = 32;
// Jump targets from this value up are not offsets, and ActionList leaves them out of the range
// check. Header caps the file at 0x7FFFFFFF bytes, so no real offset can reach it.
constexpr std::uint32_t SpecialJump = 0xBBBBBBBB;
// Tonto saves files without timers with the attributes here, after a zero
// word where the timer layouts keep their first timer.
constexpr std::uint32_t TontoAttributes = 64;

// The bytes one object of the file takes.
struct Extent {
    // Half-open: end is the first byte after the object. The text in what is not owned; the
    // callers pass string literals.
    std::uint32_t begin = 0, end = 0;
    const char* what = "";
};

// Serves one call of Run, which moves the results out. The bytes are viewed, not copied, so they
// must outlive the Reader. The walking methods give false once Fail has recorded an error, and
// their callers return at once.
class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}

    ReadResult Run();

private:
    // Keeps the first error and drops later ones. It returns false so that a check can end in
    // "return Fail(...)"; the offset is often that of the field holding a bad value, not the place
    // it points to.
    bool Fail(std::uint32_t at, const std::string& what) {
        if (m_result.error.empty()) {
            m_result.errorOffset = at;
            m_result.error = "offset " + HexText(at) + ": " + what;
        }
        return false;
    }
    // Data lies before the CRC.
    bool InData(std::uint32_t at, std::uint32_t size) const {
        // Written as a subtraction because at + size could wrap: 0x10 + 0xFFFFFFF8 is 8 in 32 bits
        // and would pass. The first test keeps m_dataEnd - at from going below zero.
        return at <= m_dataEnd && size <= m_dataEnd - at;
    }
    // For objects that must be there: offset 0, which elsewhere stands for "none", fails here too.
    // Callers that allow 0 test for it first. The error is placed at from, where the offset is
    // stored.
    bool Need(std::uint32_t at, std::uint32_t size, std::uint32_t from, const char* what) {
        if (at == 0 || !InData(at, size)) {
            return Fail(from, std::string(what) + " at " + HexText(at) + " (" +
                                  std::to_string(size) + " bytes) lies outside the file's data (" +
                                  HexText(m_dataEnd) + " bytes before the CRC)");
        }
        return true;
    }
    // These three reads check no range, so Need, InData or the size test in Header has to come
    // first. The cast keeps bytes from 0x80 up from turning negative.
    std::uint8_t U8(std::uint32_t at) const { return static_cast<unsigned char>(m_bytes[at]); }
    std::uint16_t U16(std::uint32_t at) const {
        return static_cast<std::uint16_t>(U8(at) << 8 | U8(at + 1));
    }
    // High byte first: 00 06 03 01 reads as 0x00060301.
    std::uint32_t U32(std::uint32_t at) const {
        return static_cast<std::uint32_t>(U16(at)) << 16 | U16(at + 2);
    }

    bool Header();
    bool String(std::uint32_t at, std::uint32_t from, const char* what, std::string& out);
    // Powers of two, so that one byte per offset can hold several of them at once.
    enum Seen : std::uint8_t {
        DeviceSeen = 1,
        PanelSeen = 2,
        FrameSeen = 4,
        ButtonSeen = 8,
        IrSeen = 16,
        NameSeen = 32,
        ListSeen = 64,
    };
    // Tests and marks in one step, so a second call for the same kind and offset gives false. The
    // offset must lie in the file, as m_seen has one entry per byte.
    bool Visit(Seen kind, std::uint32_t at) {
        const bool first = (m_seen[at] & kind) == 0;
        m_seen[at] |= kind;
        return first;
    }
    bool FirstVisit(Seen kind, std::uint32_t at, std::uint32_t from, const char* what);
    bool Devices(std::uint32_t first, std::uint32_t from, DeviceKind kind);
    bool Panels(std::uint32_t first, std::uint32_t from, std::size_t device);
    std::optional<std::uint32_t> Records(std::uint32_t at, std::uint32_t from, const char* list,
                                         const char* records);
    bool Children(std::uint32_t at, std::size_t panel, int depth);
    bool Frame(std::uint32_t at, std::uint32_t from, std::size_t panel, int depth);
    bool ButtonObject(std::uint32_t at, std::uint32_t from, std::size_t panel);
    bool ActionList(Button& button);
    bool IrObjectAt(std::uint32_t at, std::uint32_t from);
    bool CheckOffset(std::uint32_t value, std::uint32_t from, const char* what);
    bool Occupies(std::uint32_t at, std::uint32_t size, const char* what);

    std::string_view m_bytes;
    std::uint32_t m_dataEnd = 0;
    ReadResult m_result;
    CcfFile m_file;
    // A flag for each kind of object at each offset met: every object of
    // the file is walked once, and no set grows an entry per object.
    std::vector<std::uint8_t> m_seen;
    // The bytes that the objects met so far take, and those objects.
    std::vector<bool> m_used;
    std::vector<Extent> m_extents;
};

// The order counts: the size is checked before fixed offsets are read, m_dataEnd is set before
// InData is used, and the layout is found before the attributes are judged by it.
bool Reader::Header() {
    // Comes first so that a compressed file is named as such instead of failing on the magic
    // bytes.
    if (m_bytes.size() >= 12 && m_bytes.substr(8, 4) == LzoMagic) {
        return Fail(8, "the file is compressed (\"MLZO\"); only uncompressed files are read");
    }
    // The fixed fields end with the word at 60, so they take 64 bytes, and the CRC takes 2 more.
    if (m_bytes.size() < 66) {
        return Fail(0, "the file has " + std::to_string(m_bytes.size()) +
                           " bytes, fewer than a header and a CRC (66)");
    }
    // Keeps every offset within 31 bits. Panel names need that, as their top bit is a flag, and so
    // do sums such as at + size, which then cannot wrap.
    if (m_bytes.size() > 0x7FFFFFFF) return Fail(0, "the file is larger than 2 GiB");
    if (m_bytes.substr(8, 8) != HeaderMagic) {
        return Fail(8,
                    "not a Pronto configuration file: the magic bytes 40 A5 5A 40 5F 43 43 46 "
                    "are missing");
    }
    if (m_bytes.substr(32, 4) != CcfMagic) return Fail(32, "the magic \"CCF\\0\" is missing");
    auto length = static_cast<std::uint32_t>(m_bytes.size());
    m_file.length = length;
    m_dataEnd = length - 2;
    // Sized here, before Visit and Occupies index them by file offset.
    m_seen.assign(length, 0);
    m_used.assign(length, false);
    std::uint32_t capability = U32(36);
    m_file.layout = FindLayout(capability);
    if (m_file.layout == nullptr) {
        std::string why = (capability & LaterLayoutBit) != 0
                              ? "a later editor's device layout, which is not supported"
                              : "not on the list of known classic capabilities";
        return Fail(36, "capability " + HexText(capability) + ": " + why);
    }
    // The CRC's offset is stored twice, and both copies must fit the real length: a file of 1000
    // bytes needs 998 (0x3E6) in each. A file cut short therefore fails here, before its CRC is
    // computed.
    for (std::uint32_t at : {16U, 40U}) {
        if (U32(at) != m_dataEnd) {
            return Fail(at, "the CRC offset is " + HexText(U32(at)) +
                                ", expected the file length - 2 (" + HexText(m_dataEnd) + ")");
        }
    }
    std::uint16_t stored = U16(m_dataEnd);
    std::uint16_t crc = Crc16Xmodem(m_bytes.substr(0, m_dataEnd));
    if (stored != crc) {
        return Fail(m_dataEnd, "the CRC is " + HexText(stored, 4) + ", the bytes before it give " +
                                   HexText(crc, 4));
    }
    const std::uint32_t attributes = m_file.layout->timers ? 64 : 60;
    const bool tonto = !m_file.layout->timers && U32(44) == TontoAttributes;
    if (U32(44) != attributes && !tonto) {
        return Fail(44, "the attributes offset is " + HexText(U32(44)) + ", expected " +
                            HexText(attributes) + " for this capability" +
                            (m_file.layout->timers ? "" : " (or 0x00000040 as Tonto saves it)"));
    }
    // Taken from the file, not from the layout, because without timers either 60 or 64 may be
    // right.
    m_file.attributesOffset = U32(44);
    if (!InData(m_file.attributesOffset, 4)) {
        return Fail(44, "the attributes lie outside the file's data");
    }
    if (m_file.layout->timers && !CheckOffset(U32(60), 60, "the first timer")) return false;
    // This capability has no timers, so nothing else fits there.
    if (tonto && U32(60) != 0) {
        return Fail(60, "the word before the attributes at 0x00000040 is " + HexText(U32(60)) +
                            ", expected 0 in a layout without timers");
    }
    // The header claims its bytes before any object does, so an object whose offset points into it
    // is refused as an overlap. With the attributes at 64 it takes bytes 0 to 67.
    return Occupies(0, m_file.attributesOffset + 4, "header");
}

// For offsets that are not followed at this point. 0 passes as "none", and only the first byte has
// to lie in the data, unlike Need, which refuses 0 and checks a whole size.
bool Reader::CheckOffset(std::uint32_t value, std::uint32_t from, const char* what) {
    if (value != 0 && value >= m_dataEnd) {
        return Fail(from, std::string(what) + " at " + HexText(value) +
                              " lies outside the file's data (" + HexText(m_dataEnd) +
                              " bytes before the CRC)");
    }
    return true;
}

// A name is a length byte and then that many bytes: "TV" at 200 is 02 54 56 and takes 200 to 202.
// Offset 0 gives an empty name and succeeds.
bool Reader::String(std::uint32_t at, std::uint32_t from, const char* what, std::string& out) {
    out.clear();
    if (at == 0) return true;
    if (!Need(at, 1, from, what)) return false;
    std::uint32_t size = U8(at);
    if (!InData(at + 1, size)) {
        return Fail(from, std::string(what) + " at " + HexText(at) + " has " +
                              std::to_string(size) + " bytes, running past the file's data");
    }
    out.assign(m_bytes.substr(at + 1, size));
    // Objects may share a name, so only the first visit claims its bytes; a second claim would be
    // reported as an overlap of the name with itself.
    return !Visit(NameSeen, at) || Occupies(at, size + 1, "name");
}

// Every object is walked once, so no loop goes on and no shared object
// multiplies the work.
bool Reader::FirstVisit(Seen kind, std::uint32_t at, std::uint32_t from, const char* what) {
    if (Visit(kind, at)) return true;
    return Fail(from, std::string("the ") + what + " at " + HexText(at) +
                          " is reached a second time: a chain or the nesting loops, or " + what +
                          "s are shared");
}

bool Reader::Devices(std::uint32_t first, std::uint32_t from, DeviceKind kind) {
    // Name (4) ... first panel; the fields between are copied, never read.
    const std::uint32_t firstPanelField = m_file.layout->colour ? 76 : 60;
    // The first word of a device is the offset of the next one, and 0 ends the chain. An empty
    // chain succeeds.
    for (std::uint32_t at = first; at != 0;) {
        if (!Need(at, firstPanelField + 4, from, "a device")) return false;
        if (!FirstVisit(DeviceSeen, at, from, "device")) return false;
        if (!Occupies(at, firstPanelField + 4, "device")) return false;
        Device device;
        device.offset = at;
        device.kind = kind;
        if (!String(U32(at + 4), at + 4, "the device's name", device.name)) return false;
        // Panels and buttons keep this index, not a pointer, which would dangle when the vector
        // grows. The device is stored before its panels are walked because Panels appends to its
        // list.
        std::size_t index = m_file.devices.size();
        m_file.devices.push_back(std::move(device));
        if (!Panels(U32(at + firstPanelField), at + firstPanelField, index)) return false;
        // The next link is this device's first word, so an error in it is reported at this device.
        from = at;
        at = U32(at);
    }
    return true;
}

bool Reader::Panels(std::uint32_t first, std::uint32_t from, std::size_t device) {
    for (std::uint32_t at = first; at != 0;) {
        if (!Need(at, 10, from, "a panel")) return false;
        if (!FirstVisit(PanelSeen, at, from, "panel")) return false;
        Panel panel;
        panel.offset = at;
        panel.device = device;
        std::uint32_t name = U32(at + 4);
        // The top bit of the name word is the hidden flag and the other 31 are the offset:
        // 0x80000150 is a hidden panel with its name at 0x150.
        panel.hidden = (name & 0x80000000U) != 0;
        // Need asked for 10 bytes, the link, the name word and the two counts, but only 8 are
        // claimed: the counts belong to the child list, which Children claims.
        if (!Occupies(at, 8, "panel")) return false;
        if (!String(name & 0x7FFFFFFFU, at + 4, "the panel's name", panel.name)) return false;
        std::size_t index = m_file.panels.size();
        m_file.panels.push_back(std::move(panel));
        m_file.devices[device].panels.push_back(index);
        if (!Children(at + 8, index, 0)) return false;
        from = at;
        at = U32(at);
    }
    return true;
}

// A count, the same count again, then that many 9-byte records.
std::optional<std::uint32_t> Reader::Records(std::uint32_t at, std::uint32_t from, const char* list,
                                             const char* records) {
    // Checks the list without claiming its bytes, because action lists may be shared and child
    // lists may not; the caller decides. A count is one byte, so the records take at most 255 * 9
    // = 2295 bytes and the product cannot overflow.
    if (!Need(at, 2, from, list)) return std::nullopt;
    std::uint32_t count = U8(at);
    if (U8(at + 1) != count) {
        Fail(at, std::string("the ") + records + " count is " + std::to_string(count) +
                     ", its copy " + std::to_string(U8(at + 1)));
        return std::nullopt;
    }
    if (!InData(at + 2, count * 9)) {
        Fail(at, std::to_string(count) + " " + records + " records run past the file's data");
        return std::nullopt;
    }
    return count;
}

// Used for a panel's own list and for each frame's. The panel index is passed down unchanged, so a
// button deep in nested frames still ends up in the panel that holds them.
bool Reader::Children(std::uint32_t at, std::size_t panel, int depth) {
    std::optional<std::uint32_t> count = Records(at, at, "a child count", "child");
    if (!count) return false;
    if (!Occupies(at, 2 + *count * 9, "child list")) return false;
    for (std::uint32_t i = 0; i < *count; ++i) {
        // The child's offset stands 4 bytes into the record and its type at 8; the first 4 bytes
        // are not read. In a list at 100 the second record starts at 111, with its offset at 115
        // and its type at 119.
        std::uint32_t record = at + 2 + i * 9;
        std::uint32_t offset = U32(record + 4);
        std::uint8_t type = U8(record + 8);
        if (type == 0) {
            if (!Frame(offset, record + 4, panel, depth + 1)) return false;
        } else if (type == 1) {
            if (!ButtonObject(offset, record + 4, panel)) return false;
        } else {
            return Fail(record + 8, "child type " + std::to_string(type) +
                                        " is neither a frame (0) nor a button (1)");
        }
    }
    return true;
}

bool Reader::Frame(std::uint32_t at, std::uint32_t from, std::size_t panel, int depth) {
    // A panel's own list has depth 0 and the frames in it depth 1, so the 33rd level is refused,
    // before anything of that frame is read.
    if (depth > MaxFrameDepth) {
        return Fail(from, "frames nest deeper than " + std::to_string(MaxFrameDepth));
    }
    // The bytes before the frame's child list, three more with colour. They are claimed but not
    // read; the + 2 below covers the list's counts, which Children reads and claims.
    const std::uint32_t head = m_file.layout->colour ? 21 : 18;
    if (!Need(at, head + 2, from, "a frame")) return false;
    if (!FirstVisit(FrameSeen, at, from, "frame")) return false;
    if (!Occupies(at, head, "frame")) return false;
    return Children(at + head, panel, depth);
}

bool Reader::ButtonObject(std::uint32_t at, std::uint32_t from, std::size_t panel) {
    if (!Need(at, 12, from, "a button")) return false;
    // A Button holds one panel and one device, so an object placed twice would have no single
    // place to record.
    if (!Visit(ButtonSeen, at)) {
        return Fail(from, "the button at " + HexText(at) +
                              " is placed a second time; shared buttons "
                              "are not supported");
    }
    if (!Occupies(at, 12, "button")) return false;
    Button button;
    button.offset = at;
    button.panel = panel;
    button.device = m_file.panels[panel].device;
    button.actionList = U32(at + 4);
    if (!String(U32(at + 8), at + 8, "the button's name", button.name)) return false;
    if (!ActionList(button)) return false;
    // The size is the index that the button gets from the push_back at the end, so both uses must
    // come before it. The name and actions are read first, and a button that fails leaves no
    // entry.
    m_file.buttonsByOffset.emplace_back(at, m_file.buttons.size());
    m_file.panels[panel].buttons.push_back(m_file.buttons.size());
    m_file.buttons.push_back(std::move(button));
    return true;
}

bool Reader::ActionList(Button& button) {
    std::uint32_t at = button.actionList;
    if (at == 0) return true;
    std::optional<std::uint32_t> count = Records(at, button.offset + 4, "an action list", "action");
    if (!count) return false;
    // Each button that shares a list parses it again and gets its own copy of the actions; the
    // bytes are claimed on the first visit only.
    if (Visit(ListSeen, at) && !Occupies(at, 2 + *count * 9, "action list")) return false;
    for (std::uint32_t i = 0; i < *count; ++i) {
        Action action;
        // A record is a type byte, then p1 at 1 and p2 at 5. The offsets of both are kept so that
        // an error points at the field itself.
        action.offset = at + 2 + i * 9;
        action.type = U8(action.offset);
        action.p1 = U32(action.offset + 1);
        action.p2 = U32(action.offset + 5);
        std::uint32_t p1At = action.offset + 1, p2At = action.offset + 5;
        switch (action.type) {
            case IrCode:
                if (action.p1 != 0) {
                    return Fail(p1At,
                                "an IR action's p1 is " + HexText(action.p1) + ", expected 0");
                }
                if (!IrObjectAt(action.p2, p2At)) return false;
                break;
            case AliasButton:
                if (!CheckOffset(action.p1, p1At, "the alias's device")) return false;
                // Only the range is checked, since the target may be a button that the walk has
                // not reached yet. ButtonAt looks it up once the whole file is read.
                if (!Need(action.p2, 12, p2At, "the alias's button")) return false;
                break;
            case Jump:
                if (!CheckOffset(action.p1, p1At, "the jump's device")) return false;
                if (action.p2 < SpecialJump && !CheckOffset(action.p2, p2At, "the jump's panel")) {
                    return false;
                }
                break;
            case AliasKey:
            case AliasDevice:
                if (!CheckOffset(action.p1, p1At, "the alias's device")) return false;
                break;
            case Delay:
            case Timer:
            case Beep:
                break;
            default:
                return Fail(action.offset, "action type " + std::to_string(action.type) +
                                               " is not known (1 to 8)");
        }
        button.actions.push_back(action);
    }
    return true;
}

bool Reader::IrObjectAt(std::uint32_t at, std::uint32_t from) {
    const std::uint32_t head = m_file.IrHeadSize();
    if (!Need(at, 6, from, "an IR object")) return false;
    // Actions may share an IR object. It is read for the first of them and the others succeed
    // here, so irObjects has one entry per offset, as the search in Ir expects.
    if (!Visit(IrSeen, at)) return true;
    IrObject object;
    object.offset = at;
    object.size = U16(at);
    object.nameOffset = U32(at + 2);
    // The size counts the whole object with its head. It is compared with the head first because
    // the unsigned subtraction would wrap; the rest must be whole 16-bit words, so head + 20 gives
    // 10 words.
    if (object.size < head || (object.size - head) % 2 != 0) {
        return Fail(at, "the IR object's size is " + std::to_string(object.size) + ", expected " +
                            std::to_string(head) + " plus an even count of bytes");
    }
    if (!InData(at, object.size)) {
        return Fail(at, "the IR object's " + std::to_string(object.size) +
                            " bytes run past the file's data");
    }
    if (!String(object.nameOffset, at + 2, "the IR object's name", object.name)) return false;
    if (!Occupies(at, object.size, "IR object")) return false;
    object.words.reserve((object.size - head) / 2);
    for (std::uint32_t word = at + head; word < at + object.size; word += 2) {
        object.words.push_back(U16(word));
    }
    m_file.irObjects.push_back(std::move(object));
    return true;
}

// Each object is met here once (a shared name, action list or IR object
// too); one that takes a byte of another is refused, since a change written
// into the one would change the other unseen.
bool Reader::Occupies(std::uint32_t at, std::uint32_t size, const char* what) {
    // The caller must have checked the range, as m_used is indexed directly. Objects may touch: 8
    // bytes at 100 take 100 to 107, and another may begin at 108.
    for (std::uint32_t i = at; i < at + size; ++i) {
        if (!m_used[i]) {
            m_used[i] = true;
            continue;
        }
        // This search through the extents runs only when the read is about to fail, so it costs a
        // good file nothing. It finds a match because each earlier call that marked bytes and
        // succeeded also recorded its extent.
        auto other = std::find_if(m_extents.begin(), m_extents.end(), [&](const Extent& extent) {
            return extent.begin <= i && i < extent.end;
        });
        return Fail(at, std::string("the ") + what + " at " + HexText(at) + " (" +
                            std::to_string(size) + " bytes) overlaps the " + other->what + " at " +
                            HexText(other->begin) + " (" +
                            std::to_string(other->end - other->begin) +
                            " bytes); objects must not share bytes");
    }
    m_extents.push_back({at, at + size, what});
    return true;
}

ReadResult Reader::Run() {
    // The && keeps the order and stops at the first failure: Devices needs the layout and
    // m_dataEnd that Header sets. The three chains start from the words at 48, 52 and 56.
    if (Header() && Devices(U32(48), 48, DeviceKind::Home) &&
        Devices(U32(52), 52, DeviceKind::Device) && Devices(U32(56), 56, DeviceKind::MacroGroup)) {
        auto byOffset = [](const IrObject& a, const IrObject& b) { return a.offset < b.offset; };
        // The walk meets IR objects in any order. Sorting them is possible because actions name
        // them by offset; buttons are named by index and must stay put, so their offsets are
        // sorted in a list of their own.
        std::sort(m_file.irObjects.begin(), m_file.irObjects.end(), byOffset);
        std::sort(m_file.buttonsByOffset.begin(), m_file.buttonsByOffset.end());
        // Set only when the whole walk succeeded; otherwise the result carries the error and its
        // offset.
        m_result.file = std::move(m_file);
    }
    // A member is not moved by a plain return, which would copy the whole file.
    return std::move(m_result);
}

}  // namespace

// The whole word must match, not just the known bits. The pointer leads into a constant table, so
// it stays valid however long the file's data is kept.
const Layout* FindLayout(std::uint32_t capability) {
    for (const Layout& layout : Layouts) {
        if (layout.capability == capability) return &layout;
    }
    return nullptr;
}

std::string_view DeviceKindName(DeviceKind kind) {
    switch (kind) {
        case DeviceKind::Home:
            return "HOME";
        case DeviceKind::MacroGroup:
            return "macro group";
        case DeviceKind::Device:
            // Leaves the switch for the return below, which also serves a value outside the
            // enumeration.
            break;
    }
    return "device";
}

// The action's type number is the index, so the order of the names is fixed. Type 0 and those
// above 8 give "unknown".
std::string_view ActionTypeName(std::uint8_t type) {
    static constexpr std::array<std::string_view, 9> names{
        "unknown", "IR code",        "alias to a button", "jump",
        "delay",   "alias to a key", "alias to a device", "timer",
        "beep"};
    return type < names.size() ? names[type] : names[0];
}

// Needs irObjects sorted by offset, as Run leaves them. The search gives the first object at or
// after the offset, so an offset inside an object is no match and gives null. The pointer holds
// until irObjects changes.
const IrObject* CcfFile::Ir(std::uint32_t offset) const {
    auto found = std::lower_bound(
        irObjects.begin(), irObjects.end(), offset,
        [](const IrObject& object, std::uint32_t at) { return object.offset < at; });
    return found == irObjects.end() || found->offset != offset ? nullptr : &*found;
}

std::optional<std::size_t> CcfFile::ButtonAt(std::uint32_t offset) const {
    // Paired with index 0, the key sorts no later than any entry with this offset, so the search
    // cannot step past it.
    auto found = std::lower_bound(buttonsByOffset.begin(), buttonsByOffset.end(),
                                  std::pair<std::uint32_t, std::size_t>(offset, 0));
    if (found == buttonsByOffset.end() || found->first != offset) return std::nullopt;
    return found->second;
}

ReadResult ReadCcf(std::string_view bytes) { return Reader(bytes).Run(); }

// Collects the words of a button's IR actions in order, with an aliased button's codes put in
// where the alias stands. If A holds IR x, an alias to B and IR y, and B holds IR z, the result is
// x, z, y. The button index must be valid.
std::vector<std::vector<std::uint16_t>> ButtonCodes(const CcfFile& file, std::size_t button) {
    std::vector<std::vector<std::uint16_t>> codes;
    // The first button is in the set from the start, so an alias back to it ends there. Each
    // button is entered once, so a second alias to the same one adds no codes.
    std::unordered_set<std::size_t> seen{button};
    // A stack of (button, next action), not recursion: alias chains may be long.
    std::vector<std::pair<std::size_t, std::size_t>> stack{{button, 0}};
    while (!stack.empty()) {
        auto& [at, next] = stack.back();
        const std::vector<Action>& actions = file.buttons[at].actions;
        // This button is done; the one below it on the stack goes on after its alias.
        if (next == actions.size()) {
            stack.pop_back();
            continue;
        }
        // The step forward must come before the emplace_back below, which may move the stack's
        // storage and leave at and next dangling. Neither is used after it; the next round takes
        // them anew.
        const Action& action = actions[next++];
        if (action.type == IrCode) {
            if (const IrObject* ir = file.Ir(action.p2)) codes.push_back(ir->words);
        } else if (action.type == AliasButton) {
            std::optional<std::size_t> target = file.ButtonAt(action.p2);
            // An alias to an offset where no button was read is passed over without an error.
            if (target && seen.insert(*target).second) stack.emplace_back(*target, 0);
        }
    }
    return codes;
}

}  // namespace lumitel::ccf
