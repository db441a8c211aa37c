#include "framework/win_app.h"

#include <commctrl.h>

#include "framework/resources.h"

CWinApp* CWinApp::m_pCurrent = nullptr;

CWinApp::CWinApp() { m_pCurrent = this; }

CWinApp::~CWinApp() {
    if (m_pCurrent == this) m_pCurrent = nullptr;
}

BOOL CWinApp::Enable3dControlsStatic() {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES};
    return InitCommonControlsEx(&classes);
}

void CWinApp::OnHelp() {
    if (m_pMainWnd == nullptr || m_pMainWnd->m_hWnd == nullptr) return;
    ShowHelp(m_pMainWnd->m_hWnd, HelpContextBaseForResource + m_pMainWnd->m_nIDHelp);
}

void CWinApp::ShowHelp(HWND caller, DWORD context) {
    // Windows 10 and 11 have no WinHelp viewer; a .HLP beside the program
    // says that this system still has one.
    if (FileExists(m_helpFilePath) || m_htmlHelpFilePath.empty()) {
        WinHelpW(caller, m_helpFilePath.c_str(), HELP_CONTEXT, context);
        return;
    }
    const std::wstring topic = HtmlHelpTopic(context);
    ShowHtmlHelp(caller, topic.empty() ? m_htmlHelpFilePath : m_htmlHelpFilePath + L"::/" + topic);
}

std::wstring CWinApp::HtmlHelpTopic(DWORD) const { return {}; }

HINSTANCE AppInstanceHandle() {
    const CWinApp* app = CWinApp::Current();
    if (app != nullptr && app->m_hInstance != nullptr) return app->m_hInstance;
    return GetModuleHandleW(nullptr);
}

HWND ShowHtmlHelp(HWND caller, const std::wstring& fileAndTopic) {
    // Only the system's copy: a control of that name in the current folder
    // or on PATH must not run.
    static HMODULE control = LoadLibraryExW(L"hhctrl.ocx", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (control == nullptr) return nullptr;
    using HtmlHelpFunction = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
    FARPROC found = GetProcAddress(control, "HtmlHelpW");
    if (found == nullptr) return nullptr;
    // Through void (*)(): the generic function pointer, as FARPROC is not.
    auto htmlHelp = reinterpret_cast<HtmlHelpFunction>(reinterpret_cast<void (*)()>(found));
    constexpr UINT DisplayTopic = 0;  // HH_DISPLAY_TOPIC
    return htmlHelp(caller, fileAndTopic.c_str(), DisplayTopic, 0);
}

int CWinApp::Run(HINSTANCE instance) {
    m_hInstance = instance;
    const std::wstring programPath = ModuleFileName(nullptr);
    m_appTitle = AppTitleFromPath(programPath);
    m_helpFilePath = HelpFileFromPath(programPath);
    InitInstance();  // a dialog program lives inside it and returns FALSE
    return ExitInstance();
}

std::wstring AppTitleFromPath(const std::wstring& programPath) {
    const std::size_t nameStart = programPath.find_last_of(L"\\/:") + 1;  // npos + 1 == 0
    std::wstring title = programPath.substr(nameStart);
    const std::size_t dot = title.rfind(L'.');
    if (dot != std::wstring::npos) title.resize(dot);
    return title;
}

std::wstring HelpFileFromPath(const std::wstring& programPath) {
    const std::size_t nameStart = programPath.find_last_of(L"\\/:") + 1;
    const std::size_t dot = programPath.rfind(L'.');
    std::wstring help = programPath;
    if (dot != std::wstring::npos && dot >= nameStart) help.resize(dot);
    return help + L".HLP";
}

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

// The program's entry point. No exception leaves it.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    CWinApp* app = CWinApp::Current();
    if (app == nullptr) return 1;
    try {
        return app->Run(instance);
    } catch (...) {
        return 1;
    }
}
