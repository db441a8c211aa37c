// Drives the ProntoEdit stand-in from another process the way the F5
// placement does (posted clicks, window searches by title and class, a paste
// through the clipboard) and checks what it records and which windows and
// controls each misbehaviour option leaves out.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/hex.h"
#include "tests/common/test_window.h"
#include "tests/common/window_search.h"

namespace {

using Clock = std::chrono::steady_clock;

// These ids also appear as text elsewhere: a click on the first is recorded as "click-1004", and
// options such as "--no-1276" name the control they leave out. A changed number needs the expected
// events and the AbsenceTest table changed with it.
constexpr int kIdRc56Control = 1004;
constexpr int kIdSecondControl = 1005;
constexpr int kIdCodeEdit = 1276;

// Handles the messages of our own clipboard window while waiting: the
// pasting process may ask the clipboard owner to answer.
void Pump(int ms) {
    // The loop body comes before the deadline check, so even a wait of 0 ms handles the waiting
    // messages once.
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    do {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        // Sleeps until a message arrives or 5 ms pass, which keeps the loop from spinning and lets
        // it overrun its end by only a short step. Messages sent by other processes wake it too,
        // and PeekMessageA then delivers them.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    } while (Clock::now() < end);
}

// The condition is tested before the clock, so one that already holds costs no wait, and it gets a
// last test after the final pause. Callers often assign a handle or text inside the condition;
// that variable keeps the value of the last test, also after a timeout.
template <typename Condition>
bool WaitUntil(Condition condition, int timeoutMs) {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (Clock::now() >= end) return false;
        Pump(10);
    }
    return true;
}

// Reads at most 255 characters. The zeroed buffer gives an empty text when the window has no title
// or the call fails.
std::string TextOf(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The stand-in process with its record file; ended with the test.
class StandIn {
public:
    // The record path is fixed, so only one StandIn may exist at a time. Failures are added
    // without ending the test, because gtest's ASSERT macros cannot be used in a constructor;
    // m_area then stays all zero and the test's own checks follow.
    explicit StandIn(const std::vector<std::string>& options = {}) {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        m_recordPath = std::string(temp) + "prontoedit_standin_test.txt";
        // A record left by an earlier run would already hold an "area " event, and the wait below
        // would end before the new process is ready.
        DeleteFileA(m_recordPath.c_str());

        char self[MAX_PATH];
        GetModuleFileNameA(nullptr, self, MAX_PATH);
        std::string program = self;
        // Keeps the folder with its separator: "C:\out\tests.exe" becomes "C:\out\" before the
        // name is added. With no separator, npos + 1 wraps to 0 and the bare program name remains.
        program = program.substr(0, program.find_last_of("\\/") + 1) + "prontoedit_standin.exe";
        std::string commandLine = "\"" + program + "\" --lifetime 60";
        for (const std::string& option : options) {
            // The quotes keep an option with spaces, such as a window title, together as one
            // argument. Empty options are dropped, so the table of AbsenceTest can hold an entry
            // that adds nothing.
            if (!option.empty()) commandLine += " \"" + option + "\"";
        }
        commandLine += " \"" + m_recordPath + "\"";

        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                            nullptr, nullptr, &startup, &m_process)) {
            ADD_FAILURE() << "cannot start " << program;
            return;
        }
        std::string area;
        if (!WaitUntil([&] { return !(area = Find("area ")).empty(); }, 10000)) {
            ADD_FAILURE() << "the stand-in did not start";
            return;
        }
        // Skips the five characters of "area ": from "area 10 20 110 220" come left 10, top 20,
        // right 110 and bottom 220. They are used as screen coordinates, since DoubleClickAt hands
        // the centre to WindowFromPoint.
        std::istringstream(area.substr(5)) >> m_area.left >> m_area.top >> m_area.right >>
            m_area.bottom;
    }

    ~StandIn() {
        if (m_process.hProcess) {
            // TerminateProcess returns before the process is gone. The wait lets its windows
            // disappear, so that the next test's searches by title do not find them, and lets its
            // record file be closed before it is deleted.
            TerminateProcess(m_process.hProcess, 0);
            WaitForSingleObject(m_process.hProcess, 5000);
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
        }
        DeleteFileA(m_recordPath.c_str());
    }

