// The framework's parts that need no window on the display: message-map
// dispatch through the class chain and the typed entries, results posted
// from a worker thread, the names taken from the program's path, the test
// for a template placed at 0, 0, numbered texts, the files of a drop.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>  // DROPFILES

#include "framework/background_work.h"
#include "framework/dialog.h"
#include "framework/file_dialogs.h"
#include "framework/resources.h"
#include "framework/wide_text.h"
#include "framework/win_app.h"

namespace {

// Tests the framework without a visible window, mostly through tables of cases run in a loop. For
// the message maps, the target classes write each handler call as text into their calls list; a
// test feeds a raw message to Dispatch and compares that list, the handled flag and the result.
// Base and Derived check the lookup through the class chain, Typed checks the unpacking of
// parameters and the ownership of posted results. The later tests call free functions for paths,
// encodings, dialog templates, numbered texts and dropped files with built inputs.
class Base : public CCmdTarget {
public:
    // One list for the whole chain: Derived writes into it too, so a message handled twice, or by
    // the wrong class, shows up in the comparison.
    std::vector<std::string> calls;
    void OnBaseCommand() { calls.push_back("base command"); }
    // The map names Base::OnOverridden, but a call through a pointer to a virtual member function
    // still picks the override. Command 41 on a Derived therefore has to record "derived
    // overridden", though Derived has no entry for 41.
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
    // Control 42 has an entry in both maps. The entry of Derived must win and the one of Base must
    // not run as well, so the expected list is "clicked" alone.
    void OnClicked() { calls.push_back("clicked"); }
    void OnSelectionChange() { calls.push_back("selection change"); }
    void OnPaint() { calls.push_back("paint"); }
    // Not a real cursor, just a value to recognise: it must come back as the result of the
    // dispatch. The handler records no call, so that case expects an empty list.
    HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(0x1234); }
    // Both parameters go into the text to show that they arrive unchanged and in order; 77 differs
    // from the starting -1 and from the usual 0, so it can only come from here.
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
// The right code from a control without an entry; the next header is the reverse, the mapped
// control 46 with another code. Neither may reach OnListNotify, so an entry has to match both id
// and code.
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
    // WM_COMMAND carries the id in the low word of wParam, the notification code in the high word
    // and the control's window in lParam. Code 1 is thus ambiguous: for 43 it is CBN_SELCHANGE and
    // finds its entry, for 40 with lParam 0 it is an accelerator, and for 40 with 0x5678 it comes
    // from a control and stays unhandled. A WM_NOTIFY whose lParam is 0 has no header to read and
    // must come back unhandled.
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
        // A new target for each case, so that its list holds the calls of this message only.
        Derived target;
        // Starts at -1, so that an expected 0 passes only if Dispatch has written it.
        LRESULT result = -1;
        EXPECT_EQ(target.Dispatch(c.message, c.wParam, c.lParam, result), c.handled) << c.message;
        // The result of an unhandled message is left unchecked; the list of calls must still be
        // empty then.
        if (c.handled) {
            EXPECT_EQ(result, c.result) << c.message;
        }
        EXPECT_EQ(target.calls, c.calls) << c.message;
    }
}

// One handler of each typed entry, each writing down what it was given.
class Typed : public CCmdTarget {
public:
    std::vector<std::string> calls;
    // Shared by all Typed objects because a result outlives no particular one of them. A test has
    // to leave it at 0, or the counts that the next one expects are off.
    static inline int resultsAlive = 0;  // the posted results not yet freed

    // Counts its living objects through constructor and destructor. Copying is deleted because a
    // generated copy constructor would not count up while the destructor still counts down.
    struct Result {
        std::string text;
        explicit Result(std::string t) : text(std::move(t)) { ++resultsAlive; }
        ~Result() { --resultsAlive; }
        Result(const Result&) = delete;
        Result& operator=(const Result&) = delete;
    };

