// A stand-in for LumitelKey.dll that records, in LumitelKey.log beside
// itself, where it was loaded from and which exports were called. Built in
// variants with one export or the other left out.

#include <windows.h>

#include <string>

#include "hook/lumitel_key.h"

namespace {

HMODULE self = nullptr;

// Wide calls: beside a program deep in folders the paths pass MAX_PATH.
std::wstring OwnPath() {
    wchar_t path[4096];
    const DWORD length = GetModuleFileNameW(self, path, 4096);
    return std::wstring(path, length < 4096 ? length : 0);
}

std::string Narrow(const std::wstring& text) {
    std::string narrow(text.size() * 2, '\0');
    const int length =
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                            static_cast<int>(narrow.size()), nullptr, nullptr);
    narrow.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return narrow;
}

void Record(const std::string& line) {
    std::wstring logPath = OwnPath();
    logPath.resize(logPath.rfind(L'\\') + 1);
    logPath += L"LumitelKey.log";
    HANDLE file = CreateFileW(logPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

const char* MainDialogState() {
    return FindWindowA("#32770", MainWindowCaption) != nullptr ? "dialog=shown" : "dialog=none";
}

}  // namespace

extern "C" {

#ifndef LEAVE_OUT_REGISTER
__declspec(dllexport) HHOOK __cdecl LumitelKeyboardRegister() {
    Record(std::string("register ") + MainDialogState());
    return nullptr;
}
#endif

#ifndef LEAVE_OUT_UNREGISTER
__declspec(dllexport) int __cdecl LumitelKeyboardUnregister() {
    Record(std::string("unregister ") + MainDialogState());
    return 0;
}
#endif

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    self = instance;
    if (reason == DLL_PROCESS_ATTACH) Record("attach " + Narrow(OwnPath()));
    // A null reserved pointer on detach means FreeLibrary, not the process's end.
    if (reason == DLL_PROCESS_DETACH) Record(reserved == nullptr ? "detach freed" : "detach exit");
    return TRUE;
}
}
