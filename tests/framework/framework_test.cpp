// The framework's parts that need no window: message-map dispatch through
// the class chain, the names taken from the program's path, the test for a
// template placed at 0, 0.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/dialog.h"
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
END_MESSAGE_MAP()
// clang-format on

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
        {WM_COMMAND, MAKEWPARAM(44, BN_CLICKED), 0, false, 0, {}},
        {WM_PAINT, 0, 0, true, 0, {"paint"}},
        {WM_QUERYDRAGICON, 0, 0, true, 0x1234, {}},
        {WM_USER + 393, 5, 6, true, 77, {"private 5 6"}},
        {WM_USER + 394, 0, 0, false, 0, {}},
        {WM_TIMER, 42, 0, false, 0, {}},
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

}  // namespace
