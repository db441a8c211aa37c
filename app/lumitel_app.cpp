#include "app/lumitel_app.h"

#include <string>

#include "app/language_switch.h"
#include "app/lumitel_dlg.h"
#include "framework/resources.h"
#include "hook/lumitel_key.h"

namespace {

constexpr char LanguageSwitchKey[] = "Software\\Korvanta\\KorvantaLanguageSwitch";

CLumitelApp theApp;

// The \\?\ form of a full path, which the wide file calls take past MAX_PATH.
std::wstring LongPathForm(const std::string& path) {
    std::wstring wide(path.size(), L'\0');
    const int length = MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()),
                                           wide.data(), static_cast<int>(wide.size()));
    wide.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    if (wide.rfind(L"\\\\?\\", 0) == 0) return wide;
    if (wide.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + wide.substr(2);
    return L"\\\\?\\" + wide;
}

// Only the copy beside the program: a bare name would let the search path
// (the current directory, PATH) supply the library. Its name is three
// characters longer than the program's, so beside a program deep in folders
// its path can pass MAX_PATH, which the ANSI call refuses.
HMODULE LoadLibraryBesideProgram() {
    const std::string directory = ProgramDirectory();
    if (directory.empty()) return nullptr;
    const std::string path = directory + LumitelKeyLibraryName;
    if (path.size() < MAX_PATH) return LoadLibraryA(path.c_str());
    return LoadLibraryW(LongPathForm(path).c_str());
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
    ApplyLanguageSwitch();
    // The platform loads resources by the user-interface language, so the
    // language that the thread locale names is chosen here explicitly.
    SetResourceLanguage(static_cast<LANGID>(
        lumitel::ChooseUiLanguage(LANGIDFROMLCID(GetThreadLocale()), GetUserDefaultLangID())));
    Enable3dControlsStatic();

    HMODULE library = LoadLibraryBesideProgram();
    if (library != nullptr) {
        CallLibraryExport<LumitelKeyboardRegisterFunction>(library, "LumitelKeyboardRegister");
    }

    CLumitelDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();

    if (library != nullptr) {
        CallLibraryExport<LumitelKeyboardUnregisterFunction>(library, "LumitelKeyboardUnregister");
        FreeLibrary(library);
    }
    return FALSE;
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
