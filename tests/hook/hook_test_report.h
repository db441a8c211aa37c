#pragma once

// What the key recorder tells the hook owner, by WM_COPYDATA: its window, its
// focus changes and every key message it receives, so that the owner can
// put them in one log in the order they happened.

#include <windows.h>

enum class ReportKind : ULONG_PTR { Ready = 1, FocusIn, FocusOut, Key };

struct KeyReport {
    UINT message;  // WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or WM_SYSKEYUP
    UINT virtualKey;
    UINT flags;    // the message's lParam
    BOOL focused;  // the recorder was the foreground window and had the focus
    BOOL mapped;   // LumitelKey.dll was loaded in the recorder's process
};

inline constexpr char KeyRecorderCaption[] = "LumitelKey test: keys";
inline constexpr char KeyRecorderProgram[] = "lumitel_hook_keys.exe";
