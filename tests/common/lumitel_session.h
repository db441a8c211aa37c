#pragma once

// One run of the real Lumitel.exe, copied into a temporary folder of its
// own, and the means to work its dialog as a user would. Paths are UTF-8
// and go to the platform through its wide calls.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/common/examples.h"

// Where the driver finds what it starts (set from the command line).
struct DriverConfig {
    std::string program;         // Lumitel.exe
    std::string fakeLibraryDir;  // holds fake_key_<variant>\LumitelKey.dll
    std::string language;        // the language the dialog is expected in
    std::string screenshotDir;   // Unix folder for screenshots; empty: none
    std::string keyLibrary;      // the real LumitelKey.dll
    std::string helpLog;         // where the HTML Help stand-in records its calls
    // The sender stand-ins (tests/senders) that run_dialog_tests.sh sendvia
    // starts: their ports on 127.0.0.1 and their records (Unix paths).
    std::string itachPort, itachRecord;
    std::string broadlinkPort, broadlinkRecord;
    std::string silentPort;  // an iTach stand-in that never answers
};
DriverConfig& Config();

struct StartOptions {
    std::optional<std::string> settings;  // LUMITEL.INI beside the program
    std::string libraryBeside;            // fake library variant put beside the program
    std::string libraryInWorkingDir;      // ... put only into the current directory
    std::string libraryOnPath;            // ... put only into a folder on PATH
    std::string keyLibrary;               // this LumitelKey.dll (Unix or Windows path) beside
    bool deepFolder = false;              // a program path longer than 255 characters
    std::size_t programPathLength = 0;    // folders down to a program path this long
    // Called with the program folder when all is in place, before the start.
    std::function<void(const std::string&)> beforeStart;
    bool inPlace = false;  // start Config().program where it lies, not a copy
    // The program folder's name, UTF-8 (any letters); the folders of
    // programPathLength are made below it.
    std::string folderName = "program";
    // The program's command-line arguments (UTF-8), each given quoted.
    std::vector<std::string> arguments;
};

// The UTF-16 length of a UTF-8 path, as the platform counts it.
std::size_t WideLength(const std::string& path);

// The text of a window of another process through the wide call, in UTF-8.
std::string WindowTextUtf8(HWND window);

// The full paths of the modules a process has loaded, UTF-8.
std::vector<std::string> ModulesOf(DWORD processId);
// Whether a process has a module of that name loaded (letter case aside).
bool ModuleLoaded(DWORD processId, const std::wstring& name);

// Removes a folder with everything in it (UTF-8 path, any length).
void RemoveTree(const std::string& folder);

// All bytes of a file (UTF-8 path); empty when it is missing.
std::string FileContents(const std::string& path);

struct ListItem {
    std::string text;
    std::uint32_t data;
};

class LumitelSession {
public:
    explicit LumitelSession(const StartOptions& options = {});
    ~LumitelSession();
    LumitelSession(const LumitelSession&) = delete;
    LumitelSession& operator=(const LumitelSession&) = delete;

    HWND Dialog() const { return m_dialog; }
    HWND Item(int id) const { return GetDlgItem(m_dialog, id); }
    const std::string& ProgramFolder() const { return m_programFolder; }
    const std::string& WorkingFolder() const { return m_workingFolder; }
    DWORD ThreadId() const { return m_threadId; }
    DWORD ProcessId() const { return m_processId; }

    std::string Text(int id) const;
    void SetText(int id, const std::string& text) const;
    // BM_CLICK: the button's own down and up, and its notification.
    void Click(int id) const;
    bool Checked(int id) const;
    // Selects the item and sends the list's selection-change notification.
    void Pick(int index) const;
    void PickType(std::uint32_t code) const;
    // Types the three inputs and presses a generate button.
    void Generate(const std::string& address, std::uint32_t type, const std::string& value,
                  int button) const;
    void Generate(const ExampleTelegram& telegram, int button) const {
        Generate(telegram.address, telegram.type, telegram.value, button);
    }
    // Real key presses on the X display, into the main dialog's X window:
    // with no window manager the X focus does not follow Wine's activation
    // by itself.
    bool PressKeys(const std::string& keys) const;
    // The text of a message box of the program, once it shows; the box is
    // closed. Empty when none appears.
    std::string TakeMessageBox() const;
    int Selection() const;
    std::vector<ListItem> ListItems() const;
    HWND Focus() const;
    // Puts the keyboard focus on a control, as Tab would.
    bool FocusOn(int id) const;
    void WriteSettings(const std::string& contents) const;
    std::string LibraryLog(const std::string& folder) const;

    bool Running() const;
    bool WaitForExit(DWORD milliseconds) const;
    DWORD ExitCode() const;

private:
    std::string m_root;
    std::string m_programFolder;  // with its closing backslash
    std::string m_workingFolder;
    HANDLE m_process = nullptr;
    DWORD m_processId = 0;
    DWORD m_threadId = 0;
    HWND m_dialog = nullptr;
};

bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds = 5000);

std::optional<std::string> ClipboardText();
bool SetClipboardText(const std::string& text);

// A text of a window of another process, read by its length.
std::string WindowText(HWND window);

// The lines of a log, each ended by a line feed.
std::vector<std::string> Lines(const std::string& text);

// A picture of a window as the screen shows it, once its last paint is
// there, saved to a Unix path.
bool ScreenshotOfWindow(HWND window, const std::string& file);

// The X window that Wine shows a top-level window in (0: none), for xdotool.
std::uintptr_t XWindowOf(HWND window);
