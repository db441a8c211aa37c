#pragma once

// The system's standard Open and Save dialogs (COMDLG32), for paths of any
// letters and length, and the files of a drop onto a window (SHELL32).

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct FileType {
    std::wstring name;       // "ETS group address export (*.csv, *.xml)"
    std::wstring patterns;   // "*.csv;*.xml"
    std::wstring extension;  // appended when the user types none: "csv"; empty: none
};

// The chosen file's full path; none when the user cancelled. `type` is the
// index into `types` that the dialog shows first, and then the one chosen.
// Neither dialog changes the current directory or adds to the recent
// documents.
std::optional<std::wstring> AskFileToOpen(HWND owner, const std::wstring& title,
                                          const std::vector<FileType>& types);
// Asks before it overwrites a file; `name` is the name offered.
std::optional<std::wstring> AskFileToSave(HWND owner, const std::wstring& title,
                                          const std::vector<FileType>& types, std::size_t& type,
                                          const std::wstring& name);

// The paths of a drop (WM_DROPFILES), in their order; the drop is finished.
std::vector<std::wstring> TakeDroppedFiles(HDROP drop);

// The program's arguments after its own name, split as the platform splits
// a command line.
std::vector<std::wstring> CommandLineArguments();
