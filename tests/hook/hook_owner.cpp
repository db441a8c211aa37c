// lumitel_hook_owner.exe DLL-PATH: plays the program's part for the global
// hook test (global_hook_test.sh). It loads LumitelKey.dll by its full path,
// installs the hook, owns a "#32770" window bearing MainWindowCaption, counts
// the WM_PLACE_CODE messages that reach it and starts the key recorder
// (key_recorder.cpp), which holds the focus in a second process.
//
// Commands, one a line on standard input: "show" (shows the dialog and
// brings it to the front), "unregister", "quit". Events, one a line on
// standard output; every key line carries the number of WM_PLACE_CODE
// messages received up to that key, all those posted before it included.

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "hook/lumitel_key.h"
#include "tests/common/test_window.h"
#include "tests/hook/hook_test_report.h"

namespace {

constexpr UINT WM_COMMAND_LINE = WM_APP + 1;  // wParam: the Command

enum Command : WPARAM { Show, Unregister, Quit, Unknown };

HWND dialog;
int placeCount;
int strayCount;  // WM_PLACE_CODE with other parameters or to another window

void Log(const char* format, ...) {
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(line, sizeof line - 1, format, arguments);
    va_end(arguments);
    if (length < 0) return;
    if (length > static_cast<int>(sizeof line) - 2) length = sizeof line - 2;
    line[length++] = '\n';
    DWORD written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, length, &written, nullptr);
}

void CountPlaceCode(const MSG& message) {
    if (message.hwnd == dialog && message.wParam == 0 && message.lParam == 0)
        ++placeCount;
    else
        ++strayCount;
}

// Messages that the hook posted before the key was delivered are already in
// this queue; take them in before reporting the key.
void TakePendingPlaceCodes() {
    MSG message;
    while (PeekMessageA(&message, nullptr, WM_PLACE_CODE, WM_PLACE_CODE, PM_REMOVE))
        CountPlaceCode(message);
}

const char* MessageName(UINT message) {
    switch (message) {
        case WM_KEYDOWN:
            return "down";
        case WM_KEYUP:
            return "up";
        case WM_SYSKEYDOWN:
            return "sysdown";
        case WM_SYSKEYUP:
            return "sysup";
    }
    return "other";
}

bool IsKeyMessage(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
           message == WM_SYSKEYUP;
}

void LogKey(const char* who, UINT message, UINT virtualKey, UINT flags, BOOL focused, BOOL mapped) {
    TakePendingPlaceCodes();
    Log("key %s %s %02x %08x focused %d mapped %d places %d stray %d", who, MessageName(message),
        virtualKey, flags, focused ? 1 : 0, mapped ? 1 : 0, placeCount, strayCount);
}

LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_COPYDATA) return DefWindowProcA(window, message, wParam, lParam);
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (data->cbData != sizeof(KeyReport)) return FALSE;
    const auto* report = static_cast<const KeyReport*>(data->lpData);
    switch (static_cast<ReportKind>(data->dwData)) {
        case ReportKind::Ready:
            Log("recorder ready");
            break;
        case ReportKind::FocusIn:
            Log("recorder focus in");
            break;
        case ReportKind::FocusOut:
            Log("recorder focus out");
            break;
        case ReportKind::Key:
            LogKey("recorder", report->message, report->virtualKey, report->flags, report->focused,
                   report->mapped);
            break;
    }
    return TRUE;
}

// Standard input is a pipe; ReadFile on it blocks, so it has a thread.
DWORD WINAPI ReadCommands(LPVOID mainThread) {
    const DWORD threadId = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(mainThread));
    std::string pending;
    char buffer[64];
    DWORD read;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &read, nullptr) &&
           read > 0) {
        pending.append(buffer, read);
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            Command command = line == "show"         ? Show
                              : line == "unregister" ? Unregister
                              : line == "quit"       ? Quit
                                                     : Unknown;
            PostThreadMessageA(threadId, WM_COMMAND_LINE, command, 0);
        }
    }
    PostThreadMessageA(threadId, WM_COMMAND_LINE, Quit, 0);
    return 0;
}

