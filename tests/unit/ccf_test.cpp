/*
 * Checks how CCF files are read, how buttons are addressed by path and how a patch is verified.
 * The first tests use small literals for the checksum, the layout table and the path escapes. The
 * TontoFile fixture loads a sample file afresh for each test and keeps both its bytes and the
 * parsed CcfFile, whose offsets point into those bytes. Tests that alter the bytes pass them
 * through Sealed, so that the checksum matches again before the file is read or verified.
 */
#include "ccf/ccf_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "ccf/ccf_patch.h"

namespace lumitel::ccf {
namespace {

TEST(Crc16Xmodem, CheckValues) {
    EXPECT_EQ(Crc16Xmodem("123456789"), 0x31C3);
    EXPECT_EQ(Crc16Xmodem(""), 0x0000);
    // The length is given because a plain literal would end at the NUL. The register starts at 0
    // and a zero byte leaves it there, so this equals the empty text's result.
    EXPECT_EQ(Crc16Xmodem(std::string_view("\0", 1)), 0x0000);
    EXPECT_EQ(Crc16Xmodem("A"), 0x58E5);
}

TEST(FindLayout, OnlyTheKnownClassicCapabilities) {
    struct Case {
        std::uint32_t capability;
        bool known, colour, timers, udb;
        std::uint32_t memory;
    };
    const Case cases[] = {
        {0x00020001, true, false, true, false, 380 * 1024},
        {0x00060001, true, false, true, true, 960 * 1024},
        {0x00060301, true, true, true, true, 5952 * 1024},
        {0x00060201, true, false, true, true, 0},
        {0x00000001, true, false, false, false, 0},
        {0x00000A01, false, false, false, false, 0},
        {0x00000B01, false, false, false, false, 0},
        {0x00020101, false, false, false, false, 0},
        {0, false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        const Layout* layout = FindLayout(c.capability);
        ASSERT_EQ(layout != nullptr, c.known) << std::hex << c.capability;
        // An unknown capability has no layout to look into; the assertion above has already
        // checked that this was expected.
        if (layout == nullptr) continue;
        EXPECT_EQ(layout->colour, c.colour);
        EXPECT_EQ(layout->timers, c.timers);
        EXPECT_EQ(layout->udb, c.udb);
        EXPECT_EQ(layout->memoryBytes, c.memory);
        // A layout that states no memory size falls back to 380 KiB, the smallest size in the
        // table.
        EXPECT_EQ(MemoryLimit(*layout), c.memory != 0 ? c.memory : 380U * 1024);
    }
}

TEST(ButtonPath, NamesRoundTripThroughTheirText) {
    struct Case {
        std::string_view bytes;
        std::string_view text;
    };
    // A slash inside a name is escaped because a bare one separates the parts, and the backslash
    // because it starts an escape. Bytes outside printable ASCII become \x and two hex digits. An
    // empty button name is valid and comes back empty.
    const Case cases[] = {
        {"Power", "Power"},
        {"Vol/+", "Vol\\/+"},
        {"a\\b", "a\\\\b"},
        {"K\xFC"
         "che",
         "K\\xFCche"},
        {std::string_view("\0\x1F\x7F", 3), "\\x00\\x1F\\x7F"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameText(c.bytes), c.text);
        std::string error;
        std::optional<ButtonPath> path = ParseButtonPath("D/P/" + std::string(c.text), error);
        ASSERT_TRUE(path) << error;
        EXPECT_EQ(path->button, c.bytes);
        EXPECT_EQ(path->device, "D");
    }
}

TEST(ButtonPath, RefusesWhatItCannotConvert) {
    // In order: too few parts, a bare slash that makes a fourth part, raw bytes above ASCII, an
    // unknown escape, a hex escape with one digit, and a backslash with nothing after it.
    const std::string_view cases[] = {
        "TV/Main",
        "TV/Main/Vol/+",
        "TV/Main/K\xC3\xBC"
        "che",
        "TV/Main/\\q",
        "TV/Main/\\x4",
        "TV/Main/\\",
    };
    for (std::string_view text : cases) {
        std::string error;
        EXPECT_FALSE(ParseButtonPath(text, error)) << text;
        EXPECT_FALSE(error.empty());
    }
}

TEST(ReadCcf, RefusesWhatIsNoFile) {
    EXPECT_NE(ReadCcf("").error.find("offset 0x00000000: the file has 0 bytes"), std::string::npos);
    std::string lzo(80, '\0');
    // The marker sits at offset 8, which is the offset the error must name.
    lzo.replace(8, 4, "MLZO");
    EXPECT_NE(ReadCcf(lzo).error.find("offset 0x00000008: the file is compressed"),
              std::string::npos);
}

// The CRC made right again after a test changed bytes.
std::string Sealed(std::string bytes) {
    // The last two bytes hold the CRC of everything before them, high byte first. The input must
    // have at least two bytes, or this subtraction wraps around.
    const std::size_t crcAt = bytes.size() - 2;
    std::uint16_t crc = Crc16Xmodem(std::string_view(bytes).substr(0, crcAt));
    bytes[crcAt] = static_cast<char>(crc >> 8);
    bytes[crcAt + 1] = static_cast<char>(crc & 0xFF);
    return bytes;
}

// Tonto's file: the attributes at 64 in a layout without timers, aliases,
// shared objects and shared action lists.
class TontoFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::ifstream in(LUMITEL_CCF_SAMPLES "/tonto-capability-00000001.ccf", std::ios::binary);
        // If the sample cannot be opened, m_bytes stays empty and ReadCcf refuses it. The failed
        // assertion below then keeps the test body from running.
        m_bytes.assign(std::istreambuf_iterator<char>(in), {});
        ReadResult read = ReadCcf(m_bytes);
        ASSERT_TRUE(read.file) << read.error;
        m_file = std::move(*read.file);
    }
    std::size_t Button(const char* device, const char* panel, const char* name) const {
        std::vector<std::size_t> found = FindButtons(m_file, {device, panel, name});
        // ASSERT macros need a void function, so a miss is recorded here and index 0 is returned;
        // the test has failed by then, whatever it does with button 0.
        EXPECT_EQ(found.size(), 1U) << name;
        return found.empty() ? 0 : found[0];
    }
    // The file with one IR object's last word changed in place, sealed.
    std::string WithWordChanged(std::uint32_t object) const {
        std::string bytes = m_bytes;
        const IrObject* ir = m_file.Ir(object);
        // Flipping the lowest bit of the object's last byte changes its last word and no length,
        // so the offsets in m_file still hold for the new bytes.
        std::size_t last = object + ir->size - 1;
        bytes[last] = static_cast<char>(bytes[last] ^ 1);
        return Sealed(std::move(bytes));
    }