    void OnTimer(UINT_PTR id) { calls.push_back("timer " + std::to_string(id)); }
    void OnContextMenu(HWND window, POINT at) {
        calls.push_back("context menu " + Number(window) + " " + std::to_string(at.x) + "," +
                        std::to_string(at.y));
    }
    void OnSysCommand(UINT command) { calls.push_back("system " + std::to_string(command)); }
    void OnDropFiles(HDROP drop) { calls.push_back("drop " + Number(drop)); }
    void OnDestroy() { calls.push_back("destroy"); }
    void OnSize(UINT type, int cx, int cy) {
        calls.push_back("size " + std::to_string(type) + " " + std::to_string(cx) + "x" +
                        std::to_string(cy));
    }
    // Answers by writing through the pointer, so the sender's own structure changes; the test
    // reads 300 and 200 back from its limits after the loop.
    void OnGetMinMaxInfo(MINMAXINFO* limits) {
        calls.push_back("limits " + std::to_string(limits->ptMaxSize.x));
        limits->ptMinTrackSize = {300, 200};
    }
    void OnActivate(UINT state, HWND other, bool minimized) {
        calls.push_back("activate " + std::to_string(state) + " " + Number(other) +
                        (minimized ? " minimized" : ""));
    }
    void OnSetFocus(HWND lost) { calls.push_back("focus from " + Number(lost)); }
    void OnNothingCarried() { calls.push_back("nothing carried"); }
    // Records the count while the parameter still holds the result, so "alive 1" proves that it
    // was not freed too early. The unique_ptr frees it when the call ends.
    void OnPosted(UINT_PTR tag, std::unique_ptr<Result> result) {
        calls.push_back("posted " + std::to_string(tag) + " " +
                        (result != nullptr ? result->text : "none") + " alive " +
                        std::to_string(resultsAlive));
    }

protected:
    DECLARE_MESSAGE_MAP()

private:
    // A template, as HWND and HDROP are different pointer types. The handle is written as a
    // decimal number, so 0x9A0 in a case reads 2464 in the expected text, and a null handle reads
    // 0.
    template <class Handle>
    static std::string Number(Handle handle) {
        return std::to_string(reinterpret_cast<UINT_PTR>(handle));
    }
};

// clang-format off
BEGIN_MESSAGE_MAP(Typed, CCmdTarget)
    ON_WM_TIMER(&Typed::OnTimer)
    ON_WM_CONTEXTMENU(&Typed::OnContextMenu)
    ON_WM_SYSCOMMAND(&Typed::OnSysCommand)
    ON_WM_DROPFILES(&Typed::OnDropFiles)
    ON_WM_DESTROY(&Typed::OnDestroy)
    ON_WM_SIZE(&Typed::OnSize)
    ON_WM_GETMINMAXINFO(&Typed::OnGetMinMaxInfo)
    ON_WM_ACTIVATE(&Typed::OnActivate)
    ON_WM_SETFOCUS(&Typed::OnSetFocus)
    ON_MESSAGE_VOID(WM_APP + 1, &Typed::OnNothingCarried)
    ON_POSTED_RESULT(WM_APP + 2, &Typed::OnPosted)
END_MESSAGE_MAP()
// clang-format on

TEST(MessageMap, TypedEntriesUnpackTheirParameters) {
    // Declared before the table and not const: one case carries its address in lParam and the
    // handler writes to it.
    MINMAXINFO limits{};
    limits.ptMaxSize = {1280, 1024};
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::string call;
    };
    // The words of lParam are read by message: WM_CONTEXTMENU takes them as signed, so -30 stays
    // -30, while WM_SIZE takes them as unsigned, so 40000 does not turn negative. WM_SYSCOMMAND
    // drops the low four bits of wParam: 0xF063 becomes 0xF060, which is 61536. Values that a
    // handler has no parameter for, such as the 0x1234 of the timer or the 5 and 6 of WM_APP + 1,
    // are filled in to show that they are ignored.
    const Case cases[] = {
        {WM_TIMER, 7, 0x1234, "timer 7"},
        {WM_CONTEXTMENU, 0x50, MAKELPARAM(30, 40), "context menu 80 30,40"},
        // Left of and above the primary monitor: the words are signed.
        {WM_CONTEXTMENU, 0x50, MAKELPARAM(-30, -1), "context menu 80 -30,-1"},
        {WM_CONTEXTMENU, 0x50, -1, "context menu 80 -1,-1"},  // from the keyboard
        {WM_SYSCOMMAND, 0x0110, 0, "system 272"},
        {WM_SYSCOMMAND, 0xF063, MAKELPARAM(5, 5),
         "system 61536"},  // SC_CLOSE, its bits the platform's
        {WM_DROPFILES, 0x9A0, 0, "drop 2464"},
        {WM_DESTROY, 0, 0, "destroy"},
        {WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(1280, 990), "size 2 1280x990"},
        {WM_SIZE, SIZE_RESTORED, MAKELPARAM(65535, 40000), "size 0 65535x40000"},
        {WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits), "limits 1280"},
        {WM_ACTIVATE, WA_CLICKACTIVE, 0x60, "activate 2 96"},
        {WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0, "activate 0 0 minimized"},
        {WM_SETFOCUS, 0x70, 0, "focus from 112"},
        {WM_APP + 1, 5, 6, "nothing carried"},
    };
    for (const Case& c : cases) {
        Typed target;
        LRESULT result = -1;
        EXPECT_TRUE(target.Dispatch(c.message, c.wParam, c.lParam, result)) << c.call;
        EXPECT_EQ(result, 0) << c.call;
        // Compares the whole list, so a second call would fail the case as well as a wrong text.
        EXPECT_EQ(target.calls, std::vector<std::string>{c.call});
    }
    EXPECT_EQ(limits.ptMinTrackSize.x, 300);
    EXPECT_EQ(limits.ptMinTrackSize.y, 200);
}

