#pragma once

// The harness of the F5 placement tests: the programs a placement goes into
// (the ProntoEdit stand-in and another program), read through what they
// record; the real Lumitel.exe started for a placement; the message box that
// ends a run; F5 pressed over a point with xdotool.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/examples.h"
#include "tests/common/lumitel_session.h"
#include "tests/common/unix_command.h"
#include "tests/common/window_search.h"

struct PlacementConfig {
    std::string keyLibrary;    // the real LumitelKey.dll
    std::string standIn;       // prontoedit_standin.exe
    std::string otherProgram;  // other_program.exe
    std::string screenshot;    // Screenshot.*: the picture to save (Unix path); empty: skipped
    int timingRuns = 0;        // Timing.*: how many runs to time; 0: skipped
};

PlacementConfig& Placement();

// Posted to a recording program, recorded as "key-down 87".
inline constexpr UINT VkBarrier = VK_F24;
inline constexpr char ApplicationTitle[] = "Lumitel";

// The pauses of a run with Pacing=fixed, as the tests account for them.
inline constexpr double PropertiesDelayMs = 1000, DeleteIntervalMs = 100, PollIntervalMs = 500,
                        FinalDelayMs = 100;

// Milliseconds on the clock that every process of the Wine session shares.
double NowMs();

// A new file name in the temporary folder, for a record.
std::string TempFile(const std::string& stem);

struct Event {
    long long ms;
    std::string text;
};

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
        const DWORD processId = m_process.dwProcessId;
        m_main = FindTopWindow([&](HWND window) {
            return ProcessOf(window) == processId && ClassOf(window) == mainClass;
        });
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
                                       bool disables, const std::string& code);

// The steps up to and including the first that begins with `last`.
std::vector<std::string> UpTo(std::vector<std::string> steps, const std::string& last);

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

// The message box that `owner` owns, shown; null without one.
HWND FindMessageBox(HWND owner);

std::optional<MessageBoxSeen> WaitForMessageBox(HWND owner, DWORD milliseconds);

void CloseMessageBox(HWND box);

// The box that ends every run: MB_OK, system-modal, owned by the main dialog
// and captioned with the application title.
void ExpectOutcome(const MessageBoxSeen& box, const std::string& text, const std::string& icon);

// A run that set the code: its box, and every step of a full placement from
// a double-click at the centre of the button area. The paste may come late
// (the clipboard asks our process), never lost.
void ExpectCodeSet(const MessageBoxSeen& box, const StandIn& standIn, int codes, int deletes,
                   bool disables, const std::string& code);

// ------------------------------------------------------------ the user's side

// `placement`: the keys of a [Placement] section in LUMITEL.INI; none:
// no settings file.
LumitelSession StartLumitel(const std::string& placement = "");

inline constexpr char Fixed[] = "Pacing=fixed";

// Asks the dialog every 50 ms (or as often as asked), from a thread of its
// own, and keeps the longest wait for an answer.
class AnswerWatch {
public:
    explicit AnswerWatch(HWND dialog, DWORD intervalMs = 50)
        : m_thread([this, dialog, intervalMs] {
              while (!m_stop) {
                  const double asked = NowMs();
                  DWORD_PTR result = 0;
                  if (!SendMessageTimeoutA(dialog, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result)) {
                      m_unanswered = true;
                  }
                  const double waited = NowMs() - asked;
                  if (waited > m_longest) m_longest = waited;
                  ++m_asked;
                  Sleep(intervalMs);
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

// Ticks the repetition when asked, types the inputs, presses a generate
// button; the code box's text.
std::string MakeCode(const LumitelSession& lumitel, const ExampleTelegram& telegram, int button,
                     bool repetition = false);

// The pointer to `point`, the keyboard focus to the top-level window
// `focus` (where the user works), and F5, as the user presses it.
bool PressF5(POINT point, HWND focus);

// One placement over the stand-in's button area: F5, and the box that ends
// the run. Waits for the box, however long the run takes.
std::optional<MessageBoxSeen> PlaceOverArea(const LumitelSession& lumitel, const StandIn& standIn,
                                            DWORD milliseconds = 15000);

// CR LF and every byte above 0x7F, as a user may leave in the code box.
std::string EditedCode();
