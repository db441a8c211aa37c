// The packaged Lumitel as a Windows user meets it, under Wine: the program
// started where the zip was unpacked or the installer put it, with the files
// beside it; the installer's shortcut, uninstall entry and file version; and
// the dialog's layout at the DPI of the session. The scripts beside this
// file choose the tests with --gtest_filter.

#include <windows.h>
// After windows.h:
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hook/lumitel_key.h"
#include "pronto/code_assembly.h"
#include "telegram/composition.h"
#include "tests/common/control_ids.h"
#include "tests/common/dialog_template_reader.h"
#include "tests/common/examples.h"
#include "tests/common/flags.h"
#include "tests/common/lumitel_session.h"
#include "tests/common/unix_command.h"

// Declared by hand because the SDK headers do not have it. It returns the average character width
// of the selected font and stores the height through the last parameter; the layout test takes the
// two as its base units.
extern "C" __declspec(dllimport) LONG WINAPI GdiGetCharDimensions(HDC, LPTEXTMETRICW, LONG*);

namespace {

// Filled by main from the flags. Only the version is demanded there; the shortcut and the
// installer are checked by the tests that need them, so a run that filters those tests out can
// omit them.
struct PackageConfig {
    std::string shortcut;   // the Start-menu shortcut of an installed copy
    std::string installer;  // the setup program
    std::string version;
    std::string publisher;
};
PackageConfig package;

std::string Lower(std::string text) {
    // tolower is undefined for negative values, which a plain char above 127 can have, hence the
    // cast to unsigned char first.
    for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string ReadFile(const std::string& path) {
    // Binary mode keeps each \r\n as it is. The edits below search for those line ends, and
    // RestoreFile has to write back the same bytes. A file that cannot be opened reads as empty.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
    for (const std::string& entry : list) {
        if (entry == item) return true;
    }
    return false;
}

// ------------------------------------------------ the program in its folder

TEST(Program, StartsWithItsLibraryAndTheVisualStyle) {
    LumitelSession lumitel({.inPlace = true});
    EXPECT_EQ(WindowText(lumitel.Dialog()), MainWindowCaption);
    std::vector<std::string> modules = ModulesOf(lumitel.ProcessId());
    // Windows paths ignore case, so both sides of every comparison below are lowered.
    for (std::string& module : modules) module = Lower(module);
    ASSERT_FALSE(modules.empty());
    // Compares the full path, so a LumitelKey.dll loaded from another folder does not count.
    EXPECT_TRUE(Contains(modules, Lower(lumitel.ProgramFolder() + "LumitelKey.dll")))
        << "LumitelKey.dll beside the program is not loaded";
    // The folder and the file name must both match in one module: the system's own comctl32.dll
    // has the name but not the side-by-side folder.
    bool styled = false;
    for (const std::string& module : modules) {
        if (module.find("\\winsxs\\x86_microsoft.windows.common-controls_6595b64144ccf1df_6.") !=
                std::string::npos &&
            module.ends_with("\\comctl32.dll")) {
            styled = true;
        }
    }
    EXPECT_TRUE(styled) << "Common Controls 6 not loaded";
}

// The expected code comes from the composing and assembling functions linked into this test, so
// the program's summary, code box and clipboard are checked against them rather than against
// stored text.
TEST(Program, MakesCodes) {
    LumitelSession lumitel({.inPlace = true});
    struct Case {
        ExampleTelegram telegram;
        int button;
        bool repetition;
    };
    const Case cases[] = {
        {.telegram = Temperature, .button = GenerateStandard, .repetition = false},
        {.telegram = SwitchOn, .button = GenerateNg, .repetition = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.telegram.summary);
        // Both cases share one session, so the box keeps its state from the case before. It is
        // clicked only when that state differs from the wanted one.
        if (lumitel.Checked(Repetition) != c.repetition) lumitel.Click(Repetition);
        lumitel.Generate(c.telegram, c.button);
        const lumitel::ComposedTelegram made =
            lumitel::ComposeTelegram(c.telegram.address, c.telegram.value, c.telegram.type, 0);
        const std::string code = lumitel::BuildProntoCode(
            made.telegram,
            c.button == GenerateNg ? lumitel::ProntoVariant::Ng : lumitel::ProntoVariant::Standard,
            c.repetition, lumitel::DefaultHeader);
        EXPECT_EQ(lumitel.Text(Summary), c.telegram.summary);
        EXPECT_EQ(lumitel.Text(CodeBox), code);
        EXPECT_EQ(ClipboardText(), code);
    }
}

// Puts a file's old contents back when the test ends, however it ends.
class RestoreFile {
public:
    // The text is read through m_path, so m_path must stay declared before m_text: members are
    // initialized in the order of their declaration.
    explicit RestoreFile(std::string path) : m_path(std::move(path)), m_text(ReadFile(m_path)) {}
    ~RestoreFile() { std::ofstream(m_path, std::ios::binary | std::ios::trunc) << m_text; }
    // A copy would write the file back a second time, at the end of its own life.
    RestoreFile(const RestoreFile&) = delete;
    RestoreFile& operator=(const RestoreFile&) = delete;
    const std::string& Text() const { return m_text; }

private:
    std::string m_path;
    std::string m_text;
};

// Replaces text that must occur exactly once. The checks are not fatal, so after a failure the
// text still comes back, unchanged if nothing was found.
std::string ReplacedOnce(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // If the first search found nothing, at + 1 wraps round to 0 and this search finds nothing
    // either, so a missing text is reported once.
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from << " twice";
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(Program, ReadsItsSampleSettings) {
    const std::string program = WindowsPathOf(Config().program);
    // The full path matters: the profile functions look for a bare file name in the Windows
    // folder.
    const std::string settings = program.substr(0, program.rfind('\\') + 1) + "LUMITEL.INI";
    // Through the calls the program makes: both keys there, at their defaults.
    EXPECT_EQ(GetPrivateProfileIntA("Settings", "GADual", 99, settings.c_str()), 0u);
    // The fallbacks 99 and "(missing)" differ from the expected values, so an absent key cannot
    // pass for one at its default.
    char header[255] = {};
    GetPrivateProfileStringA("CODEGEN", "Header", "(missing)", header, sizeof header,
                             settings.c_str());
    EXPECT_EQ(std::string(header), lumitel::DefaultHeader);

    // The sample with its values changed, comments and all, is what counts.
    const RestoreFile sample(settings);
    // The line ends on both sides make the match a whole line, so a comment that mentions GADual=0
    // within other text is neither counted nor changed.
    std::string edited = ReplacedOnce(sample.Text(), "\r\nGADual=0\r\n", "\r\nGADual=1\r\n");
    edited = ReplacedOnce(edited, "\r\nHeader=0000 006D\r\n", "\r\nHeader=0100 0071\r\n");
    // The temporary stream closes the file at the end of this statement, so the new text is on
    // disk before the session below starts the program. The session is declared after the
    // RestoreFile and therefore ends before the old contents are put back.
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << edited;
    LumitelSession lumitel({.inPlace = true});
    // The address in two parts shows that GADual=1 was read. The changed header shows in the code
    // compared below, which is built with 0100 0071 instead of the default.
    EXPECT_EQ(lumitel.Text(GroupAddress), "0/0");
    lumitel.Click(GenerateStandard);
    EXPECT_EQ(lumitel.Text(Summary), "GA: 00/0000 - Bits: 1 - Data: [0000]");
    EXPECT_EQ(
        lumitel.Text(CodeBox),
        lumitel::BuildProntoCode({0, 1, 0}, lumitel::ProntoVariant::Standard, false, "0100 0071"));
}

// ------------------------------------------------------ the installed copy

std::string InstallFolder() {
    // The result has no trailing backslash, so callers add one before a file name. The uninstall
    // entry's InstallLocation is compared with it in exactly this form.
    const std::string program = WindowsPathOf(Config().program);
    return program.substr(0, program.rfind('\\'));
}

TEST(Installed, ShortcutStartsTheProgram) {
    ASSERT_FALSE(package.shortcut.empty()) << "no --shortcut";
    // COM must be initialized on this thread before the link object is created, and is closed only
    // after both interfaces are released.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    IShellLinkA* link = nullptr;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IShellLinkA, reinterpret_cast<void**>(&link))));
    IPersistFile* file = nullptr;
    // The link is loaded through its second interface, IPersistFile. The path and the working
    // folder can be read from the first one only after that load.
    ASSERT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
    const std::string path = WindowsPathOf(package.shortcut);
    const std::wstring widePath(path.begin(), path.end());
    EXPECT_TRUE(SUCCEEDED(file->Load(widePath.c_str(), STGM_READ))) << path;
    char target[MAX_PATH] = {}, folder[MAX_PATH] = {};
    EXPECT_TRUE(SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, 0)));
    EXPECT_TRUE(SUCCEEDED(link->GetWorkingDirectory(folder, MAX_PATH)));
    EXPECT_EQ(Lower(target), Lower(WindowsPathOf(Config().program)));
    EXPECT_EQ(Lower(folder), Lower(InstallFolder()));
    file->Release();
    link->Release();
    CoUninitialize();
}

// Adds up the files directly in the folder. Subfolders are not entered, and the directory test
// also drops the "." and ".." entries. A folder that cannot be searched counts as 0.
std::uint64_t FolderBytes(const std::string& folder) {
    std::uint64_t bytes = 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            // The size comes in two halves. With a high part of 1 and a low part of 0 the sum
            // grows by 4294967296, which is why the high part is widened before the shift.
            bytes += (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return bytes;
}

TEST(Installed, UninstallEntry) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                            "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lumitel", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    const std::string folder = InstallFolder();
    // The quotes belong to the stored command, so that a folder with spaces in its name still
    // reads as one program path.
    const std::string uninstaller = "\"" + folder + "\\Uninstall.exe\"";
    const struct {
        const char* name;
        std::string text;
    } texts[] = {
        {"DisplayName", "Lumitel"},
        {"DisplayVersion", package.version},
        {"Publisher", package.publisher},
        {"UninstallString", uninstaller},
        {"QuietUninstallString", uninstaller + " /S"},
        {"InstallLocation", folder},
        {"DisplayIcon", folder + "\\Lumitel.exe,0"},
    };
    for (const auto& value : texts) {
        char data[512] = {};
        // One byte less than the buffer: registry text need not be stored with its terminator, and
        // the last zero then ends it. A value longer than 511 bytes fails the query below.
        DWORD size = sizeof data - 1, type = 0;
        ASSERT_EQ(
            RegQueryValueExA(key, value.name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size),
            ERROR_SUCCESS)
            << value.name;
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ)) << value.name;
        EXPECT_EQ(Lower(data), Lower(value.text)) << value.name;
    }
    // EstimatedSize counts in KiB. Files of 300000 bytes give 292 after the division, so a stored
    // value from 292 to 298 passes.
    const std::uint64_t kib = FolderBytes(folder) / 1024;
    const struct {
        const char* name;
        std::uint64_t low, high;
    } numbers[] = {{"NoModify", 1, 1}, {"NoRepair", 1, 1}, {"EstimatedSize", kib, kib + 6}};
    for (const auto& value : numbers) {
        DWORD data = 0, size = sizeof data, type = 0;
        ASSERT_EQ(RegQueryValueExA(key, value.name, nullptr, &type, reinterpret_cast<BYTE*>(&data),
                                   &size),
                  ERROR_SUCCESS)
            << value.name;
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD)) << value.name;
        EXPECT_GE(data, value.low) << value.name;
        EXPECT_LE(data, value.high) << value.name;
    }
    RegCloseKey(key);
}

