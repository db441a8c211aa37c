#pragma once

// The framework's own ids, apart from the application's.

#define ID_HELP 0xE146  // the help command, raised by F1

#ifndef RC_INVOKED
// A dialog's help context is this base plus its template id.
inline constexpr DWORD HelpContextBaseForResource = 0x20000;
#endif
