// The floor for Lumitel's start-up: the same dialog template, shown by a
// bare dialog procedure with nothing of the framework or the program's logic,
// built with the same toolchain and flags.

#include <windows.h>

#include "app/res/resource.h"

namespace {

INT_PTR CALLBACK BareDialog(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(window, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_LUMITEL_DIALOG), nullptr, &BareDialog, 0);
    return 0;
}
