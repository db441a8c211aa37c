// Times programs from their start to their visible dialog, in turns, and
// closes each again. Prints the median and the fastest run of each.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/common/unix_command.h"
#include "tests/common/window_search.h"

namespace {

// Milliseconds from CreateProcess to a visible dialog; negative on failure.
double TimeOneStart(const std::string& program) {
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    // Quoted, so that a path with spaces stays one argument.
    std::string commandLine = "\"" + program + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Read just before CreateProcess, so the cost of creating the process counts as start-up.
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return -1;
    }
    // Stays negative when the loop ends without a dialog, which main takes as failure.
    double elapsed = -1;
    for (;;) {
        // "#32770" is the system's window class for dialogs. The process id keeps other programs'
        // dialogs out.
        HWND dialog = FindTopWindow([&](HWND window) {
            return ProcessOf(window) == process.dwProcessId && IsWindowVisible(window) &&
                   ClassOf(window) == "#32770";
        });
        if (dialog != nullptr) PostMessageA(dialog, WM_CLOSE, 0, 0);
        QueryPerformanceCounter(&now);
        const double milliseconds =
            1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) / frequency.QuadPart;
        if (dialog != nullptr) {
            elapsed = milliseconds;
            break;
        }
        // Gives up after 20 seconds, or at once when the process has ended without showing a
        // dialog.
        if (milliseconds > 20000 || WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0)
            break;
        Sleep(1);
    }
    // The process must be gone before the next start is timed, or the two would compete for the
    // machine.
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s ROUNDS FLOOR_PROGRAM PROGRAM...\n", argv[0]);
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    std::vector<std::string> programs;
    for (int i = 2; i < argc; ++i) programs.push_back(WindowsPathOf(argv[i]));
    std::vector<std::vector<double>> times(programs.size());
    TimeOneStart(programs[0]);  // warm the file cache and the Wine server
    // One start of each program per round, so that a slow spell of the machine falls on all of
    // them rather than on one.
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < programs.size(); ++i) {
            const double time = TimeOneStart(programs[i]);
            if (time < 0) {
                std::fprintf(stderr, "no dialog from %s\n", programs[i].c_str());
                return 1;
            }
            times[i].push_back(time);
        }
    }
    std::vector<double> medians;
    for (std::size_t i = 0; i < programs.size(); ++i) {
        std::vector<double>& t = times[i];
        std::sort(t.begin(), t.end());
        // With an even number of starts this is the upper of the two middle values: of four, the
        // third smallest.
        medians.push_back(t[t.size() / 2]);
        // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the
        // whole name.
        const std::string name = programs[i].substr(programs[i].find_last_of('\\') + 1);
        std::printf("%-20s median %7.1f ms  fastest %7.1f ms  (%d starts)\n", name.c_str(),
                    medians[i], t.front(), rounds);
    }
    // Program 0 is the floor. Medians of 100 ms for it and 115 ms for another print 1.15; the goal
    // is only printed and does not affect the exit code.
    for (std::size_t i = 1; i < programs.size(); ++i) {
        std::printf("ratio to the floor: %.2f (goal: at most 1.20)\n", medians[i] / medians[0]);
    }
    return 0;
}
