// A stand-in for ProntoEdit, offering exactly the windows, classes, titles,
// control ids and enabled states that the F5 placement relies on, and
// recording to a file what reaches them. Options make it misbehave one way
// at a time. Usage, options and the record format: README.md beside this file.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "tests/common/hex.h"

namespace {

// The ids ProntoEdit is known by.
constexpr WORD kIdRc56Control = 1004;  // opens "Define RC5/6 Code"
// A click on it is recorded and has no other effect.
constexpr WORD kIdSecondControl = 1005;
// Whatever text this field holds when "Add IR" is confirmed becomes the button's code.
constexpr WORD kIdCodeEdit = 1276;
// Our own: the page's buttons are found by their text, never by id.
constexpr WORD kIdSetIr = 2001;
constexpr WORD kIdDelete = 2002;

// These timers are set on the main window, whose handler kills a timer as it fires, so each
// setting gives one shot. The ids must stay distinct: setting an id that is still running would
// replace that timer.
constexpr UINT_PTR kTimerAddIr = 1;
constexpr UINT_PTR kTimerLifetime = 2;
constexpr UINT_PTR kTimerProperties = 3;
constexpr UINT_PTR kTimerDefine = 4;
constexpr UINT_PTR kTimerPropertiesChildren = 5;
constexpr UINT_PTR kTimerAddIrChildren = 6;
constexpr UINT_PTR kTimerDefineChildren = 7;
constexpr UINT_PTR kTimerPaste = 8;

constexpr char kMainClass[] = "ProntoEditStandIn";
constexpr char kAreaClass[] = "ProntoEditStandInButton";

// The defaults describe an editor that behaves: one button with two codes, no delays, nothing left
// out. A delay of 0 means the step happens within the same call, without a timer, and a lifetime
// of 0 means no limit.
struct Options {
    std::string recordPath;
    std::string propertiesTitle = "Button Properties";
    int irCodes = 2;
    int buttons = 1;
    int addIrDelayMs = 0;
    int propertiesDelayMs = 0;
    int defineDelayMs = 0;
    int childrenDelayMs = 0;
    int deleteDelayMs = 0;
    int pasteDelayMs = 0;
    int lifetimeS = 120;
    POINT position{40, 40};
    bool addIrNever = false;
    bool defineNever = false;
    bool deleteDisabled = false;
    bool deleteStaysEnabled = false;
    bool noPage = false;
    bool noSetIr = false;
    bool noDelete = false;
    bool no1004 = false;
    bool no1005 = false;
    bool no1276 = false;
    bool noPropertiesOk = false;
    bool noAddIrOk = false;
    bool noDefineOk = false;
};

// Pairs a switch with the bool it sets through a pointer to member, so a new switch takes a field
// in Options and a row in the table, and no change to the parser.
struct FlagOption {
    const char* name;
    bool Options::*member;
};

constexpr FlagOption kFlagOptions[] = {
    {"--add-ir-never", &Options::addIrNever},
    {"--define-never", &Options::defineNever},
    {"--delete-disabled", &Options::deleteDisabled},
    {"--delete-stays-enabled", &Options::deleteStaysEnabled},
    {"--no-page", &Options::noPage},
    {"--no-set-ir", &Options::noSetIr},
    {"--no-delete", &Options::noDelete},
    {"--no-1004", &Options::no1004},
    {"--no-1005", &Options::no1005},
    {"--no-1276", &Options::no1276},
    {"--no-properties-ok", &Options::noPropertiesOk},
    {"--no-add-ir-ok", &Options::noAddIrOk},
    {"--no-define-ok", &Options::noDefineOk},
};

// Accepts a decimal number only when it uses up the whole text, so "12x" and "" fail. A number too
// large for long is clamped by strtol and then fails the range check, as the limits passed in are
// far smaller. On failure the target keeps its old value.
bool ParseInt(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < low || parsed > high) return false;
    value = static_cast<int>(parsed);
    return true;
}

