// F5 placements by the real Lumitel.exe, with the real LumitelKey.dll beside
// it, under Wine: a code made through the dialog, the pointer moved over the
// ProntoEdit stand-in's button area (or another program's window) and F5
// pressed with xdotool. The outcome is read from the program's message box
// and from what the stand-in records of each step.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "hook/lumitel_key.h"
#include "tests/dialog/lumitel_session.h"
#include "tests/dialog/unix_command.h"

namespace {

struct PlacementConfig {
    std::string keyLibrary;    // the real LumitelKey.dll
    std::string standIn;       // prontoedit_standin.exe
    std::string otherProgram;  // other_program.exe
    std::string screenshot;    // Screenshot.*: the picture to save (Unix path); empty: skipped
    int timingRuns = 0;        // Timing.*: how many runs to time; 0: skipped
};

PlacementConfig& Placement() {
    static PlacementConfig config;
    return config;
}

constexpr int GenerateStandard = 1003, GenerateNg = 1009, CodeBox = 1005, Repetition = 1008;
constexpr int MessageBoxText = 0xFFFF;
constexpr UINT VkBarrier = VK_F24;  // posted to a recording program, recorded as "key-down 87"
constexpr char ApplicationTitle[] = "Lumitel";

// The fixed pauses of a run, as the tests account for them.
constexpr double PropertiesDelayMs = 1000, DeleteIntervalMs = 100, PollIntervalMs = 500,
                 FinalDelayMs = 100;

// Milliseconds on the clock that every process of the Wine session shares.
double NowMs() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

std::string Hex(const std::string& bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

std::string TempFile(const std::string& stem) {
    static int count = 0;
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    return std::string(temp) + "lumitel-placement-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++count) + "-" + stem + ".txt";
}

std::string ClassOf(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

struct Event {
    long long ms;
    std::string text;
};

struct WindowOfProcess {
    DWORD processId;
    const char* className;
    HWND found;
};

BOOL CALLBACK FindWindowOfProcess(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<WindowOfProcess*>(lParam);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId != search->processId || ClassOf(window) != search->className) return TRUE;
    search->found = window;
    return FALSE;
}

// A test program that records what reaches it, one "MS EVENT" line each,
// and whose main window is known by its class. Ended with the object.
class RecordingProgram {
public:
    RecordingProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const char* mainClass, const std::string& firstEvent)
        : m_record(TempFile("record")) {
        std::string commandLine = "\"" + WindowsPathOf(program) + "\"";
        for (const std::string& argument : arguments) commandLine += " \"" + argument + "\"";
        commandLine += " \"" + m_record + "\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &startup, &m_process)) {
            ADD_FAILURE() << "cannot start " << commandLine;
            return;
        }
        if (!WaitFor(firstEvent, 1, 20000)) {
            ADD_FAILURE() << program << " did not start";
            return;
        }
        WindowOfProcess search{m_process.dwProcessId, mainClass, nullptr};
        EnumWindows(&FindWindowOfProcess, reinterpret_cast<LPARAM>(&search));
        m_main = search.found;
        EXPECT_NE(m_main, nullptr) << "no window of class " << mainClass;
    }

    ~RecordingProgram() {
        if (m_process.hProcess == nullptr) return;
        TerminateProcess(m_process.hProcess, 0);
        WaitForSingleObject(m_process.hProcess, 5000);
        CloseHandle(m_process.hProcess);
        CloseHandle(m_process.hThread);
        DeleteFileA(m_record.c_str());
    }

    RecordingProgram(const RecordingProgram&) = delete;
    RecordingProgram& operator=(const RecordingProgram&) = delete;

    HWND Main() const { return m_main; }

    std::vector<Event> Events() const {
        std::vector<Event> events;
        std::ifstream file(m_record, std::ios::binary);
        std::string line;
        // A line still being written has no end yet.
        while (std::getline(file, line) && !file.eof()) {
            const std::size_t blank = line.find(' ');
            if (blank == std::string::npos) continue;
            events.push_back({std::stoll(line.substr(0, blank)), line.substr(blank + 1)});
        }
        return events;
    }

    // The events in order, without key-downs: what the program was made to do.
    std::vector<std::string> Steps() const {
        std::vector<std::string> steps;
        for (const Event& event : Events()) {
            if (!event.text.starts_with("key-down ")) steps.push_back(event.text);
        }
        return steps;
    }

