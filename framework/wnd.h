#pragma once

// A window the framework knows, the paint context, and thin wrappers of the
// standard controls that the program uses.

#include <windows.h>

#include <string>
#include <string_view>

#include "framework/message_map.h"

// What every class that holds a window handle shares: the handle and the
// messages sent to it.
class CWindowHandle {
public:
    HWND m_hWnd = nullptr;

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return SendMessageA(m_hWnd, message, wParam, lParam);
    }

protected:
    CWindowHandle() = default;
    explicit CWindowHandle(HWND window) : m_hWnd(window) {}
};

class CWnd : public CCmdTarget, public CWindowHandle {
public:
    // The help id: with the framework's help base it gives the help context.
    UINT m_nIDHelp = 0;

    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    // A control's whole text, read by its length, in Windows-1252 (as every
    // narrow text of the program): the wide calls show it right on any
    // system code page.
    std::string ItemText(int id) const;
    void SetItemText(int id, const std::string& text) const;
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
    // Centres the window on the work area of its monitor.
    void CenterWindow() const;
    // A message box owned by this window; without a caption of its own it
    // shows the application title.
    int ShowMessageBox(const char* text, UINT type = MB_OK, const char* caption = nullptr) const;
    // The same for a text in UTF-16, whatever letters it holds.
    int ShowMessageBox(const std::wstring& text, UINT type = MB_OK) const;

protected:
    // Asks for the platform's default handling of the message being handled,
    // once its handler has returned.
    void Default() { m_defaultRequested = true; }
    bool m_defaultRequested = false;

    DECLARE_MESSAGE_MAP()
};

// BeginPaint and EndPaint around one WM_PAINT.
class CPaintDC {
public:
    explicit CPaintDC(CWnd* window) : m_window(window->m_hWnd) {
        m_hDC = BeginPaint(m_window, &m_ps);
    }
    ~CPaintDC() { EndPaint(m_window, &m_ps); }
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    HDC m_hDC;
    PAINTSTRUCT m_ps;

private:
    HWND m_window;
};

class CComboBox : public CWindowHandle {
public:
    explicit CComboBox(HWND window) : CWindowHandle(window) {}
    void ResetContent() const { Send(CB_RESETCONTENT); }
    // A Windows-1252 text.
    int AddString(const std::string& text) const;
    void SetItemData(int index, DWORD_PTR data) const {
        Send(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data));
    }
    DWORD_PTR GetItemData(int index) const {
        return static_cast<DWORD_PTR>(Send(CB_GETITEMDATA, static_cast<WPARAM>(index)));
    }
    void SetCurSel(int index) const { Send(CB_SETCURSEL, static_cast<WPARAM>(index)); }
    int GetCurSel() const { return static_cast<int>(Send(CB_GETCURSEL)); }
};

class CEdit : public CWindowHandle {
public:
    explicit CEdit(HWND window) : CWindowHandle(window) {}
    void SetSel(int start, int end) const { Send(EM_SETSEL, start, end); }
    void ScrollCaret() const { Send(EM_SCROLLCARET); }
    // Copies the selected text to the clipboard.
    void Copy() const { Send(WM_COPY); }
};
