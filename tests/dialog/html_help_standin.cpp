// A stand-in for the system's HTML Help control, hhctrl.ocx: it records each
// HtmlHelpW call (command and "file::/topic", UTF-8) as one line in the file
// that LUMITEL_HELP_LOG names, and opens no window. The help test puts it
// where the system's copy lies and tells Wine to take it.

#include <windows.h>

#include <string>

#include "framework/wide_text.h"

extern "C" __declspec(dllexport) HWND WINAPI
    HtmlHelpW(HWND, LPCWSTR file, UINT command, DWORD_PTR) {
    wchar_t logPath[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"LUMITEL_HELP_LOG", logPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    HANDLE log = CreateFileW(logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) return nullptr;
    const std::string line = "HtmlHelpW " + std::to_string(command) + " " +
                             (file != nullptr ? Utf8FromWide(file) : std::string("(null)")) + "\n";
    DWORD written = 0;
    WriteFile(log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(log);
    return nullptr;
}