    // The events recorded so far, without their times.
    std::vector<std::string> Events() const {
        // Reads the whole file anew at each call, so polling sees new events. "125 delete-click 1"
        // becomes "delete-click 1"; a line without a space is kept whole. A file that does not
        // exist yet gives an empty list, which the waits simply take as "not yet".
        std::vector<std::string> events;
        std::ifstream file(m_recordPath, std::ios::binary);
        std::string line;
        while (std::getline(file, line)) events.push_back(line.substr(line.find(' ') + 1));
        return events;
    }

    // The events that begin with `prefix`.
    std::vector<std::string> FindAll(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& event : Events()) {
            // This compares beginnings, not words: "delete-click 1" also matches "delete-click
            // 10". Where that matters, the prefix should end in a space, as "paste " does.
            if (event.starts_with(prefix)) found.push_back(event);
        }
        return found;
    }

    // The first event that begins with `prefix`, or an empty text.
    std::string Find(const std::string& prefix) const {
        std::vector<std::string> found = FindAll(prefix);
        return found.empty() ? std::string() : found.front();
    }

    bool WaitFor(const std::string& prefix, int timeoutMs = 3000) const {
        return WaitUntil([&] { return !Find(prefix).empty(); }, timeoutMs);
    }

    // The time of the first event that begins with `prefix`, in ms.
    long long TimeOf(const std::string& prefix) const {
        std::ifstream file(m_recordPath, std::ios::binary);
        std::string line;
        while (std::getline(file, line)) {
            // std::stoll stops at the space after the number, so "1520 set-ir" gives 1520. Callers
            // that subtract two times first wait for both events, so that the -1 for a missing
            // event does not enter the result.
            if (line.substr(line.find(' ') + 1).starts_with(prefix)) return std::stoll(line);
        }
        return -1;
    }

    POINT AreaCenter() const {
        return {(m_area.left + m_area.right) / 2, (m_area.top + m_area.bottom) / 2};
    }

private:
    std::string m_recordPath;
    PROCESS_INFORMATION m_process{};
    RECT m_area{};
};

// What the placement calls a click: no pause, no point, no key flags.
void Click(HWND control) {
    PostMessageA(control, WM_LBUTTONDOWN, 0, 0);
    PostMessageA(control, WM_LBUTTONUP, 0, 0);
}

// The placement's double-click on whatever lies under a screen point.
void DoubleClickAt(POINT point) {
    HWND target = WindowFromPoint(point);
    ScreenToClient(target, &point);
    // Each coordinate is packed into 16 bits. A point above the client area survives this: -20
    // becomes 0xFFEC, which reads as -20 again when taken as a signed 16-bit value. The title bar
    // test depends on it.
    LPARAM where = MAKELPARAM(point.x & 0xFFFF, point.y & 0xFFFF);
    // The order is the one Windows itself produces for a double-click: the second press arrives as
    // WM_LBUTTONDBLCLK in place of a second WM_LBUTTONDOWN.
    PostMessageA(target, WM_LBUTTONDOWN, 0, where);
    PostMessageA(target, WM_LBUTTONUP, 0, where);
    PostMessageA(target, WM_LBUTTONDBLCLK, 0, where);
    PostMessageA(target, WM_LBUTTONUP, 0, where);
}

// Carries the wanted text into the EnumWindows callback and the result out of it. EnumWindows
// returns only when the enumeration is over, so the struct can live on the caller's stack.
struct TitleSearch {
    const char* part;
    HWND found;
};

BOOL CALLBACK SearchTitle(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<TitleSearch*>(lParam);
    char title[256] = {};
    GetWindowTextA(window, title, sizeof title);
    // strstr respects case, unlike FindWindowA, which WaitForDialog uses. Returning TRUE goes on
    // to the next window; the FALSE below ends the search at the first match.
    if (!std::strstr(title, search->part)) return TRUE;
    search->found = window;
    return FALSE;
}