    int Count(const std::string& prefix) const {
        const std::vector<Event> events = Events();
        return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const Event& e) {
            return e.text.starts_with(prefix);
        }));
    }

    // The time of the first event that begins with `prefix`; -1 without one.
    long long TimeOf(const std::string& prefix) const {
        for (const Event& event : Events()) {
            if (event.text.starts_with(prefix)) return event.ms;
        }
        return -1;
    }

    bool WaitFor(const std::string& prefix, int count = 1, DWORD milliseconds = 10000) const {
        return WaitUntil([&] { return Count(prefix) >= count; }, milliseconds);
    }

    // Once this returns true, every message posted to the program before the
    // call has been handled: a marker key posted behind them has arrived.
    bool Settle() const {
        const int before = Count("key-down 87");
        PostMessageA(m_main, WM_KEYDOWN, VkBarrier, 0);
        return WaitFor("key-down 87", before + 1, 10000);
    }

private:
    std::string m_record;
    PROCESS_INFORMATION m_process{};
    HWND m_main = nullptr;
};

// The ProntoEdit stand-in (tests/prontoedit/README.md).
class StandIn : public RecordingProgram {
public:
    explicit StandIn(std::vector<std::string> options = {}, POINT position = {40, 40})
        : RecordingProgram(Placement().standIn, WithLifetime(std::move(options), position),
                           "ProntoEditStandIn", "area ") {
        const std::string area = Steps().empty() ? "" : Steps().front();
        std::sscanf(area.c_str(), "area %ld %ld %ld %ld", &m_area.left, &m_area.top, &m_area.right,
                    &m_area.bottom);
    }

    POINT AreaCenter() const {
        return {(m_area.left + m_area.right) / 2, (m_area.top + m_area.bottom) / 2};
    }

    // "dblclk area X Y" for a double-click at the screen point, as the stand-in
    // records it: in the area's client coordinates.
    std::string AreaDoubleClick(POINT point) const {
        HWND area = WindowFromPoint(point);
        ScreenToClient(area, &point);
        return "dblclk area " + std::to_string(point.x) + " " + std::to_string(point.y);
    }

    // The steps after the start, without key-downs.
    std::vector<std::string> Placed() const {
        std::vector<std::string> steps = Steps();
        if (!steps.empty() && steps.front().starts_with("area ")) steps.erase(steps.begin());
        return steps;
    }

private:
    static std::vector<std::string> WithLifetime(std::vector<std::string> options, POINT at) {
        options.insert(options.end(), {"--lifetime", "120", "--position", std::to_string(at.x),
                                       std::to_string(at.y)});
        return options;
    }

    RECT m_area{};
};

// Another program's window, 300 x 200 pixels at `position`.
class OtherProgram : public RecordingProgram {
public:
    explicit OtherProgram(POINT position)
        : RecordingProgram(Placement().otherProgram,
                           {std::to_string(position.x), std::to_string(position.y)},
                           "LumitelTestOtherProgram", "shown") {}
};

// Everything a full placement makes the stand-in record, in order, from the
// double-click: `codes` stored, `deletes` clicks on "Delete", the last of
// which disables it when `disables`.
std::vector<std::string> FullPlacement(const std::string& doubleClick, int codes, int deletes,
                                       bool disables, const std::string& code) {
    std::vector<std::string> steps = {doubleClick, "properties-open " + std::to_string(codes)};
    for (int click = 1; click <= deletes; ++click) {
        steps.push_back("delete-click " + std::to_string(click));
    }
    if (disables) steps.push_back("delete-disabled");
    steps.insert(steps.end(),
                 {"set-ir", "add-ir-open", "click-1004", "define-open", "define-ok", "click-1005",
                  "paste " + Hex(code), "add-ir-ok " + Hex(code), "properties-ok"});
    return steps;
}

// The steps up to and including the first that begins with `last`.
std::vector<std::string> UpTo(std::vector<std::string> steps, const std::string& last) {
    auto end = std::find_if(steps.begin(), steps.end(),
                            [&](const std::string& step) { return step.starts_with(last); });
    if (end != steps.end()) steps.erase(end + 1, steps.end());
    return steps;
}

// ------------------------------------------------------------ message boxes

struct MessageBoxSeen {
    HWND window = nullptr;
    std::string caption;
    std::string text;
    std::string icon;  // error, information, warning, question, none, unknown
    bool topmost = false;
    std::vector<int> buttons;  // ids of its push buttons
    bool ownerDisabled = false;
};

struct BoxSearch {
    HWND owner;
    HWND found;
};

