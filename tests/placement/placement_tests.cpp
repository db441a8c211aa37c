// F5 placements by the real Lumitel.exe, with the real LumitelKey.dll beside
// it, under Wine: a code made through the dialog, the pointer moved over the
// ProntoEdit stand-in's button area (or another program's window) and F5
// pressed with xdotool. The outcome is read from the program's message box
// and from what the stand-in records of each step.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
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

// The pauses of a run with Pacing=fixed, as the tests account for them.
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

// `placement`: the keys of a [Placement] section in LUMITEL.INI; none:
// no settings file.
LumitelSession StartLumitel(const std::string& placement = "") {
    StartOptions options;
    options.keyLibrary = Placement().keyLibrary;
    if (!placement.empty()) options.settings = "[Placement]\r\n" + placement + "\r\n";
    return LumitelSession(options);
}

constexpr char Fixed[] = "Pacing=fixed";

// Asks the dialog every 50 ms, from a thread of its own, and keeps the
// longest wait for an answer.
class AnswerWatch {
public:
    explicit AnswerWatch(HWND dialog)
        : m_thread([this, dialog] {
              while (!m_stop) {
                  const double asked = NowMs();
                  DWORD_PTR result = 0;
                  if (!SendMessageTimeoutA(dialog, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result)) {
                      m_unanswered = true;
                  }
                  const double waited = NowMs() - asked;
                  if (waited > m_longest) m_longest = waited;
                  ++m_asked;
                  Sleep(50);
              }
          }) {}
    ~AnswerWatch() { Stop(); }
    AnswerWatch(const AnswerWatch&) = delete;
    AnswerWatch& operator=(const AnswerWatch&) = delete;

    void Stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    double LongestMs() const { return m_longest; }
    int Asked() const { return m_asked; }
    bool Unanswered() const { return m_unanswered; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<double> m_longest{0};
    std::atomic<int> m_asked{0};
    std::atomic<bool> m_unanswered{false};
    std::thread m_thread;
};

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
    const char* settings = "";  // [Placement] keys
};

class Success : public testing::TestWithParam<SuccessCase> {};

TEST_P(Success, CodeSetByteForByte) {
    const SuccessCase& c = GetParam();
    LumitelSession lumitel = StartLumitel(c.settings);
    StandIn standIn(c.options);
    std::string code;
    if (c.button != 0) {
        code = MakeCode(lumitel, "1/2/3", 0x5001, "20,5", c.button, c.repetition);
    } else {
        lumitel.SetText(CodeBox, EditedCode());
        code = lumitel.Text(CodeBox);
        ASSERT_EQ(code, EditedCode());
    }

    AnswerWatch watch(lumitel.Dialog());
    const double pressed = NowMs();
    const std::optional<MessageBoxSeen> box = PlaceOverArea(lumitel, standIn);
    ASSERT_TRUE(box) << "no message box";
    const double shown = NowMs();
    watch.Stop();
    // Also through the pauses of Pacing=fixed.
    EXPECT_LE(watch.LongestMs(), 250) << "the dialog answered late";
    ExpectOutcome(*box, "Code set!", "information");
    // The paste may come late (the clipboard asks our process), never lost.
    ASSERT_TRUE(standIn.WaitFor("properties-ok"));
    ASSERT_TRUE(standIn.Settle());
    EXPECT_EQ(standIn.Placed(), FullPlacement(standIn.AreaDoubleClick(standIn.AreaCenter()),
                                              c.codes, c.deletes, c.disables, code));
    EXPECT_EQ(standIn.Count("delete-click"), c.deletes);
    EXPECT_EQ(standIn.Count("delete-while-disabled"), 0);
    if (std::string(c.settings) == Fixed) {
        // The pauses: 1 s, 100 ms after each "Delete" click, at least one
        // poll for each dialog (it cannot open at once), 100 ms at the end.
        const double pauses =
            PropertiesDelayMs + c.deletes * DeleteIntervalMs + 2 * PollIntervalMs + FinalDelayMs;
        EXPECT_GE(shown - pressed, pauses);
        std::printf("F5 to \"Code set!\": %.0f ms (pauses at least %.0f ms)\n", shown - pressed,
                    pauses);
    } else {
        std::printf("F5 to \"Code set!\": %.0f ms\n", shown - pressed);
    }
    CloseMessageBox(box->window);
}

