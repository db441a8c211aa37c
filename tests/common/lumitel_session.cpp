#include "tests/common/lumitel_session.h"

#include <tlhelp32.h>  // after windows.h, which it needs

#include <cstring>
#include <cwchar>
#include <functional>
#include <stdexcept>

#include "framework/wide_text.h"
#include "hook/lumitel_key.h"
#include "tests/common/control_ids.h"
#include "tests/common/unix_command.h"
#include "tests/common/window_search.h"

// One configuration for the whole test process, made on the first call and shared by every
// session.
DriverConfig& Config() {
    static DriverConfig config;
    return config;
}

namespace {

std::wstring Wide(const std::string& path) { return ExtendedLengthPath(WideFromUtf8(path)); }

// A folder that already exists counts as success, so callers may ask for the same one twice.
void MakeFolder(const std::string& folder) {
    if (!CreateDirectoryW(Wide(folder).c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
        throw std::runtime_error("cannot make " + folder);
    }
}

// FALSE lets the copy replace an existing target.
void CopyInto(const std::string& source, const std::string& target) {
    if (!CopyFileW(Wide(source).c_str(), Wide(target).c_str(), FALSE)) {
        throw std::runtime_error("cannot copy " + source + " to " + target);
    }
}

// Every variant has the same file name, the one the sessions place for the program, so the
// variants are told apart by folder: "x" gives fake_key_x\LumitelKey.dll.
std::string FakeLibrary(const std::string& variant) {
    return WindowsPathOf(Config().fakeLibraryDir) + "\\fake_key_" + variant + "\\LumitelKey.dll";
}

}  // namespace

// Empties the folder depth first, because RemoveDirectoryW takes only an empty one. Failures are
// not reported: a file still in use simply stays behind, along with the folders above it.
void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Wide(folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = Utf8FromWide(found.cFileName);
            // Every listing holds these two; following them would recurse without end or climb out
            // of the folder.
            if (name == "." || name == "..") continue;
            const std::string path = folder + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                DeleteFileW(Wide(path).c_str());
            }
        } while (FindNextFileW(search, &found));
        // An open search keeps a handle on the folder, so it is closed before the folder is
        // removed.
        FindClose(search);
    }
    RemoveDirectoryW(Wide(folder).c_str());
}

// Counts UTF-16 units, not UTF-8 bytes: "ä" is two bytes but one unit.
std::size_t WideLength(const std::string& path) { return WideFromUtf8(path).size(); }

// Reads the text in wide characters, so letters outside the ANSI code page survive; WindowText
// gives the code page's bytes instead.
std::string WindowTextUtf8(HWND window) {
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) return {};
    // WM_GETTEXT's size includes the terminating null, hence the extra character. The text is then
    // cut to what was really copied, as it may have changed since its length was asked.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied =
        SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return Utf8FromWide(text);
}

namespace {

// Calls `visit` with each module of a process until it returns false.
void VisitModules(DWORD processId, const std::function<bool(const MODULEENTRY32W&)>& visit) {
    // When no snapshot can be taken nothing is visited, so ModulesOf returns an empty list and
    // ModuleLoaded false, just as if no module were there.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    MODULEENTRY32W module{};
    // Module32FirstW fails unless dwSize is set beforehand.
    module.dwSize = sizeof module;
    // The visit sits in the loop's condition, so a false from it ends the walk before the next
    // module is fetched.
    for (BOOL more = Module32FirstW(snapshot, &module); more && visit(module);
         more = Module32NextW(snapshot, &module)) {
    }
    CloseHandle(snapshot);
}

}  // namespace

std::vector<std::string> ModulesOf(DWORD processId) {
    std::vector<std::string> paths;
    VisitModules(processId, [&](const MODULEENTRY32W& module) {
        paths.push_back(Utf8FromWide(module.szExePath));
        return true;
    });
    return paths;
}

bool ModuleLoaded(DWORD processId, const std::wstring& name) {
    bool found = false;
    VisitModules(processId, [&](const MODULEENTRY32W& module) {
        // Compares the file name without its folder, ignoring case. The walk stops at the first
        // match, so a later module cannot set found back to false.
        found = lstrcmpiW(module.szModule, name.c_str()) == 0;
        return !found;
    });
    return found;
}

std::string FileContents(const std::string& path) {
    // Sharing for writing lets a log be read while the program still has it open for writing. A
    // file that cannot be opened gives the same empty text as an empty file.
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
    return text;
}