// The first top-level window whose title holds `part`, as the placement
// searches for "Button Properties" (its 256-byte title buffer included).
HWND FindTitleContaining(const char* part) {
    TitleSearch search{part, nullptr};
    EnumWindows(SearchTitle, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Compares the whole title, among the top-level windows of all processes. A dialog that does not
// come costs the full timeout and gives null, which the "never comes" tests rely on.
HWND WaitForDialog(const char* title, int timeoutMs = 2000) {
    HWND found = nullptr;
    WaitUntil([&] { return (found = FindWindowA("#32770", title)) != nullptr; }, timeoutMs);
    return found;
}

// Puts `text` on the clipboard the way Lumitel does: WM_COPY from an edit.
class ClipboardSource {
public:
    explicit ClipboardSource(const std::string& text) {
        // The edit is multiline so that it takes text with line breaks. All messages to it are
        // sent, not posted, so the copy has been made when the constructor returns. The object
        // should outlive the paste, with Pump running meanwhile.
        m_edit = CreateWindowExA(0, "EDIT", "", ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 100, 20,
                                 nullptr, nullptr, ThisProgram(), nullptr);
        SetWindowTextA(m_edit, text.c_str());
        SendMessageA(m_edit, EM_SETSEL, 0, -1);
        SendMessageA(m_edit, WM_COPY, 0, 0);
    }
    ~ClipboardSource() { DestroyWindow(m_edit); }

private:
    HWND m_edit;
};

// CR LF and every byte above 0x7F: the paste must keep them all.
std::string AwkwardText() {
    std::string text = "0000 006D 0022 0000\r\n";
    // The counter is an int because an unsigned char could never exceed 0xFF and the loop would
    // not end. It adds 128 bytes and no zero byte, which would cut the text short at c_str().
    for (int byte = 0x80; byte <= 0xFF; ++byte) text += static_cast<char>(byte);
    // The space after \xB0 also ends the hex escape; without it the "e" of "end" would be read as
    // another digit. The trailing space shows whether the end of the text is trimmed.
    return text + "\r\n\xB0 end ";
}

// The windows of one button, found as the placement finds them.
struct Properties {
    // A handle stays null when its window was not found, so each test asserts the ones it needs.
    // The two buttons are children of `page`, not of `window`.
    HWND window = nullptr;
    HWND page = nullptr;
    HWND setIr = nullptr;
    HWND deleteButton = nullptr;
};

Properties OpenProperties(const StandIn& standIn) {
    // Counted before the double-click so that a second opening is not mistaken for the first: with
    // one event already recorded, the wait at the end needs two.
    std::size_t opened = standIn.FindAll("properties-open").size();
    DoubleClickAt(standIn.AreaCenter());
    // Its children are looked for the moment the title is seen: the stand-in
    // must never show a window by its title before it is complete.
    Properties properties;
    WaitUntil([&] { return (properties.window = FindTitleContaining("Button Properties")); }, 2000);
    // A null parent would search the top-level windows instead.
    if (properties.window) {
        properties.page = FindWindowExA(properties.window, nullptr, "#32770", "");
    }
    if (properties.page) {
        // FindWindowExA looks only at direct children, so the buttons must be searched for in the
        // page.
        properties.setIr = FindWindowExA(properties.page, nullptr, "Button", "Set IR");
        properties.deleteButton = FindWindowExA(properties.page, nullptr, "Button", "Delete");
    }
    // The title can be seen before the event is written, hence the wait. EXPECT is used because
    // ASSERT cannot leave a function that returns a value.
    EXPECT_TRUE(
        WaitUntil([&] { return standIn.FindAll("properties-open").size() > opened; }, 1000));
    return properties;
}

// Clicks "Delete" while it is enabled, 100 ms apart, at most `bound` times.
int ClickDeleteUntilDisabled(HWND deleteButton, int bound) {
    int clicks = 0;
    while (IsWindowEnabled(deleteButton) && clicks < bound) {
        Click(deleteButton);
        ++clicks;
        Pump(100);
    }
    return clicks;
}

TEST(ProntoEditStandIn, TakesAPlacementAndRecordsEachStep) {
    StandIn standIn({"--ir-codes", "3"});
    const std::string code = AwkwardText();
    ClipboardSource clipboard(code);

    Properties properties = OpenProperties(standIn);
    ASSERT_TRUE(properties.window);
    EXPECT_EQ(TextOf(properties.window), "Button Properties");
    ASSERT_TRUE(properties.page);
    EXPECT_EQ(GetParent(properties.page), properties.window);
    ASSERT_TRUE(properties.setIr);
    ASSERT_TRUE(properties.deleteButton);
    EXPECT_EQ(ClassOf(properties.deleteButton), "Button");
    HWND propertiesOk = GetDlgItem(properties.window, IDOK);
    ASSERT_TRUE(propertiesOk);

    EXPECT_EQ(ClickDeleteUntilDisabled(properties.deleteButton, 20), 3);
    Click(properties.setIr);

    HWND addIr = WaitForDialog("Add IR");
    ASSERT_TRUE(addIr);
    // For a top-level popup GetParent returns the owner. FindWindowA finds only top-level windows,
    // so the two together show what the message says.
    EXPECT_EQ(GetParent(addIr), properties.window) << "owned, not a child";
    for (int id : {kIdRc56Control, kIdSecondControl, kIdCodeEdit, IDOK}) {
        EXPECT_TRUE(GetDlgItem(addIr, id)) << id;
    }
    EXPECT_EQ(ClassOf(GetDlgItem(addIr, kIdCodeEdit)), "Edit");
    Click(GetDlgItem(addIr, kIdRc56Control));
    HWND define = WaitForDialog("Define RC5/6 Code");
    ASSERT_TRUE(define);
    Click(GetDlgItem(define, IDOK));

    // The placement's last steps, posted at once, as it posts them.
    HWND edit = GetDlgItem(addIr, kIdCodeEdit);
    Click(GetDlgItem(addIr, kIdSecondControl));
    PostMessageA(edit, EM_SETSEL, 0, -1);
    PostMessageA(edit, WM_PASTE, 0, 0);
    Click(GetDlgItem(addIr, IDOK));
    Click(propertiesOk);
    // This is the last event of the sequence, so the record is complete when it is compared as a
    // whole below.
    ASSERT_TRUE(standIn.WaitFor("properties-ok", 8000));

    POINT center = standIn.AreaCenter();
    HWND area = WindowFromPoint(center);
    ScreenToClient(area, &center);
    // Comparing the full list tests the order and also that nothing extra, such as a fourth delete
    // click, was recorded. The area's position is not known beforehand, so its line is copied from
    // the record and only its place in the list is tested.
    std::vector<std::string> expected = {
        "area " + standIn.Find("area ").substr(5),
        "dblclk area " + std::to_string(center.x) + " " + std::to_string(center.y),
        "properties-open 3",
        "delete-click 1",
        "delete-click 2",
        "delete-click 3",
        "delete-disabled",
        "set-ir",
        "add-ir-open",
        "click-1004",
        "define-open",
        "define-ok",
        "click-1005",
        "paste " + Hex(code),
        "add-ir-ok " + Hex(code),
        "properties-ok",
    };
    EXPECT_EQ(standIn.Events(), expected);
    EXPECT_TRUE(WaitUntil([] { return !FindTitleContaining("Button Properties"); }, 1000));
    EXPECT_FALSE(FindWindowA("#32770", "Add IR"));
    EXPECT_FALSE(FindWindowA("#32770", "Define RC5/6 Code"));

    // The button now holds the one code just set.
    Properties again = OpenProperties(standIn);
    // Three deletes brought the count from 3 to 0 and the paste brought it to 1. back() picks the
    // latest opening, since the first one still reads "properties-open 3".
    EXPECT_EQ(standIn.FindAll("properties-open").back(), "properties-open 1");
    EXPECT_TRUE(IsWindowEnabled(again.deleteButton));
}

TEST(ProntoEditStandIn, RecordsADoubleClickElsewhereAndOpensNothing) {
    StandIn standIn;
    HWND main = GetParent(WindowFromPoint(standIn.AreaCenter()));
    RECT frame;
    GetWindowRect(main, &frame);
    // On the title bar: the client point lies above the client area.
    DoubleClickAt({frame.left + 40, frame.top + 8});
    ASSERT_TRUE(standIn.WaitFor("dblclk main "));
    // "dblclk main " is 12 characters long; the client coordinates follow it.
    std::istringstream point(standIn.Find("dblclk main ").substr(12));
    int x = 0, y = 0;
    point >> x >> y;
    EXPECT_GT(x, 0);
    EXPECT_LT(y, 0);
    Pump(300);
    EXPECT_FALSE(FindTitleContaining("Button Properties"));
    EXPECT_TRUE(standIn.Find("properties-open").empty());
}

TEST(ProntoEditStandIn, DeleteDisablesAfterTheStoredCodes) {
    for (int codes : {0, 1, 5}) {
        // Each pass has its own process and record, both ended before the next pass starts, so
        // click numbers begin at 1 again.
        StandIn standIn({"--ir-codes", std::to_string(codes)});
        Properties properties = OpenProperties(standIn);
        ASSERT_TRUE(properties.deleteButton);
        EXPECT_EQ(ClickDeleteUntilDisabled(properties.deleteButton, 20), codes);
        // With 5 codes the clicks are numbered 1 to 5 and "delete-click 6" must be missing; with 0
        // the button is disabled at once and not even "delete-click 1" may appear.
        EXPECT_EQ(standIn.Find("delete-click " + std::to_string(codes + 1)), "");
    }
}

TEST(ProntoEditStandIn, DeleteDisabledFromTheStartTakesNoClick) {
    StandIn standIn({"--delete-disabled", "--ir-codes", "3"});
    Properties properties = OpenProperties(standIn);
    ASSERT_TRUE(properties.deleteButton);
    EXPECT_FALSE(IsWindowEnabled(properties.deleteButton));
    // PostMessageA does not look at the enabled state, so the click is queued all the same. The
    // later click on "Set IR" serves as a marker: once "add-ir-open" is recorded, the earlier
    // click has had its turn.
    Click(properties.deleteButton);
    Click(properties.setIr);
    ASSERT_TRUE(standIn.WaitFor("add-ir-open"));
    EXPECT_EQ(standIn.Find("delete-click"), "");
}

TEST(ProntoEditStandIn, DeleteThatStaysEnabledTakesEveryClick) {
    StandIn standIn({"--delete-stays-enabled", "--ir-codes", "2"});
    Properties properties = OpenProperties(standIn);
    ASSERT_TRUE(properties.deleteButton);
    EXPECT_EQ(ClickDeleteUntilDisabled(properties.deleteButton, 6), 6);
    EXPECT_TRUE(standIn.WaitFor("delete-click 6"));
    EXPECT_EQ(standIn.Find("delete-disabled"), "");
}

TEST(ProntoEditStandIn, AddIrComesAfterItsDelay) {
    StandIn standIn({"--add-ir-delay", "3000"});
    Properties properties = OpenProperties(standIn);
    ASSERT_TRUE(properties.setIr);
    Click(properties.setIr);
    ASSERT_TRUE(standIn.WaitFor("set-ir"));
    auto clicked = Clock::now();
    EXPECT_FALSE(FindWindowA("#32770", "Add IR"));
    ASSERT_TRUE(WaitForDialog("Add IR", 5000));
    auto late = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - clicked);
    EXPECT_GE(late.count(), 2900);
    EXPECT_LE(late.count(), 4000);
    ASSERT_TRUE(standIn.WaitFor("add-ir-open"));
    EXPECT_GE(standIn.TimeOf("add-ir-open") - standIn.TimeOf("set-ir"), 3000);
}

// A slow editor: "Button Properties" late, every window's children later
// than the window, a "Delete" that keeps its thread busy, a late paste.
TEST(ProntoEditStandIn, SlowModesComeLateButComplete) {
    StandIn standIn({"--properties-delay", "700", "--children-delay", "600", "--delete-delay",
                     "500", "--paste-delay", "400"});
    DoubleClickAt(standIn.AreaCenter());
    ASSERT_TRUE(standIn.WaitFor("dblclk area"));
    // 300 ms is well inside the 700 ms delay, so a window seen now would have come too early.
    Pump(300);
    EXPECT_FALSE(FindTitleContaining("Button Properties")) << "opened before its delay";
    HWND window = nullptr;
    ASSERT_TRUE(
        WaitUntil([&] { return (window = FindTitleContaining("Button Properties")); }, 2000));
    ASSERT_TRUE(standIn.WaitFor("properties-open"));
    EXPECT_GE(standIn.TimeOf("properties-open") - standIn.TimeOf("dblclk area"), 700);
    // These checks have to run within the 600 ms children delay, so nothing slow may be put
    // between the window's appearance and here.
    EXPECT_FALSE(FindWindowExA(window, nullptr, "#32770", "")) << "the page came with the window";
    EXPECT_FALSE(GetDlgItem(window, IDOK));
    HWND page = nullptr, deleteButton = nullptr, setIr = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            page = FindWindowExA(window, nullptr, "#32770", "");
            deleteButton = FindWindowExA(page, nullptr, "Button", "Delete");
            setIr = FindWindowExA(page, nullptr, "Button", "Set IR");
            // While `page` is null, the two button searches cover top-level windows instead.
            // Requiring `page` here discards such a round, and the next one searches again.
            return page && deleteButton && setIr;
        },
        2000));
    EXPECT_TRUE(GetDlgItem(window, IDOK));

    // Busy with the click: no answer until it has taken effect.
    Click(deleteButton);
    Pump(100);
    DWORD_PTR result = 0;
    // About 200 ms after the click the 500 ms delay is still running, so this 100 ms request gets
    // no answer. The second request allows 2000 ms and is answered once the thread is free, by
    // which time the click must be recorded.
    EXPECT_FALSE(SendMessageTimeoutA(deleteButton, WM_NULL, 0, 0, SMTO_BLOCK, 100, &result));
    EXPECT_TRUE(SendMessageTimeoutA(deleteButton, WM_NULL, 0, 0, SMTO_BLOCK, 2000, &result));
    EXPECT_EQ(standIn.Find("delete-click"), "delete-click 1");

    Click(setIr);
    HWND addIr = WaitForDialog("Add IR");
    ASSERT_TRUE(addIr);
    EXPECT_FALSE(GetDlgItem(addIr, kIdCodeEdit)) << "the code field came with the window";
    // Made one after the other; OK is the last.
    ASSERT_TRUE(WaitUntil([&] { return GetDlgItem(addIr, IDOK) != nullptr; }, 2000));
    HWND edit = GetDlgItem(addIr, kIdCodeEdit);
    EXPECT_TRUE(edit && GetDlgItem(addIr, kIdRc56Control) && GetDlgItem(addIr, kIdSecondControl));

    const ClipboardSource source("0000 006D late");
    PostMessageA(edit, EM_SETSEL, 0, -1);
    PostMessageA(edit, WM_PASTE, 0, 0);
    const auto posted = Clock::now();
    ASSERT_TRUE(standIn.WaitFor("paste ", 3000));
    // The clock starts after the paste was posted, so part of the 400 ms may already have passed;
    // 350 leaves room for that.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - posted).count(),
              350);
    EXPECT_EQ(standIn.Find("paste "), "paste " + Hex("0000 006D late"));
}

