/*
 * Moves texts between the program's Windows-1252 strings and the platform's wide window calls, and
 * places windows and message boxes. The methods work on m_hWnd, and message boxes fall back on the
 * current application object for their title.
 */
#include "framework/wnd.h"

#include "framework/wide_text.h"
#include "framework/win_app.h"

std::string CWnd::ItemText(int id) const {
    HWND item = GetDlgItem(id);
    const int length = GetWindowTextLengthW(item);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(item, text.data(), length + 1);
    // The length asked for beforehand may exceed the real text, so the count actually copied
    // decides; this also drops the terminator's place.
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return Windows1252From(text);
}

void CWnd::SetItemText(int id, const std::string& text) const {
    SetDlgItemTextW(m_hWnd, id, WideFrom1252(text).c_str());
}

void CWnd::CenterWindow() const {
    RECT window;
    GetWindowRect(m_hWnd, &window);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& area = monitor.rcWork;
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    // A 400 wide window on a work area from 0 to 1920 goes to 760. Adding area.left matters on
    // monitors that do not start at 0.
    const int x = area.left + (area.right - area.left - width) / 2;
    const int y = area.top + (area.bottom - area.top - height) / 2;
    SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CWnd::ShowMessageBox(const char* text, UINT type, const char* caption) const {
    const CWinApp* app = CWinApp::Current();
    // A caption that is given but empty still counts as given. Without an application object the
    // title is an empty string, because a null one would make the platform show "Error".
    const std::wstring title = caption != nullptr ? WideFrom1252(caption)
                               : app != nullptr   ? app->m_appTitle
                                                  : std::wstring();
    return MessageBoxW(m_hWnd, WideFrom1252(text).c_str(), title.c_str(), type);
}

int CWnd::ShowMessageBox(const std::wstring& text, UINT type) const {
    const CWinApp* app = CWinApp::Current();
    return MessageBoxW(m_hWnd, text.c_str(), app != nullptr ? app->m_appTitle.c_str() : L"", type);
}

int CComboBox::AddString(const std::string& text) const {
    const std::wstring wide = WideFrom1252(text);
    // Sent with SendMessageW, as Send uses the ANSI call and would misread the UTF-16 pointer. The
    // result is the new entry's index, or negative on failure; in a sorted box it need not be the
    // last.
    return static_cast<int>(
        SendMessageW(m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str())));
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()