// The version block's fixed and text parts, as Explorer's properties show them.
void CheckVersion(const std::string& file) {
    // The fatal checks below leave only this function, which must return void for them to compile.
    // The trace adds the file's name to each failure.
    SCOPED_TRACE(file);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(file.c_str(), &ignored);
    // A size of 0 means that the file has no version block that can be read.
    ASSERT_GT(size, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(file.c_str(), 0, size, block.data()));
    // VerQueryValueA hands out pointers into the block and copies nothing, so the block must
    // outlive every pointer taken here, and none of them is freed.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // Each DWORD carries two of the four numbers, high word first: 0x00010002 and 0x00030004 give
    // 1.2.3.4. The version passed on the command line must therefore have all four parts.
    const auto text = [](DWORD ms, DWORD ls) {
        return std::to_string(HIWORD(ms)) + "." + std::to_string(LOWORD(ms)) + "." +
               std::to_string(HIWORD(ls)) + "." + std::to_string(LOWORD(ls));
    };
    EXPECT_EQ(text(fixed->dwFileVersionMS, fixed->dwFileVersionLS), package.version);
    EXPECT_EQ(text(fixed->dwProductVersionMS, fixed->dwProductVersionLS), package.version);
    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // For the translation table the length is in bytes. One entry is two words, language and code
    // page, and the first entry is the one used.
    ASSERT_GE(length, 4u);
    char table[64];
    // The text parts lie under a name made of both words in hex: 0x0409 and 0x04b0 give
    // \StringFileInfo\040904b0\.
    snprintf(table, sizeof table, "\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
    const struct {
        const char* name;
        std::string value;
    } strings[] = {{"ProductName", "Lumitel"},
                   {"ProductVersion", package.version},
                   {"FileVersion", package.version},
                   {"CompanyName", package.publisher}};
    for (const auto& entry : strings) {
        char* value = nullptr;
        ASSERT_TRUE(VerQueryValueA(block.data(), (std::string(table) + entry.name).c_str(),
                                   reinterpret_cast<void**>(&value), &length))
            << entry.name;
        EXPECT_EQ(std::string(value), entry.value) << entry.name;
    }
}

TEST(Installer, VersionInItsProperties) {
    ASSERT_FALSE(package.installer.empty()) << "no --installer";
    CheckVersion(WindowsPathOf(package.installer));
}

TEST(Installed, UninstallerVersion) { CheckVersion(InstallFolder() + "\\Uninstall.exe"); }

// --------------------------------------------------- layout at any DPI

// The fields of an extended dialog template that the layout needs.
struct TemplateItem {
    DWORD style;
    short x, y, cx, cy;
    WORD classOrdinal;  // 0x80 button, 0x81 edit, 0x82 static, 0x85 combo box
};
// Sizes and positions are in dialog units, not pixels; the layout test converts them. The items
// keep the order of the template, which that test relies on.
struct DialogTemplate {
    short cx, cy;
    WORD pointSize, weight;
    BYTE italic, charset;
    std::wstring face;
    std::vector<TemplateItem> items;
};

// The ordinal of a predefined class ("#128"), or 0 for a class name.
WORD ClassOrdinal(const std::wstring& classOrName) {
    // The text "#130" gives 130, which is 0x82, a static control.
    return classOrName.starts_with(L"#") ? static_cast<WORD>(std::stoi(classOrName.substr(1))) : 0;
}

// Copies the needed fields out of the program's dialog resource. If the file or the template is
// not found, the result has no items, and the caller's check of their number fails.
DialogTemplate LoadTemplate(const std::string& program, WORD language) {
    DialogTemplate dialog{};
    HMODULE module =
        LoadLibraryExA(WindowsPathOf(program).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) return dialog;
    // Asks for one language by name; a plain FindResource would let the system choose among the
    // translations.
    HRSRC found = FindResourceExW(module, MAKEINTRESOURCEW(5), MAKEINTRESOURCEW(IDD_LUMITEL_DIALOG),
                                  language);
    if (found != nullptr) {
        // The reader walks straight through the resource, so the fields that are not needed must
        // still be read, in order and at their right size, to reach the next one. Its memory
        // belongs to the module, so all reading ends before FreeLibrary.
        DialogTemplateReader read(
            static_cast<const BYTE*>(LockResource(LoadResource(module, found))));
        read.Get<DWORD>();  // version and signature
        read.Get<DWORD>();  // help id
        read.Get<DWORD>();  // extended style
        read.Get<DWORD>();  // style, with DS_SETFONT
        const WORD count = read.Get<WORD>();
        read.Get<short>();
        read.Get<short>();
        dialog.cx = read.Get<short>();
        dialog.cy = read.Get<short>();
        read.SzOrOrd();  // menu
        read.SzOrOrd();  // class
        read.Sz();       // caption
        // The font fields from here to the face name are present only because the dialog's style
        // includes DS_SETFONT.
        dialog.pointSize = read.Get<WORD>();
        dialog.weight = read.Get<WORD>();
        dialog.italic = read.Get<BYTE>();
        dialog.charset = read.Get<BYTE>();
        dialog.face = read.Sz();
        for (WORD i = 0; i < count; ++i) {
            // Each item starts on a DWORD boundary, while the texts before it can end anywhere.
            read.AlignToDword();
            TemplateItem item{};
            read.Get<DWORD>();  // help id
            read.Get<DWORD>();  // extended style
            item.style = read.Get<DWORD>();
            item.x = read.Get<short>();
            item.y = read.Get<short>();
            item.cx = read.Get<short>();
            item.cy = read.Get<short>();
            read.Get<DWORD>();  // id
            item.classOrdinal = ClassOrdinal(read.SzOrOrd());
            read.SzOrOrd();  // text
            // The size in bytes of the creation data behind the item. Without the skip the next
            // item would be read from inside that data.
            const WORD extra = read.Get<WORD>();
            read.Skip(extra);
            dialog.items.push_back(item);
        }
    }
    FreeLibrary(module);
    return dialog;
}

RECT ClientRectOf(HWND child, HWND dialog) {
    RECT rect;
    GetWindowRect(child, &rect);
    // The count of 2 treats the rectangle as its two corner points and moves both from screen to
    // client coordinates.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The dialog laid out from its template by the rules of the dialog manager:
// the template's font at the screen's DPI gives the base units, dialog units
// are a quarter of their width and an eighth of their height. Then every text
// must fit its control in that font.
TEST(Dpi, LayoutFollowsTheTemplate) {
    const bool german = Config().language == "German";
    const DialogTemplate dialog = LoadTemplate(Config().program, german ? 0x0407 : 0x0409);
    // Also catches a template that was not found, since that has no items.
    ASSERT_EQ(dialog.items.size(), 18u);
    LumitelSession lumitel;
    HWND window = lumitel.Dialog();
    // Fills the controls that show results, so that their texts are measured below as well.
    lumitel.Generate(Temperature, GenerateStandard);

    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    // A negative height asks for the height of the characters without the internal leading. At 96
    // DPI, 8 points give MulDiv(8, 96, 72) = 11 pixels.
    HFONT font = CreateFontW(-MulDiv(dialog.pointSize, dpi, 72), 0, 0, 0, dialog.weight,
                             dialog.italic, FALSE, FALSE, dialog.charset, 0, 0, PROOF_QUALITY,
                             FF_DONTCARE, dialog.face.c_str());
    HGDIOBJ old = SelectObject(screen, font);
    LONG baseY = 0;
    const LONG baseX = GdiGetCharDimensions(screen, nullptr, &baseY);
    TEXTMETRICA metrics;
    GetTextMetricsA(screen, &metrics);
    printf("DPI %d: base units %ld x %ld, font height %ld\n", dpi, baseX, baseY, metrics.tmHeight);
    ASSERT_GT(baseX, 0);
    // MulDiv rounds to the nearest pixel where a plain division would cut off: with a base width
    // of 6, 7 units are 42 / 4 = 10.5, so 11.
    const auto px = [&](int units) { return MulDiv(units, baseX, 4); };
    const auto py = [&](int units) { return MulDiv(units, baseY, 8); };

    RECT client;
    // The template's size is that of the client area, without frame and caption, and a client
    // rectangle starts at 0, so right and bottom are its width and height.
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, px(dialog.cx));
    EXPECT_EQ(client.bottom, py(dialog.cy));

    std::size_t index = 0;
    // The dialog manager creates the controls in template order and the walk through the siblings
    // follows that order, so the same index names a window and its template item.
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT), ++index) {
        ASSERT_LT(index, dialog.items.size());
        const TemplateItem& item = dialog.items[index];
        const std::string text = WindowText(child);
        SCOPED_TRACE("control " + std::to_string(GetDlgCtrlID(child)) + " \"" + text + "\"");
        const RECT rect = ClientRectOf(child, window);
        EXPECT_EQ(rect.left, px(item.x));
        EXPECT_EQ(rect.top, py(item.y));
        EXPECT_EQ(rect.right - rect.left, px(item.cx));
        // A closed drop-down list is as high as its font makes it.
        if (item.classOrdinal != 0x85) {
            EXPECT_EQ(rect.bottom - rect.top, py(item.cy));
        }
        EXPECT_LE(rect.right, client.right);
        EXPECT_LE(rect.bottom, client.bottom);

        // Nothing clipped: the text in the dialog's font within its control.
        if (text.empty() || item.classOrdinal == 0x81 || item.classOrdinal == 0x85) continue;
        const int width = rect.right - rect.left, height = rect.bottom - rect.top;
        // For a button the low four bits of the style hold its type, which decides below how much
        // room it takes beside its text.
        const DWORD kind = item.style & 0x0F;
        if (item.classOrdinal == 0x82 && kind == SS_CENTER) {
            // The placement hint: wrapped into its lines.
            RECT room{0, 0, width, 0};
            // DT_CALCRECT draws nothing: it wraps the text to the given width and sets the bottom
            // to the height of the lines.
            DrawTextA(screen, text.c_str(), -1, &room, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
            EXPECT_LE(room.bottom, height);
            continue;
        }
        SIZE extent;
        GetTextExtentPoint32A(screen, text.c_str(), static_cast<int>(text.size()), &extent);
        int frame = 0;  // what the control itself takes of its width
        if (item.classOrdinal == 0x80 && kind == BS_AUTOCHECKBOX) {
            // Given for 96 DPI and scaled with the screen: 17 pixels there, 34 at 192 DPI.
            frame = MulDiv(13 + 4, dpi, 96);  // the box and its gap
        } else if (item.classOrdinal == 0x80 && kind == BS_GROUPBOX) {
            frame = 2 * baseX;
        } else if (item.classOrdinal == 0x80) {
            // The edge on both sides and 2 pixels more: with an edge of 2 pixels, 6 in all.
            frame = 2 * GetSystemMetrics(SM_CXEDGE) + 2;
        }
        EXPECT_LE(extent.cx + frame, width);
        if (!(item.classOrdinal == 0x80 && kind == BS_GROUPBOX)) {
            EXPECT_LE(extent.cy, height);
        }
    }
    // Catches a dialog with fewer controls than the template; one with more already stops at the
    // check inside the loop.
    EXPECT_EQ(index, dialog.items.size());
    // A font must not be deleted while a device context has it selected, so the old one goes back
    // first.
    SelectObject(screen, old);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);

    if (!Config().screenshotDir.empty()) {
        // Language and DPI are part of the name, so runs at different settings do not overwrite
        // each other's pictures: for example lumitel-de-96dpi.png.
        const std::string file = Config().screenshotDir + "/lumitel-" + (german ? "de" : "en") +
                                 "-" + std::to_string(dpi) + "dpi.png";
        EXPECT_TRUE(ScreenshotOfWindow(window, file));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Window positions in pixels whatever the DPI and the program's awareness.
    SetProcessDPIAware();
    testing::InitGoogleTest(&argc, argv);
    // The default is set before the flags are read, so that --language can replace it. The layout
    // test takes any value other than German as English.
    Config().language = "English";
    ReadFlags(argc, argv,
              {{"--program=", &Config().program},
               {"--language=", &Config().language},
               {"--screenshots=", &Config().screenshotDir},
               {"--shortcut=", &package.shortcut},
               {"--installer=", &package.installer},
               {"--version=", &package.version},
               {"--publisher=", &package.publisher}});
    // Without these two no test is started, and the exit code 2 marks wrong usage.
    if (Config().program.empty() || package.version.empty()) {
        fprintf(stderr,
                "usage: %s --program=Lumitel.exe --version=V [--publisher=P] [--shortcut=LNK] "
                "[--installer=SETUP] [--language=English|German] [--screenshots=DIR]\n",
                argv[0]);
        return 2;
    }
    return RUN_ALL_TESTS();
}