TEST(ProntoEditStandIn, AddIrThatNeverComes) {
    StandIn standIn({"--add-ir-never"});
    Properties properties = OpenProperties(standIn);
    ASSERT_TRUE(properties.setIr);
    Click(properties.setIr);
    ASSERT_TRUE(standIn.WaitFor("set-ir"));
    EXPECT_FALSE(WaitForDialog("Add IR", 1500));
    EXPECT_EQ(standIn.Find("add-ir-open"), "");
}

TEST(ProntoEditStandIn, DefineThatNeverComes) {
    StandIn standIn({"--define-never"});
    Properties properties = OpenProperties(standIn);
    ASSERT_TRUE(properties.setIr);
    Click(properties.setIr);
    HWND addIr = WaitForDialog("Add IR");
    ASSERT_TRUE(addIr);
    Click(GetDlgItem(addIr, kIdRc56Control));
    // Shows that the click arrived, so the missing dialog is due to the option and not to a lost
    // click.
    ASSERT_TRUE(standIn.WaitFor("click-1004"));
    EXPECT_FALSE(WaitForDialog("Define RC5/6 Code", 1500));
    EXPECT_EQ(standIn.Find("define-open"), "");
}

// Each option that takes a window or control away, and what must remain.
struct Absence {
    const char* option;
    const char* missing;
};