PROCESS_INFORMATION StartRecorder(HWND control) {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string commandLine(path, length);
    commandLine.erase(commandLine.find_last_of("\\/") + 1);
    std::string program = commandLine + KeyRecorderProgram;
    char handle[32];
    std::snprintf(handle, sizeof handle, "%llx",
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(control)));
    commandLine = "\"" + program + "\" " + handle;

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
        process = {};
    return process;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumitel_hook_owner DLL-PATH\n");
        return 2;
    }
    HMODULE library = LoadLibraryA(argv[1]);
    if (!library) {
        Log("error LoadLibrary %lu", GetLastError());
        return 1;
    }
    auto registerHook = reinterpret_cast<LumitelKeyboardRegisterFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, "LumitelKeyboardRegister")));
    auto unregisterHook = reinterpret_cast<LumitelKeyboardUnregisterFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, "LumitelKeyboardUnregister")));
    if (!registerHook || !unregisterHook) {
        Log("error GetProcAddress");
        return 1;
    }

    const HINSTANCE instance = ThisProgram();
    RegisterWindowClass("LumitelHookOwnerControl", ControlProc);
    HWND control = CreateWindowExA(0, "LumitelHookOwnerControl", "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                   nullptr, instance, nullptr);
    // The window the hook looks for, as the program's main dialog is.
    dialog = CreateWindowExA(0, WC_DIALOG, MainWindowCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                             40, 40, 360, 120, nullptr, nullptr, instance, nullptr);
    if (!control || !dialog) {
        Log("error CreateWindow %lu", GetLastError());
        return 1;
    }

    HHOOK hook = registerHook();
    Log("registered %d", hook ? 1 : 0);
    if (!hook) return 1;

    PROCESS_INFORMATION recorder = StartRecorder(control);
    if (!recorder.hProcess) {
        Log("error CreateProcess %lu", GetLastError());
        unregisterHook();
        return 1;
    }
    HANDLE reader = CreateThread(
        nullptr, 0, ReadCommands,
        reinterpret_cast<LPVOID>(static_cast<UINT_PTR>(GetCurrentThreadId())), 0, nullptr);
    if (!reader) return 1;

    MSG message;
    bool running = true;
    while (running && GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_PLACE_CODE) {
            CountPlaceCode(message);
            continue;
        }
        if (message.message == WM_COMMAND_LINE && !message.hwnd) {
            switch (message.wParam) {
                case Show:
                    ShowWindow(dialog, SW_SHOW);
                    SetForegroundWindow(dialog);
                    Log("shown");
                    break;
                case Unregister:
                    Log("unregister %d", unregisterHook());
                    break;
                case Quit:
                    running = false;
                    break;
                default:
                    Log("error unknown command");
            }
            continue;
        }
        // The dialog's own keys: F5 while the main dialog has the focus.
        if (message.hwnd == dialog && IsKeyMessage(message.message))
            LogKey("dialog", message.message, static_cast<UINT>(message.wParam),
                   static_cast<UINT>(message.lParam), GetForegroundWindow() == dialog, TRUE);
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }

    PostThreadMessageA(recorder.dwThreadId, WM_QUIT, 0, 0);
    bool recorderEnded = WaitForSingleObject(recorder.hProcess, 10000) == WAIT_OBJECT_0;
    if (!recorderEnded) TerminateProcess(recorder.hProcess, 1);
    TakePendingPlaceCodes();
    Log("done places %d stray %d", placeCount, strayCount);
    unregisterHook();
    DestroyWindow(dialog);
    FreeLibrary(library);
    // The reader thread may still be blocked in ReadFile; ending the process
    // ends it.
    ExitProcess(recorderEnded ? 0 : 1);
}