INSTANTIATE_TEST_SUITE_P(
    Placement, Success,
    testing::Values(
        SuccessCase{
            .name = "ThreeCodesDeleted", .options = {"--ir-codes", "3"}, .codes = 3, .deletes = 3},
        SuccessCase{.name = "NgWithRepetition", .button = GenerateNg, .repetition = true},
        // The pauses of the first versions, on request.
        SuccessCase{.name = "FixedPacing",
                    .options = {"--ir-codes", "3"},
                    .codes = 3,
                    .deletes = 3,
                    .settings = Fixed},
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
    // A part missing for good: a short wait for it is enough.
    LumitelSession lumitel = StartLumitel("Deadline=1000");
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
        // The bound: 50 clicks, and no "Set IR" after them.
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
    LumitelSession lumitel = StartLumitel("Deadline=3000");
    // Slow enough for a second F5 during the run.
    StandIn standIn({"--properties-delay", "1500"});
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
    LumitelSession lumitel = StartLumitel("Deadline=1500");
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

// ------------------------------------------------------------ a slow editor

// Every delay the stand-in has, each within the deadline: the run waits for
// each step and the dialog keeps answering throughout.
TEST(Placement, SlowEditorIsWaitedForAndTheDialogKeepsAnswering) {
    LumitelSession lumitel = StartLumitel();
    StandIn standIn({"--properties-delay", "1200", "--children-delay", "300", "--delete-delay",
                     "300", "--add-ir-delay", "1200", "--define-delay", "600", "--paste-delay",
                     "600"});
    const std::string code = MakeCode(lumitel, "1/2/3", 0x5001, "20,5", GenerateStandard);
    AnswerWatch watch(lumitel.Dialog());
    const std::optional<MessageBoxSeen> box = PlaceOverArea(lumitel, standIn);
    watch.Stop();
    ASSERT_TRUE(box);
    ExpectOutcome(*box, "Code set!", "information");
    ASSERT_TRUE(standIn.WaitFor("properties-ok"));
    ASSERT_TRUE(standIn.Settle());
    EXPECT_EQ(standIn.Placed(),
              FullPlacement(standIn.AreaDoubleClick(standIn.AreaCenter()), 2, 2, true, code));
    EXPECT_EQ(standIn.Count("delete-while-disabled"), 0);
    EXPECT_GT(watch.Asked(), 40) << "asked every 50 ms through a run of several seconds";
    EXPECT_FALSE(watch.Unanswered());
    EXPECT_LE(watch.LongestMs(), 250) << "the dialog answered late";
    std::printf("longest answer of the dialog during the run: %.1f ms (%d asked)\n",
                watch.LongestMs(), watch.Asked());
    CloseMessageBox(box->window);
}

// Each step later than the deadline: that step's text, and nothing posted
// after it, even once the editor has caught up.
struct TooSlowCase {
    const char* name;
    const char* option;
    const char* message;
    const char* lastStep;                // the last step of the run the stand-in records
    std::vector<std::string> lateSteps;  // what the editor does late, on its own
};

class TooSlow : public testing::TestWithParam<TooSlowCase> {};

TEST_P(TooSlow, EndsWithThatStepsTextAndPostsNothingMore) {
    const TooSlowCase& c = GetParam();
    constexpr int Delay = 1500;
    LumitelSession lumitel = StartLumitel("Deadline=600");
    StandIn standIn({c.option, std::to_string(Delay)});
    const std::string code = MakeCode(lumitel, "1/2/3", 0x5001, "20,5", GenerateStandard);
    const std::optional<MessageBoxSeen> box = PlaceOverArea(lumitel, standIn);
    ASSERT_TRUE(box);
    ExpectOutcome(*box, c.message, "error");
    Sleep(Delay + 300);  // the editor catches up
    ASSERT_TRUE(standIn.Settle());
    std::vector<std::string> expected = UpTo(
        FullPlacement(standIn.AreaDoubleClick(standIn.AreaCenter()), 2, 2, true, code), c.lastStep);
    for (std::string step : c.lateSteps) {
        if (step == "paste") step += " " + Hex(code);
        expected.push_back(step);
    }
    EXPECT_EQ(standIn.Placed(), expected);
    CloseMessageBox(box->window);
}

INSTANTIATE_TEST_SUITE_P(
    Placement, TooSlow,
    testing::Values(
        TooSlowCase{"Properties",
                    "--properties-delay",
                    "No Property Window available!",
                    "dblclk",
                    {"properties-open 2"}},
        TooSlowCase{"PropertiesChildren",
                    "--children-delay",
                    "No Property Add Window available!",
                    "properties-open",
                    {}},
        TooSlowCase{"Delete",
                    "--delete-delay",
                    "ProntoEdit did not take the 'Delete' click in time!",
                    "dblclk",
                    {"properties-open 2", "delete-click 1"}},
        TooSlowCase{
            "AddIr", "--add-ir-delay", "No 'Add IR' button available!", "set-ir", {"add-ir-open"}},
        TooSlowCase{"Define",
                    "--define-delay",
                    "No 'Define RC5/6' button available!",
                    "click-1004",
                    {"define-open"}},
        TooSlowCase{"Paste",
                    "--paste-delay",
                    "The code did not arrive in the code field (1276) of 'Add IR'!",
                    "click-1005",
                    {"paste"}}),
    [](const testing::TestParamInfo<TooSlowCase>& info) { return info.param.name; });

// ------------------------------------------------------------ closing, and Lumitel itself

struct CloseCase {
    const char* name;
    bool closeButton;  // else Alt+F4
};

class CloseDuringARun : public testing::TestWithParam<CloseCase> {};

TEST_P(CloseDuringARun, EndsTheRunAndTheProgram) {
    LumitelSession lumitel = StartLumitel();
    StandIn standIn({"--properties-delay", "1500"});
    MakeCode(lumitel, "1/2/3", 0x5001, "20,5", GenerateStandard);
    ASSERT_TRUE(PressF5(standIn.AreaCenter(), standIn.Main()));
    ASSERT_TRUE(standIn.WaitFor("dblclk area"));
    const std::uintptr_t xWindow = XWindowOf(lumitel.Dialog());
    ASSERT_NE(xWindow, 0u);
    if (GetParam().closeButton) {
        RECT button;
        GetWindowRect(lumitel.Item(1007), &button);
        ASSERT_TRUE(RunUnixCommand("xdotool mousemove " +
                                   std::to_string((button.left + button.right) / 2) + " " +
                                   std::to_string((button.top + button.bottom) / 2) + " click 1"));
    } else {
        ASSERT_TRUE(RunUnixCommand("xdotool windowfocus --sync " + std::to_string(xWindow) +
                                   " key --clearmodifiers alt+F4"));
    }
    EXPECT_TRUE(lumitel.WaitForExit(3000)) << "the program ends during the run";
    EXPECT_EQ(lumitel.ExitCode(), 0u);
    ASSERT_TRUE(standIn.WaitFor("properties-open"));
    Sleep(500);  // time enough for a run that went on to click "Delete"
    ASSERT_TRUE(standIn.Settle());
    EXPECT_EQ(standIn.Placed(),
              (std::vector<std::string>{standIn.AreaDoubleClick(standIn.AreaCenter()),
                                        "properties-open 2"}));
}

INSTANTIATE_TEST_SUITE_P(Placement, CloseDuringARun,
                         testing::Values(CloseCase{"CloseButton", true}, CloseCase{"AltF4", false}),
                         [](const testing::TestParamInfo<CloseCase>& info) {
                             return info.param.name;
                         });

// F5 over Lumitel's own buttons: nothing is clicked; over "NG" the code
// stays, over Close the program stays.
TEST(Placement, OverLumitelItselfIsRefused) {
    LumitelSession lumitel = StartLumitel();
    const std::string code = MakeCode(lumitel, "1/2/3", 0x5001, "20,5", GenerateStandard);
    const std::string summary = lumitel.Text(1004);
    for (int button : {GenerateNg, 1007}) {
        SCOPED_TRACE(button);
        RECT place;
        GetWindowRect(lumitel.Item(button), &place);
        const POINT middle{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
        ASSERT_TRUE(PressF5(middle, lumitel.Dialog()));
        const std::optional<MessageBoxSeen> box = WaitForMessageBox(lumitel.Dialog(), 10000);
        ASSERT_TRUE(box);
        ExpectOutcome(*box,
                      "The mouse pointer is over Lumitel itself. Nothing was clicked: point at a "
                      "ProntoEdit button and press F5 again.",
                      "error");
        CloseMessageBox(box->window);
        Sleep(200);
        EXPECT_TRUE(lumitel.Running());
        EXPECT_EQ(lumitel.Text(CodeBox), code);
        EXPECT_EQ(lumitel.Text(1004), summary);
    }
}

// Another program holds the clipboard open: the copy cannot be checked, so
// nothing is clicked.
TEST(Placement, ClipboardThatCannotBeFilledTouchesNothing) {
    LumitelSession lumitel = StartLumitel("Deadline=600");
    StandIn standIn;
    MakeCode(lumitel, "1/2/3", 0x5001, "20,5", GenerateStandard);
    ASSERT_TRUE(SetClipboardText("what the clipboard held before"));
    ASSERT_TRUE(OpenClipboard(nullptr));
    const std::optional<MessageBoxSeen> box = PlaceOverArea(lumitel, standIn);
    CloseClipboard();
    ASSERT_TRUE(box);
    ExpectOutcome(*box,
                  "The code could not be put on the clipboard. Nothing was clicked; please try "
                  "again.",
                  "error");
    ASSERT_TRUE(standIn.Settle());
    EXPECT_EQ(standIn.Placed(), std::vector<std::string>{}) << "no double-click, no click";
    EXPECT_EQ(ClipboardText(), "what the clipboard held before");
    CloseMessageBox(box->window);
}

// ------------------------------------------------------------ figures

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The stand-in's delays in the slow runs, and what of them lies on a run's
// way: each window's delay, each window's children, each "Delete" click.
constexpr int SlowProperties = 400, SlowChildren = 100, SlowDelete = 200, SlowAddIr = 400,
              SlowDefine = 200, SlowPaste = 200;

// Runs from WM_PLACE_CODE (posted as the hook posts it) to the "Code set!"
// box on the screen, into the quick stand-in and into a slow one (less its
// own delays), and the longest the dialog took to answer meanwhile.
TEST(Timing, SuccessfulRuns) {
    const int runs = Placement().timingRuns;
    if (runs == 0) GTEST_SKIP() << "no --timing-runs";
    double longestAnswer = 0;
    for (const bool slow : {false, true}) {
        LumitelSession lumitel = StartLumitel();
        std::vector<std::string> options;
        if (slow) {
            options = {"--properties-delay", std::to_string(SlowProperties),
                       "--children-delay",   std::to_string(SlowChildren),
                       "--delete-delay",     std::to_string(SlowDelete),
                       "--add-ir-delay",     std::to_string(SlowAddIr),
                       "--define-delay",     std::to_string(SlowDefine),
                       "--paste-delay",      std::to_string(SlowPaste)};
        }
        StandIn standIn(options);
        MakeCode(lumitel, "1/2/3", 0x5001, "20,5", GenerateStandard);
        const POINT area = standIn.AreaCenter();
        ASSERT_TRUE(RunUnixCommand("xdotool mousemove " + std::to_string(area.x) + " " +
                                   std::to_string(area.y)));
        std::vector<double> totals, beyond;
        for (int run = 1; run <= runs; ++run) {
            const std::size_t first = standIn.Events().size();
            AnswerWatch watch(lumitel.Dialog());
            Sleep(60);  // the watch under way
            const double posted = NowMs();
            PostMessageA(lumitel.Dialog(), WM_PLACE_CODE, 0, 0);
            HWND box = nullptr;
            while ((box = FindMessageBox(lumitel.Dialog())) == nullptr &&
                   NowMs() - posted < 15000) {
                Sleep(1);
            }
            const double total = NowMs() - posted;
            watch.Stop();
            ASSERT_NE(box, nullptr);
            ASSERT_EQ(WindowText(GetDlgItem(box, MessageBoxText)), "Code set!");
            ASSERT_TRUE(standIn.WaitFor("properties-ok", run));
            ASSERT_TRUE(standIn.Settle());
            const std::vector<Event> all = standIn.Events();
            const auto deletes =
                std::count_if(all.begin() + static_cast<std::ptrdiff_t>(first), all.end(),
                              [](const Event& e) { return e.text.starts_with("delete-click"); });
            const double delays = slow ? SlowProperties + 3 * SlowChildren +
                                             static_cast<double>(deletes) * SlowDelete + SlowAddIr +
                                             SlowDefine + SlowPaste
                                       : 0;
            totals.push_back(total);
            beyond.push_back(total - delays);
            longestAnswer = std::max(longestAnswer, watch.LongestMs());
            std::printf(
                "run %d (%s stand-in): %.1f ms, its delays %.0f ms (%d Delete clicks), beyond "
                "them %.1f ms; longest answer of the dialog %.1f ms\n",
                run, slow ? "slow" : "quick", total, delays, static_cast<int>(deletes),
                total - delays, watch.LongestMs());
            CloseMessageBox(box);
        }
        if (slow) {
            std::printf(
                "placement: slow stand-in, %d runs, median %.1f ms; beyond its delays median "
                "%.1f ms, max %.1f ms\n",
                runs, Median(totals), Median(beyond),
                *std::max_element(beyond.begin(), beyond.end()));
        } else {
            std::printf("placement: quick stand-in, %d runs, median %.1f ms, max %.1f ms\n", runs,
                        Median(totals), *std::max_element(totals.begin(), totals.end()));
        }
    }
    std::printf("placement: longest answer of the dialog during a run %.1f ms\n", longestAnswer);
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
