#pragma once

// The harness of the project list's tests: the real lumitel-cli.exe run for
// the rows and bytes the list must equal, the list read across processes,
// files dropped onto a window, and the standard file dialogs worked.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/common/lumitel_session.h"

struct ProjectConfig {
    std::string cli;         // lumitel-cli.exe
    std::string fixtures;    // tests/cli/ets, a Unix path
    std::string screenshot;  // Screenshot.*: where the picture goes (Unix path)
    int timingRuns = 0;      // Timing.*: how many runs; 0: skipped
};
ProjectConfig& Project();

// A fixture's Windows path.
std::string Fixture(const std::string& name);

// What lumitel-cli.exe printed: stdout's bytes, stderr's lines and its exit code.
struct CliRun {
    std::string out;
    std::vector<std::string> errors;
    DWORD exitCode = 0;
};
CliRun RunCli(const std::vector<std::string>& arguments);

// A row of the CSV that `ets` writes.
struct CliRow {
    std::string name, groupAddress, type, value, summary, code;
};
std::vector<CliRow> CliRows(const std::string& csv);

// A window of the program, top-level and visible, whose caption begins so.
HWND WaitForWindowOf(const LumitelSession& lumitel, const std::string& captionStart,
                     DWORD milliseconds = 10000);
// The project list of the program (caption "Project: ..." or "Projekt: ...").
HWND WaitForProjectList(const LumitelSession& lumitel, DWORD milliseconds = 10000);
HWND FindProjectList(const LumitelSession& lumitel);

// The list view of another process, read through memory of that process.
class RemoteList {
public:
    RemoteList(HWND list, DWORD processId);
    ~RemoteList();
    RemoteList(const RemoteList&) = delete;
    RemoteList& operator=(const RemoteList&) = delete;

    int Count() const;
    std::string Text(int row, int column) const;  // UTF-8
    int Focused() const;
    std::vector<int> Selected() const;
    RECT RowOnScreen(int row) const;
    // Selects exactly these rows (the list's own notifications follow).
    void Select(const std::vector<int>& rows) const;

private:
    HWND m_list;
    HANDLE m_process = nullptr;
    void* m_memory = nullptr;  // in the other process
};

// A file dropped onto a window of another process, as the shell drops it.
bool DropFile(HWND window, DWORD processId, const std::string& path);

// The standard Open or Save dialog of the program, once it shows.
HWND WaitForFileDialog(const LumitelSession& lumitel, const std::string& title);
// The text of its file name field, as the dialog offers it.
std::string FileDialogName(HWND dialog);
// Types the path into its file name field, picks the file type (Save: the
// index in its list) and confirms.
void ChooseInFileDialog(HWND dialog, const std::string& path, std::optional<int> type = {});

// A control's text (UTF-8) and whether a button is checked, in another process.
std::string ControlText(HWND dialog, int id);

// Real keys into a top-level window of the program.
bool PressKeysIn(HWND window, const std::string& keys);

// Waits until a file exists and its size has stopped changing; its bytes.
std::optional<std::string> WaitForFile(const std::string& path, DWORD milliseconds = 10000);

// A folder of its own under the temporary folder (UTF-8 name, any letters).
std::string NewFolder(const std::string& name);
bool CopyFileTo(const std::string& from, const std::string& to);
