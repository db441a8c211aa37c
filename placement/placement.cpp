// The F5 placement: the code box's text into the ProntoEdit button under the
// mouse pointer. ProntoEdit is driven from outside, through its own windows,
// with posted mouse and edit messages; the code travels on the clipboard.
// The whole run blocks the user-interface thread, pauses included.

#include <windows.h>

#include <cstring>
#include <initializer_list>

#include "app/lumitel_dlg.h"
#include "app/res/resource.h"

namespace {

// ProntoEdit's windows and controls, as far as the placement relies on them.
constexpr char DialogClass[] = "#32770";
constexpr char PropertiesTitle[] = "Button Properties";
constexpr char AddIrTitle[] = "Add IR";
constexpr char DefineTitle[] = "Define RC5/6 Code";
constexpr int IdRc56Control = 1004;  // opens "Define RC5/6 Code"
constexpr int IdSecondControl = 1005;
constexpr int IdCodeEdit = 1276;

// ProntoEdit answers posted messages in its own time: fixed pauses and polls.
constexpr DWORD PropertiesDelayMs = 1000;
constexpr DWORD DeleteIntervalMs = 100;
constexpr DWORD PollIntervalMs = 500;
constexpr int PollRetries = 10;  // after the first search
constexpr DWORD FinalDelayMs = 100;
// A button holds a few IR codes; this many clicks (about 5 s) is ample, and
// a "Delete" that stays enabled past them is not going to disable itself.
constexpr int MaxDeleteClicks = 50;

// The outcomes, the same in both user-interface languages.
constexpr char CodeSet[] = "Code set!";
constexpr char NoCode[] = "No IR code available!";
constexpr char NoWindowBelowCursor[] = "No window below the cursor!";
constexpr char NoPropertyWindow[] = "No Property Window available!";
constexpr char NoPropertyPage[] = "No Property Add Window available!";
constexpr char NoSetIr[] = "No 'Set IR' button available!";
constexpr char NoDelete[] = "No 'Delete' button available!";
constexpr char NoPropertiesOk[] = "No 'OK' button in 'Button Properties' available!";
constexpr char DeleteStaysEnabled[] = "The 'Delete' button is still enabled after 50 clicks!";
static_assert(MaxDeleteClicks == 50, "the text above names the bound");
constexpr char NoAddIr[] = "No 'Add IR' button available!";
constexpr char NoRc56Control[] = "No 'RC5/6' control (1004) in 'Add IR' available!";
constexpr char NoSecondControl[] = "No control 1005 in 'Add IR' available!";
constexpr char NoCodeEdit[] = "No code field (1276) in 'Add IR' available!";
constexpr char NoAddIrOk[] = "No 'OK' button in 'Add IR' available!";
constexpr char NoDefine[] = "No 'Define RC5/6' button available!";
constexpr char NoDefineOk[] = "No 'OK' button in 'Define RC5/6 Code' available!";

// The top-level window search: its title pattern and the window it found.
// The sizes are the search's own: a 260-byte pattern, titles read up to 255
// characters.
char searchText[260];
HWND foundWindow;

BOOL CALLBACK SearchCallback(HWND window, LPARAM) {
    char title[256] = "";
    GetWindowTextA(window, title, sizeof title);
    if (std::strstr(title, searchText) == nullptr) return TRUE;
    foundWindow = window;
    return FALSE;
}

// The first top-level window, in enumeration order, whose title holds `text`.
HWND FindWindowWithTitlePart(const char* text) {
    foundWindow = nullptr;
    lstrcpynA(searchText, text, sizeof searchText);
    EnumWindows(&SearchCallback, 0);
    return foundWindow;
}

// The program is DPI-aware and sees the screen in physical pixels; a
// ProntoEdit that is not reads a posted point in its own, scaled pixels. So
// the pointer's point is taken in the target window's DPI context. The calls
// exist from Windows 10 1607 on and are looked up at run time; without them
// nothing changes.
class TargetDpiContext {
public:
    explicit TargetDpiContext(HWND target) {
        HMODULE user32 = GetModuleHandleA("user32.dll");
        m_setThreadContext = reinterpret_cast<SetThreadContextFunction>(
            reinterpret_cast<void (*)()>(GetProcAddress(user32, "SetThreadDpiAwarenessContext")));
        auto windowContext = reinterpret_cast<WindowContextFunction>(
            reinterpret_cast<void (*)()>(GetProcAddress(user32, "GetWindowDpiAwarenessContext")));
        if (m_setThreadContext != nullptr && windowContext != nullptr) {
            m_previous = m_setThreadContext(windowContext(target));
        }
    }
    ~TargetDpiContext() {
        if (m_previous != nullptr) m_setThreadContext(m_previous);
    }
    TargetDpiContext(const TargetDpiContext&) = delete;
    TargetDpiContext& operator=(const TargetDpiContext&) = delete;

private:
    using SetThreadContextFunction = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
    using WindowContextFunction = DPI_AWARENESS_CONTEXT(WINAPI*)(HWND);
    SetThreadContextFunction m_setThreadContext = nullptr;
    DPI_AWARENESS_CONTEXT m_previous = nullptr;
};

// A click as ProntoEdit's controls are given it: down and up at their
// point 0,0, without key flags and without a pause.
void Click(HWND control) {
    PostMessageA(control, WM_LBUTTONDOWN, 0, 0);
    PostMessageA(control, WM_LBUTTONUP, 0, 0);
}

// At a client point; a point on the frame or title bar is negative, and goes
// into lParam as 16-bit two's complements.
void DoubleClick(HWND target, POINT point) {
    const LPARAM where = MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) {
        PostMessageA(target, message, 0, where);
    }
}