// Returns an empty text when the options are usable, else what is wrong.
std::string ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool known = false;
        for (const FlagOption& flag : kFlagOptions) {
            if (arg == flag.name) {
                options.*flag.member = true;
                known = true;
            }
        }
        if (known) continue;
        // Moves the outer loop's index onto the operand, so the loop does not take it for an
        // argument of its own. When no operand is left it fails without moving.
        auto value = [&](int low, int high, int& target) {
            return i + 1 < argc && ParseInt(argv[++i], low, high, target);
        };
        if (arg == "--ir-codes") {
            if (!value(0, 1000, options.irCodes)) return "bad --ir-codes";
        } else if (arg == "--buttons") {
            if (!value(1, 8, options.buttons)) return "bad --buttons";
        } else if (arg == "--add-ir-delay") {
            if (!value(0, 600000, options.addIrDelayMs)) return "bad --add-ir-delay";
        } else if (arg == "--properties-delay") {
            if (!value(0, 600000, options.propertiesDelayMs)) return "bad --properties-delay";
        } else if (arg == "--define-delay") {
            if (!value(0, 600000, options.defineDelayMs)) return "bad --define-delay";
        } else if (arg == "--children-delay") {
            if (!value(0, 600000, options.childrenDelayMs)) return "bad --children-delay";
        } else if (arg == "--delete-delay") {
            if (!value(0, 600000, options.deleteDelayMs)) return "bad --delete-delay";
        } else if (arg == "--paste-delay") {
            if (!value(0, 600000, options.pasteDelayMs)) return "bad --paste-delay";
        } else if (arg == "--lifetime") {
            if (!value(0, 86400, options.lifetimeS)) return "bad --lifetime";
        } else if (arg == "--position") {
            int x = 0, y = 0;
            // The order of the two calls matters: "--position 40 60" takes 40 as x and then 60 as
            // y, and a bad x stops before y is read.
            if (!value(-30000, 30000, x) || !value(-30000, 30000, y)) return "bad --position";
            options.position = {x, y};
        } else if (arg == "--properties-title") {
            if (i + 1 >= argc) return "bad --properties-title";
            options.propertiesTitle = argv[++i];
        } else if (arg.starts_with("--") || !options.recordPath.empty()) {
            return "unknown argument " + arg;
        } else {
            // The first argument without leading dashes is the record file; a second one is
            // refused by the branch above.
            options.recordPath = arg;
        }
    }
    if (options.recordPath.empty()) return "no record file";
    return {};
}

// One line per event, written through at once: tests poll the file.
class Record {
public:
    bool Open(const std::string& path) {
        // Sharing for reading lets a test open the file while it is still being written.
        // CREATE_ALWAYS empties what an earlier run left.
        m_file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        QueryPerformanceFrequency(&m_frequency);
        QueryPerformanceCounter(&m_start);
        return m_file != INVALID_HANDLE_VALUE;
    }

    // Puts the milliseconds since Open in front of the event. At 10,000,000 ticks a second,
    // 15,320,000 ticks give 1532, so the line reads "1532 set-ir". The multiplication comes before
    // the division, which would otherwise cut the time down to whole seconds.
    void Line(const std::string& event) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        long long ms = (now.QuadPart - m_start.QuadPart) * 1000 / m_frequency.QuadPart;
        std::string line = std::to_string(ms) + " " + event + "\n";
        DWORD written = 0;
        WriteFile(m_file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }

private:
    HANDLE m_file = INVALID_HANDLE_VALUE;
    LARGE_INTEGER m_start{};
    LARGE_INTEGER m_frequency{};
};

std::string WindowText(HWND window) {
    // The extra character makes room for the terminating zero, which GetWindowTextA counts in the
    // buffer size but not in its result. The resize then cuts the text to what was really copied.
    std::string text(GetWindowTextLengthA(window) + 1, '\0');
    text.resize(GetWindowTextA(window, text.data(), static_cast<int>(text.size())));
    return text;
}

// A dialog template in memory, so that every window is a true "#32770"
// dialog and a control left out is really absent. It has no title: see
// Editor::Publish.
class DialogTemplate {
public:
    static constexpr WORD kButton = 0x0080;
    static constexpr WORD kEdit = 0x0081;

    // Lays out the header as 16-bit words in the fixed order that Windows reads: style, extended
    // style, item count, position, size, menu, class, title, font. Sizes are in dialog units, not
    // pixels.
    DialogTemplate(DWORD style, short cx, short cy) {
        // This bit announces the point size and font name at the end of the header. Without it
        // those words would be read as the start of the first item.
        style |= DS_SETFONT;
        Dword(style);
        Dword(0);
        Word(0);  // control count, kept up to date by Add
        Word(0);  // x and y: the window is placed after creation
        Word(0);
        Word(static_cast<WORD>(cx));
        Word(static_cast<WORD>(cy));
        Word(0);  // no menu
        Word(0);  // the dialog class
        Word(0);  // no title
        Word(8);
        Text("MS Shell Dlg");
    }

