// A stand-in for LumitelKey.dll that records, in LumitelKey.log beside
// itself, where it was loaded from and which exports were called. Built in
// variants with one export or the other left out.

#include <windows.h>

#include <string>

#include "hook/lumitel_key.h"

namespace {

HMODULE self = nullptr;

std::string OwnPath() {
    char path[4096];
    const DWORD length = GetModuleFileNameA(self, path, sizeof path);
    return std::string(path, length < sizeof path ? length : 0);
}

void Record(const std::string& line) {
    std::string logPath = OwnPath();
    logPath.resize(logPath.rfind('\\') + 1);
    logPath += "LumitelKey.log";
    HANDLE file = CreateFileA(logPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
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
    if (reason == DLL_PROCESS_ATTACH) Record("attach " + OwnPath());
    // A null reserved pointer on detach means FreeLibrary, not the process's end.
    if (reason == DLL_PROCESS_DETACH) Record(reserved == nullptr ? "detach freed" : "detach exit");
    return TRUE;
}
}