// Clicks "Delete" while it is enabled, a pause after each click. False when
// it is still enabled after the most clicks a run gives it.
bool ClickDeleteUntilDisabled(HWND deleteButton) {
    for (int clicks = 0; IsWindowEnabled(deleteButton); ++clicks) {
        if (clicks == MaxDeleteClicks) return false;
        Click(deleteButton);
        Sleep(DeleteIntervalMs);
    }
    return true;
}

// A dialog that opens in answer to a click: one search at once, then more,
// a pause before each.
HWND WaitForDialog(const char* title) {
    HWND window = FindWindowA(DialogClass, title);
    for (int triesLeft = PollRetries; !IsWindow(window) && triesLeft > 0; --triesLeft) {
        Sleep(PollIntervalMs);
        window = FindWindowA(DialogClass, title);
    }
    return IsWindow(window) ? window : nullptr;
}

// A child taken by id, the text that reports its absence, and where it goes.
struct ChildById {
    int id;
    const char* missing;
    HWND* found;
};

// Takes every child of `window` in the list; the text of the first one
// missing, or null when all are there.
const char* TakeChildren(HWND window, std::initializer_list<ChildById> children) {
    for (const ChildById& child : children) {
        *child.found = GetDlgItem(window, child.id);
        if (!IsWindow(*child.found)) return child.missing;
    }
    return nullptr;
}

// Every step of a run, in order: null when the code is set, else the text
// of the failure that ended the run. Nothing posted before a failure is
// taken back.
const char* PlaceCode(HWND codeBox) {
    // With nothing to paste, ProntoEdit's codes would be deleted for nothing.
    if (GetWindowTextLengthA(codeBox) == 0) return NoCode;
    const CEdit code(codeBox);
    code.SetSel(0, -1);
    code.ScrollCaret();
    code.Copy();

    POINT point;
    GetCursorPos(&point);
    HWND target = WindowFromPoint(point);
    if (!IsWindow(target)) return NoWindowBelowCursor;
    {
        const TargetDpiContext context(target);
        GetCursorPos(&point);  // again, now in the target's pixels
        ScreenToClient(target, &point);
    }
    DoubleClick(target, point);
    MessageBeep(0xFFFFFFFF);
    Sleep(PropertiesDelayMs);

    HWND properties = FindWindowWithTitlePart(PropertiesTitle);
    if (properties == nullptr) return NoPropertyWindow;
    HWND page = FindWindowExA(properties, nullptr, DialogClass, "");
    if (!IsWindow(page)) return NoPropertyPage;
    HWND setIr = FindWindowExA(page, nullptr, "Button", "Set IR");
    if (!IsWindow(setIr)) return NoSetIr;
    HWND deleteButton = FindWindowExA(page, nullptr, "Button", "Delete");
    if (!IsWindow(deleteButton)) return NoDelete;
    // Before anything is deleted: the run must be able to close the window.
    HWND propertiesOk = nullptr;
    if (const char* missing = TakeChildren(properties, {{IDOK, NoPropertiesOk, &propertiesOk}})) {
        return missing;
    }
    if (!ClickDeleteUntilDisabled(deleteButton)) return DeleteStaysEnabled;
    Click(setIr);

    HWND addIr = WaitForDialog(AddIrTitle);
    if (addIr == nullptr) return NoAddIr;
    HWND rc56Control = nullptr;
    HWND secondControl = nullptr;
    HWND codeEdit = nullptr;
    HWND addIrOk = nullptr;
    if (const char* missing =
            TakeChildren(addIr, {{IdRc56Control, NoRc56Control, &rc56Control},
                                 {IdSecondControl, NoSecondControl, &secondControl},
                                 {IdCodeEdit, NoCodeEdit, &codeEdit},
                                 {IDOK, NoAddIrOk, &addIrOk}})) {
        return missing;
    }
    Click(rc56Control);

    HWND define = WaitForDialog(DefineTitle);
    if (define == nullptr) return NoDefine;
    HWND defineOk = nullptr;
    if (const char* missing = TakeChildren(define, {{IDOK, NoDefineOk, &defineOk}})) return missing;
    Click(defineOk);

    Click(secondControl);
    PostMessageA(codeEdit, EM_SETSEL, 0, -1);
    PostMessageA(codeEdit, WM_PASTE, 0, 0);
    Click(addIrOk);
    Click(propertiesOk);
    Sleep(FinalDelayMs);
    return nullptr;
}

}  // namespace

LRESULT CLumitelDlg::OnPlaceCode(WPARAM, LPARAM) {
    // Dropped, not queued, while a run or the message box that ends it is on.
    if (m_busy) return 0;
    m_busy = true;
    PlacementSequence();
    m_busy = false;
    return 0;
}

// Every outcome ends in a system-modal box owned by the dialog, captioned
// with the application title.
void CLumitelDlg::PlacementSequence() {
    if (const char* failure = PlaceCode(GetDlgItem(IDC_CODE))) {
        ShowMessageBox(failure, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    } else {
        ShowMessageBox(CodeSet, MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL);
    }
}
