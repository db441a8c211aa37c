#include "ccf/ccf_file.h"

#include <gtest/gtest.h>

#include "ccf/ccf_patch.h"

namespace lumitel::ccf {
namespace {

TEST(Crc16Xmodem, CheckValues) {
    EXPECT_EQ(Crc16Xmodem("123456789"), 0x31C3);
    EXPECT_EQ(Crc16Xmodem(""), 0x0000);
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
        if (layout == nullptr) continue;
        EXPECT_EQ(layout->colour, c.colour);
        EXPECT_EQ(layout->timers, c.timers);
        EXPECT_EQ(layout->udb, c.udb);
        EXPECT_EQ(layout->memoryBytes, c.memory);
        EXPECT_EQ(MemoryLimit(*layout), c.memory != 0 ? c.memory : 380U * 1024);
    }
}

TEST(ButtonPath, NamesRoundTripThroughTheirText) {
    struct Case {
        std::string_view bytes;
        std::string_view text;
    };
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
    lzo.replace(8, 4, "MLZO");
    EXPECT_NE(ReadCcf(lzo).error.find("offset 0x00000008: the file is compressed"),
              std::string::npos);
}

}  // namespace
}  // namespace lumitel::ccf
