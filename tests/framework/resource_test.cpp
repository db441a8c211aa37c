// The resources of the built Lumitel.exe, loaded as data: dialog template
// 102 in both languages as the program's tables have it, the EIS type texts,
// the icons and the version.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hook/lumitel_key.h"
#include "lumitel_version.h"
#include "telegram/eis_catalogue.h"
#include "tests/common/dialog_template_reader.h"

namespace {

// main loads the executable into program before any test runs, and every lookup in the tests goes
// through Resource, which reads from that handle. CheckDialog walks a template field by field in
// storage order against the table in Controls, while StringResource, the icon test and the version
// test step through their own binary layouts. Expected strings and version numbers come from
// headers compiled into the test, so the executable has to be built from the same ones. A null
// program would make the lookups search the test's own executable.
HMODULE program = nullptr;
constexpr WORD German = 0x0407, English = 0x0409;

// Code page 1252 turns each byte into one UTF-16 unit, so a buffer of text.size() is enough. For
// empty text the call returns 0 and the result is empty.
std::wstring Wide1252(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    const int length = MultiByteToWideChar(1252, 0, text.data(), static_cast<int>(text.size()),
                                           wide.data(), static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(length));
    return wide;
}

// Returns null when the lookup fails and then leaves size untouched. The pointer leads into the
// loaded module, so it needs no freeing and stays valid while program is loaded.
const BYTE* Resource(LPCWSTR type, WORD id, WORD language, DWORD* size = nullptr) {
    HRSRC found = FindResourceExW(program, type, MAKEINTRESOURCEW(id), language);
    if (found == nullptr) return nullptr;
    if (size != nullptr) *size = SizeofResource(program, found);
    return static_cast<const BYTE*>(LockResource(LoadResource(program, found)));
}

// One expected dialog item. Id, class and style are shared by both languages; only position and
// text may differ.
struct Control {
    int id;
    std::wstring className;  // the predefined classes' ordinals
    DWORD style;
    // x, y, width and height in dialog units, in the order the template stores them.
    short german[4], english[4];
    std::wstring germanText, englishText;
};

const DWORD Child = WS_CHILD | WS_VISIBLE;
// Written the way SzOrOrd reports a class stored as an ordinal: 128 is 0x80, the predefined button
// class.
const std::wstring Button = L"#128", Edit = L"#129", Static = L"#130", ComboBox = L"#133";

// clang-format off
const std::vector<Control>& Controls() {
    // The rows must stand in the template's own item order, because CheckDialog compares them one
    // by one. The id cannot serve as a key, since the fixed labels and group boxes share -1.
    static const std::vector<Control> controls = {
        {1000, Edit, Child | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, {89, 15, 71, 13}, {89, 15, 71, 13}, L"", L""},
        {1001, ComboBox, Child | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, {89, 33, 132, 149}, {89, 33, 132, 149}, L"", L""},
        {1002, Edit, Child | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, {89, 51, 71, 13}, {89, 51, 71, 13}, L"", L""},
        {1008, Button, Child | BS_AUTOCHECKBOX | WS_TABSTOP, {89, 69, 101, 10}, {89, 69, 101, 10}, L"Telegrammwiederholung", L"Telegram repetition"},
        {1003, Button, Child | BS_PUSHBUTTON | WS_TABSTOP, {16, 94, 111, 14}, {17, 94, 111, 14}, L"Std. Pronto: IR-Code erzeugen", L"Std. Pronto: create IR code"},
        {1009, Button, Child | BS_PUSHBUTTON | WS_TABSTOP, {137, 94, 111, 14}, {137, 94, 111, 14}, L"Pronto NG: IR-Code erzeugen", L"Pronto NG: create IR code"},
        {1005, Edit, Child | ES_LEFT | ES_MULTILINE | WS_BORDER | WS_VSCROLL | WS_TABSTOP, {15, 159, 235, 65}, {15, 158, 235, 65}, L"", L""},
        {1007, Button, Child | BS_PUSHBUTTON | WS_TABSTOP, {59, 259, 147, 14}, {59, 257, 147, 14}, L"Beenden", L"Close"},
        {-1, Static, Child | SS_RIGHT | SS_CENTERIMAGE | WS_GROUP, {19, 16, 64, 10}, {19, 16, 64, 10}, L"Gruppenadresse:", L"Group address:"},
        {-1, Button, Child | BS_GROUPBOX, {5, 3, 255, 82}, {5, 3, 255, 82}, L"Zu sendendes Telegramm", L"Telegram"},
        {-1, Static, Child | SS_RIGHT | SS_CENTERIMAGE | WS_GROUP, {19, 35, 64, 10}, {19, 35, 64, 10}, L"EIS-Typ:", L"EIS type:"},
        {-1, Static, Child | SS_RIGHT | WS_GROUP, {19, 53, 64, 10}, {19, 53, 64, 10}, L"Wert:", L"Value:"},
        {-1, Button, Child | BS_GROUPBOX, {5, 115, 255, 137}, {5, 114, 255, 137}, L"Erzeugter IR-Code", L"Created IR code"},
        {1004, Static, Child | SS_LEFT | WS_GROUP, {16, 135, 224, 9}, {16, 134, 224, 9}, L"", L""},
        {-1, Static, Child | SS_LEFT | SS_CENTERIMAGE | WS_GROUP, {16, 125, 44, 10}, {16, 124, 44, 10}, L"Telegramm:", L"Telegram:"},
        {-1, Static, Child | SS_LEFT | SS_CENTERIMAGE | WS_GROUP, {16, 148, 44, 10}, {16, 147, 44, 10}, L"Code:", L"Code:"},
        {1006, Static, Child | SS_LEFT | WS_GROUP, {165, 53, 73, 10}, {165, 53, 73, 10}, L"", L""},
        {-1, Static, Child | SS_CENTER | WS_GROUP, {22, 229, 220, 18}, {22, 228, 220, 18},
         L"Der erzeugte Code kann per <F5> in den mit dem Mauszeiger ausgew\u00e4hlten ProntoEdit-Taster gesetzt werden.",
         L"The created code can be placed into the ProntoEdit by moving the mouse cursor over a button and pressing the <F5> key."},
    };
    return controls;
}
// clang-format on

void CheckDialog(WORD language) {
    const bool german = language == German;
    const BYTE* bytes = Resource(MAKEINTRESOURCEW(5) /* RT_DIALOG */, 102, language);
    // The assertion leaves CheckDialog before the reader is given a null pointer.
    ASSERT_NE(bytes, nullptr);
    DialogTemplateReader dialog(bytes);
    EXPECT_EQ(dialog.Get<WORD>(), 1);  // extended form
    // This signature after version 1 marks the extended template. Each Get moves the reader on, so
    // the calls must keep the order of the fields.
    EXPECT_EQ(dialog.Get<WORD>(), 0xFFFF);
    EXPECT_EQ(dialog.Get<DWORD>(), 0u);  // help id
    EXPECT_EQ(dialog.Get<DWORD>(), static_cast<DWORD>(WS_EX_APPWINDOW));
    EXPECT_EQ(dialog.Get<DWORD>(),
              static_cast<DWORD>(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                                 DS_MODALFRAME | DS_SETFONT));
    const WORD count = dialog.Get<WORD>();
    // The loop below reads one item for each row, so a template with fewer items would be read
    // past its end.
    ASSERT_EQ(count, Controls().size());
    // Position, width and height in dialog units; only the height depends on the language.
    EXPECT_EQ(dialog.Get<short>(), 0);
    EXPECT_EQ(dialog.Get<short>(), 0);
    EXPECT_EQ(dialog.Get<short>(), 265);
    EXPECT_EQ(dialog.Get<short>(), german ? 282 : 277);
    EXPECT_EQ(dialog.SzOrOrd(), L"");  // no menu
    EXPECT_EQ(dialog.SzOrOrd(), L"");  // the standard dialog class
    EXPECT_EQ(dialog.Sz(), Wide1252(MainWindowCaption));
    // The font fields are present because the style contains DS_SETFONT. Without that flag the
    // items would begin here.
    EXPECT_EQ(dialog.Get<WORD>(), 8);  // points
    EXPECT_EQ(dialog.Get<WORD>(), 0);  // weight
    EXPECT_EQ(dialog.Get<BYTE>(), 0);  // italic
    EXPECT_EQ(dialog.Get<BYTE>(), 1);  // DEFAULT_CHARSET
    EXPECT_EQ(dialog.Sz(), L"MS Sans Serif");
    for (const Control& control : Controls()) {
        SCOPED_TRACE(control.id);
        // Items start on DWORD boundaries, but the texts before them can end on any WORD.
        dialog.AlignToDword();
        EXPECT_EQ(dialog.Get<DWORD>(), 0u);  // help id
        EXPECT_EQ(dialog.Get<DWORD>(), 0u);  // extended style
        EXPECT_EQ(dialog.Get<DWORD>(), control.style);
        const short* position = german ? control.german : control.english;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(dialog.Get<short>(), position[i]) << i;
        // The extended form stores the id as a DWORD, so 0xFFFFFFFF comes back as -1.
        EXPECT_EQ(static_cast<int>(dialog.Get<DWORD>()), control.id);
        EXPECT_EQ(dialog.SzOrOrd(), control.className);
        EXPECT_EQ(dialog.SzOrOrd(), german ? control.germanText : control.englishText);
        const WORD extra = dialog.Get<WORD>();
        EXPECT_EQ(extra, 0);
        // Skips the count actually read, so an unexpected value fails its own check without
        // shifting the items after it.
        dialog.Skip(extra);
    }
}

TEST(Resources, DialogTemplateGerman) { CheckDialog(German); }
TEST(Resources, DialogTemplateEnglish) { CheckDialog(English); }

// Strings are stored in blocks of 16, numbered from 1. Id 205 is in block 205 / 16 + 1 = 13,
// behind 205 % 16 = 13 other strings.
std::wstring StringResource(UINT id, WORD language) {
    DWORD size = 0;
    const BYTE* block = Resource(MAKEINTRESOURCEW(6) /* RT_STRING */,
                                 static_cast<WORD>(id / 16 + 1), language, &size);
    if (block == nullptr) return L"<no block>";
    const auto* words = reinterpret_cast<const WCHAR*>(block);
    // Each string is a length word followed by that many characters. An unused id has length 0 and
    // takes up just the one word.
    for (UINT skip = id % 16; skip > 0; --skip) words += 1 + *words;
    // The stored text has no terminator, so the length word sets its end.
    return std::wstring(words + 1, *words);
}

TEST(Resources, EisTypeTextsInBothLanguages) {
    for (UINT id = lumitel::FirstEisTextId; id <= lumitel::LastEisTextId; ++id) {
        EXPECT_EQ(StringResource(id, German),
                  Wide1252(std::string(lumitel::EisTypeText(static_cast<std::uint16_t>(id),
                                                            lumitel::TextLanguage::German))))
            << id;
        EXPECT_EQ(StringResource(id, English),
                  Wide1252(std::string(lumitel::EisTypeText(static_cast<std::uint16_t>(id),
                                                            lumitel::TextLanguage::English))))
            << id;
    }
    // These literals bypass both the catalogue and Wide1252, so they also catch a mistake that the
    // resource and the catalogue share.
    EXPECT_EQ(StringResource(205, English), L"5001:Temperature [\u00b0C] 16-Bit");
    EXPECT_EQ(StringResource(208, German), L"5004:Lichtintensit\u00e4t [Lux]");
    EXPECT_EQ(StringResource(245, German), L"9024:Elek. Fluss  [C]");
    // No application title string: the title comes from the program's name.
    EXPECT_EQ(Resource(MAKEINTRESOURCEW(6), 0xE000 / 16 + 1, German), nullptr);
    EXPECT_EQ(Resource(MAKEINTRESOURCEW(6), 0xE000 / 16 + 1, English), nullptr);
}

#pragma pack(push, 2)
// Packing to 2 keeps the entry at its stored 14 bytes; default alignment would pad it to 16 and
// break the stride used below.
struct GroupIconEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// The drawn sizes in 16 colours; icon 128 also at 256 pixels as a PNG image.
TEST(Resources, IconsStoredOnceIn16Colours) {
    struct Case {
        WORD id;
        // In the order of the group's entries, which are compared by index.
        std::vector<int> sizes;
    };
    const Case cases[] = {{128, {32, 16, 48, 24, 256}}, {129, {32}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const BYTE* group = Resource(MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, c.id, German);
        ASSERT_NE(group, nullptr);
        // The icon may exist under German only; a second copy under English fails here.
        EXPECT_EQ(Resource(MAKEINTRESOURCEW(14), c.id, English), nullptr);
        WORD count = 0;
        // The group starts with three words, the last being the count, so the entries begin at
        // offset 6. Entry 4 is at 6 + 4 * 14 = 62.
        std::memcpy(&count, group + 4, sizeof count);
        ASSERT_EQ(count, c.sizes.size());
        for (WORD i = 0; i < count; ++i) {
            GroupIconEntry entry;
            std::memcpy(&entry, group + 6 + i * sizeof entry, sizeof entry);
            if (c.sizes[i] == 256) {
                EXPECT_EQ(entry.width, 0);  // 0 stands for 256
                EXPECT_EQ(entry.height, 0);
                EXPECT_EQ(entry.bitCount, 32);
                DWORD size = 0;
                const BYTE* image =
                    Resource(MAKEINTRESOURCEW(3) /* RT_ICON */, entry.id, German, &size);
                ASSERT_NE(image, nullptr);
                // The PNG signature takes 8 bytes and the IHDR length and type another 8, so width
                // and height fill bytes 16 to 23.
                ASSERT_GT(size, 24u);
                EXPECT_EQ(std::memcmp(image, "\x89PNG\r\n\x1a\n", 8), 0) << "not PNG-compressed";
                std::uint32_t width = 0;
                std::memcpy(&width, image + 16, sizeof width);
                EXPECT_EQ(width, 0x00010000u);  // 256, big-endian
                continue;
            }
            EXPECT_EQ(entry.width, c.sizes[i]);
            EXPECT_EQ(entry.height, c.sizes[i]);
            EXPECT_EQ(entry.colours, 16);
            EXPECT_EQ(entry.bitCount, 4);
            // The image itself: a 4-bit bitmap with the 16-colour palette.
            const BYTE* image = Resource(MAKEINTRESOURCEW(3) /* RT_ICON */, entry.id, German);
            ASSERT_NE(image, nullptr);
            BITMAPINFOHEADER header;
            std::memcpy(&header, image, sizeof header);
            EXPECT_EQ(header.biWidth, c.sizes[i]);
            // An icon bitmap's height counts the colour image and the mask below it, so size 32
            // gives 64.
            EXPECT_EQ(header.biHeight, 2 * c.sizes[i]);
            EXPECT_EQ(header.biBitCount, 4);
        }
    }
}

TEST(Resources, Version) {
    DWORD size = 0;
    const BYTE* data = Resource(MAKEINTRESOURCEW(16) /* RT_VERSION */, 1, German, &size);
    ASSERT_NE(data, nullptr);
    // The pointers VerQueryValueW hands back lead into this buffer, so it must outlive fixed,
    // translation and text.
    std::vector<BYTE> copy(data, data + size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(copy.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // The numbers of the generated header, in the platform's packing.
    constexpr DWORD high = LUMITEL_VERSION_MAJOR << 16 | LUMITEL_VERSION_MINOR;
    // The first part fills the high 16 bits and the second the low: 2 and 3 would give 0x00020003.
    constexpr DWORD low = LUMITEL_VERSION_PATCH << 16 | LUMITEL_VERSION_BUILD;
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(copy.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // Four bytes are exactly one pair of language and code page.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0407);
    // 1200 is 0x04B0, UTF-16; with the language 0x0407 it forms the key 040704B0 queried below.
    EXPECT_EQ(translation[1], 1200);
    wchar_t* text = nullptr;
    ASSERT_TRUE(VerQueryValueW(copy.data(), L"\\StringFileInfo\\040704B0\\FileVersion",
                               reinterpret_cast<void**>(&text), &length));
    EXPECT_STREQ(text, L"" LUMITEL_VERSION_TEXT);
}

}  // namespace

int main(int argc, char** argv) {
    // Takes GoogleTest's own flags out of argv first, so that argv[1] is the path.
    testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        fprintf(stderr, "usage: %s Lumitel.exe\n", argv[0]);
        return 2;
    }
    std::string path = argv[1];
    if (!path.empty() && path[0] == '/') path = "Z:" + path;  // a Unix path, seen through Wine
    // As a data file the program is mapped without running its code, and the handle serves for
    // resource lookups.
    program = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (program == nullptr) {
        fprintf(stderr, "cannot load %s\n", path.c_str());
        return 2;
    }
    return RUN_ALL_TESTS();
}
