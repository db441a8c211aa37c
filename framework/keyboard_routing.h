#pragma once

// Keyboard messages for the thread's modeless dialogs and accelerators.
//
// The program's message loops are the platform's own: the modal main
// dialog's, and those of the menus, message boxes and common dialogs it
// opens. Each hands IsDialogMessage only its own window, so Tab, the arrow
// keys and the mnemonics of a modeless dialog would go nowhere, and an
// accelerator table would never be read. A hook on the thread's message
// retrieval (WH_GETMESSAGE) routes them first, whichever loop runs.

#include <windows.h>

namespace keyboard_routing {

// A modeless dialog whose keys go through IsDialogMessage (CDialog::Create
// adds its window, its destruction removes it).
void AddDialog(HWND dialog);
void RemoveDialog(HWND dialog);

// Keys pressed in `window` or any of its children become its commands by
// `table`; null removes the table. The table stays the caller's.
void SetAccelerators(HWND window, HACCEL table);

// What the hook does with one message taken from the queue: true when it
// was a dialog's or an accelerator's, and is not to be dispatched again.
bool RouteKeyboardMessage(MSG& message);

}  // namespace keyboard_routing
