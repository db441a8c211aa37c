#include "framework/win_app.h"

#include <commctrl.h>

#include "framework/resources.h"

CWinApp* CWinApp::current = nullptr;

CWinApp::CWinApp() { current = this; }

CWinApp::~CWinApp() {
    if (current == this) current = nullptr;
}

BOOL CWinApp::Enable3dControlsStatic() {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES};
    return InitCommonControlsEx(&classes);
}

void CWinApp::OnHelp() {
    if (m_pMainWnd == nullptr || m_pMainWnd->m_hWnd == nullptr) return;
    WinHelpA(m_pMainWnd->m_hWnd, m_helpFilePath.c_str(), HELP_CONTEXT,
             HelpContextBaseForResource + m_pMainWnd->m_nIDHelp);
}

int CWinApp::Run(HINSTANCE instance) {
    m_hInstance = instance;
    const std::string programPath = ModuleFileName(nullptr);
    m_appTitle = AppTitleFromPath(programPath);
    m_helpFilePath = HelpFileFromPath(programPath);
    InitInstance();  // a dialog program lives inside it and returns FALSE
    return ExitInstance();
}

std::string AppTitleFromPath(const std::string& programPath) {
    const std::size_t nameStart = programPath.find_last_of("\\/:") + 1;  // npos + 1 == 0
    std::string title = programPath.substr(nameStart);
    const std::size_t dot = title.rfind('.');
    if (dot != std::string::npos) title.resize(dot);
    return title;
}

std::string HelpFileFromPath(const std::string& programPath) {
    const std::size_t nameStart = programPath.find_last_of("\\/:") + 1;
    const std::size_t dot = programPath.rfind('.');
    std::string help = programPath;
    if (dot != std::string::npos && dot >= nameStart) help.resize(dot);
    return help + ".HLP";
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
