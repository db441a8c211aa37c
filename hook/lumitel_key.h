#pragma once

// What Lumitel.exe and LumitelKey.dll share: the main dialog's caption, by
// which the hook finds the dialog, and the message it posts on F5. The
// resource compiler reads this file too, for the dialog templates.

#define LUMITEL_MAIN_WINDOW_CAPTION "Lumitel 1.3 - (c) 2026 The Lumitel developers"

#ifndef RC_INVOKED

#include <windows.h>

inline constexpr char MainWindowCaption[] = LUMITEL_MAIN_WINDOW_CAPTION;

// Posted by the hook with wParam 0 and lParam 0.
inline constexpr UINT WM_PLACE_CODE = WM_USER + 393;
static_assert(WM_PLACE_CODE == 1417);

inline constexpr char LumitelKeyLibraryName[] = "LumitelKey.dll";
inline constexpr wchar_t LumitelKeyLibraryFile[] = L"LumitelKey.dll";

// The library's exports, looked up by name at run time.
using LumitelKeyboardRegisterFunction = HHOOK(__cdecl*)();
using LumitelKeyboardUnregisterFunction = int(__cdecl*)();

#endif