    std::string m_bytes;
    CcfFile m_file;
};

TEST_F(TontoFile, ReadInItsOwnLayout) {
    EXPECT_EQ(m_file.layout->capability, 0x00000001U);
    EXPECT_EQ(m_file.attributesOffset, 64U);
    EXPECT_EQ(m_file.buttons.size(), 26U);
    // The word before the attributes is no timer here: anything but 0 is refused.
    std::string timer = m_bytes;
    // Byte 63 is the last of the word at 60 to 63, hence offset 0x3C in the error. Without the new
    // seal the CRC would be wrong as well.
    timer[63] = 1;
    ReadResult read = ReadCcf(Sealed(timer));
    EXPECT_NE(read.error.find("offset 0x0000003C: the word before the attributes"),
              std::string::npos)
        << read.error;
}

TEST_F(TontoFile, IndexFindsWhatChangesWithAButton) {
    const PatchIndex index(m_bytes, m_file);
    const std::size_t learned = Button("Lights", "Store", "Learned1");
    const std::size_t toLearned = Button("Lights", "Alias", "ToLearned");
    const std::size_t mixed = Button("Lights", "Alias", "Mixed");
    // The list starts with the button itself and goes on with those that reach its code through an
    // alias. The order is part of the comparison.
    EXPECT_EQ(index.ChangedWith(learned), (std::vector<std::size_t>{learned, toLearned, mixed}));
    EXPECT_EQ(index.Find({"Lights", "Odd", "Same"}).size(), 2U);
    EXPECT_EQ(index.Find({"Lights", "Odd", "Nothing"}).size(), 0U);
    // For these actions p2 is the offset of the IR object. S1 and S2 point at one object, so it
    // counts 2. Learned1's object counts 1 although three buttons change with it, because
    // References does not count the aliases.
    const std::uint32_t shared = m_file.buttons[Button("Lights", "Shared", "S1")].actions[0].p2;
    EXPECT_EQ(index.References(shared), 2U);
    EXPECT_EQ(index.References(m_file.buttons[learned].actions[0].p2), 1U);
    EXPECT_EQ(index.References(12345), 0U);
}

// A code changed in place must be declared for every button that sends
// it: through an alias, through a shared object.
TEST_F(TontoFile, VerifyPatchFindsEveryButtonWhoseCodesChanged) {
    const std::size_t learned = Button("Lights", "Store", "Learned1");
    const std::size_t toLearned = Button("Lights", "Alias", "ToLearned");
    const std::size_t mixed = Button("Lights", "Alias", "Mixed");
    const std::size_t s1 = Button("Lights", "Shared", "S1");
    const std::size_t s2 = Button("Lights", "Shared", "S2");
    struct Case {
        std::size_t button;
        std::vector<std::size_t> declared;
        std::string problem;
    };
    // The flipped word is the same for each button; only the declared list varies. With two
    // buttons undeclared, as in the fourth case, the problem names just the first, ToLearned.
    const Case cases[] = {
        {learned, {learned, toLearned, mixed}, ""},
        {learned, {learned, mixed}, "the codes of button Lights/Alias/ToLearned changed"},
        {learned, {learned, toLearned}, "the codes of button Lights/Alias/Mixed changed"},
        {learned, {learned}, "the codes of button Lights/Alias/ToLearned changed"},
        {s1, {s1, s2}, ""},
        {s1, {s1}, "the codes of button Lights/Shared/S2 changed"},
    };
    for (const Case& c : cases) {
        const Action& action = m_file.buttons[c.button].actions[0];
        const IrObject* ir = m_file.Ir(action.p2);
        Change change;
        change.named = change.button = c.button;
        change.action = action.offset;
        change.irOffset = action.p2;
        change.inPlace = ir->size;
        change.words = ir->words;
        // This must be the same flip that WithWordChanged makes in the bytes, so that the declared
        // words agree with the patched file.
        change.words.back() ^= 1;
        change.changed = c.declared;
        EXPECT_EQ(VerifyPatch(m_bytes, WithWordChanged(action.p2), {change}), c.problem)
            << ButtonPathText(m_file, c.button);
    }
}

}  // namespace
}  // namespace lumitel::ccf