    void Add(WORD id, WORD classAtom, DWORD style, short x, short y, short cx, short cy,
             const std::string& text) {
        // The header takes 26 words, so the first item needs no padding. An item with the text
        // "OK" takes 15 and ends at word 41, so one zero word goes in before the next item.
        if (m_words.size() % 2) Word(0);  // items start on a DWORD boundary
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        for (short value : {x, y, cx, cy}) Word(static_cast<WORD>(value));
        Word(id);
        // Says that the class follows as a predefined number instead of a name.
        Word(0xFFFF);
        Word(classAtom);
        Text(text);
        Word(0);  // no creation data
        // Word 4 is the item count: the two DWORDs before it, style and extended style, fill words
        // 0 to 3.
        ++m_words[4];
    }

    // Points into the vector, so the result holds only until the next Add and while this object
    // lives.
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

private:
    void Word(WORD value) { m_words.push_back(value); }
    void Dword(DWORD value) {
        Word(LOWORD(value));
        Word(HIWORD(value));
    }
    void Text(const std::string& text) {
        int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
        std::wstring wide(length, L'\0');
        MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
        for (wchar_t c : wide) Word(c);  // the terminating zero included
    }

    std::vector<WORD> m_words;
};

constexpr DWORD kTopLevelDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME;
constexpr DWORD kPushButton = BS_PUSHBUTTON | WS_TABSTOP;

// A control of a dialog: in its template, or made later (--children-delay).
struct Control {
    WORD id;
    WORD classAtom;
    DWORD style;
    short x, y, cx, cy;
    std::string text;
};
using Controls = std::vector<Control>;

// Makes the controls the way a template would, so that late ones differ from early ones in their
// time of arrival alone.
void AddLater(HWND dialog, HINSTANCE instance, const Controls& controls) {
    for (const Control& control : controls) {
        RECT place{control.x, control.y, control.x + control.cx, control.y + control.cy};
        // The controls are given in dialog units, but CreateWindowExA wants pixels. The call
        // converts the four edges, so width and height are taken as differences afterwards.
        MapDialogRect(dialog, &place);
        HWND window = CreateWindowExA(
            0, control.classAtom == DialogTemplate::kButton ? "Button" : "Edit",
            control.text.c_str(), control.style | WS_CHILD | WS_VISIBLE, place.left, place.top,
            place.right - place.left, place.bottom - place.top, dialog,
            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(control.id)), instance, nullptr);
        // A control made by hand starts with the system font, while one from a template gets the
        // dialog's font.
        SendMessageA(window, WM_SETFONT, SendMessageA(dialog, WM_GETFONT, 0, 0), FALSE);
    }
}

// Plays a chain of windows: a double-click on an area opens the properties, "Set IR" there opens
// "Add IR", and its RC5/6 button opens the define dialog. Each step runs at once or, with a delay,
// from a timer on the main window. A null handle means that the window is not open, and a pending
// flag means that its timer is running; together they stop a second request from opening it twice.
// Everything runs on the one thread with the message loop, so the state needs no lock.
class Editor {
public:
    Editor(const Options& options, Record& record) : m_options(options), m_record(record) {}

    bool Create(HINSTANCE instance);

private:
    template <LRESULT (Editor::*Handler)(HWND, UINT, WPARAM, LPARAM)>
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK CodeEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    LRESULT OnMainMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnAreaMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(HWND dialog, WORD id);
    void OnDialogDestroyed(HWND dialog);

    void RecordDoubleClick(const char* where, LPARAM lParam);
    HWND OpenDialog(const DialogTemplate& dialogTemplate, HWND owner, int offset);
    // A top-level dialog with `controls`; with a children delay it opens
    // without them, and they follow on `childrenTimer`.
    HWND OpenWithControls(short cx, short cy, const Controls& controls, HWND owner, int offset,
                          UINT_PTR childrenTimer);
    void Publish(HWND dialog, const std::string& title, const std::string& event);
    void OpenProperties();
    void AddPropertiesChildren();
    void OpenAddIr();
    void AddIrChildrenReady();
    void OpenDefine();
    void OnTimer(UINT_PTR timer);
    void OnDelete();
    void OnSetIr();
    void OnAddIrOk();
    void Close(HWND dialog, const std::string& event);

