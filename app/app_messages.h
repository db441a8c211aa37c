#pragma once

// The program's private window messages, apart from WM_PLACE_CODE, which
// the hook library shares (hook/lumitel_key.h).

#include <windows.h>

// To the main dialog: a send's worker thread has its outcome.
inline constexpr UINT WM_SEND_DONE = WM_APP + 1;

// To the main dialog: a project has been read (wParam: the load's number,
// lParam: its LoadedProject).
inline constexpr UINT WM_PROJECT_LOADED = WM_APP + 20;

// To the project list: look whether the focused row is to be picked; the
// rows for new values or a new filter are made (wParam: the request's
// number, lParam: its MadeRows); the codes are saved (lParam: SavedCodes).
inline constexpr UINT WM_PICK_FOCUSED = WM_APP + 30;
inline constexpr UINT WM_ROWS_MADE = WM_APP + 31;
inline constexpr UINT WM_CODES_SAVED = WM_APP + 32;