// Tests the condition before looking at the clock, so it is tried at least once even with a time
// of 0. A condition that itself takes long can overrun the limit.
bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (;;) {
        if (condition()) return true;
        if (GetTickCount64() > end) return false;
        Sleep(5);
    }
}

std::string WindowText(HWND window) {
    const LRESULT length = SendMessageA(window, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const LRESULT copied =
        SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

// A line counts only once its newline is there: "a\nb" gives just "a". The newline itself is not
// part of the line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// Wine keeps the X window's id in a property of the window.
std::uintptr_t XWindowOf(HWND window) {
    // GetPropA gives null for a window without this property, so 0 means that no X window is
    // known; PressKeys relies on that.
    return reinterpret_cast<std::uintptr_t>(GetPropA(window, "__wine_x11_whole_window"));
}

// The order matters: folders first, then the program, settings and libraries, then beforeStart,
// and only then the process, which therefore finds everything in place.
LumitelSession::LumitelSession(const StartOptions& options) {
    static int count = 0;
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // A new folder each time: Wine reuses process ids, and a run that was cut
    // short leaves its folder (and its LUMITEL.INI) behind.
    do {
        m_root = std::string(temp) + "lumitel-" + std::to_string(GetCurrentProcessId()) + "-" +
                 std::to_string(++count);
    } while (!CreateDirectoryA(m_root.c_str(), nullptr) && GetLastError() == ERROR_ALREADY_EXISTS);
    // The loop above also ends when the folder could not be made for some other reason; this call
    // then fails too and throws.
    MakeFolder(m_root);
    std::string program = m_root;
    if (!options.inPlace) {
        // A name may hold several levels.
        std::size_t start = 0;
        // "a\b" makes root\a and then root\a\b, since each level needs its parent. At the last
        // level end is npos, which takes the rest of the name and ends the loop.
        for (std::size_t end; start != std::string::npos; start = end) {
            end = options.folderName.find('\\', start);
            program.push_back('\\');
            program.append(options.folderName, start, end - start);
            MakeFolder(program);
            if (end != std::string::npos) ++end;
        }
    }
    // A deep folder: a program path of 256 characters, one more than a
    // 256-byte buffer holds; LumitelKey.dll beside it then still fits
    // MAX_PATH. Wine starts programs from paths of up to 259 characters.
    const std::size_t pathLength = options.inPlace                  ? 0
                                   : options.programPathLength != 0 ? options.programPathLength
                                   : options.deepFolder             ? 256
                                                                    : 0;
    if (pathLength != 0) {
        // The 1 is the backslash before the file name. For 256 characters the folder gets 256 - 11
        // - 1 = 244.
        const std::size_t folderLength = pathLength - std::string("Lumitel.exe").size() - 1;
        // Counted in UTF-16, as the platform counts path lengths.
        for (char level = 'a'; WideLength(program) < folderLength; ++level) {
            // Levels of at most 60 characters, named a, b, c and so on, with the last one filling
            // the rest. From a folder of 44 towards 244 the levels are 60, 60, 60 and 16 long,
            // each with its backslash: 105, 166, 227, 244.
            const std::size_t room = folderLength - WideLength(program) - 1;
            program.push_back('\\');
            program.append(room > 60 ? 60 : room, level);
            MakeFolder(program);
        }
    }
    m_programFolder = program + "\\";
    m_workingFolder = m_root + "\\work";
    MakeFolder(m_workingFolder);
    if (options.inPlace) {
        // An unpacked or installed copy, with the files beside it.
        const std::string path = WindowsPathOf(Config().program);
        // Keeps the trailing backslash, as the other branch does. Settings and libraries written
        // below then land beside that copy, outside m_root, where the destructor does not remove
        // them.
        m_programFolder = path.substr(0, path.rfind('\\') + 1);
    } else {
        CopyInto(WindowsPathOf(Config().program), m_programFolder + "Lumitel.exe");
    }
    if (options.settings) WriteSettings(*options.settings);
    if (!options.libraryBeside.empty()) {
        CopyInto(FakeLibrary(options.libraryBeside), m_programFolder + "LumitelKey.dll");
    }
    // Comes after libraryBeside and has the same target, so it replaces that library when both are
    // given.
    if (!options.keyLibrary.empty()) {
        CopyInto(WindowsPathOf(options.keyLibrary), m_programFolder + "LumitelKey.dll");
    }
    if (!options.libraryInWorkingDir.empty()) {
        CopyInto(FakeLibrary(options.libraryInWorkingDir), m_workingFolder + "\\LumitelKey.dll");
    }
    std::string environment;
    if (!options.libraryOnPath.empty()) {
        const std::string onPath = m_root + "\\onpath";
        MakeFolder(onPath);
        CopyInto(FakeLibrary(options.libraryOnPath), onPath + "\\LumitelKey.dll");
        // The child inherits this process's environment, so PATH is changed here for the start and
        // the old value kept to be put back.
        char path[32768];
        GetEnvironmentVariableA("PATH", path, sizeof path);
        SetEnvironmentVariableA("PATH", (onPath + ";" + path).c_str());
        environment = path;
    }

    // The last chance to change the program's folder: all files are there and nothing runs yet.
    if (options.beforeStart) options.beforeStart(m_programFolder);

    std::wstring commandLine = L"\"" + WideFromUtf8(m_programFolder) + L"Lumitel.exe\"";
    for (const std::string& argument : options.arguments) {
        commandLine += L" \"" + WideFromUtf8(argument) + L"\"";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL created = CreateProcessW(WideFromUtf8(m_programFolder + "Lumitel.exe").c_str(),
                                        commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        WideFromUtf8(m_workingFolder).c_str(), &startup, &process);
    // Put back before the result is checked, so that a failed start does not leave the changed
    // PATH to later sessions.
    if (!environment.empty()) SetEnvironmentVariableA("PATH", environment.c_str());
    if (!created) throw std::runtime_error("cannot start " + m_programFolder + "Lumitel.exe");
    // Only the process handle is kept. While it is open the process id is not reused and the exit
    // code stays readable.
    CloseHandle(process.hThread);
    m_process = process.hProcess;
    m_processId = process.dwProcessId;
    m_threadId = process.dwThreadId;
    WaitUntil(
        [&] {
            m_dialog = FindTopWindow([&](HWND window) {
                return ProcessOf(window) == m_processId && ClassOf(window) == "#32770" &&
                       WindowText(window) == MainWindowCaption && IsWindowVisible(window);
            });
            // A program that ends early stops the wait at once instead of using up the 20 seconds.
            return m_dialog != nullptr || !Running();
        },
        20000);
    if (m_dialog == nullptr) throw std::runtime_error("no main dialog appeared");
}

// Asks the program to close and ends it by force after 5 seconds, with exit code 99. The second
// wait matters because a running program's file cannot be deleted, which would leave the folder
// behind.
LumitelSession::~LumitelSession() {
    if (Running()) {
        PostMessageA(m_dialog, WM_CLOSE, 0, 0);
        if (!WaitForExit(5000)) TerminateProcess(m_process, 99);
        WaitForExit(5000);
    }
    CloseHandle(m_process);
    RemoveTree(m_root);
}

std::string LumitelSession::Text(int id) const { return WindowText(Item(id)); }

void LumitelSession::SetText(int id, const std::string& text) const {
    SendMessageA(Item(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// SendMessage returns only when the click has been handled, so a handler that shows a modal box
// holds the caller until that box is closed.
void LumitelSession::Click(int id) const { SendMessageA(Item(id), BM_CLICK, 0, 0); }

bool LumitelSession::Checked(int id) const {
    return SendMessageA(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void LumitelSession::Pick(int index) const {
    HWND list = Item(TypeList);
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // CB_SETCURSEL sends no notification of its own, so the one a user's choice would cause is
    // sent by hand.
    SendMessageA(m_dialog, WM_COMMAND, MAKEWPARAM(TypeList, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
}

// The value goes in after the type, so whatever the program does on the change of type is over
// before the field is filled.
void LumitelSession::Generate(const std::string& address, std::uint32_t type,
                              const std::string& value, int button) const {
    SetText(GroupAddress, address);
    PickType(type);
    SetText(Value, value);
    Click(button);
}

// Gives the dialog the X input focus and sends real key strokes, so they take the whole keyboard
// path rather than arriving as messages. The keys are written in xdotool's notation. False when
// the dialog's X window is not known.
bool LumitelSession::PressKeys(const std::string& keys) const {
    const std::uintptr_t xWindow = XWindowOf(m_dialog);
    if (xWindow == 0) return false;
    return RunUnixCommand("xdotool windowfocus --sync " + std::to_string(xWindow) +
                          " key --clearmodifiers " + keys);
}

std::string LumitelSession::TakeMessageBox() const {
    HWND box = nullptr;
    if (!WaitUntil(
            [&] {
                box = FindTopWindow([&](HWND window) {
                    return ProcessOf(window) == m_processId && IsMessageBox(window);
                });
                return box != nullptr;
            },
            10000)) {
        return {};
    }
    // Read before the box is answered, as its text goes with it. The answer is posted, so this
    // returns without waiting for the box to close; empty text also stands for no box within 10
    // seconds.
    const std::string text = WindowTextUtf8(GetDlgItem(box, MessageBoxText));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    return text;
}

// Finds the entry by its item data, not its text, and takes the first that matches. ListItems
// keeps the list's order, so the position found is the index Pick needs.
void LumitelSession::PickType(std::uint32_t code) const {
    const std::vector<ListItem> items = ListItems();
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (items[index].data == code) {
            Pick(static_cast<int>(index));
            return;
        }
    }
    throw std::runtime_error("no list item with type code " + std::to_string(code));
}

int LumitelSession::Selection() const {
    return static_cast<int>(SendMessageA(Item(TypeList), CB_GETCURSEL, 0, 0));
}

std::vector<ListItem> LumitelSession::ListItems() const {
    HWND list = Item(TypeList);
    std::vector<ListItem> items;
    const int count = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
        // Across processes Wine answers CB_GETLBTEXT in wide characters even
        // to the ANSI call, so ask for them and convert as the program would.
        const LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, index, 0);
        std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
        SendMessageW(list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(wide.data()));
        wide.resize(std::wcslen(wide.c_str()));
        // Two bytes a character leave room for double-byte code pages.
        std::string text(wide.size() * 2 + 1, '\0');
        const int narrow =
            WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), text.data(),
                                static_cast<int>(text.size()), nullptr, nullptr);
        text.resize(static_cast<std::size_t>(narrow > 0 ? narrow : 0));
        const auto data = static_cast<std::uint32_t>(SendMessageA(list, CB_GETITEMDATA, index, 0));
        items.push_back({text, data});
    }
    return items;
}

// GetFocus would see only the calling thread's windows, so the program's own GUI thread is asked.
HWND LumitelSession::Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(m_threadId, &info)) return nullptr;
    return info.hwndFocus;
}

bool LumitelSession::FocusOn(int id) const {
    HWND control = Item(id);
    // TRUE says that wParam is a control's handle rather than a direction. The message is posted,
    // so the focus moves some time later and has to be waited for.
    PostMessageA(m_dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    return WaitUntil([&] { return Focus() == control; });
}

// Replaces the whole file, so nothing of earlier settings remains.
void LumitelSession::WriteSettings(const std::string& contents) const {
    HANDLE file = CreateFileW(Wide(m_programFolder + "LUMITEL.INI").c_str(), GENERIC_WRITE, 0,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot write LUMITEL.INI");
    DWORD written = 0;
    WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
    CloseHandle(file);
}

// The folder must end with a backslash, since the file name is appended directly.
std::string LumitelSession::LibraryLog(const std::string& folder) const {
    return FileContents(folder + "LumitelKey.log");
}

bool LumitelSession::Running() const { return WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT; }

bool LumitelSession::WaitForExit(DWORD milliseconds) const {
    return WaitForSingleObject(m_process, milliseconds) == WAIT_OBJECT_0;
}

// Meaningful only after the process has ended; until then Windows reports STILL_ACTIVE (259).
DWORD LumitelSession::ExitCode() const {
    DWORD code = 0;
    GetExitCodeProcess(m_process, &code);
    return code;
}

bool ScreenshotOfWindow(HWND window, const std::string& file) {
    RECT area;
    GetWindowRect(window, &area);
    Sleep(300);  // let the last paint reach the screen
    return SaveScreenshot(area, file);
}

std::optional<std::string> ClipboardText() {
    // Only one process can hold the clipboard open at a time, so opening is retried for up to 5
    // seconds. No value means it stayed busy or holds no text, which differs from an empty text.
    if (!WaitUntil([] { return OpenClipboard(nullptr) != FALSE; }, 5000)) return std::nullopt;
    std::optional<std::string> text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* chars = static_cast<const char*>(GlobalLock(data))) {
            // The block belongs to the clipboard, so the text is copied while it is locked and the
            // block is not freed.
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

bool SetClipboardText(const std::string& text) {
    if (!WaitUntil([] { return OpenClipboard(nullptr) != FALSE; }, 5000)) return false;
    EmptyClipboard();
    // The clipboard takes movable memory, and CF_TEXT ends with a null, hence the extra byte. Once
    // SetClipboardData succeeds the system owns the block, so it must not be freed here.
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(data), text.c_str(), text.size() + 1);
    GlobalUnlock(data);
    const bool set = SetClipboardData(CF_TEXT, data) != nullptr;
    CloseClipboard();
    return set;
}