    // Both are held by reference, so the options and the record must outlive the editor.
    const Options& m_options;
    Record& m_record;
    HINSTANCE m_instance = nullptr;
    HWND m_main = nullptr;
    // The button areas; a double-click on one opens its "Button Properties".
    struct Button {
        HWND area;
        // Starts at --ir-codes, falls with a click on Delete and grows when "Add IR" is confirmed
        // with a code. It decides whether Delete is enabled.
        int storedCodes;
        std::string lastCode;
    };
    // Filled before the main window is shown, and --buttons is at least 1, so painting can fall
    // back on the first entry.
    std::vector<Button> m_buttons;
    std::size_t m_current = 0;  // the button whose properties are open
    Button& Current() { return m_buttons[m_current]; }
    HWND m_properties = nullptr;
    HWND m_delete = nullptr;
    HWND m_addIr = nullptr;
    HWND m_define = nullptr;
    // The edit control's own procedure, to which CodeEditProc hands on the messages it does not
    // hold back.
    WNDPROC m_editProc = nullptr;
    // Counts from zero again whenever the properties open.
    int m_deleteClicks = 0;
    bool m_addIrPending = false;
    bool m_propertiesPending = false;
    bool m_definePending = false;
    bool m_pasting = false;  // a late paste is being let through
    // The field whose paste was held back, kept until the paste timer fires.
    HWND m_lateEdit = nullptr;
    // Members and not locals, because a children timer reads them after the method that filled
    // them has returned.
    Controls m_pendingProperties, m_pendingAddIr, m_pendingDefine;
};

// The index tells where the pointer lies: GWLP_USERDATA for the main window, the areas and the
// code field, DWLP_USER for dialogs. The result is null until the window's first setup message has
// stored it.
Editor* EditorOf(HWND window, int index) {
    return reinterpret_cast<Editor*>(GetWindowLongPtrA(window, index));
}

// The window procedures are walls: an exception ends the program plainly.
template <typename Handler>
auto Walled(Handler handler) noexcept {
    try {
        return handler();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "prontoedit_standin: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "prontoedit_standin: unknown exception\n");
    }
    // Ends the process, so no value is needed on this path. Code 3 keeps it apart from 1 for a
    // failed Create and 2 for bad arguments or an unwritable record.
    std::exit(3);
}

// Passes the editor itself as the creation parameter of its windows, which is how WindowProc finds
// it again. Must run once, before the message loop, and returns false when a class or window could
// not be made.
bool Editor::Create(HINSTANCE instance) {
    m_instance = instance;
    WNDCLASSA windowClass{};
    // Without this style Windows sends no WM_LBUTTONDBLCLK. The structure is used again for the
    // area class, which therefore has it too.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = WindowProc<&Editor::OnMainMessage>;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    windowClass.lpszClassName = kMainClass;
    if (!RegisterClassA(&windowClass)) return false;
    windowClass.lpfnWndProc = WindowProc<&Editor::OnAreaMessage>;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kAreaClass;
    if (!RegisterClassA(&windowClass)) return false;

    m_main = CreateWindowExA(0, kMainClass, "ProntoEdit stand-in", WS_OVERLAPPEDWINDOW,
                             m_options.position.x, m_options.position.y, 360, 260, nullptr, nullptr,
                             instance, this);
    // One large button, as ever; several side by side, smaller.
    const int buttons = m_options.buttons;
    // Buttons stand width + 10 apart: with three of them the last spans 30 + 2 * 130 = 290 to 410,
    // and the main window is widened to 60 + 3 * 130 = 450.
    const int width = buttons == 1 ? 200 : 120, height = buttons == 1 ? 100 : 80;
    for (int k = 0; k < buttons; ++k) {
        HWND area = CreateWindowExA(0, kAreaClass, ("Button " + std::to_string(k + 1)).c_str(),
                                    WS_CHILD | WS_VISIBLE | WS_BORDER, 30 + k * (width + 10), 30,
                                    width, height, m_main, nullptr, instance, this);
        if (!area) return false;
        m_buttons.push_back({area, m_options.irCodes, ""});
    }
    if (!m_main) return false;
    if (buttons > 1)
        SetWindowPos(m_main, nullptr, 0, 0, 60 + buttons * (width + 10), 260,
                     SWP_NOMOVE | SWP_NOZORDER);
    ShowWindow(m_main, SW_SHOWNORMAL);
    UpdateWindow(m_main);
    if (m_options.lifetimeS > 0)
        SetTimer(m_main, kTimerLifetime, m_options.lifetimeS * 1000, nullptr);

    // Recorded last, when size and position are settled, so a reader who finds these lines can use
    // the screen coordinates. The first button is "area", the next ones are "area-2", "area-3" and
    // so on.
    for (std::size_t k = 0; k < m_buttons.size(); ++k) {
        RECT area;
        GetWindowRect(m_buttons[k].area, &area);
        m_record.Line((k == 0 ? std::string("area ") : "area-" + std::to_string(k + 1) + " ") +
                      std::to_string(area.left) + " " + std::to_string(area.top) + " " +
                      std::to_string(area.right) + " " + std::to_string(area.bottom));
    }
    return true;
}

