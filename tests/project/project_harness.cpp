/*
 * Drives a running Lumitel and its command line tool from outside, so that a test can hold what
 * one shows against what the other prints. The tool runs as a child process with its output sent
 * to temporary files, and its CSV is split into rows. Windows are found by polling the top-level
 * windows for process, visibility and caption. A list view is read by placing the message's
 * structure in the other process, sending the message and copying the answer back. Project() is
 * shared by all of this and must be filled in before a fixture is named or the tool is started.
 */
#include "tests/project/project_harness.h"

#include <commctrl.h>

#include <cstring>
#include <stdexcept>

#include "csv/csv.h"
#include "framework/wide_text.h"
#include "tests/common/unix_command.h"
#include "tests/common/window_search.h"

// Made on the first call and handed out by reference, so what main writes into it from the flags
// is what later calls read.
ProjectConfig& Project() {
    static ProjectConfig config;
    return config;
}

std::string Fixture(const std::string& name) {
    return WindowsPathOf(Project().fixtures + "/" + name);
}

namespace {

// The extended-length form lifts the MAX_PATH limit of the file calls, which matters for the tests
// that work below folders of 300 characters and more.
std::wstring Wide(const std::string& path) { return ExtendedLengthPath(WideFromUtf8(path)); }

// Makes a name, not a file. The process id keeps runs apart and the counter keeps calls within a
// run apart: in process 40 the second call, with "cli.err", gives a name ending in
// "lumitel-project-40-2-cli.err".
std::string TempPath(const std::string& stem) {
    static int count = 0;
    wchar_t temp[MAX_PATH];
    // The folder comes back with its closing backslash, so the name can follow it directly.
    GetTempPathW(MAX_PATH, temp);
    return Utf8FromWide(temp) + "lumitel-project-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++count) + "-" + stem;
}

// The TRUE in the security attributes marks the handle inheritable; without it the child would get
// a handle value that means nothing in its own process.
HANDLE InheritableFile(const std::string& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

// Output goes to files rather than pipes, so nobody has to read along while the child runs and a
// long output cannot block it. A tool that cannot be started throws; one that fails is reported
// through exitCode.
CliRun RunCli(const std::vector<std::string>& arguments) {
    const std::string out = TempPath("cli.out"), err = TempPath("cli.err");
    HANDLE outFile = InheritableFile(out), errFile = InheritableFile(err);
    // The quotes keep an argument with spaces, such as "no such name" after --match, in one piece.
    std::wstring commandLine = L"\"" + WideFromUtf8(WindowsPathOf(Project().cli)) + L"\"";
    for (const std::string& argument : arguments) {
        commandLine += L" \"" + WideFromUtf8(argument) + L"\"";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // The three handles below count only with this flag, and reach the child only because
    // CreateProcessW is also told to inherit handles.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outFile;
    startup.hStdError = errFile;
    PROCESS_INFORMATION process{};
    CliRun run;
    // CreateProcessW may write into its command line, so it gets the string's own buffer, not a
    // constant one.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &process)) {
        CloseHandle(outFile);
        CloseHandle(errFile);
        throw std::runtime_error("cannot start " + Project().cli);
    }
    WaitForSingleObject(process.hProcess, 60000);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    // These handles were opened without delete sharing, so the files could not be deleted below
    // while they stay open.
    CloseHandle(outFile);
    CloseHandle(errFile);
    run.out = FileContents(out);
    // The error text loses its carriage returns so that its lines compare as plain text. Standard
    // output keeps every byte, because tests hold it against saved files.
    std::string errors;
    for (char c : FileContents(err)) {
        if (c != '\r') errors += c;
    }
    run.errors = Lines(errors);
    DeleteFileW(Wide(out).c_str());
    DeleteFileW(Wide(err).c_str());
    return run;
}

// The first record is taken as the header and dropped. A record counts as a row with exactly six
// fields, which fill CliRow in the order of its members; an empty text gives no rows.
std::vector<CliRow> CliRows(const std::string& csv) {
    std::vector<CliRow> rows;
    lumitel::CsvReader reader(csv);
    lumitel::CsvRecord record;
    bool header = true;
    while (reader.Next(record)) {
        if (header) {
            header = false;
            continue;
        }
        if (record.fields.size() != 6) continue;
        const auto& f = record.fields;
        rows.push_back({f[0], f[1], f[2], f[3], f[4], f[5]});
    }
    return rows;
}

HWND WaitForWindowOf(const LumitelSession& lumitel, const std::string& captionStart,
                     DWORD milliseconds) {
    // Lives outside the polled lambda so that the last find survives the wait; after a timeout it
    // is still null, which is how callers learn of it.
    HWND found = nullptr;
    WaitUntil(
        [&] {
            found = FindTopWindow([&](HWND window) {
                return ProcessOf(window) == lumitel.ProcessId() && IsWindowVisible(window) &&
                       WindowTextUtf8(window).starts_with(captionStart);
            });
            return found != nullptr;
        },
        milliseconds);
    return found;
}

// Looks once and does not wait, so a test can also use it to show that no list is open. Both
// captions are accepted, and the caller need not know the program's language.
HWND FindProjectList(const LumitelSession& lumitel) {
    return FindTopWindow([&](HWND window) {
        const std::string caption = WindowTextUtf8(window);
        return ProcessOf(window) == lumitel.ProcessId() && IsWindowVisible(window) &&
               (caption.starts_with("Project: ") || caption.starts_with("Projekt: "));
    });
}

HWND WaitForProjectList(const LumitelSession& lumitel, DWORD milliseconds) {
    HWND found = nullptr;
    // The assignment inside the condition keeps the handle that ended the wait.
    WaitUntil([&] { return (found = FindProjectList(lumitel)) != nullptr; }, milliseconds);
    return found;
}

namespace {

// One block serves all messages: the structure lies at its start and the text buffer begins at
// TextOffset, far enough in that an LVITEMW cannot run into it.
constexpr std::size_t RemoteSize = 64 * 1024;
constexpr std::size_t TextOffset = 4096;

}  // namespace

// The system does not carry the structures of the list view messages from one process to another,
// so the pointer in such a message must be valid in the process that owns the list. The access
// rights cover allocating there, writing the question and reading the answer.
RemoteList::RemoteList(HWND list, DWORD processId) : m_list(list) {
    m_process =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (m_process == nullptr) throw std::runtime_error("cannot open the program's process");
    m_memory =
        VirtualAllocEx(m_process, nullptr, RemoteSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (m_memory == nullptr) throw std::runtime_error("no memory in the program's process");
}

RemoteList::~RemoteList() {
    // Freed before the handle is closed, as freeing needs the handle. MEM_RELEASE takes size 0 and
    // gives back the whole block.
    if (m_memory != nullptr) VirtualFreeEx(m_process, m_memory, 0, MEM_RELEASE);
    if (m_process != nullptr) CloseHandle(m_process);
}

int RemoteList::Count() const {
    return static_cast<int>(SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0));
}

// Writes an LVITEMW whose pszText is an address in the other process, lets the list fill that
// buffer, then copies back as many characters as the message reports. The structure holds a
// pointer, so both programs must agree on its size. Each call overwrites the shared block.
std::string RemoteList::Text(int row, int column) const {
    auto* remoteText = static_cast<char*>(m_memory) + TextOffset;
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = reinterpret_cast<wchar_t*>(remoteText);
    // Counted in characters, not bytes: (65536 - 4096) / 2 = 30720.
    item.cchTextMax = static_cast<int>((RemoteSize - TextOffset) / sizeof(wchar_t));
    WriteProcessMemory(m_process, m_memory, &item, sizeof item, nullptr);
    const auto length = static_cast<std::size_t>(SendMessageW(
        m_list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(m_memory)));
    // The reported length leaves out the ending null, so an empty cell gives length 0 and an empty
    // string.
    std::wstring text(length, L'\0');
    ReadProcessMemory(m_process, remoteText, text.data(), length * sizeof(wchar_t), nullptr);
    return Utf8FromWide(text);
}

// Searching after row -1 starts at the first row; -1 comes back when no row has the focus.
int RemoteList::Focused() const {
    return static_cast<int>(
        SendMessageW(m_list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

// LVM_GETNEXTITEM looks after the given row and not at it, so feeding back the last find walks the
// selection in ascending order until -1 ends it.
std::vector<int> RemoteList::Selected() const {
    std::vector<int> rows;
    for (int row = static_cast<int>(
             SendMessageW(m_list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
         row >= 0; row = static_cast<int>(SendMessageW(m_list, LVM_GETNEXTITEM,
                                                       static_cast<WPARAM>(row), LVNI_SELECTED))) {
        rows.push_back(row);
    }
    return rows;
}

RECT RemoteList::RowOnScreen(int row) const {
    // The message reads from the left member which part of the row to measure, then overwrites all
    // four with the answer.
    RECT place{LVIR_BOUNDS, 0, 0, 0};
    WriteProcessMemory(m_process, m_memory, &place, sizeof place, nullptr);
    SendMessageW(m_list, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(m_memory));
    ReadProcessMemory(m_process, m_memory, &place, sizeof place, nullptr);
    // A RECT is two points in a row, so both corners are mapped in one call; the null target means
    // screen coordinates.
    MapWindowPoints(m_list, nullptr, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// Clears selection and focus everywhere, then selects the given rows and puts the focus on the
// first. For {1, 10}, row 1 is selected and focused and row 10 selected. An empty vector leaves
// nothing selected.
void RemoteList::Select(const std::vector<int>& rows) const {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = 0;
    WriteProcessMemory(m_process, m_memory, &item, sizeof item, nullptr);
    // Row -1 applies the state to all rows at once.
    SendMessageW(m_list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(m_memory));
    for (int row : rows) {
        item.state = LVIS_SELECTED | (row == rows.front() ? LVIS_FOCUSED : 0);
        WriteProcessMemory(m_process, m_memory, &item, sizeof item, nullptr);
        SendMessageW(m_list, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(m_memory));
    }
}

// Builds the block that WM_DROPFILES expects inside the target process. True means that the
// message was posted, not that the file has been opened, so callers wait for the window or message
// box that follows.
bool DropFile(HWND window, DWORD processId, const std::string& path) {
    // DROPFILES, then the paths in UTF-16, each ended, the list ended again.
    struct DropHeader {
        // The distance in bytes from the start of the block to the first path.
        DWORD files;
        POINT point;
        BOOL nonClient;
        BOOL wide;
    };
    const std::wstring wide = WideFromUtf8(path);
    std::string bytes(sizeof(DropHeader), '\0');
    // The paths begin right after the header, at byte 20, and TRUE declares them UTF-16. The point
    // is in client coordinates.
    const DropHeader header{sizeof(DropHeader), {10, 10}, FALSE, TRUE};
    std::memcpy(bytes.data(), &header, sizeof header);
    // The + 1 takes the path's own ending null along. A path of 3 characters gives 20 + 8 bytes,
    // and the null that ends the list makes it 30.
    bytes.append(reinterpret_cast<const char*>(wide.c_str()), (wide.size() + 1) * sizeof(wchar_t));
    bytes.append(sizeof(wchar_t), '\0');
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
    if (process == nullptr) return false;
    // Fixed memory: its address is its handle, as GlobalAlloc's fixed blocks are.
    void* remote =
        VirtualAllocEx(process, nullptr, bytes.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    const bool written = remote != nullptr && WriteProcessMemory(process, remote, bytes.data(),
                                                                 bytes.size(), nullptr) != FALSE;
    // The memory outlives this handle, and it has to: the window reads the block when it gets to
    // the posted message.
    CloseHandle(process);
    // Posted, not sent, so the test goes on while the program handles the drop and can answer a
    // message box that comes up.
    return written && PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
}

// Other dialogs share the class #32770, so the whole title must match. Null after 15 seconds
// without one.
HWND WaitForFileDialog(const LumitelSession& lumitel, const std::string& title) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            found = FindTopWindow([&](HWND window) {
                return ProcessOf(window) == lumitel.ProcessId() && ClassOf(window) == "#32770" &&
                       IsWindowVisible(window) && WindowTextUtf8(window) == title;
            });
            return found != nullptr;
        },
        15000);
    return found;
}

namespace {

constexpr int FileNameEdit = 0x480;   // edt1
constexpr int FileNameCombo = 0x47C;  // cmb13, the later dialogs' field
constexpr int FileTypeCombo = 0x470;  // cmb1

// Tries the plain edit first, then the edit inside the combo box, directly or one level down. A
// combo without an edit is returned itself; null means the dialog has neither field.
HWND FileNameField(HWND dialog) {
    if (HWND edit = GetDlgItem(dialog, FileNameEdit)) return edit;
    HWND combo = GetDlgItem(dialog, FileNameCombo);
    if (combo == nullptr) return nullptr;
    HWND edit = FindWindowExW(combo, nullptr, L"Edit", nullptr);
    if (edit == nullptr) {
        // A ComboBoxEx holds a combo box that holds the edit.
        HWND inner = FindWindowExW(combo, nullptr, L"ComboBox", nullptr);
        if (inner != nullptr) edit = FindWindowExW(inner, nullptr, L"Edit", nullptr);
    }
    return edit != nullptr ? edit : combo;
}

}  // namespace

std::string FileDialogName(HWND dialog) {
    HWND field = FileNameField(dialog);
    return field != nullptr ? WindowTextUtf8(field) : std::string();
}

// The type is picked before the path is typed, so that the path stands whatever a change of type
// does to the offered name.
void ChooseInFileDialog(HWND dialog, const std::string& path, std::optional<int> type) {
    if (type) {
        HWND types = GetDlgItem(dialog, FileTypeCombo);
        // Setting the selection by message does not notify the dialog, so the two notifications
        // are sent by hand afterwards.
        SendMessageW(types, CB_SETCURSEL, static_cast<WPARAM>(*type), 0);
        // As a pick with the mouse ends: the selection changed, then taken.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(FileTypeCombo, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(types));
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(FileTypeCombo, CBN_SELENDOK),
                     reinterpret_cast<LPARAM>(types));
    }
    HWND field = FileNameField(dialog);
    if (field == nullptr) throw std::runtime_error("the file dialog has no file name field");
    // The system carries WM_SETTEXT's string across processes, so a local buffer will do here,
    // unlike for the list view messages.
    SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(WideFromUtf8(path).c_str()));
    // Posted so that the call returns while the dialog closes and the program acts on the choice.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

std::string ControlText(HWND dialog, int id) { return WindowTextUtf8(GetDlgItem(dialog, id)); }

// Takes xdotool key names separated by spaces, pressed in order. False when the window has no X
// window or the command fails.
bool PressKeysIn(HWND window, const std::string& keys) {
    const std::uintptr_t xWindow = XWindowOf(window);
    if (xWindow == 0) return false;
    // Without a window manager, Wine activates a window that another program's
    // window has taken the activation from only on a click, as a user's.
    if (GetForegroundWindow() != window) {
        RECT place;
        GetWindowRect(window, &place);
        const int x = (place.left + place.right) / 2;
        // Aims at the middle of the caption, where a click activates the window without touching
        // its controls. With a top of 100, a frame of 4 and a caption of 18 this gives 100 + 4 + 9
        // = 113.
        const int y = place.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
        RunUnixCommand("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                       " click 1");
        WaitUntil([&] { return GetForegroundWindow() == window; }, 3000);
    }
    // --sync waits until the focus has arrived, so the first key is not lost to another window.
    return RunUnixCommand("xdotool windowfocus --sync " + std::to_string(xWindow) +
                          " key --clearmodifiers " + keys);
}

std::optional<std::string> WaitForFile(const std::string& path, DWORD milliseconds) {
    std::optional<std::string> contents;
    // No file seen yet: the first size found differs from this, so a file is never read on its
    // first sighting.
    std::size_t lastSize = static_cast<std::size_t>(-1);
    WaitUntil(
        [&] {
            WIN32_FILE_ATTRIBUTE_DATA data{};
            if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) {
                return false;
            }
            const std::size_t size = data.nFileSizeLow;
            // Two polls in a row must see the same size. For sizes 0, 500, 500 the first two are
            // noted and the third leads to the read.
            if (size != lastSize) {
                lastSize = size;
                Sleep(100);  // the writer may still be at it
                return false;
            }
            contents = FileContents(path);
            // Catches a file that grew between the size query and the read.
            return contents->size() == size;
        },
        milliseconds);
    return contents;
}

namespace {

// The folders a run made, removed when it ends.
struct Folders {
    std::vector<std::string> made;
    // Runs when the static object is destroyed at the end of the process, so folders outlast the
    // test that made them.
    ~Folders() {
        for (const std::string& folder : made) RemoveTree(folder);
    }
};

}  // namespace

std::string NewFolder(const std::string& name) {
    static Folders folders;
    // Wine reuses process ids, and a run cut short leaves its folders.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string folder = TempPath(name);
        // Fails on a name that exists already; the next attempt then takes the next count, and a
        // folder is never shared with an earlier run.
        if (CreateDirectoryW(Wide(folder).c_str(), nullptr)) {
            folders.made.push_back(folder);
            return folder;
        }
    }
    throw std::runtime_error("cannot make a folder " + name);
}

bool CopyFileTo(const std::string& from, const std::string& to) {
    // FALSE lets an existing target be overwritten.
    return CopyFileW(Wide(from).c_str(), Wide(to).c_str(), FALSE) != FALSE;
}
