// Bad input at start-up, through the real Lumitel.exe under Wine: language
// switch values of every registry type and size, settings files that are
// cut, garbled, encoded or not files at all, and program folders as deep as
// Wine starts programs from. Each case starts the program, finds its dialog
// by its caption and checks what the dialog shows and makes.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "pronto/code_assembly.h"
#include "telegram/composition.h"
#include "tests/common/control_ids.h"
#include "tests/common/examples.h"
#include "tests/common/lumitel_session.h"
#include "tests/common/unix_command.h"

namespace {

using lumitel::ProntoVariant;

const std::string DefaultHeader(lumitel::DefaultHeader);

// The code for SwitchOn, standard, once, with a header.
std::string SwitchCode(const std::string& header) {
    const lumitel::ComposedTelegram made =
        lumitel::ComposeTelegram(SwitchOn.address, SwitchOn.value, SwitchOn.type, 0);
    return lumitel::BuildProntoCode(made.telegram, ProntoVariant::Standard, false, header);
}

// SwitchOn with the type the dialog starts with, as a user leaves it.
void GenerateSwitchCode(const LumitelSession& lumitel) {
    lumitel.SetText(GroupAddress, SwitchOn.address);
    lumitel.SetText(Value, SwitchOn.value);
    lumitel.Click(GenerateStandard);
}

// The language of the dialog, told by its close button and its first type.
std::string ShownLanguage(const LumitelSession& lumitel) {
    const std::string close = lumitel.Text(CloseButton);
    const std::string first = lumitel.Text(TypeList);
    if (close == "Beenden" && first == "0010:Schalter") return "German";
    if (close == "Close" && first == "0010:Switch") return "English";
    return "mixed: " + close + ", " + first;
}

std::string Bytes(std::initializer_list<unsigned char> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// ---------------------------------------------------- the language switch

constexpr char SwitchKey[] = "Software\\Korvanta\\KorvantaLanguageSwitch";

struct RegistryValue {
    DWORD type;
    std::string data;  // as stored; texts in the ANSI code page
};

RegistryValue Dword(std::uint32_t number) {
    return {REG_DWORD, std::string(reinterpret_cast<const char*>(&number), 4)};
}
RegistryValue Qword(std::uint64_t number) {
    return {REG_QWORD, std::string(reinterpret_cast<const char*>(&number), 8)};
}
RegistryValue Binary(std::initializer_list<unsigned char> bytes) {
    return {REG_BINARY, Bytes(bytes)};
}
// A text with its terminating NUL, as `reg add /t REG_SZ` stores it.
RegistryValue Text(const std::string& text) { return {REG_SZ, text + '\0'}; }

class RegistryInput : public testing::Test {
protected:
    void SetUp() override {
        // The cases tell the switch's reading by German against English, so
        // a value that is not read must leave the dialog English.
        ASSERT_NE(PRIMARYLANGID(GetUserDefaultLangID()), LANG_GERMAN);
        ClearSwitch();
    }
    void TearDown() override { ClearSwitch(); }

    static void ClearSwitch() { RegDeleteKeyA(HKEY_LOCAL_MACHINE, SwitchKey); }

    static void WriteSwitch(const std::optional<RegistryValue>& language,
                            const std::optional<RegistryValue>& subLanguage) {
        ClearSwitch();
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, SwitchKey, 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const std::pair<const char*, const std::optional<RegistryValue>*> values[] = {
            {"Language", &language}, {"SubLanguage", &subLanguage}};
        for (const auto& [name, value] : values) {
            if (!*value) continue;
            const std::string& data = (*value)->data;
            EXPECT_EQ(RegSetValueExA(key, name, 0, (*value)->type,
                                     reinterpret_cast<const BYTE*>(data.data()),
                                     static_cast<DWORD>(data.size())),
                      ERROR_SUCCESS)
                << name;
        }
        RegCloseKey(key);
    }
};

// Up to four bytes of a value's data, whatever its type, are its number
// (little-endian, bytes not written 0); more than four fail the read and
// leave the locale alone. German shows only where both values were read and
// name a valid German locale, so each case tells a read from a failed one.
TEST_F(RegistryInput, TypesAndSizesOfTheSwitchValues) {
    struct Case {
        const char* what;
        std::optional<RegistryValue> language, subLanguage;
        const char* shown;
    };
    const Case cases[] = {
        {.what = "DWORD 7, DWORD 1: 0x0407",
         .language = Dword(7),
         .subLanguage = Dword(1),
         .shown = "German"},
        // A text's bytes are the number, not the number it spells: '7' is
        // 0x37 and '1' 0x31, 0xC437 is no locale, so the locale stays.
        {.what = "REG_SZ \"7\", REG_SZ \"1\"",
         .language = Text("7"),
         .subLanguage = Text("1"),
         .shown = "English"},
        {.what = "REG_SZ \"9\", DWORD 1: 0x0439 (Hindi)",
         .language = Text("9"),
         .subLanguage = Dword(1),
         .shown = "English"},
        {.what = "DWORD 7, REG_SZ \"\\x01\": 0x0407",
         .language = Dword(7),
         .subLanguage = Text("\x01"),
         .shown = "German"},
        {.what = "REG_SZ \"\\x07\\x04\" (3 bytes), DWORD 0: 0x0407",
         .language = Text("\x07\x04"),
         .subLanguage = Dword(0),
         .shown = "German"},
        // "\001ab" and its NUL fill the four bytes; the bits above the
        // sub-language's six fall out of the locale id: 0x0407.
        {.what = "DWORD 7, REG_SZ \"\\001ab\" (4 bytes)",
         .language = Dword(7),
         .subLanguage = Text("\001ab"),
         .shown = "German"},
        {.what = "DWORD 7, REG_SZ \"\\001abc\" (5 bytes)",
         .language = Dword(7),
         .subLanguage = Text("\001abc"),
         .shown = "English"},
        {.what = "REG_SZ \"\\x07\" without its NUL, DWORD 1",
         .language = RegistryValue{REG_SZ, "\x07"},
         .subLanguage = Dword(1),
         .shown = "German"},
        {.what = "2-byte REG_BINARY 07 04, 2-byte 00 00",
         .language = Binary({7, 4}),
         .subLanguage = Binary({0, 0}),
         .shown = "German"},
        {.what = "3-byte REG_BINARY 07 00 00, 1-byte 01",
         .language = Binary({7, 0, 0}),
         .subLanguage = Binary({1}),
         .shown = "German"},
        // Each read is allowed four bytes, whatever the first one reported.
        {.what = "1-byte REG_BINARY 07, DWORD 1",
         .language = Binary({7}),
         .subLanguage = Dword(1),
         .shown = "German"},
        {.what = "2-byte REG_BINARY 07 00, DWORD 1",
         .language = Binary({7, 0}),
         .subLanguage = Dword(1),
         .shown = "German"},
        {.what = "2-byte REG_BINARY 07 00, 3-byte 01 00 00",
         .language = Binary({7, 0}),
         .subLanguage = Binary({1, 0, 0}),
         .shown = "German"},
        {.what = "8-byte REG_BINARY 07 ..., DWORD 1",
         .language = Binary({7, 0, 0, 0, 0, 0, 0, 0}),
         .subLanguage = Dword(1),
         .shown = "English"},
        {.what = "DWORD 7, 8-byte REG_BINARY 01 ...",
         .language = Dword(7),
         .subLanguage = Binary({1, 0, 0, 0, 0, 0, 0, 0}),
         .shown = "English"},
        {.what = "DWORD 7, 5-byte REG_BINARY 01 ...",
         .language = Dword(7),
         .subLanguage = Binary({1, 0, 0, 0, 0}),
         .shown = "English"},
        {.what = "2-byte REG_BINARY 07 00, 8-byte 01 ...",
         .language = Binary({7, 0}),
         .subLanguage = Binary({1, 0, 0, 0, 0, 0, 0, 0}),
         .shown = "English"},
        {.what = "REG_QWORD 7, DWORD 1",
         .language = Qword(7),
         .subLanguage = Dword(1),
         .shown = "English"},
        {.what = "DWORD 7, REG_QWORD 1",
         .language = Dword(7),
         .subLanguage = Qword(1),
         .shown = "English"},
        {.what = "REG_QWORD 7, REG_QWORD 1",
         .language = Qword(7),
         .subLanguage = Qword(1),
         .shown = "English"},
        {.what = "1-byte REG_BINARY 07, REG_QWORD 1",
         .language = Binary({7}),
         .subLanguage = Qword(1),
         .shown = "English"},
        // Read as stored, not as the type says: 00 00 00 07 is 0x07000000,
        // whose low 16 bits are 0, so the locale is 0x0400, the user's own.
        {.what = "REG_DWORD_BIG_ENDIAN 7, DWORD 1",
         .language = RegistryValue{REG_DWORD_BIG_ENDIAN, Bytes({0, 0, 0, 7})},
         .subLanguage = Dword(1),
         .shown = "English"},
        {.what = "4-byte REG_BINARY 07 04 01 00, empty REG_NONE: 0x0407",
         .language = Binary({7, 4, 1, 0}),
         .subLanguage = RegistryValue{REG_NONE, ""},
         .shown = "German"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSwitch(c.language, c.subLanguage);
        LumitelSession lumitel;
        EXPECT_EQ(ShownLanguage(lumitel), c.shown);
        EXPECT_EQ(lumitel.Text(GroupAddress), "0/0/0");
        GenerateSwitchCode(lumitel);
        EXPECT_EQ(lumitel.Text(CodeBox), SwitchCode(DefaultHeader));
    }
}

// ------------------------------------------------------ the settings file

// What the platform's profile reader makes of the file, read here the way
// the program reads it.
struct ProfileReading {
    std::int32_t gaDual;
    std::string header;
};

ProfileReading ReadAsTheProgramDoes(const std::string& path) {
    char header[255];
    GetPrivateProfileStringA("CODEGEN", "Header", DefaultHeader.c_str(), header, sizeof header,
                             path.c_str());
    return {static_cast<std::int32_t>(GetPrivateProfileIntA("Settings", "GADual", 0, path.c_str())),
            header};
}

std::string AddressOf(std::int32_t gaDual) { return gaDual != 0 ? "0/0" : "0/0/0"; }

// Starts the program with the file, checks what its dialog starts with and
// the code it makes: the given values, and the platform's own reading.
void ExpectStartWith(const std::string& settings, const char* address,
                     const std::optional<std::string>& header) {
    LumitelSession lumitel({.settings = settings});
    const ProfileReading platform = ReadAsTheProgramDoes(lumitel.ProgramFolder() + "LUMITEL.INI");
    EXPECT_EQ(AddressOf(platform.gaDual), address);
    if (header) {
        EXPECT_EQ(platform.header, *header);
    }
    EXPECT_LE(platform.header.size(), 254u);
    EXPECT_EQ(ShownLanguage(lumitel), "English");
    EXPECT_EQ(lumitel.Text(GroupAddress), address);
    GenerateSwitchCode(lumitel);
    const std::string code = SwitchCode(platform.header);
    EXPECT_EQ(lumitel.Text(CodeBox), code);
    EXPECT_EQ(ClipboardText(), code);
    EXPECT_TRUE(lumitel.Running());
}

// The header is read into 255 characters: a longer one is cut to 254. The
// platform removes trailing blanks from the whole value, before the cut, so
// a cut that ends in a blank keeps it; the code's assembly then drops it.
TEST(SettingsInput, HeaderCutAt254Characters) {
    // Numbered words, so that a cut one character off shows.
    std::string numbered = "X";
    for (int word = 0; numbered.size() < 300; ++word) {
        numbered += 'H';
        numbered += std::to_string(1000 + word).substr(1);
        numbered += ' ';
    }
    numbered.resize(300);
    ASSERT_EQ(numbered.substr(246, 8), "H049 H05");
    const std::string blankAtTheCut = std::string(253, 'y') + " " + std::string(46, 'z');
    struct Case {
        std::string header;
        std::string read;
    };
    const Case cases[] = {
        {numbered, numbered.substr(0, 254)},
        {std::string(254, 'a'), std::string(254, 'a')},
        {std::string(255, 'b'), std::string(254, 'b')},
        {std::string(254, 'c') + "   \t", std::string(254, 'c')},
        {blankAtTheCut, std::string(253, 'y') + " "},
    };
    LumitelSession lumitel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        lumitel.WriteSettings("[CODEGEN]\r\nHeader=" + c.header + "\r\n");
        GenerateSwitchCode(lumitel);
        EXPECT_EQ(lumitel.Text(CodeBox), SwitchCode(c.read));
        EXPECT_EQ(ClipboardText(), SwitchCode(c.read));
    }
    // One blank between the header and the counts.
    EXPECT_EQ(lumitel.Text(CodeBox).substr(0, 259), std::string(253, 'y') + " 0010 ");
}

// GADual counts as what the platform's integer reading makes of its text.
TEST(SettingsInput, GaDualThatIsNoPlainNumber) {
    struct Case {
        const char* value;
        const char* address;
        const char* summary;
    };
    constexpr char threeLevels[] = "GA: 01/0/001 - Bits: 1 - Data: [0001]";
    constexpr char twoLevels[] = "GA: 01/0001 - Bits: 1 - Data: [0001]";
    const Case cases[] = {
        {"abc", "0/0/0", threeLevels},  // no leading digits: 0
        {"", "0/0/0", threeLevels},     // present but empty: the default
        {"-1", "0/0", twoLevels},       // negative: not 0
        {"0", "0/0/0", threeLevels},
        {"  1  ", "0/0", twoLevels},
        {"1abc", "0/0", twoLevels},
        {"0x10", "0/0", twoLevels},            // the reading takes C's 0x prefix
        {"4294967296", "0/0/0", threeLevels},  // 2 to the 32nd wraps to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        LumitelSession lumitel(
            {.settings = std::string("[Settings]\r\nGADual=") + c.value + "\r\n"});
        EXPECT_EQ(lumitel.Text(GroupAddress), c.address);
        EXPECT_EQ(AddressOf(ReadAsTheProgramDoes(lumitel.ProgramFolder() + "LUMITEL.INI").gaDual),
                  c.address);
        GenerateSwitchCode(lumitel);
        EXPECT_EQ(lumitel.Text(Summary), c.summary);
    }
}

// Random bytes from a fixed seed (the engine's output is fixed by the
// standard), without the bytes named in `leaveOut`.
std::string RandomBytes(std::uint32_t seed, std::size_t count, const std::string& leaveOut = "") {
    std::mt19937 engine(seed);
    std::string bytes;
    while (bytes.size() < count) {
        const char byte = static_cast<char>(engine() & 0xFF);
        if (leaveOut.find(byte) == std::string::npos) bytes.push_back(byte);
    }
    return bytes;
}

TEST(SettingsInput, BinaryGarbage) {
    const std::string lineEnds("\r\n\0", 3);
    std::string withNuls = RandomBytes(2, 2048, "\r\n");
    for (std::size_t i = 0; i < withNuls.size(); i += 3) withNuls[i] = '\0';
    struct Case {
        const char* what;
        std::string settings;
        const char* address;
        std::optional<std::string> header;  // none: the platform's reading of the garbage
    };
    const Case cases[] = {
        {.what = "4 KiB of random bytes",
         .settings = RandomBytes(1, 4096),
         .address = "0/0/0",
         .header = DefaultHeader},
        {.what = "random bytes, every third a NUL, no line end",
         .settings = withNuls,
         .address = "0/0/0",
         .header = DefaultHeader},
        {.what = "NULs only",
         .settings = std::string(1000, '\0'),
         .address = "0/0/0",
         .header = DefaultHeader},
        {.what = "garbage before the sections",
         .settings =
             RandomBytes(3, 1000) + "\r\n[Settings]\r\nGADual=1\r\n[CODEGEN]\r\nHeader=AB\r\n",
         .address = "0/0",
         .header = "AB"},
        {.what = "a header of 300 random bytes, no line end",
         .settings =
             "[Settings]\r\nGADual=1\r\n[CODEGEN]\r\nHeader=" + RandomBytes(4, 300, lineEnds),
         .address = "0/0",
         .header = std::nullopt},
        {.what = "a NUL inside the header",
         .settings = std::string("[CODEGEN]\r\nHeader=AB\0CD\r\n", 24),
         .address = "0/0/0",
         .header = "AB"},
        {.what = "a NUL inside the section name",
         .settings = std::string("[Sett\0ings]\r\nGADual=1\r\n", 23),
         .address = "0/0/0",
         .header = DefaultHeader},
        {.what = "lines ended by CR alone",
         .settings = "[Settings]\rGADual=1\r[CODEGEN]\rHeader=0100 0071\r",
         .address = "0/0",
         .header = "0100 0071"},
        {.what = "the last line without its end",
         .settings = "[CODEGEN]\r\nHeader=0100 0071",
         .address = "0/0/0",
         .header = "0100 0071"},
        {.what = "an empty file", .settings = "", .address = "0/0/0", .header = DefaultHeader},
        {.what = "256 KiB of random bytes",
         .settings = RandomBytes(5, 256 * 1024),
         .address = "0/0/0",
         .header = DefaultHeader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectStartWith(c.settings, c.address, c.header);
    }
}

// Wine's profile reader honours the byte-order marks of UTF-8 and UTF-16 and
// reads a file without one in the ANSI code page (1252); the program gets
// the texts in that code page, where a character it lacks becomes '?'.
TEST(SettingsInput, ByteOrderMarksAndEncodings) {
    const std::string text = "[Settings]\r\nGADual=1\r\n[CODEGEN]\r\nHeader=0000 006D \xB0\r\n";
    std::string utf16 = "\xFF\xFE";
    for (const char c : text) {
        utf16.push_back(c);  // code page 1252 below 0x100 is UTF-16's first 256
        utf16.push_back('\0');
    }
    struct Case {
        const char* what;
        std::string settings;
        const char* address;
        std::string header;
    };
    const Case cases[] = {
        {.what = "UTF-8 with its mark",
         .settings = "\xEF\xBB\xBF" + text.substr(0, text.size() - 3) + "\xC2\xB0\r\n",
         .address = "0/0",
         .header = "0000 006D \xB0"},
        {.what = "UTF-8 with its mark, a character outside code page 1252",
         .settings = "\xEF\xBB\xBF[Settings]\r\nGADual=1\r\n[CODEGEN]\r\nHeader=\xE2\x82\xAC "
                     "\xE4\xB8\xAD\r\n",
         .address = "0/0",
         .header = "\x80 ?"},
        {.what = "UTF-8 without a mark: read as code page 1252",
         .settings = "[Settings]\r\nGADual=1\r\n[CODEGEN]\r\nHeader=0000 \xC2\xB0\r\n",
         .address = "0/0",
         .header = "0000 \xC2\xB0"},
        {.what = "UTF-16 with its mark",
         .settings = utf16,
         .address = "0/0",
         .header = "0000 006D \xB0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectStartWith(c.settings, c.address, c.header);
    }
}

std::wstring Wide(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                           wide.data(), static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return wide;
}

// The Unix path of a Windows one, by Wine's own conversion.
std::string UnixPathOf(const std::string& windowsPath) {
    using Convert = char*(CDECL*)(const WCHAR*);
    const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (convert == nullptr) return {};
    char* unixPath = convert(Wide(windowsPath).c_str());
    if (unixPath == nullptr) return {};
    std::string path = unixPath;
    HeapFree(GetProcessHeap(), 0, unixPath);
    return path;
}

// A settings file that cannot be read counts as a missing one; the header,
// read anew for every code, comes from the file once it can be read.
TEST(SettingsInput, NotAFileOrNotReadable) {
    const std::string settings = "[Settings]\r\nGADual=1\r\n[CODEGEN]\r\nHeader=0100 0071\r\n";
    {
        SCOPED_TRACE("LUMITEL.INI is a folder");
        LumitelSession lumitel({.beforeStart = [&](const std::string& folder) {
            ASSERT_TRUE(CreateDirectoryA((folder + "LUMITEL.INI").c_str(), nullptr));
            std::ofstream((folder + "LUMITEL.INI\\LUMITEL.INI").c_str()) << settings;
        }});
        EXPECT_EQ(ShownLanguage(lumitel), "English");
        EXPECT_EQ(lumitel.Text(GroupAddress), "0/0/0");
        GenerateSwitchCode(lumitel);
        EXPECT_EQ(lumitel.Text(CodeBox), SwitchCode(DefaultHeader));
    }
    // Under Wine the file may be any Unix file: a device without end, a FIFO
    // that no one writes.
    for (const char* make : {"ln -s /dev/zero", "mkfifo"}) {
        SCOPED_TRACE(make);
        std::string unixPath;
        LumitelSession lumitel({.beforeStart = [&](const std::string& folder) {
            unixPath = UnixPathOf(folder + "LUMITEL.INI");
            ASSERT_FALSE(unixPath.empty());
            ASSERT_TRUE(RunUnixCommand(std::string(make) + " '" + unixPath + "'"));
        }});
        EXPECT_EQ(lumitel.Text(GroupAddress), "0/0/0");
        GenerateSwitchCode(lumitel);
        EXPECT_EQ(lumitel.Text(CodeBox), SwitchCode(DefaultHeader));
        lumitel.Click(CloseButton);
        EXPECT_TRUE(lumitel.WaitForExit(5000));
        EXPECT_TRUE(RunUnixCommand("rm '" + unixPath + "'"));
    }
    {
        // Running as root, no file permission keeps the program out; another
        // process's open without sharing does.
        SCOPED_TRACE("LUMITEL.INI held open without sharing");
        HANDLE held = INVALID_HANDLE_VALUE;
        LumitelSession lumitel(
            {.settings = settings, .beforeStart = [&](const std::string& folder) {
                 held = CreateFileA((folder + "LUMITEL.INI").c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
                 ASSERT_NE(held, INVALID_HANDLE_VALUE);
             }});
        EXPECT_EQ(lumitel.Text(GroupAddress), "0/0/0");
        GenerateSwitchCode(lumitel);
        EXPECT_EQ(lumitel.Text(CodeBox), SwitchCode(DefaultHeader));
        CloseHandle(held);
        lumitel.Click(GenerateStandard);
        EXPECT_EQ(lumitel.Text(CodeBox), SwitchCode("0100 0071"));
        // GADual was read once, at the start.
        EXPECT_EQ(lumitel.Text(Summary), "GA: 01/0/001 - Bits: 1 - Data: [0001]");
    }
}

// ------------------------------------------------------ the program folder

// Files whose paths pass MAX_PATH, which the ANSI file calls refuse.
std::string ReadLongPath(const std::string& path) {
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text(64 * 1024, '\0');
    DWORD read = 0;
    ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
    CloseHandle(file);
    text.resize(read);
    return text;
}

// Wine starts programs from paths of up to 259 characters; from 255 on a
// 256-character buffer would cut the path. LUMITEL.INI has as many
// characters as Lumitel.exe, so it is read wherever the program starts;
// LumitelKey.dll has three more, which pass MAX_PATH from 258 on.
TEST(FolderInput, DeepestProgramFolders) {
    const std::string settings = "[Settings]\r\nGADual=1\r\n[CODEGEN]\r\nHeader=0100 0071\r\n";
    for (const std::size_t length : {255u, 257u, 258u, 259u}) {
        SCOPED_TRACE(length);
        LumitelSession lumitel(
            {.settings = settings, .libraryBeside = "both", .programPathLength = length});
        const std::string folder = lumitel.ProgramFolder();
        ASSERT_EQ((folder + "Lumitel.exe").size(), length);
        EXPECT_EQ(ShownLanguage(lumitel), "English");
        EXPECT_EQ(lumitel.Text(GroupAddress), "0/0");
        GenerateSwitchCode(lumitel);
        EXPECT_EQ(lumitel.Text(CodeBox), SwitchCode("0100 0071"));
        lumitel.Click(CloseButton);
        ASSERT_TRUE(lumitel.WaitForExit(5000));
        const std::vector<std::string> expected = {"attach " + folder + "LumitelKey.dll",
                                                   "register dialog=none", "unregister dialog=none",
                                                   "detach freed"};
        EXPECT_EQ(Lines(ReadLongPath(folder + "LumitelKey.log")), expected);
        // Out of the way of the session's clean-up, which uses the ANSI calls.
        DeleteFileW(Wide(folder + "LumitelKey.log").c_str());
        DeleteFileW(Wide(folder + "LumitelKey.dll").c_str());
    }
}

}  // namespace