template <LRESULT (Editor::*Handler)(HWND, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK Editor::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE carries the creation parameter. A message that arrives earlier finds no editor
    // and gets the default handling.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    Editor* editor = EditorOf(window, GWLP_USERDATA);
    if (!editor) return DefWindowProcA(window, message, wParam, lParam);
    // The handler is a template argument, so each window class gets a plain static procedure of
    // its own from this one body.
    return Walled([&] { return (editor->*Handler)(window, message, wParam, lParam); });
}

LRESULT Editor::OnMainMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDBLCLK:
            RecordDoubleClick("main", lParam);
            return 0;
        case WM_TIMER:
            // A Windows timer repeats until it is killed. Killing it before the handler runs also
            // leaves the handler free to set the same id again.
            KillTimer(window, wParam);
            if (wParam == kTimerLifetime) {
                // Leads to WM_DESTROY below, which posts the quit message and so ends the loop in
                // WinMain.
                DestroyWindow(window);
            } else {
                OnTimer(wParam);
            }
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT Editor::OnAreaMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDBLCLK:
            RecordDoubleClick("area", lParam);
            // The double-click is on record by now, but has no further effect while the properties
            // are open or due. So m_current cannot move to another button while a dialog is
            // working on it.
            if (m_properties || m_propertiesPending) return 0;
            for (std::size_t k = 0; k < m_buttons.size(); ++k) {
                if (m_buttons[k].area == window) m_current = k;
            }
            if (m_options.propertiesDelayMs > 0) {
                m_propertiesPending = true;
                SetTimer(m_main, kTimerProperties, m_options.propertiesDelayMs, nullptr);
            } else {
                OpenProperties();
            }
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            RECT client;
            GetClientRect(window, &client);
            // What a screenshot after a placement should show: the code set.
            const Button* button = &m_buttons.front();
            for (const Button& each : m_buttons) {
                if (each.area == window) button = &each;
            }
            const int stored = button->storedCodes;
            // Gives, for example, "Button 1", "2 IR codes" and the first line of the last code.
            // Without a line break in the code the search finds nothing and substr keeps the whole
            // of it.
            std::string label = WindowText(window) + "\n" + std::to_string(stored) + " IR code" +
                                (stored == 1 ? "" : "s") + "\n" +
                                button->lastCode.substr(0, button->lastCode.find_first_of("\r\n"));
            SetBkMode(dc, TRANSPARENT);
            DrawTextA(dc, label.c_str(), -1, &client, DT_CENTER | DT_WORDBREAK | DT_END_ELLIPSIS);
            EndPaint(window, &paint);
            return 0;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void Editor::RecordDoubleClick(const char* where, LPARAM lParam) {
    // The point as the sender packed it: 16-bit two's complements.
    auto x = static_cast<short>(LOWORD(lParam));
    // HIWORD is unsigned: without the cast a packed -5 (0xFFFB) would be recorded as 65531.
    auto y = static_cast<short>(HIWORD(lParam));
    m_record.Line(std::string("dblclk ") + where + " " + std::to_string(x) + " " +
                  std::to_string(y));
}

// Serves the three top-level dialogs and the page inside the properties. WM_INITDIALOG brings the
// editor's pointer; messages before it are left to the default handling.
INT_PTR CALLBACK Editor::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        return TRUE;
    }
    Editor* editor = EditorOf(window, DWLP_USER);
    if (!editor) return FALSE;
    return Walled([&]() -> INT_PTR {
        if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
            editor->OnCommand(window, LOWORD(wParam));
            return TRUE;
        }
        if (message == WM_DESTROY) editor->OnDialogDestroyed(window);
        return FALSE;
    });
}

// Sees the paste arrive, so that a test can tell a late paste from a lost one.
LRESULT CALLBACK Editor::CodeEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Editor* editor = EditorOf(window, GWLP_USERDATA);
    // Holds the first paste back and starts the timer, which sends WM_PASTE again with m_pasting
    // set. Without that flag the second one would be held back as well, and so on without end.
    if (message == WM_PASTE && editor->m_options.pasteDelayMs > 0 && !editor->m_pasting) {
        editor->m_lateEdit = window;
        SetTimer(editor->m_main, kTimerPaste, editor->m_options.pasteDelayMs, nullptr);
        return 0;
    }
    // The control has to act first, so that the record shows the field's whole text with the paste
    // in it.
    LRESULT result = CallWindowProcA(editor->m_editProc, window, message, wParam, lParam);
    if (message == WM_PASTE) {
        Walled([&] { editor->m_record.Line("paste " + Hex(WindowText(window))); });
    }
    return result;
}

