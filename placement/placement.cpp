// What a run does to the world: ProntoEdit's windows found, probed and
// posted to, the clipboard filled and read back. Every call here returns at
// once or within a few milliseconds; the order and the waiting are
// PlacementRun's.

#include "placement/placement.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <string>

namespace lumitel {
namespace {

// ProntoEdit's windows and controls, as far as the placement relies on them.
constexpr char DialogClass[] = "#32770";
constexpr char PropertiesTitle[] = "Button Properties";
constexpr char AddIrTitle[] = "Add IR";
constexpr char DefineTitle[] = "Define RC5/6 Code";
constexpr int IdRc56Control = 1004;  // opens "Define RC5/6 Code"
constexpr int IdSecondControl = 1005;
constexpr int IdCodeEdit = 1276;

// How long a probe of ProntoEdit may hold the thread.
constexpr UINT ProbeTimeoutMs = 10;

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The top-level window search: its title pattern and the window it found.
// The sizes are the search's own: a 260-byte pattern, titles read up to 255
// characters.
struct TitleSearch {
    char pattern[260];
    HWND found;
};

BOOL CALLBACK SearchCallback(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<TitleSearch*>(lParam);
    char title[256] = "";
    GetWindowTextA(window, title, sizeof title);
    if (std::strstr(title, search->pattern) == nullptr) return TRUE;
    search->found = window;
    return FALSE;
}

// The first top-level window, in enumeration order, whose title holds `text`.
HWND FindWindowWithTitlePart(const char* text) {
    TitleSearch search{};
    lstrcpynA(search.pattern, text, sizeof search.pattern);
    EnumWindows(&SearchCallback, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The program is DPI-aware and sees the screen in physical pixels; a
// ProntoEdit that is not reads a posted point in its own, scaled pixels. So
// the pointer's point is taken in the target window's DPI context. The calls
// exist from Windows 10 1607 on and are looked up at run time; without them
// nothing changes.
class TargetDpiContext {
public:
    explicit TargetDpiContext(HWND target) {
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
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

// A refused post is what Windows does to a program of lower rights posting
// to one of higher rights (ERROR_ACCESS_DENIED); a closed window is told
// apart.
Post PostTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    SetLastError(ERROR_SUCCESS);
    if (PostMessageA(window, message, wParam, lParam)) return Post::Done;
    return GetLastError() == ERROR_INVALID_WINDOW_HANDLE ? Post::WindowGone : Post::Refused;
}

Post PostAll(HWND window, std::initializer_list<UINT> messages, WPARAM wParam, LPARAM lParam) {
    for (UINT message : messages) {
        if (Post post = PostTo(window, message, wParam, lParam); post != Post::Done) return post;
    }
    return Post::Done;
}

}  // namespace

class Placement::Editor : public PlacementEditor {
public:
    Editor(HWND codeBox, std::optional<POINT> pointer)
        : m_codeBox(codeBox), m_code(TextOf(codeBox)), m_pointer(pointer.value_or(POINT{})) {}

    bool HasCode() const { return !m_code.empty(); }

    bool CopyCode() override {
        SendMessageW(m_codeBox, EM_SETSEL, 0, -1);
        SendMessageW(m_codeBox, EM_SCROLLCARET, 0, 0);
        SendMessageW(m_codeBox, WM_COPY, 0, 0);
        if (!OpenClipboard(m_codeBox)) return false;
        bool same = false;
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
                same = m_code == text;
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
        return same;
    }

    Target FindTarget() override {
        m_target = WindowFromPoint(m_pointer);
        if (!IsWindow(m_target)) return Target::None;
        DWORD processId = 0;
        GetWindowThreadProcessId(m_target, &processId);
        return processId == GetCurrentProcessId() ? Target::OwnProcess : Target::Other;
    }

    // At the client point; a point on the frame or title bar is negative and
    // goes into lParam as 16-bit two's complements.
    Post DoubleClickTarget() override {
        POINT point = m_pointer;
        {
            const TargetDpiContext context(m_target);
            POINT scaled;
            if (GetCursorPos(&scaled)) point = scaled;  // again, now in the target's pixels
            ScreenToClient(m_target, &point);
        }
        const LPARAM where = MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
        return PostAll(m_target, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, 0,
                       where);
    }

    void Beep() override { MessageBeep(0xFFFFFFFF); }

    bool Find(Part part) override {
        HWND found = nullptr;
        switch (part) {
            case Part::Properties:
                found = FindWindowWithTitlePart(PropertiesTitle);
                break;
            case Part::Page:
                found = FindWindowExA(Window(Part::Properties), nullptr, DialogClass, "");
                break;
            case Part::SetIr:
                found = FindWindowExA(Window(Part::Page), nullptr, "Button", "Set IR");
                break;
            case Part::Delete:
                found = FindWindowExA(Window(Part::Page), nullptr, "Button", "Delete");
                break;
            case Part::PropertiesOk:
                found = GetDlgItem(Window(Part::Properties), IDOK);
                break;
            case Part::AddIr:
                found = FindWindowA(DialogClass, AddIrTitle);
                break;
            case Part::Rc56Control:
                found = GetDlgItem(Window(Part::AddIr), IdRc56Control);
                break;
            case Part::SecondControl:
                found = GetDlgItem(Window(Part::AddIr), IdSecondControl);
                break;
            case Part::CodeEdit:
                found = GetDlgItem(Window(Part::AddIr), IdCodeEdit);
                break;
            case Part::AddIrOk:
                found = GetDlgItem(Window(Part::AddIr), IDOK);
                break;
            case Part::Define:
                found = FindWindowA(DialogClass, DefineTitle);
                break;
            case Part::DefineOk:
                found = GetDlgItem(Window(Part::Define), IDOK);
                break;
            case Part::Count:
                return false;  // not a part, and no place in m_windows
        }
        Window(part) = found;
        return found != nullptr && IsWindow(found);
    }

    bool IsOpen(Part window) override { return IsWindow(Window(window)) != FALSE; }

    bool IsEnabled(Part control) override { return IsWindowEnabled(Window(control)) != FALSE; }

    // As ProntoEdit's controls are given it: down and up at their point 0,0,
    // without key flags and without a pause.
    Post Click(Part control) override {
        return PostAll(Window(control), {WM_LBUTTONDOWN, WM_LBUTTONUP}, 0, 0);
    }

    Post Paste() override {
        HWND edit = Window(Part::CodeEdit);
        if (Post post = PostTo(edit, EM_SETSEL, 0, -1); post != Post::Done) return post;
        return PostTo(edit, WM_PASTE, 0, 0);
    }

    // Another process's edit text is had only by asking it.
    bool CodeArrived() override {
        HWND edit = Window(Part::CodeEdit);
        DWORD_PTR length = 0;
        // The length an ANSI control gives may be larger than the text.
        if (!Ask(edit, WM_GETTEXTLENGTH, 0, 0, length) || length < m_code.size()) return false;
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        DWORD_PTR copied = 0;
        if (!Ask(edit, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), copied)) {
            return false;
        }
        text.resize(copied);
        return text == m_code;
    }

    bool Answers(Part control) override {
        DWORD_PTR result = 0;
        return Ask(Window(control), WM_NULL, 0, 0, result);
    }

private:
    HWND& Window(Part part) { return m_windows[static_cast<std::size_t>(part)]; }

    // A sent message that holds the thread for ProbeTimeoutMs at most. It
    // handles nothing else meanwhile, so no handler of ours runs inside a tick.
    static bool Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR& result) {
        return SendMessageTimeoutW(window, message, wParam, lParam, SMTO_BLOCK | SMTO_ABORTIFHUNG,
                                   ProbeTimeoutMs, &result) != 0;
    }

    HWND m_codeBox;
    std::wstring m_code;
    POINT m_pointer;
    HWND m_target = nullptr;
    std::array<HWND, PartCount> m_windows{};
};

Placement::Placement(HWND codeBox, std::optional<POINT> pointer, const PlacementSettings& settings)
    : m_editor(std::make_unique<Editor>(codeBox, pointer)),
      m_run(*m_editor, settings, m_editor->HasCode(), pointer.has_value()) {}

Placement::~Placement() = default;

bool Placement::Tick() { return m_run.Advance(static_cast<std::int64_t>(GetTickCount64())); }

}  // namespace lumitel