BOOL CALLBACK FindBoxOf(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<BoxSearch*>(lParam);
    if (GetWindow(window, GW_OWNER) != search->owner || ClassOf(window) != "#32770" ||
        !IsWindowVisible(window) || GetDlgItem(window, MessageBoxText) == nullptr) {
        return TRUE;
    }
    search->found = window;
    return FALSE;
}

// The message box that `owner` owns, shown; null without one.
HWND FindMessageBox(HWND owner) {
    BoxSearch search{owner, nullptr};
    EnumWindows(&FindBoxOf, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<COLORREF> Pixels(HDC source, int x, int y, int width, int height) {
    HDC memory = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateCompatibleBitmap(source, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, x, y, SRCCOPY);
    std::vector<COLORREF> pixels;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            pixels.push_back(GetPixel(memory, column, row));
        }
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return pixels;
}

// An icon as a static control of a dialog paints it.
std::vector<COLORREF> Rendered(HICON icon, int width, int height) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    RECT all{0, 0, width, height};
    FillRect(memory, &all, GetSysColorBrush(COLOR_3DFACE));
    DrawIconEx(memory, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
    std::vector<COLORREF> pixels = Pixels(memory, 0, 0, width, height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

BOOL CALLBACK FindIconStatic(HWND child, LPARAM lParam) {
    if (ClassOf(child) == "Static" && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        *reinterpret_cast<HWND*>(lParam) = child;
        return FALSE;
    }
    return TRUE;
}

// Which system icon the box shows. Its icon handle belongs to the other
// process, so the icon is told by its pixels on the screen.
std::string IconOf(HWND box) {
    HWND icon = nullptr;
    EnumChildWindows(box, &FindIconStatic, reinterpret_cast<LPARAM>(&icon));
    if (icon == nullptr || !IsWindowVisible(icon)) return "none";
    RECT place;
    GetWindowRect(icon, &place);
    const int width = place.right - place.left, height = place.bottom - place.top;
    struct Known {
        LPCSTR id;
        const char* name;
    };
    const Known known[] = {{IDI_HAND, "error"},
                           {IDI_ASTERISK, "information"},
                           {IDI_EXCLAMATION, "warning"},
                           {IDI_QUESTION, "question"}};
    std::string name = "unknown";
    // Until the box has painted itself.
    WaitUntil(
        [&] {
            HDC screen = GetDC(nullptr);
            const std::vector<COLORREF> shown =
                Pixels(screen, place.left, place.top, width, height);
            ReleaseDC(nullptr, screen);
            for (const Known& candidate : known) {
                if (shown == Rendered(LoadIconA(nullptr, candidate.id), width, height)) {
                    name = candidate.name;
                    return true;
                }
            }
            return false;
        },
        3000);
    return name;
}

BOOL CALLBACK CollectButton(HWND child, LPARAM lParam) {
    if (ClassOf(child) == "Button") {
        reinterpret_cast<std::vector<int>*>(lParam)->push_back(GetDlgCtrlID(child));
    }
    return TRUE;
}

// Line ends as one "\n": a message box's text gives them back as "\r\r\n".
std::string Normalised(const std::string& text) {
    std::string lines;
    for (char c : text) {
        if (c != '\r') lines += c;
    }
    return lines;
}

std::optional<MessageBoxSeen> WaitForMessageBox(HWND owner, DWORD milliseconds) {
    HWND box = nullptr;
    if (!WaitUntil([&] { return (box = FindMessageBox(owner)) != nullptr; }, milliseconds)) {
        return std::nullopt;
    }
    MessageBoxSeen seen;
    seen.window = box;
    seen.caption = WindowText(box);
    seen.text = Normalised(WindowText(GetDlgItem(box, MessageBoxText)));
    seen.topmost = (GetWindowLongA(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    EnumChildWindows(box, &CollectButton, reinterpret_cast<LPARAM>(&seen.buttons));
    seen.ownerDisabled = !IsWindowEnabled(owner);
    seen.icon = IconOf(box);
    return seen;
}

void CloseMessageBox(HWND box) {
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
}

// The box that ends every run: MB_OK, system-modal, owned by the main dialog
// and captioned with the application title.
void ExpectOutcome(const MessageBoxSeen& box, const std::string& text, const std::string& icon) {
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.caption, ApplicationTitle);
    EXPECT_EQ(box.icon, icon);
    EXPECT_TRUE(box.topmost) << "MB_SYSTEMMODAL";
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK}) << "MB_OK";
    EXPECT_TRUE(box.ownerDisabled) << "owned by the main dialog";
}

// ------------------------------------------------------------ the user's side

LumitelSession StartLumitel() {
    StartOptions options;
    options.keyLibrary = Placement().keyLibrary;
    return LumitelSession(options);
}

// Types the inputs, presses a generate button; the code box's text.
std::string MakeCode(const LumitelSession& lumitel, const std::string& address, std::uint32_t type,
                     const std::string& value, int button, bool repetition = false) {
    lumitel.SetText(1000, address);
    lumitel.PickType(type);
    lumitel.SetText(1002, value);
    if (repetition) lumitel.Click(Repetition);
    lumitel.Click(button);
    const std::string code = lumitel.Text(CodeBox);
    EXPECT_FALSE(code.empty());
    return code;
}

// The pointer to `point`, the keyboard focus to the top-level window
// `focus` (where the user works), and F5, as the user presses it.
bool PressF5(POINT point, HWND focus) {
    const std::uintptr_t xWindow = XWindowOf(focus);
    if (xWindow == 0) return false;
    return RunUnixCommand("xdotool mousemove " + std::to_string(point.x) + " " +
                          std::to_string(point.y) + " windowfocus --sync " +
                          std::to_string(xWindow) + " key F5");
}

// One placement over the stand-in's button area: F5, and the box that ends
// the run. Waits for the box, however long the run takes.
std::optional<MessageBoxSeen> PlaceOverArea(const LumitelSession& lumitel, const StandIn& standIn,
                                            DWORD milliseconds = 15000) {
    const int keys = standIn.Count("key-down 74");
    if (!PressF5(standIn.AreaCenter(), standIn.Main())) return std::nullopt;
    EXPECT_TRUE(standIn.WaitFor("key-down 74", keys + 1)) << "F5 did not reach the stand-in";
    return WaitForMessageBox(lumitel.Dialog(), milliseconds);
}

// CR LF and every byte above 0x7F, as a user may leave in the code box.
std::string EditedCode() {
    std::string text = "0000 006D 0002 0000 0026 0026 0026 03dc \r\n";
    for (int byte = 0x80; byte <= 0xFF; ++byte) text += static_cast<char>(byte);
    return text + "\r\n\xB0 end ";
}

// ------------------------------------------------------------ success

struct SuccessCase {
    const char* name;
    std::vector<std::string> options;
    int codes = 2;    // stored in the button at the start
    int deletes = 2;  // clicks on "Delete" the run gives
    bool disables = true;
    int button = GenerateStandard;  // 0: the code box is typed into instead
    bool repetition = false;
};

class Success : public testing::TestWithParam<SuccessCase> {};

TEST_P(Success, CodeSetByteForByte) {
    const SuccessCase& c = GetParam();
    LumitelSession lumitel = StartLumitel();
    StandIn standIn(c.options);
    std::string code;
    if (c.button != 0) {
        code = MakeCode(lumitel, "1/2/3", 0x5001, "20,5", c.button, c.repetition);
    } else {
        lumitel.SetText(CodeBox, EditedCode());
        code = lumitel.Text(CodeBox);
        ASSERT_EQ(code, EditedCode());
    }

    const double pressed = NowMs();
    const std::optional<MessageBoxSeen> box = PlaceOverArea(lumitel, standIn);
    ASSERT_TRUE(box) << "no message box";
    const double shown = NowMs();
    ExpectOutcome(*box, "Code set!", "information");
    // The paste may come late (the clipboard asks our process), never lost.
    ASSERT_TRUE(standIn.WaitFor("properties-ok"));
    ASSERT_TRUE(standIn.Settle());
    EXPECT_EQ(standIn.Placed(), FullPlacement(standIn.AreaDoubleClick(standIn.AreaCenter()),
                                              c.codes, c.deletes, c.disables, code));
    EXPECT_EQ(standIn.Count("delete-click"), c.deletes);
    EXPECT_EQ(standIn.Count("delete-while-disabled"), 0);
    // The pauses: 1 s, 100 ms after each "Delete" click, at least one poll
    // for each dialog (it cannot open at once), 100 ms at the end.
    const double pauses =
        PropertiesDelayMs + c.deletes * DeleteIntervalMs + 2 * PollIntervalMs + FinalDelayMs;
    EXPECT_GE(shown - pressed, pauses);
    std::printf("F5 to \"Code set!\": %.0f ms (pauses at least %.0f ms)\n", shown - pressed,
                pauses);
    CloseMessageBox(box->window);
}

INSTANTIATE_TEST_SUITE_P(
    Placement, Success,
    testing::Values(
        SuccessCase{
            .name = "ThreeCodesDeleted", .options = {"--ir-codes", "3"}, .codes = 3, .deletes = 3},
        SuccessCase{.name = "NgWithRepetition", .button = GenerateNg, .repetition = true},
        SuccessCase{.name = "DeleteDisabledFromTheStart",
                    .options = {"--delete-disabled"},
                    .deletes = 0,
                    .disables = false},
        // The words end at the title's 255th character, the last one the search reads.
        SuccessCase{.name = "EditedCodeAndATitleWithOtherWords",
                    .options = {"--properties-title", std::string(238, '-') + "Button Properties"},
                    .button = 0}),
    [](const testing::TestParamInfo<SuccessCase>& info) { return info.param.name; });

TEST(Placement, AddIrThreeSecondsLateIsStillFound) {
    LumitelSession lumitel = StartLumitel();
    StandIn standIn({"--add-ir-delay", "3000"});
    const std::string code = MakeCode(lumitel, "1/2/3", 0x5001, "20,5", GenerateStandard);
    const std::optional<MessageBoxSeen> box = PlaceOverArea(lumitel, standIn);
    ASSERT_TRUE(box);
    ExpectOutcome(*box, "Code set!", "information");
    ASSERT_TRUE(standIn.WaitFor("properties-ok"));
    ASSERT_TRUE(standIn.Settle());
    EXPECT_EQ(standIn.Placed(),
              FullPlacement(standIn.AreaDoubleClick(standIn.AreaCenter()), 2, 2, true, code));
    // Found by the search after it opened: at most one poll later.
    const long long found = standIn.TimeOf("click-1004") - standIn.TimeOf("set-ir");
    EXPECT_GE(found, 3000);
    EXPECT_LE(found, 3000 + PollIntervalMs + 100);
    CloseMessageBox(box->window);
}

// ------------------------------------------------------------ failures

struct FailureCase {
    const char* name;
    std::vector<std::string> options;
    const char* message;
    const char* lastStep;  // the last step the stand-in records
    int deletes = 2;
    bool disables = true;
};

class Failure : public testing::TestWithParam<FailureCase> {};

TEST_P(Failure, EndsWithItsMessageAndGoesNoFurther) {
    const FailureCase& c = GetParam();
    LumitelSession lumitel = StartLumitel();
    StandIn standIn(c.options);
    const std::string code = MakeCode(lumitel, "1/2/3", 0x5001, "20,5", GenerateStandard);
    const std::optional<MessageBoxSeen> box = PlaceOverArea(lumitel, standIn);
    ASSERT_TRUE(box) << "no message box";
    ExpectOutcome(*box, c.message, "error");
    ASSERT_TRUE(standIn.Settle());
    EXPECT_EQ(standIn.Placed(), UpTo(FullPlacement(standIn.AreaDoubleClick(standIn.AreaCenter()), 2,
                                                   c.deletes, c.disables, code),
                                     c.lastStep));
    CloseMessageBox(box->window);
}

INSTANTIATE_TEST_SUITE_P(
    Placement, Failure,
    testing::Values(
        FailureCase{
            "NoPage", {"--no-page"}, "No Property Add Window available!", "properties-open"},
        FailureCase{"NoSetIr", {"--no-set-ir"}, "No 'Set IR' button available!", "properties-open"},
        FailureCase{
            "NoDelete", {"--no-delete"}, "No 'Delete' button available!", "properties-open"},
        // Case-sensitive: these words in other letter case are no "Button Properties".
        FailureCase{"TitleInOtherLetterCase",
                    {"--properties-title", "Key 3 - button properties"},
                    "No Property Window available!",
                    "properties-open"},
        // Read up to the 255th character: the words end at the 256th.
        FailureCase{"TitleBeyond255Characters",
                    {"--properties-title", std::string(239, '-') + "Button Properties"},
                    "No Property Window available!",
                    "properties-open"},
        // Checked before the "Delete" clicks: the run could not close the window.
        FailureCase{"NoPropertiesOk",
                    {"--no-properties-ok"},
                    "No 'OK' button in 'Button Properties' available!",
                    "properties-open"},
        FailureCase{"No1004",
                    {"--no-1004"},
                    "No 'RC5/6' control (1004) in 'Add IR' available!",
                    "add-ir-open"},
        FailureCase{
            "No1005", {"--no-1005"}, "No control 1005 in 'Add IR' available!", "add-ir-open"},
        FailureCase{
            "No1276", {"--no-1276"}, "No code field (1276) in 'Add IR' available!", "add-ir-open"},
        FailureCase{"NoAddIrOk",
                    {"--no-add-ir-ok"},
                    "No 'OK' button in 'Add IR' available!",
                    "add-ir-open"},
        FailureCase{"NoDefineOk",
                    {"--no-define-ok"},
                    "No 'OK' button in 'Define RC5/6 Code' available!",
                    "define-open"},
        // The bound: 50 clicks, 100 ms apart, and no "Set IR" after them.
        FailureCase{"DeleteStaysEnabled",
                    {"--delete-stays-enabled"},
                    "The 'Delete' button is still enabled after 50 clicks!",
                    "delete-click 50",
                    50,
                    false}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// A dialog that never opens: 11 searches, 10 pauses of 500 ms after the
// click that should have opened it, then the message.
struct NeverCase {
    const char* name;
    const char* option;
    const char* click;  // the step after which the dialog should have opened
    const char* message;
};

class Never : public testing::TestWithParam<NeverCase> {};

TEST_P(Never, EndsAfterFiveSeconds) {
    const NeverCase& c = GetParam();
    LumitelSession lumitel = StartLumitel();
    StandIn standIn({c.option});
    const std::string code = MakeCode(lumitel, "1/2/3", 0x5001, "20,5", GenerateStandard);
    ASSERT_TRUE(PressF5(standIn.AreaCenter(), standIn.Main()));
    ASSERT_TRUE(standIn.WaitFor(c.click));
    const double clicked = NowMs();
    const std::optional<MessageBoxSeen> box = WaitForMessageBox(lumitel.Dialog(), 15000);
    ASSERT_TRUE(box);
    const double waited = NowMs() - clicked;
    ExpectOutcome(*box, c.message, "error");
    EXPECT_GE(waited, 10 * PollIntervalMs - 100);
    EXPECT_LE(waited, 10 * PollIntervalMs + 700);
    std::printf("%s: the message %.0f ms after the click\n", c.name, waited);
    ASSERT_TRUE(standIn.Settle());
    EXPECT_EQ(standIn.Placed(),
              UpTo(FullPlacement(standIn.AreaDoubleClick(standIn.AreaCenter()), 2, 2, true, code),
                   c.click));
    CloseMessageBox(box->window);
}

INSTANTIATE_TEST_SUITE_P(
    Placement, Never,
    testing::Values(NeverCase{"AddIr", "--add-ir-never", "set-ir", "No 'Add IR' button available!"},
                    NeverCase{"Define", "--define-never", "click-1004",
                              "No 'Define RC5/6' button available!"}),
    [](const testing::TestParamInfo<NeverCase>& info) { return info.param.name; });

TEST(Placement, EmptyCodeBoxTouchesNothing) {
    LumitelSession lumitel = StartLumitel();
    StandIn standIn;
    ASSERT_EQ(lumitel.Text(CodeBox), "");
    const std::string before = "what the clipboard held before";
    ASSERT_TRUE(SetClipboardText(before));
    const std::optional<MessageBoxSeen> box = PlaceOverArea(lumitel, standIn);
    ASSERT_TRUE(box);
    ExpectOutcome(*box, "No IR code available!", "error");
    ASSERT_TRUE(standIn.Settle());
    EXPECT_EQ(standIn.Placed(), std::vector<std::string>{}) << "no double-click, no click";
    EXPECT_EQ(ClipboardText(), before);
    CloseMessageBox(box->window);
}

// ------------------------------------------------------------ busy

TEST(Placement, F5DuringARunAndItsMessageBoxIsDropped) {
    LumitelSession lumitel = StartLumitel();
    StandIn standIn;
    const std::string code = MakeCode(lumitel, "1/2/3", 0x5001, "20,5", GenerateStandard);
    ASSERT_TRUE(PressF5(standIn.AreaCenter(), standIn.Main()));
    ASSERT_TRUE(standIn.WaitFor("dblclk area"));

    // During the run: the hook has seen the key before the run ends.
    ASSERT_TRUE(PressF5(standIn.AreaCenter(), standIn.Main()));
    ASSERT_TRUE(standIn.WaitFor("key-down 74", 2));
    EXPECT_EQ(FindMessageBox(lumitel.Dialog()), nullptr) << "the run ended too soon to test";

    const std::optional<MessageBoxSeen> box = WaitForMessageBox(lumitel.Dialog(), 15000);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, "Code set!");
    // During its message box.
    ASSERT_TRUE(PressF5(standIn.AreaCenter(), standIn.Main()));
    ASSERT_TRUE(standIn.WaitFor("key-down 74", 3));
    ASSERT_TRUE(standIn.WaitFor("properties-ok"));
    ASSERT_TRUE(standIn.Settle());
    EXPECT_TRUE(IsWindow(box->window));
    CloseMessageBox(box->window);

    // Idle again: the next F5 starts a run, over the main window this time,
    // and nothing of the dropped requests comes after the first run.
    RECT main;
    GetWindowRect(standIn.Main(), &main);
    const POINT empty{main.right - 40, main.bottom - 30};
    ASSERT_TRUE(PressF5(empty, standIn.Main()));
    const std::optional<MessageBoxSeen> next = WaitForMessageBox(lumitel.Dialog(), 15000);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->text, "No Property Window available!");
    ASSERT_TRUE(standIn.Settle());
    std::vector<std::string> expected =
        FullPlacement(standIn.AreaDoubleClick(standIn.AreaCenter()), 2, 2, true, code);
    POINT client = empty;
    ScreenToClient(standIn.Main(), &client);
    expected.push_back("dblclk main " + std::to_string(client.x) + " " + std::to_string(client.y));
    EXPECT_EQ(standIn.Placed(), expected);
    CloseMessageBox(next->window);
}

// ------------------------------------------------------------ another program

struct OtherCase {
    const char* name;
    bool titleBar;  // else the middle of the client area
};

class AnotherProgram : public testing::TestWithParam<OtherCase> {};

TEST_P(AnotherProgram, GetsTheDoubleClickAndNoPropertyWindowIsFound) {
    LumitelSession lumitel = StartLumitel();
    // Left of the main dialog, which the screen centres.
    OtherProgram other({40, 560});
    MakeCode(lumitel, "1/2/3", 0x5001, "20,5", GenerateStandard);
    RECT window, client;
    GetWindowRect(other.Main(), &window);
    GetClientRect(other.Main(), &client);
    POINT point{(window.left + window.right) / 2, 0};
    if (GetParam().titleBar) {
        point.y = window.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 2;
    } else {
        POINT middle{client.right / 2, client.bottom / 2};
        ClientToScreen(other.Main(), &middle);
        point = middle;
    }
    ASSERT_EQ(WindowFromPoint(point), other.Main());
    POINT expected = point;
    ScreenToClient(other.Main(), &expected);
    if (GetParam().titleBar) {
        ASSERT_LT(expected.y, 0);
    }

    const double pressed = NowMs();
    ASSERT_TRUE(PressF5(point, other.Main()));
    ASSERT_TRUE(other.WaitFor("key-down 74"));
    const std::optional<MessageBoxSeen> box = WaitForMessageBox(lumitel.Dialog(), 10000);
    ASSERT_TRUE(box);
    EXPECT_GE(NowMs() - pressed, PropertiesDelayMs);
    ExpectOutcome(*box, "No Property Window available!", "error");
    ASSERT_TRUE(other.Settle());
    const std::string at = std::to_string(expected.x) + " " + std::to_string(expected.y);
    EXPECT_EQ(other.Steps(), (std::vector<std::string>{"shown", "down " + at, "up " + at,
                                                       "dblclk " + at, "up " + at}));
    CloseMessageBox(box->window);
}

INSTANTIATE_TEST_SUITE_P(Placement, AnotherProgram,
                         testing::Values(OtherCase{"ClientArea", false},
                                         OtherCase{"TitleBar", true}),
                         [](const testing::TestParamInfo<OtherCase>& info) {
                             return info.param.name;
                         });

// ------------------------------------------------------------ figures

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs from WM_PLACE_CODE (posted as the hook posts it) to the "Code set!"
// box on the screen, and what of that lies beyond the fixed pauses.
TEST(Timing, SuccessfulRuns) {
    const int runs = Placement().timingRuns;
    if (runs == 0) GTEST_SKIP() << "no --timing-runs";
    LumitelSession lumitel = StartLumitel();
    StandIn standIn;
    MakeCode(lumitel, "1/2/3", 0x5001, "20,5", GenerateStandard);
    const POINT area = standIn.AreaCenter();
    ASSERT_TRUE(RunUnixCommand("xdotool mousemove " + std::to_string(area.x) + " " +
                               std::to_string(area.y)));
    std::vector<double> totals, beyond;
    for (int run = 1; run <= runs; ++run) {
        const std::size_t first = standIn.Events().size();
        const double posted = NowMs();
        PostMessageA(lumitel.Dialog(), WM_PLACE_CODE, 0, 0);
        HWND box = nullptr;
        while ((box = FindMessageBox(lumitel.Dialog())) == nullptr && NowMs() - posted < 15000) {
            Sleep(1);
        }
        const double total = NowMs() - posted;
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(WindowText(GetDlgItem(box, MessageBoxText)), "Code set!");
        ASSERT_TRUE(standIn.WaitFor("properties-ok", run));
        ASSERT_TRUE(standIn.Settle());
        const std::vector<Event> all = standIn.Events();
        const std::vector<Event> events(all.begin() + static_cast<std::ptrdiff_t>(first),
                                        all.end());
        auto timeOf = [&](const std::string& prefix) {
            for (const Event& event : events) {
                if (event.text.starts_with(prefix)) return static_cast<double>(event.ms);
            }
            return -1.0;
        };
        const auto deletes = std::count_if(events.begin(), events.end(), [](const Event& e) {
            return e.text.starts_with("delete-click");
        });
        // Each dialog is found after a whole number of polls.
        const double addIrPolls = std::round((timeOf("click-1004") - timeOf("set-ir")) / 500);
        const double definePolls = std::round((timeOf("define-ok") - timeOf("click-1004")) / 500);
        const double pauses = PropertiesDelayMs + static_cast<double>(deletes) * DeleteIntervalMs +
                              (addIrPolls + definePolls) * PollIntervalMs + FinalDelayMs;
        totals.push_back(total);
        beyond.push_back(total - pauses);
        std::printf(
            "run %d: %.1f ms, pauses %.0f ms (%d Delete clicks, %.0f + %.0f polls), "
            "beyond them %.1f ms\n",
            run, total, pauses, static_cast<int>(deletes), addIrPolls, definePolls, total - pauses);
        CloseMessageBox(box);
    }
    std::printf(
        "placement: %d successful runs, median %.1f ms; beyond the fixed pauses median "
        "%.1f ms, max %.1f ms\n",
        runs, Median(totals), Median(beyond), *std::max_element(beyond.begin(), beyond.end()));
}

// ------------------------------------------------------------ screenshot

TEST(Screenshot, AfterAPlacement) {
    if (Placement().screenshot.empty()) GTEST_SKIP() << "no --screenshot";
    LumitelSession lumitel = StartLumitel();
    // Beside the main dialog, so that one picture holds both.
    StandIn standIn({"--ir-codes", "1"}, {60, 300});
    MakeCode(lumitel, "1/2/3", 0x5001, "20,5", GenerateStandard);
    const std::optional<MessageBoxSeen> box = PlaceOverArea(lumitel, standIn);
    ASSERT_TRUE(box);
    ASSERT_EQ(box->text, "Code set!");
    ASSERT_TRUE(standIn.WaitFor("properties-ok"));
    ASSERT_TRUE(standIn.Settle());
    Sleep(300);  // the button area's last paint
    RECT editor, dialog;
    GetWindowRect(standIn.Main(), &editor);
    GetWindowRect(lumitel.Dialog(), &dialog);
    const RECT both{std::min(editor.left, dialog.left) - 10, std::min(editor.top, dialog.top) - 10,
                    std::max(editor.right, dialog.right) + 10,
                    std::max(editor.bottom, dialog.bottom) + 10};
    const std::string geometry = std::to_string(both.right - both.left) + "x" +
                                 std::to_string(both.bottom - both.top) + "+" +
                                 std::to_string(both.left) + "+" + std::to_string(both.top);
    EXPECT_TRUE(RunUnixCommand("import -window root -crop " + geometry + " +repage " +
                               Placement().screenshot));
    CloseMessageBox(box->window);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        auto take = [&](const char* name, std::string& target) {
            if (argument.rfind(name, 0) == 0) target = argument.substr(std::string(name).size());
        };
        take("--program=", Config().program);
        take("--key-library=", Placement().keyLibrary);
        take("--standin=", Placement().standIn);
        take("--other-program=", Placement().otherProgram);
        take("--screenshot=", Placement().screenshot);
        std::string runs;
        take("--timing-runs=", runs);
        if (!runs.empty()) Placement().timingRuns = std::atoi(runs.c_str());
    }
    if (Config().program.empty() || Placement().keyLibrary.empty() || Placement().standIn.empty() ||
        Placement().otherProgram.empty()) {
        std::fprintf(stderr,
                     "usage: %s --program=Lumitel.exe --key-library=LumitelKey.dll "
                     "--standin=prontoedit_standin.exe --other-program=other_program.exe "
                     "[--timing-runs=N] [--screenshot=FILE.png]\n",
                     argv[0]);
        return 2;
    }
    Config().language = "English";
    return RUN_ALL_TESTS();
}