HWND Editor::OpenDialog(const DialogTemplate& dialogTemplate, HWND owner, int offset) {
    // The dialog is modeless: the call returns at once and the loop in WinMain serves it.
    // WM_INITDIALOG is handled inside the call, before the caller has stored the handle.
    HWND dialog = CreateDialogIndirectParamA(m_instance, dialogTemplate.Get(), owner, DialogProc,
                                             reinterpret_cast<LPARAM>(this));
    // Beside the main window, so that the button area stays uncovered.
    RECT main;
    GetWindowRect(m_main, &main);
    // The offsets 0, 30 and 60 of the three dialogs shift each one to the right and down from the
    // one before.
    SetWindowPos(dialog, nullptr, main.right + 10 + offset, main.top + offset, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    return dialog;
}

// A window is found by its title only once it is complete, so that a search
// at any moment finds all of it or nothing.
void Editor::Publish(HWND dialog, const std::string& title, const std::string& event) {
    SetWindowTextA(dialog, title.c_str());
    m_record.Line(event);
}

HWND Editor::OpenWithControls(short cx, short cy, const Controls& controls, HWND owner, int offset,
                              UINT_PTR childrenTimer) {
    DialogTemplate dialogTemplate(kTopLevelDialog, cx, cy);
    const bool later = m_options.childrenDelayMs > 0;
    // With a children delay the dialog starts out empty. The timer then works from the pending
    // list of that dialog, not from the parameter, so callers must pass the list that belongs to
    // their timer.
    if (!later) {
        for (const Control& c : controls) {
            dialogTemplate.Add(c.id, c.classAtom, c.style, c.x, c.y, c.cx, c.cy, c.text);
        }
    }
    HWND dialog = OpenDialog(dialogTemplate, owner, offset);
    if (later) SetTimer(m_main, childrenTimer, m_options.childrenDelayMs, nullptr);
    return dialog;
}

void Editor::OnTimer(UINT_PTR timer) {
    switch (timer) {
        case kTimerAddIr:
            m_addIrPending = false;
            OpenAddIr();
            break;
        case kTimerProperties:
            m_propertiesPending = false;
            OpenProperties();
            break;
        case kTimerDefine:
            m_definePending = false;
            OpenDefine();
            break;
        case kTimerPropertiesChildren:
            // The dialog may have been closed during the delay; its handle is null then and
            // nothing is added. The other two children timers check in the same way.
            if (m_properties) AddPropertiesChildren();
            break;
        case kTimerAddIrChildren:
            if (m_addIr) {
                AddLater(m_addIr, m_instance, m_pendingAddIr);
                // Has to follow AddLater, since it looks up the code field that AddLater has just
                // made.
                AddIrChildrenReady();
            }
            break;
        case kTimerDefineChildren:
            if (m_define) AddLater(m_define, m_instance, m_pendingDefine);
            break;
        case kTimerPaste:
            // "Add IR" may have closed since the paste arrived, and the field with it.
            if (IsWindow(m_lateEdit)) {
                m_pasting = true;
                // SendMessageA returns after the paste has been handled, so m_pasting covers this
                // one message.
                SendMessageA(m_lateEdit, WM_PASTE, 0, 0);
                m_pasting = false;
            }
            break;
    }
}

void Editor::OpenProperties() {
    if (m_properties) return;
    m_pendingProperties.clear();
    if (!m_options.noPropertiesOk)
        m_pendingProperties.push_back(
            {IDOK, DialogTemplate::kButton, kPushButton, 160, 100, 50, 14, "OK"});
    m_properties =
        OpenWithControls(220, 120, m_pendingProperties, m_main, 0, kTimerPropertiesChildren);
    m_deleteClicks = 0;
    // Cleared before AddPropertiesChildren, which stores the new button's handle here.
    m_delete = nullptr;
    // With late children the title is set now, over an empty dialog. Otherwise
    // AddPropertiesChildren sets it once the page stands, so an opening is published and recorded
    // once either way.
    if (m_options.childrenDelayMs > 0) {
        Publish(m_properties, m_options.propertiesTitle,
                "properties-open " + std::to_string(Current().storedCodes));
    } else {
        AddPropertiesChildren();
    }
}

// Its page and, when they came later, its own controls.
void Editor::AddPropertiesChildren() {
    if (m_options.childrenDelayMs > 0) AddLater(m_properties, m_instance, m_pendingProperties);
    if (!m_options.noPage) {
        // A page of a property sheet: a caption-less child dialog.
        DialogTemplate page(WS_CHILD | WS_VISIBLE | DS_CONTROL, 200, 80);
        if (!m_options.noSetIr)
            page.Add(kIdSetIr, DialogTemplate::kButton, kPushButton, 10, 10, 60, 14, "Set IR");
        if (!m_options.noDelete)
            page.Add(kIdDelete, DialogTemplate::kButton, kPushButton, 80, 10, 60, 14, "Delete");
        // The page is a child of the properties, and "Set IR" and "Delete" are children of the
        // page. Code that looks for them has to search below the direct children of the dialog.
        HWND pageWindow = CreateDialogIndirectParamA(m_instance, page.Get(), m_properties,
                                                     DialogProc, reinterpret_cast<LPARAM>(this));
        // Null when the button was left out, which the check below allows for.
        m_delete = GetDlgItem(pageWindow, kIdDelete);
        bool deletable = Current().storedCodes > 0 && !m_options.deleteDisabled;
        if (m_delete) EnableWindow(m_delete, deletable);
    }
    if (m_options.childrenDelayMs == 0) {
        Publish(m_properties, m_options.propertiesTitle,
                "properties-open " + std::to_string(Current().storedCodes));
    }
}

void Editor::OnSetIr() {
    m_record.Line("set-ir");
    // The click is recorded even when it leads nowhere, because "Add IR" is open, due or switched
    // off.
    if (m_addIr || m_addIrPending || m_options.addIrNever) return;
    if (m_options.addIrDelayMs > 0) {
        m_addIrPending = true;
        SetTimer(m_main, kTimerAddIr, m_options.addIrDelayMs, nullptr);
    } else {
        OpenAddIr();
    }
}

void Editor::OpenAddIr() {
    m_pendingAddIr.clear();
    if (!m_options.no1004)
        m_pendingAddIr.push_back(
            {kIdRc56Control, DialogTemplate::kButton, kPushButton, 10, 10, 60, 14, "RC5/6..."});
    if (!m_options.no1005)
        m_pendingAddIr.push_back(
            {kIdSecondControl, DialogTemplate::kButton, kPushButton, 80, 10, 60, 14, "1005"});
    if (!m_options.no1276) {
        m_pendingAddIr.push_back(
            {kIdCodeEdit, DialogTemplate::kEdit,
             ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
             10, 30, 220, 70, ""});
    }
    if (!m_options.noAddIrOk)
        m_pendingAddIr.push_back(
            {IDOK, DialogTemplate::kButton, kPushButton, 180, 108, 50, 14, "OK"});
    // With a delay the properties may have closed before this runs; the main window is the owner
    // then.
    m_addIr = OpenWithControls(240, 130, m_pendingAddIr, m_properties ? m_properties : m_main, 30,
                               kTimerAddIrChildren);
    // The field is hooked before the title is set, so a paste by someone who searched for the
    // title passes through CodeEditProc.
    if (m_options.childrenDelayMs == 0) AddIrChildrenReady();
    Publish(m_addIr, "Add IR", "add-ir-open");
}

// The paste is seen through the code field's own procedure.
void Editor::AddIrChildrenReady() {
    if (HWND edit = GetDlgItem(m_addIr, kIdCodeEdit)) {
        // Must come before the procedure is replaced: CodeEditProc uses this pointer without
        // checking it.
        SetWindowLongPtrA(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        m_editProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CodeEditProc)));
    }
}

