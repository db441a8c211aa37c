#pragma once

// The program's own files and resources.

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "framework/wide_text.h"

// The full path of a module (null: the program), however long it is and
// whatever letters its folders' names hold.
std::wstring ModuleFileName(HMODULE module);

// The program's directory with its closing backslash; empty when the path
// has no backslash.
std::wstring ProgramDirectory();

// Whether a file (not a folder) is there.
bool FileExists(const std::wstring& path);

// The language whose dialog templates and strings the framework loads. The
// platform picks resources by the user-interface language, not by the thread
// locale, so an application that chooses its language names it here. 0 (the
// start) leaves the choice to the platform.
void SetResourceLanguage(LANGID language);
LANGID ResourceLanguage();

// A resource of the program in the resource language, or in the platform's
// choice when that language lacks it; null when there is none.
HRSRC FindProgramResource(LPCSTR type, LPCSTR name);

// A string resource in the resource language, as UTF-16 straight from the
// string table; empty when it cannot be loaded.
std::wstring LoadWideResourceString(UINT id);
// The same in Windows-1252 (the program's narrow texts, whatever the
// system's code page).
std::string LoadResourceString(UINT id);

// "%1", "%2"... of a text replaced by the arguments, in one pass; a number
// without an argument stays as it is.
std::wstring FormatText(std::wstring_view pattern, const std::vector<std::wstring>& arguments);
// The same with a string resource.
std::wstring FormatResourceString(UINT id, const std::vector<std::wstring>& arguments);
