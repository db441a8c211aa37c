#include "app/lumitel_app.h"

#include <string>

#include "app/language_switch.h"
#include "app/lumitel_dlg.h"
#include "app/res/resource.h"
#include "framework/resources.h"
#include "hook/lumitel_key.h"

namespace {

constexpr char LanguageSwitchKey[] = "Software\\Korvanta\\KorvantaLanguageSwitch";

CLumitelApp theApp;

// Only the copy beside the program, by its full path: a bare name would let
// the search path (the current directory, PATH) supply the library. Its
// name is three characters longer than the program's, so beside a program
// deep in folders its path can pass MAX_PATH.
HMODULE LoadLibraryBesideProgram() {
    const std::wstring directory = ProgramDirectory();
    if (directory.empty()) return nullptr;
    const std::wstring path = ExtendedLengthPath(directory + LumitelKeyLibraryFile);
    return LoadLibraryExW(path.c_str(), nullptr, 0);
}

// The HTML Help file of the dialog's language, beside the program.
std::wstring HtmlHelpFile(LANGID language) {
    return ProgramDirectory() +
           (PRIMARYLANGID(language) == LANG_GERMAN ? L"Lumitel-de.chm" : L"Lumitel-en.chm");
}

// Said without a dialog to own the box: there is none.
void ReportNoDialog(const std::wstring& title) {
    MessageBoxW(nullptr, L"Lumitel could not open its main dialog and ends.", title.c_str(),
                MB_OK | MB_ICONERROR);
}

// Calls an export of the hook library that takes nothing, when it has it.
template <class Function>
void CallLibraryExport(HMODULE library, const char* name) {
    FARPROC found = GetProcAddress(library, name);
    // Through void (*)(): the generic function pointer, as FARPROC is not.
    if (found != nullptr) reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found))();
}

}  // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CLumitelApp, CWinApp)
    ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()
// clang-format on

BOOL CLumitelApp::InitInstance() {
    // Never waited for nor released: the system drops it with the process.
    CreateMutexW(nullptr, FALSE, L"" LUMITEL_RUNNING_MUTEX);
    ApplyLanguageSwitch();
    // The platform loads resources by the user-interface language, so the
    // language that the thread locale names is chosen here explicitly.
    const auto language = static_cast<LANGID>(
        lumitel::ChooseUiLanguage(LANGIDFROMLCID(GetThreadLocale()), GetUserDefaultLangID()));
    SetResourceLanguage(language);
    m_htmlHelpFilePath = HtmlHelpFile(language);
    Enable3dControlsStatic();

    HMODULE library = LoadLibraryBesideProgram();
    if (library != nullptr) {
        CallLibraryExport<LumitelKeyboardRegisterFunction>(library, "LumitelKeyboardRegister");
    }

    CLumitelDlg dialog;
    m_pMainWnd = &dialog;
    if (dialog.DoModal() == -1) {
        ReportNoDialog(m_appTitle);
        m_exitCode = 1;
    }

    if (library != nullptr) {
        CallLibraryExport<LumitelKeyboardUnregisterFunction>(library, "LumitelKeyboardUnregister");
        FreeLibrary(library);
    }
    return FALSE;
}

int CLumitelApp::ExitInstance() { return m_exitCode; }

// The main dialog's page and the project list's; every other context opens
// the file at its start.
std::wstring CLumitelApp::HtmlHelpTopic(DWORD context) const {
    if (context == HelpContextBaseForResource + IDD_LUMITEL_DIALOG) return L"dialog.htm";
    if (context == HelpContextBaseForResource + IDD_PROJECT) return L"project.htm";
    return L"";
}

void CLumitelApp::ApplyLanguageSwitch() {
    HKEY key = nullptr;
    if (RegOpenKeyA(HKEY_LOCAL_MACHINE, LanguageSwitchKey, &key) != ERROR_SUCCESS) return;
    // Whatever type the values have, up to four bytes of their data are the
    // number; bytes not written stay 0.
    DWORD language = 0;
    DWORD subLanguage = 0;
    DWORD languageSize = sizeof language;
    if (RegQueryValueExA(key, "Language", nullptr, nullptr, reinterpret_cast<BYTE*>(&language),
                         &languageSize) != ERROR_SUCCESS) {
        RegCloseKey(key);
        return;
    }
    DWORD subLanguageSize = sizeof subLanguage;
    const LONG subLanguageRead =
        RegQueryValueExA(key, "SubLanguage", nullptr, nullptr,
                         reinterpret_cast<BYTE*>(&subLanguage), &subLanguageSize);
    RegCloseKey(key);
    if (subLanguageRead != ERROR_SUCCESS) return;
    if (language == 0 && subLanguage == 0) return;
    SetThreadLocale(lumitel::LocaleIdFromLanguageSwitch(language, subLanguage));
}
