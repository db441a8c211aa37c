#pragma once

// Finding the top-level windows of the programs under test.

#include <windows.h>

#include <functional>
#include <string>

// The first top-level window that `match` accepts; null when none does.
HWND FindTopWindow(const std::function<bool(HWND)>& match);

DWORD ProcessOf(HWND window);
std::string ClassOf(HWND window);

// A message box as it shows: a visible dialog with the box's text control.
bool IsMessageBox(HWND window);
