// lumitel_hook_keys.exe OWNER-WINDOW: a window that holds the keyboard focus
// and reports what it receives to the hook owner (hook_owner.cpp). It runs
// in a process of its own, so the global hook has to reach it.

#include <cstdio>
#include <cstdlib>

#include "hook/lumitel_key.h"
#include "tests/common/test_window.h"
#include "tests/hook/hook_test_report.h"

namespace {

HWND ownerWindow;

void Report(HWND window, ReportKind kind, const KeyReport& report = {}) {
    COPYDATASTRUCT data{static_cast<ULONG_PTR>(kind), sizeof report,
                        const_cast<KeyReport*>(&report)};
    DWORD_PTR result = 0;
    SendMessageTimeoutA(ownerWindow, WM_COPYDATA, reinterpret_cast<WPARAM>(window),
                        reinterpret_cast<LPARAM>(&data), SMTO_BLOCK, 5000, &result);
}

LRESULT CALLBACK RecorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP: {
            BOOL focused = GetForegroundWindow() == window && GetFocus() == window;
            // Only the global hook brings the library into this process.
            BOOL mapped = GetModuleHandleA(LumitelKeyLibraryName) != nullptr;
            Report(
                window, ReportKind::Key,
                {message, static_cast<UINT>(wParam), static_cast<UINT>(lParam), focused, mapped});
            // Not passed on: Alt would open the system menu and take the focus.
            return 0;
        }
        case WM_SETFOCUS:
            Report(window, ReportKind::FocusIn);
            return 0;
        case WM_KILLFOCUS:
            Report(window, ReportKind::FocusOut);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumitel_hook_keys OWNER-WINDOW\n");
        return 2;
    }
    ownerWindow = reinterpret_cast<HWND>(std::strtoull(argv[1], nullptr, 16));

    if (!RegisterWindowClass("LumitelKeyRecorder", RecorderProc, 0,
                             reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1))) {
        return 1;
    }

    // Away from where the owner's dialog appears.
    HWND window = CreateWindowExA(0, "LumitelKeyRecorder", KeyRecorderCaption, WS_OVERLAPPEDWINDOW,
                                  600, 400, 400, 300, nullptr, nullptr, ThisProgram(), nullptr);
    if (!window) return 1;
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(window);
    Report(window, ReportKind::Ready);

    RunMessageLoop();
    DestroyWindow(window);
    return 0;
}