void Editor::OpenDefine() {
    if (m_define) return;
    m_pendingDefine.clear();
    if (!m_options.noDefineOk)
        m_pendingDefine.push_back(
            {IDOK, DialogTemplate::kButton, kPushButton, 100, 40, 50, 14, "OK"});
    // Owned by "Add IR", so it goes away when that dialog does.
    m_define = OpenWithControls(160, 60, m_pendingDefine, m_addIr, 60, kTimerDefineChildren);
    Publish(m_define, "Define RC5/6 Code", "define-open");
}

void Editor::OnDelete() {
    // The mouse cannot click a disabled button, but another program can still send its command.
    // Such a command is recorded and changes no count.
    if (!IsWindowEnabled(m_delete)) {
        m_record.Line("delete-while-disabled");
        return;
    }
    // A busy editor: its thread takes no message meanwhile.
    if (m_options.deleteDelayMs > 0) Sleep(static_cast<DWORD>(m_options.deleteDelayMs));
    ++m_deleteClicks;
    if (Current().storedCodes > 0) --Current().storedCodes;
    m_record.Line("delete-click " + std::to_string(m_deleteClicks));
    InvalidateRect(Current().area, nullptr, TRUE);
    // With two stored codes the first click leaves 1, and the second leaves 0 and adds
    // "delete-disabled" after "delete-click 2". With --delete-stays-enabled, further clicks are
    // still counted while the number of codes stays at 0.
    if (Current().storedCodes == 0 && !m_options.deleteStaysEnabled) {
        EnableWindow(m_delete, FALSE);
        m_record.Line("delete-disabled");
    }
}