// The handler owns the result while it runs and frees it afterwards; a
// null result (the work failed) comes as none.
TEST(MessageMap, PostedResultsPassToTheirHandler) {
    Typed target;
    LRESULT result = -1;
    // A raw pointer, since it has to travel in an LPARAM. Dispatch passes the ownership to the
    // handler, so the test must not delete it.
    auto* made = new Typed::Result("rows");
    ASSERT_EQ(Typed::resultsAlive, 1);
    EXPECT_TRUE(target.Dispatch(WM_APP + 2, 42, reinterpret_cast<LPARAM>(made), result));
    // The second message has 0 for its result. Its "alive 0" also shows that the first result was
    // freed before this call, not merely by the end of the test.
    EXPECT_TRUE(target.Dispatch(WM_APP + 2, 43, 0, result));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(target.calls,
              (std::vector<std::string>{"posted 42 rows alive 1", "posted 43 none alive 0"}));
    EXPECT_EQ(Typed::resultsAlive, 0);
}

// The whole way: made on a worker thread, posted to a window's queue, taken
// from it and dispatched; a work that throws posts no result.
TEST(MessageMap, RunInBackgroundPostsItsResultToTheWindow) {
    // A child of HWND_MESSAGE can receive posted messages but is never shown. STATIC is a class
    // the system provides, so none has to be registered.
    HWND window =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    Typed target;
    // Waits for one posted message and hands it to the target itself, past the window's own
    // procedure. Gives false after about five seconds, so a message that never comes fails the
    // test instead of hanging it.
    const auto dispatchPosted = [&] {
        MSG message;
        const DWORD start = GetTickCount();
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32 milliseconds.
        while (GetTickCount() - start < 5000) {
            if (PeekMessageW(&message, window, WM_APP + 2, WM_APP + 2, PM_REMOVE)) {
                LRESULT result = -1;
                return target.Dispatch(message.message, message.wParam, message.lParam, result);
            }
            // Sleeps until something is posted, at most 50 milliseconds, so the loop neither spins
            // nor misses its deadline by much.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_POSTMESSAGE);
        }
        return false;
    };
    RunInBackground<Typed::Result>(window, WM_APP + 2, 9,
                                   [] { return std::make_unique<Typed::Result>("made"); });
    EXPECT_TRUE(dispatchPosted());
    // The return type is spelled out because the body only throws; deduced, it would be void. The
    // message must still arrive, with its tag 10 and a null result, so that the window learns that
    // the work has ended.
    RunInBackground<Typed::Result>(
        window, WM_APP + 2, 10, []() -> std::unique_ptr<Typed::Result> { throw std::bad_alloc(); });
    EXPECT_TRUE(dispatchPosted());
    EXPECT_EQ(target.calls,
              (std::vector<std::string>{"posted 9 made alive 1", "posted 10 none alive 0"}));
    EXPECT_EQ(Typed::resultsAlive, 0);
    DestroyWindow(window);
}

TEST(AppNames, FromTheProgramPath) {
    struct Case {
        std::wstring path, title, help;
    };
    // The extension is cut at the last dot of the file name only: "Lumitel.Test.exe" keeps
    // "Lumitel.Test", and the dot in the folder "a.b" is no extension. A path without one simply
    // gets ".HLP" added. The folder of 300 letters is longer than MAX_PATH, so a fixed buffer of
    // that size would cut it.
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
    // Both paths pass MAX_PATH, which is 260: this one has 3 + 260 + 15 = 278 characters, the
    // share 9 + 260 + 12 = 281.
    const std::wstring deep = L"C:\\" + std::wstring(MAX_PATH, L'd') + L"\\LumitelKey.dll";
    const std::wstring share = L"\\\\server\\" + std::wstring(MAX_PATH, L's') + L"\\LUMITEL.INI";
    struct Case {
        std::wstring path, expected;
    };
    // A short path stays as it is. For a share the prefix replaces the two leading backslashes,
    // hence substr(2), and a path that already has the prefix must not get it twice.
    const Case cases[] = {
        {L"C:\\Пример\\LUMITEL.INI", L"C:\\Пример\\LUMITEL.INI"},
        {deep, L"\\\\?\\" + deep},
        {share, L"\\\\?\\UNC\\" + share.substr(2)},
        {L"\\\\?\\" + deep, L"\\\\?\\" + deep},
    };
    for (const Case& c : cases) EXPECT_EQ(ExtendedLengthPath(c.path), c.expected);
    // The emoji lies outside the basic plane, two units in UTF-16 and four bytes in UTF-8, so the
    // round trip covers surrogate pairs.
    EXPECT_EQ(Utf8FromWide(WideFromUtf8("Ελληνικά 漢字 😀")), "Ελληνικά 漢字 😀");
    // The literal is split because C is a hexadecimal digit and would otherwise be read as part of
    // the \xB0 escape.
    EXPECT_EQ(WideFrom1252("\xB0"
                           "C"),
              L"°C");
    // Characters that Windows-1252 lacks become one question mark each, six for the six Cyrillic
    // letters, while the degree sign keeps its byte.
    EXPECT_EQ(Windows1252From(L"°C Пример"),
              "\xB0"
              "C ??????");
}

