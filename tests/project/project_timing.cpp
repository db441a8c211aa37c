// Timing of the project list under Wine (Timing.*, run by
// tests/bench/project_bench.sh): a 20,000-address export dropped onto the
// dialog until the list shows its rows, the dialog's slowest answer
// meanwhile, and the time from the placement's last step to the next row's
// code in the code box.

#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "framework/wide_text.h"
#include "tests/common/control_ids.h"
#include "tests/placement/placement_harness.h"
#include "tests/project/project_harness.h"

namespace {

constexpr int Addresses = 20000;

// Every fourth address is a dimmer, which needs values and is skipped; the
// others are switches and blinds, two rows each.
constexpr int ExpectedRows = (Addresses - Addresses / 4) * 2;

// A main number spans 8 * 256 = 2,048 addresses, so 20,000 of them fill mains 0 to 8 and end at
// 9/6/31 (18,432 + 6 * 256 + 32). The three loops all test the running count, so no heading row
// follows the last address.
std::string LargeExport() {
    std::ostringstream text;
    text << "\"Group name\";\"Address\";\"Central\";\"Unfiltered\";\"Description\";"
            "\"DatapointType\";\"Security\"\r\n";
    // Closes the address field, passes three empty fields and opens the quotes of DatapointType. A
    // heading row closes them again at once, which leaves its type empty.
    const char* const tail = "\";\"\";\"\";\"\";\"";
    int written = 0;
    for (int main = 0; main < 32 && written < Addresses; ++main) {
        text << "\"Floor " << main << "\";\"" << main << "/-/-" << tail << "\";\"Auto\"\r\n";
        for (int middle = 0; middle < 8 && written < Addresses; ++middle) {
            text << "\"Room " << main * 8 + middle << "\";\"" << main << "/" << middle << "/-"
                 << tail << "\";\"Auto\"\r\n";
            for (int sub = 0; sub < 256 && written < Addresses; ++sub, ++written) {
                // Of indexes 0 to 3, the first two get DPST-1-1, 2 gets DPST-1-8 and 3 gets
                // DPST-5-1. ExpectedRows leaves out that last quarter: 20,000 - 5,000 = 15,000
                // addresses, 30,000 rows. The two must change together.
                const char* type = written % 4 == 3   ? "DPST-5-1"
                                   : written % 4 == 2 ? "DPST-1-8"
                                                      : "DPST-1-1";
                text << "\"Light " << written << "\";\"" << main << "/" << middle << "/" << sub
                     << tail << type << "\";\"Auto\"\r\n";
            }
        }
    }
    return text.str();
}

// Sorts its own copy, so the caller keeps the order of the runs. With an even count it takes the
// upper middle value: 10, 20, 30, 40 gives 30.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

TEST(Timing, OpeningALargeExportAndTheNextRow) {
    if (Project().timingRuns <= 0) GTEST_SKIP() << "no --timing-runs";
    const std::string file = NewFolder("timing") + "\\house-20000.csv";
    const std::string text = LargeExport();
    HANDLE handle = CreateFileW(ExtendedLengthPath(WideFromUtf8(file)).c_str(), GENERIC_WRITE, 0,
                                nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    // The handle was opened with share mode 0, so nobody else can open the file until it is closed
    // here.
    CloseHandle(handle);

    std::vector<double> opens, answers, nexts, boxes;
    for (int run = 1; run <= Project().timingRuns; ++run) {
        StartOptions options;
        options.keyLibrary = Placement().keyLibrary;
        LumitelSession lumitel(options);
        AnswerWatch watch(lumitel.Dialog(), 5);
        const double dropped = NowMs();
        ASSERT_TRUE(DropFile(lumitel.Dialog(), lumitel.ProcessId(), file));
        HWND window = nullptr;
        // Each poll looks the window up again, and the last handle found serves the rest of the
        // run. Asking for the exact count keeps a half-filled list from ending the wait.
        ASSERT_TRUE(WaitUntil(
            [&] {
                window = FindProjectList(lumitel);
                return window != nullptr && SendMessageW(GetDlgItem(window, IDC_PROJECT_LIST),
                                                         LVM_GETITEMCOUNT, 0, 0) == ExpectedRows;
            },
            60000));
        // Taken before the pause, so the 300 ms count towards the watched answers but not towards
        // the opening time.
        const double shown = NowMs();
        // On through the list's activation and its first paint.
        Sleep(300);
        watch.Stop();
        opens.push_back(shown - dropped);
        answers.push_back(watch.LongestMs());
        std::printf(
            "run %d: open %d addresses, %d rows: %.0f ms until the list shows; the "
            "dialog's longest answer meanwhile %.0f ms (%d asked)\n",
            run, Addresses, ExpectedRows, shown - dropped, watch.LongestMs(), watch.Asked());

        // "Code set!" for row 0; row 1's code is made before the box shows.
        StandIn standIn;
        RemoteList list(GetDlgItem(window, IDC_PROJECT_LIST), lumitel.ProcessId());
        const std::string secondName = list.Text(1, 1);
        ASSERT_TRUE(PressKeysIn(window, "Down"));
        ASSERT_TRUE(WaitUntil([&] { return !lumitel.Text(CodeBox).empty(); }));
        // The next row counts as ready once the box differs from this text, so the two rows need
        // different codes.
        const std::string first = lumitel.Text(CodeBox);
        ASSERT_TRUE(PressF5(standIn.AreaCenter(), standIn.Main()));
        // Zero stands for "not seen yet"; each time is taken once, on the first pass that sees its
        // event.
        double added = 0, ready = 0, box = 0;
        HWND boxWindow = nullptr;
        const double deadline = NowMs() + 15000;
        while (NowMs() < deadline && (added == 0 || ready == 0 || box == 0)) {
            if (added == 0 && standIn.Count("add-ir-ok") > 0) added = NowMs();
            if (ready == 0 && lumitel.Text(CodeBox) != first) ready = NowMs();
            if (box == 0 && (boxWindow = FindMessageBox(lumitel.Dialog())) != nullptr)
                box = NowMs();
            Sleep(1);
        }
        ASSERT_GT(added, 0) << "Add IR was never confirmed";
        ASSERT_GT(ready, 0) << "the next row's code never came";
        ASSERT_GT(box, 0) << "no message box";
        EXPECT_EQ(list.Selected(), std::vector<int>{1});
        EXPECT_EQ(list.Text(1, 1), secondName);
        nexts.push_back(ready - added);
        // With the message box seen at 5,020 ms and the new code at 5,010 ms this stores -10.
        boxes.push_back(ready - box);
        std::printf(
            "run %d: next row's code ready %.0f ms after \"Code set!\" showed (negative: before "
            "it), %.0f ms after \"Add IR\" took the code\n",
            run, ready - box, ready - added);
        CloseMessageBox(boxWindow);
    }
    // Taking the largest element needs at least one run, which the skip at the top of the test
    // guarantees.
    std::printf(
        "project: open %d addresses median %.0f ms, worst %.0f ms (goal <= 1000); longest answer "
        "meanwhile %.0f ms (goal <= 100); \"Code set!\" to the next row's code median %.0f ms, "
        "worst %.0f ms (goal <= 50; negative: ready before the box shows); from \"Add IR\" "
        "taking the code, the run's own wait for it to close included, median %.0f ms\n",
        Addresses, Median(opens), *std::max_element(opens.begin(), opens.end()),
        *std::max_element(answers.begin(), answers.end()), Median(boxes),
        *std::max_element(boxes.begin(), boxes.end()), Median(nexts));
    // The goals are told, not asserted: a loaded machine slows Wine down.
    const bool met = Median(opens) <= 1000 &&
                     *std::max_element(answers.begin(), answers.end()) <= 100 &&
                     *std::max_element(boxes.begin(), boxes.end()) <= 50;
    std::printf("project: goals %s\n", met ? "met" : "MISSED");
}

}  // namespace
