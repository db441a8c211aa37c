#pragma once

// The windows that test programs make of their own.

#include <windows.h>

// This program's instance handle, for the classes and windows it makes.
HINSTANCE ThisProgram();

// Registers a window class of this program, with the arrow cursor; false
// when that fails (as when the class is registered already).
bool RegisterWindowClass(const char* name, WNDPROC procedure, UINT style = 0,
                         HBRUSH background = nullptr);

// Dispatches this thread's messages until WM_QUIT.
void RunMessageLoop();