TEST(TemplatePlacedAtOrigin, StandardAndExtendedForms) {
    // The start of a dialog template as it lies in memory, up to the size; the function under test
    // gets only a pointer to it.
    struct Standard {
        DWORD style, exStyle;
        WORD items;
        short x, y, cx, cy;
    };
    // The extended form has 0xFFFF in its second word, where the standard form has the upper half
    // of its style. That is how the two can be told apart, and the style and position lie
    // elsewhere in each.
    struct Extended {
        WORD version, signature;
        DWORD helpId, exStyle, style;
        WORD items;
        short x, y, cx, cy;
    };
    // Guards against padding: the position must follow at 4 + 4 + 2 = 10 bytes in the standard
    // form and at 2 + 2 + 4 + 4 + 4 + 2 = 18 in the extended one.
    static_assert(offsetof(Extended, x) == 18 && offsetof(Standard, x) == 10);
    const Standard atOrigin{WS_POPUP | DS_SETFONT, 0, 0, 0, 0, 100, 100};
    const Standard elsewhere{WS_POPUP, 0, 0, 0, 5, 100, 100};
    // Also at 0, 0, but a centring style lets the system choose the place, so the zeros do not
    // count as a position. The extended form checks the same with DS_CENTERMOUSE.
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
    // "%3" with a single argument and a lone "%" stay as text. "%10" is the tenth argument, "j",
    // and not the first one followed by a zero, which would give "a0".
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
    // Leaves zeroed room for the header first, so that the paths can be appended straight behind
    // it.
    std::string bytes(sizeof(DROPFILES), '\0');
    DROPFILES header{};
    // The offset from the start of the block to the first path, here right after the header.
    header.pFiles = sizeof(DROPFILES);
    header.fWide = wide;
    std::memcpy(bytes.data(), &header, sizeof header);
    for (const std::wstring& file : files) {
        if (wide) {
            // One more than the size, to take along the terminator that c_str() guarantees:
            // "D:\b.xml" has 8 characters and takes 18 bytes.
            bytes.append(reinterpret_cast<const char*>(file.c_str()),
                         (file.size() + 1) * sizeof(wchar_t));
        } else {
            bytes += Windows1252From(file);
            bytes += '\0';
        }
    }
    // The list's end; a second one, so that no reader runs past an empty list.
    bytes.append(wide ? 2 * sizeof(wchar_t) : 2, '\0');
    // Movable memory is known by a handle, not an address, so it is locked for the copy and
    // unlocked again. The handle itself is what an HDROP is.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

TEST(TakeDroppedFiles, EveryPathInOrderWhateverItsLength) {
    // 313 characters, more than MAX_PATH, between two short paths: it must come back whole and
    // must not disturb its neighbours.
    const std::wstring deep = L"C:\\" + std::wstring(300, L'd') + L"\\house.csv";
    const std::vector<std::wstring> files = {L"C:\\\u041f\u0440\u043e\u0435\u043a\u0442\\house.csv",
                                             deep, L"D:\\b.xml"};
    EXPECT_EQ(TakeDroppedFiles(MakeDrop(files, true)), files);
    // The ANSI form gets a name that Windows-1252 can hold; the Cyrillic one above would already
    // have become question marks in MakeDrop.
    EXPECT_EQ(TakeDroppedFiles(MakeDrop({L"C:\\K\u00fcche\\a.csv"}, false)),
              std::vector<std::wstring>{L"C:\\K\u00fcche\\a.csv"});
    EXPECT_TRUE(TakeDroppedFiles(MakeDrop({}, true)).empty());
}

}  // namespace