void Editor::OnAddIrOk() {
    HWND edit = GetDlgItem(m_addIr, kIdCodeEdit);
    // The text has to be read before Close destroys the field. Without a field, or with an empty
    // one, the button keeps its codes, yet the OK is recorded and the dialog closes.
    std::string code = edit ? WindowText(edit) : std::string();
    // The button now holds the code just set.
    if (!code.empty()) {
        ++Current().storedCodes;
        Current().lastCode = code;
    }
    InvalidateRect(Current().area, nullptr, TRUE);
    Close(m_addIr, "add-ir-ok " + Hex(code));
    // With several buttons, which one took it.
    if (m_buttons.size() > 1)
        m_record.Line("button-code " + std::to_string(m_current + 1) + " " + Hex(code));
}

void Editor::Close(HWND dialog, const std::string& event) {
    m_record.Line(event);
    // Sends WM_DESTROY before it returns, so OnDialogDestroyed has already cleared the matching
    // member when Close ends. The parameter is a copy of the handle and is not affected.
    DestroyWindow(dialog);
}

// The dialogs share IDOK, so the window decides which OK was meant. Delete and "Set IR" are told
// by id alone, because their commands come from the page, whose handle is not kept. An id without
// a branch is ignored and leaves no record.
void Editor::OnCommand(HWND dialog, WORD id) {
    if (dialog == m_properties && id == IDOK) {
        Close(m_properties, "properties-ok");
    } else if (id == kIdDelete) {
        OnDelete();
    } else if (id == kIdSetIr) {
        OnSetIr();
    } else if (dialog == m_addIr && id == kIdRc56Control) {
        m_record.Line("click-1004");
        // While the define dialog is open or due, a further click is recorded but opens nothing.
        if (m_options.defineNever || m_define || m_definePending) return;
        if (m_options.defineDelayMs > 0) {
            m_definePending = true;
            SetTimer(m_main, kTimerDefine, m_options.defineDelayMs, nullptr);
        } else {
            OpenDefine();
        }
    } else if (dialog == m_addIr && id == kIdSecondControl) {
        m_record.Line("click-1005");
    } else if (dialog == m_addIr && id == IDOK) {
        OnAddIrOk();
    } else if (dialog == m_define && id == IDOK) {
        Close(m_define, "define-ok");
    }
}

// Owned windows go with their owner, so each forgets itself here.
void Editor::OnDialogDestroyed(HWND dialog) {
    // Closing the properties also destroys an "Add IR" that they own and the define dialog above
    // it; each reports its own WM_DESTROY and is matched here.
    for (HWND* known : {&m_properties, &m_addIr, &m_define}) {
        if (*known == dialog) *known = nullptr;
    }
    // The page is not among the three above. It is recognised as the parent of Delete, so the
    // button's handle is dropped along with it.
    if (GetParent(m_delete) == dialog) m_delete = nullptr;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    Options options;
    // WinMain gets its command line as one string, so the arguments already split by the C runtime
    // are used.
    std::string problem = ParseOptions(__argc, __argv, options);
    if (!problem.empty()) {
        std::fprintf(stderr, "prontoedit_standin: %s\n(usage: see tests/prontoedit/README.md)\n",
                     problem.c_str());
        return 2;
    }
    Record record;
    if (!record.Open(options.recordPath)) {
        std::fprintf(stderr, "prontoedit_standin: cannot write %s\n", options.recordPath.c_str());
        return 2;
    }
    // Declared after the options and the record, so it is destroyed before the two objects it
    // refers to.
    Editor editor(options, record);
    if (!editor.Create(instance)) return 1;
    MSG message;
    // Ends on WM_QUIT, for which GetMessageA returns 0, and also on an error, for which it returns
    // -1.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        // Whatever window has the focus: a key seen here has passed the
        // keyboard hooks of this thread.
        if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
            char key[16];
            // The virtual key code in hexadecimal: F5 gives "key-down 74".
            std::snprintf(key, sizeof key, "key-down %02X", static_cast<unsigned>(message.wParam));
            record.Line(key);
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
