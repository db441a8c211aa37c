#pragma once

// The application object. Exactly one exists, as a static object of the
// program; the framework's entry point finds it and runs InitInstance.

#include <windows.h>

#include <string>

#include "framework/framework_ids.h"
#include "framework/message_map.h"
#include "framework/wnd.h"

class CWinApp : public CCmdTarget {
public:
    CWinApp();
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    static CWinApp* Current() { return m_pCurrent; }

    // The program's whole life when it returns FALSE: the framework then
    // runs ExitInstance and ends without a message loop of its own.
    virtual BOOL InitInstance() { return FALSE; }
    // The program's exit code.
    virtual int ExitInstance() { return 0; }

    // The current look of dialog controls. The platform has drawn them in
    // three dimensions since Windows 4.0; what is left is the visual style:
    // the standard control classes of Common Controls 6, which the program's
    // manifest asks for, registered before the first dialog.
    BOOL Enable3dControlsStatic();

    // Default handler of ID_HELP: the help context of the main window. A
    // WinHelp file beside the program (m_helpFilePath) is asked as it always
    // was; without it, the HTML Help file m_htmlHelpFilePath at the topic
    // that HtmlHelpTopic names.
    void OnHelp();
    // The same for another window of the program: its own help context.
    void ShowHelp(HWND caller, DWORD context);
    // The topic (a page inside the HTML Help file) of a help context; empty
    // for the file's default topic.
    virtual std::wstring HtmlHelpTopic(DWORD context) const;

    // Set by the entry point before InitInstance.
    HINSTANCE m_hInstance = nullptr;
    std::wstring m_appTitle;          // the program file's name without directory and extension
    std::wstring m_helpFilePath;      // the program's path with ".HLP" for its extension
    std::wstring m_htmlHelpFilePath;  // set by the application; empty: no HTML Help
    // The main window; cleared by the framework when that window is destroyed.
    CWnd* m_pMainWnd = nullptr;

    // The entry point's part: handles and names first, then the program.
    int Run(HINSTANCE instance);

private:
    static CWinApp* m_pCurrent;  // the one application object

    DECLARE_MESSAGE_MAP()
};

// The program's instance handle: the application object's once the entry
// point has set it; before that, or in a program without an application
// object (the framework's own tests), the program module's, which is the same.
HINSTANCE AppInstanceHandle();

// The title and help file that a program path gives.
std::wstring AppTitleFromPath(const std::wstring& programPath);
std::wstring HelpFileFromPath(const std::wstring& programPath);

// Opens an HTML Help file ("file.chm::/topic.htm") through the system's
// HTML Help control, loaded only when help is asked for; null when the
// control or the file is missing.
HWND ShowHtmlHelp(HWND caller, const std::wstring& fileAndTopic);