class AbsenceTest : public testing::TestWithParam<Absence> {};

TEST_P(AbsenceTest, LeavesOutExactlyWhatItNames) {
    const Absence& absence = GetParam();
    StandIn standIn({absence.option});
    const std::string missing = absence.missing;
    Properties properties = OpenProperties(standIn);
    ASSERT_TRUE(properties.window);
    // Comparing two truth values tests both directions: the control must be absent if it is the
    // one named, and present otherwise. With "--no-1005", a missing 1005 passes but a missing 1276
    // fails.
    EXPECT_EQ(GetDlgItem(properties.window, IDOK) == nullptr, missing == "properties-ok");
    EXPECT_EQ(properties.page == nullptr, missing == "page");
    if (missing == "page") {
        // Nothing of the page is left anywhere in the window.
        EXPECT_FALSE(FindWindowExA(properties.window, nullptr, "#32770", nullptr));
        EXPECT_FALSE(FindWindowExA(properties.window, nullptr, "Button", "Set IR"));
        EXPECT_FALSE(FindWindowExA(properties.window, nullptr, "Button", "Delete"));
        return;
    }
    EXPECT_EQ(properties.setIr == nullptr, missing == "set-ir");
    EXPECT_EQ(properties.deleteButton == nullptr, missing == "delete");
    // Without "Set IR" the later windows cannot be reached, so the test ends here; the same holds
    // below for control 1004. A missing "Delete" does not stop it.
    if (!properties.setIr) return;

    Click(properties.setIr);
    HWND addIr = WaitForDialog("Add IR");
    ASSERT_TRUE(addIr);
    EXPECT_EQ(GetDlgItem(addIr, kIdRc56Control) == nullptr, missing == "1004");
    EXPECT_EQ(GetDlgItem(addIr, kIdSecondControl) == nullptr, missing == "1005");
    EXPECT_EQ(GetDlgItem(addIr, kIdCodeEdit) == nullptr, missing == "1276");
    EXPECT_EQ(GetDlgItem(addIr, IDOK) == nullptr, missing == "add-ir-ok");
    if (!GetDlgItem(addIr, kIdRc56Control)) return;

    Click(GetDlgItem(addIr, kIdRc56Control));
    HWND define = WaitForDialog("Define RC5/6 Code");
    ASSERT_TRUE(define);
    EXPECT_EQ(GetDlgItem(define, IDOK) == nullptr, missing == "define-ok");
}

