/*
 * Registers ANSI window classes under the running executable's instance handle and runs the
 * message loop that serves their windows.
 */
#include "tests/common/test_window.h"

HINSTANCE ThisProgram() {
    static const HINSTANCE instance = GetModuleHandleW(nullptr);
    return instance;
}

bool RegisterWindowClass(const char* name, WNDPROC procedure, UINT style, HBRUSH background) {
    WNDCLASSA windowClass{};
    windowClass.style = style;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = ThisProgram();
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = name;
    return RegisterClassA(&windowClass) != 0;
}

void RunMessageLoop() {
    MSG message;
    // GetMessageA gives 0 for WM_QUIT and -1 for an error; "> 0" ends the loop on both.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
