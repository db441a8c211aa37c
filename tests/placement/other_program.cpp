// "Some other program" under the mouse pointer for the F5 placement tests: one
// plain window that records the mouse messages it is given, one line each,
// to a file made anew at start, as the ProntoEdit stand-in records: the
// milliseconds since the start, a blank, the event. Events: "shown", "down
// X Y", "up X Y", "dblclk X Y" (the client point as packed into lParam,
// signed) and "key-down VK" (hex).
//
//     other_program.exe X Y RECORD_FILE
//
// X Y is the window's top-left corner on the screen; it is 300 x 200 pixels.
// The window closes on WM_CLOSE, and by itself after two minutes.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/common/test_window.h"

namespace {

constexpr char WindowClass[] = "LumitelTestOtherProgram";
constexpr UINT_PTR LifetimeTimer = 1;

HANDLE record = INVALID_HANDLE_VALUE;
ULONGLONG start = GetTickCount64();

void Record(const std::string& event) {
    const std::string line = std::to_string(GetTickCount64() - start) + " " + event + "\n";
    DWORD written = 0;
    WriteFile(record, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

void RecordPoint(const char* what, LPARAM lParam) {
    Record(std::string(what) + " " + std::to_string(static_cast<short>(LOWORD(lParam))) + " " +
           std::to_string(static_cast<short>(HIWORD(lParam))));
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
            RecordPoint("down", lParam);
            return 0;
        case WM_LBUTTONUP:
            RecordPoint("up", lParam);
            return 0;
        case WM_LBUTTONDBLCLK:
            RecordPoint("dblclk", lParam);
            return 0;
        case WM_KEYDOWN: {
            char line[16];
            std::snprintf(line, sizeof line, "key-down %02X", static_cast<unsigned>(wParam));
            Record(line);
            return 0;
        }
        case WM_TIMER:
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    if (__argc != 4) {
        std::fprintf(stderr, "usage: other_program.exe X Y RECORD_FILE\n");
        return 2;
    }
    record = CreateFileA(__argv[3], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (record == INVALID_HANDLE_VALUE) return 2;

    if (!RegisterWindowClass(WindowClass, WindowProc, CS_DBLCLKS,
                             reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1))) {
        return 1;
    }
    HWND window = CreateWindowExA(0, WindowClass, "Lumitel test: another program",
                                  WS_OVERLAPPEDWINDOW, std::atoi(__argv[1]), std::atoi(__argv[2]),
                                  300, 200, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 1;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    SetTimer(window, LifetimeTimer, 120000, nullptr);
    Record("shown");

    RunMessageLoop();
    CloseHandle(record);
    return 0;
}
