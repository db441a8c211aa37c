// The framework's parts that need no window: message-map dispatch through
// the class chain, the names taken from the program's path, the test for a
// template placed at 0, 0, numbered texts, the files of a drop.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>  // DROPFILES

#include "framework/dialog.h"
#include "framework/file_dialogs.h"
#include "framework/resources.h"
#include "framework/wide_text.h"
#include "framework/win_app.h"

namespace {

class Base : public CCmdTarget {
public:
    std::vector<std::string> calls;
    void OnBaseCommand() { calls.push_back("base command"); }
    virtual void OnOverridden() { calls.push_back("base overridden"); }

protected:
    DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(Base, CCmdTarget)
    ON_COMMAND(40, &Base::OnBaseCommand)
    ON_COMMAND(41, &Base::OnOverridden)
    ON_BN_CLICKED(42, &Base::OnBaseCommand)
END_MESSAGE_MAP()
// clang-format on

class Derived : public Base {
public:
    void OnOverridden() override { calls.push_back("derived overridden"); }
    void OnClicked() { calls.push_back("clicked"); }
    void OnSelectionChange() { calls.push_back("selection change"); }
    void OnPaint() { calls.push_back("paint"); }
    HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(0x1234); }
    LRESULT OnPrivate(WPARAM wParam, LPARAM lParam) {
        calls.push_back("private " + std::to_string(wParam) + " " + std::to_string(lParam));
        return 77;
    }
    void OnEditChange() { calls.push_back("edit change"); }
    LRESULT OnListNotify(NMHDR* header) {
        calls.push_back("notify " + std::to_string(header->idFrom));
        return 55;
    }

protected:
    DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(Derived, Base)
    ON_WM_PAINT(&Derived::OnPaint)
    ON_WM_QUERYDRAGICON(&Derived::OnQueryDragIcon)
    ON_BN_CLICKED(42, &Derived::OnClicked)
    ON_CBN_SELCHANGE(43, &Derived::OnSelectionChange)
    ON_MESSAGE(WM_USER + 393, &Derived::OnPrivate)
    ON_EN_CHANGE(45, &Derived::OnEditChange)
    ON_NOTIFY(LVN_ITEMCHANGED, 46, &Derived::OnListNotify)
END_MESSAGE_MAP()
// clang-format on

// Notifications of common controls: the control's id and code in the header.
NMHDR itemChanged46{nullptr, 46, static_cast<UINT>(LVN_ITEMCHANGED)};
NMHDR itemChanged47{nullptr, 47, static_cast<UINT>(LVN_ITEMCHANGED)};
NMHDR getDisplayInfo46{nullptr, 46, static_cast<UINT>(LVN_GETDISPINFOW)};

TEST(MessageMap, DispatchesThroughTheClassChain) {
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool handled;
        LRESULT result;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {WM_COMMAND, MAKEWPARAM(42, BN_CLICKED), 0, true, 0, {"clicked"}},  // derived first
        {WM_COMMAND, MAKEWPARAM(40, 0), 0, true, 0, {"base command"}},
        {WM_COMMAND, MAKEWPARAM(41, 0), 0, true, 0, {"derived overridden"}},
        {WM_COMMAND, MAKEWPARAM(43, CBN_SELCHANGE), 0, true, 0, {"selection change"}},
        {WM_COMMAND, MAKEWPARAM(43, CBN_DROPDOWN), 0, false, 0, {}},
        // An accelerator's command, code 1 without a control, is the command.
        {WM_COMMAND, MAKEWPARAM(40, 1), 0, true, 0, {"base command"}},
        {WM_COMMAND, MAKEWPARAM(40, 1), 0x5678, false, 0, {}},
        {WM_COMMAND, MAKEWPARAM(44, BN_CLICKED), 0, false, 0, {}},
        {WM_PAINT, 0, 0, true, 0, {"paint"}},
        {WM_QUERYDRAGICON, 0, 0, true, 0x1234, {}},
        {WM_USER + 393, 5, 6, true, 77, {"private 5 6"}},
        {WM_USER + 394, 0, 0, false, 0, {}},
        {WM_TIMER, 42, 0, false, 0, {}},
        {WM_COMMAND, MAKEWPARAM(45, EN_CHANGE), 0x1234, true, 0, {"edit change"}},
        {WM_COMMAND, MAKEWPARAM(45, EN_UPDATE), 0x1234, false, 0, {}},
        {WM_NOTIFY, 46, reinterpret_cast<LPARAM>(&itemChanged46), true, 55, {"notify 46"}},
        {WM_NOTIFY, 47, reinterpret_cast<LPARAM>(&itemChanged47), false, 0, {}},
        {WM_NOTIFY, 46, reinterpret_cast<LPARAM>(&getDisplayInfo46), false, 0, {}},
        {WM_NOTIFY, 46, 0, false, 0, {}},
    };
    for (const Case& c : cases) {
        Derived target;
        LRESULT result = -1;
        EXPECT_EQ(target.Dispatch(c.message, c.wParam, c.lParam, result), c.handled) << c.message;
        if (c.handled) {
            EXPECT_EQ(result, c.result) << c.message;
        }
        EXPECT_EQ(target.calls, c.calls) << c.message;
    }
}

TEST(AppNames, FromTheProgramPath) {
    struct Case {
        std::wstring path, title, help;
    };
    const Case cases[] = {
        {L"C:\\Programs\\Lumitel\\Lumitel.exe", L"Lumitel", L"C:\\Programs\\Lumitel\\Lumitel.HLP"},
        {L"C:\\a.b\\Lumitel", L"Lumitel", L"C:\\a.b\\Lumitel.HLP"},
        {L"Lumitel.Test.exe", L"Lumitel.Test", L"Lumitel.Test.HLP"},
        {L"C:\\" + std::wstring(300, L'x') + L"\\Tool.exe", L"Tool",
         L"C:\\" + std::wstring(300, L'x') + L"\\Tool.HLP"},
        {L"C:\\Пример\\Ελληνικά\\漢字.exe", L"漢字", L"C:\\Пример\\Ελληνικά\\漢字.HLP"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppTitleFromPath(c.path), c.title);
        EXPECT_EQ(HelpFileFromPath(c.path), c.help);
    }
}

TEST(ExtendedLengthPath, OnlyPastMaxPath) {
    const std::wstring deep = L"C:\\" + std::wstring(MAX_PATH, L'd') + L"\\LumitelKey.dll";
    const std::wstring share = L"\\\\server\\" + std::wstring(MAX_PATH, L's') + L"\\LUMITEL.INI";
    struct Case {
        std::wstring path, expected;
    };
    const Case cases[] = {
        {L"C:\\Пример\\LUMITEL.INI", L"C:\\Пример\\LUMITEL.INI"},
        {deep, L"\\\\?\\" + deep},
        {share, L"\\\\?\\UNC\\" + share.substr(2)},
        {L"\\\\?\\" + deep, L"\\\\?\\" + deep},
    };
    for (const Case& c : cases) EXPECT_EQ(ExtendedLengthPath(c.path), c.expected);
    EXPECT_EQ(Utf8FromWide(WideFromUtf8("Ελληνικά 漢字 😀")), "Ελληνικά 漢字 😀");
    EXPECT_EQ(WideFrom1252("\xB0"
                           "C"),
              L"°C");
    EXPECT_EQ(Windows1252From(L"°C Пример"),
              "\xB0"
              "C ??????");
}

TEST(TemplatePlacedAtOrigin, StandardAndExtendedForms) {
    struct Standard {
        DWORD style, exStyle;
        WORD items;
        short x, y, cx, cy;
    };
    struct Extended {
        WORD version, signature;
        DWORD helpId, exStyle, style;
        WORD items;
        short x, y, cx, cy;
    };
    static_assert(offsetof(Extended, x) == 18 && offsetof(Standard, x) == 10);
    const Standard atOrigin{WS_POPUP | DS_SETFONT, 0, 0, 0, 0, 100, 100};
    const Standard elsewhere{WS_POPUP, 0, 0, 0, 5, 100, 100};
    const Standard centred{WS_POPUP | DS_CENTER, 0, 0, 0, 0, 100, 100};
    EXPECT_TRUE(TemplatePlacedAtOrigin(&atOrigin));
    EXPECT_FALSE(TemplatePlacedAtOrigin(&elsewhere));
    EXPECT_FALSE(TemplatePlacedAtOrigin(&centred));
    const Extended extendedAtOrigin{1, 0xFFFF, 0, WS_EX_APPWINDOW, WS_POPUP, 0, 0, 0, 265, 282};
    const Extended extendedElsewhere{1, 0xFFFF, 0, 0, WS_POPUP, 0, 7, 0, 265, 282};
    const Extended extendedCentred{1, 0xFFFF, 0, 0, WS_POPUP | DS_CENTERMOUSE, 0, 0, 0, 265, 282};
    EXPECT_TRUE(TemplatePlacedAtOrigin(&extendedAtOrigin));
    EXPECT_FALSE(TemplatePlacedAtOrigin(&extendedElsewhere));
    EXPECT_FALSE(TemplatePlacedAtOrigin(&extendedCentred));
}

TEST(FormatText, NumberedArgumentsInOnePass) {
    struct Case {
        std::wstring pattern;
        std::vector<std::wstring> arguments;
        std::wstring text;
    };
    const Case cases[] = {
        {L"%1 codes from %2", {L"12", L"16"}, L"12 codes from 16"},
        {L"%2 before %1", {L"a", L"b"}, L"b before a"},
        {L"%1 of %1", {L"x"}, L"x of x"},
        {L"file %1", {L"50%2 off"}, L"file 50%2 off"},  // an argument stays as it is
        {L"%3 and %", {L"a"}, L"%3 and %"},
        {L"%10", {L"a", L"b", L"c", L"d", L"e", L"f", L"g", L"h", L"i", L"j"}, L"j"},
        {L"Gr\u00fc\u00dfe: %1",
         {L"\u041f\u0440\u0438\u043c\u0435\u0440"},
         L"Gr\u00fc\u00dfe: \u041f\u0440\u0438\u043c\u0435\u0440"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatText(c.pattern, c.arguments), c.text) << c.pattern.size();
}

// A drop as the shell makes it: DROPFILES, then the paths, each ended, and
// the list ended again; UTF-16 or ANSI.
HDROP MakeDrop(const std::vector<std::wstring>& files, bool wide) {
    std::string bytes(sizeof(DROPFILES), '\0');
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    header.fWide = wide;
    std::memcpy(bytes.data(), &header, sizeof header);
    for (const std::wstring& file : files) {
        if (wide) {
            bytes.append(reinterpret_cast<const char*>(file.c_str()),
                         (file.size() + 1) * sizeof(wchar_t));
        } else {
            bytes += Windows1252From(file);
            bytes += '\0';
        }
    }
    // The list's end; a second one, so that no reader runs past an empty list.
    bytes.append(wide ? 2 * sizeof(wchar_t) : 2, '\0');
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

TEST(TakeDroppedFiles, EveryPathInOrderWhateverItsLength) {
    const std::wstring deep = L"C:\\" + std::wstring(300, L'd') + L"\\house.csv";
    const std::vector<std::wstring> files = {L"C:\\\u041f\u0440\u043e\u0435\u043a\u0442\\house.csv",
                                             deep, L"D:\\b.xml"};
    EXPECT_EQ(TakeDroppedFiles(MakeDrop(files, true)), files);
    EXPECT_EQ(TakeDroppedFiles(MakeDrop({L"C:\\K\u00fcche\\a.csv"}, false)),
              std::vector<std::wstring>{L"C:\\K\u00fcche\\a.csv"});
    EXPECT_TRUE(TakeDroppedFiles(MakeDrop({}, true)).empty());
}

}  // namespace