INSTANTIATE_TEST_SUITE_P(Options, AbsenceTest,
                         testing::Values(Absence{"", ""},  // nothing missing
                                         Absence{"--no-page", "page"},
                                         Absence{"--no-set-ir", "set-ir"},
                                         Absence{"--no-delete", "delete"},
                                         Absence{"--no-1004", "1004"}, Absence{"--no-1005", "1005"},
                                         Absence{"--no-1276", "1276"},
                                         Absence{"--no-properties-ok", "properties-ok"},
                                         Absence{"--no-add-ir-ok", "add-ir-ok"},
                                         Absence{"--no-define-ok", "define-ok"}));

TEST(ProntoEditStandIn, PropertiesTitleIsFoundOnlyAsTheSameWords) {
    struct Case {
        const char* title;
        bool found;
    };
    for (Case c : {Case{"Key 3 - Button Properties", true}, Case{"button properties", false}}) {
        StandIn standIn({"--properties-title", c.title});
        // OpenProperties would wait for the title in its exact case, which the second title does
        // not have, so the test clicks directly and waits for the event.
        DoubleClickAt(standIn.AreaCenter());
        ASSERT_TRUE(standIn.WaitFor("properties-open"));
        // Proves that the window exists, so a null from the next search can only come from the
        // title. FindWindowA compares the whole title and ignores case; FindTitleContaining
        // accepts a part but respects case, so "Key 3 - Button Properties" is found and "button
        // properties" is not.
        EXPECT_TRUE(FindWindowA("#32770", c.title)) << c.title;
        EXPECT_EQ(FindTitleContaining("Button Properties") != nullptr, c.found) << c.title;
    }
}

}  // namespace
