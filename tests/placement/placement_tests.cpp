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
#include <optional>
#include <string>
#include <vector>

#include "hook/lumitel_key.h"
#include "placement/placement_run.h"
#include "tests/common/control_ids.h"
#include "tests/common/examples.h"
#include "tests/common/flags.h"
#include "tests/common/hex.h"
#include "tests/placement/placement_harness.h"

namespace {

// ------------------------------------------------------------ success

struct SuccessCase {
    const char* name;
    std::vector<std::string> options;
    int codes = 2;    // stored in the button at the start
    int deletes = 2;  // clicks on "Delete" the run gives
    // False where the button does not change from enabled to disabled during the run, as when it
    // is disabled from the start and gets no click.
    bool disables = true;
    int button = GenerateStandard;  // 0: the code box is typed into instead
    bool repetition = false;
    // An empty string changes no setting; Fixed switches the timing check in the test body on.
    const char* settings = "";  // [Placement] keys
};

// Empty on purpose: TEST_P takes its suite name from a class, and INSTANTIATE_TEST_SUITE_P has to
// give the same name for the cases to be run.
class Success : public testing::TestWithParam<SuccessCase> {};

TEST_P(Success, CodeSetByteForByte) {
    const SuccessCase& c = GetParam();
    LumitelSession lumitel = StartLumitel(c.settings);
    StandIn standIn(c.options);
    std::string code;
    if (c.button != 0) {
        code = MakeCode(lumitel, Temperature, c.button, c.repetition);
    } else {
        // The typed text is read back from the box, because the box's content is what gets placed.
        // The comparison stops the test here if the box cut or altered the text, before that could
        // look like a fault of the placement.
        lumitel.SetText(CodeBox, EditedCode());
        code = lumitel.Text(CodeBox);
        ASSERT_EQ(code, EditedCode());
    }

    // Started before F5 and stopped once the box is seen, so that the longest answer covers the
    // run from end to end.
    AnswerWatch watch(lumitel.Dialog());
    // Read before the pointer is moved and the key pressed, so the measured span also holds the
    // helper's own work. It can come out longer than the run but not shorter, which is why only a
    // lower bound is checked below.
    const double pressed = NowMs();
    const std::optional<MessageBoxSeen> box = PlaceOverArea(lumitel, standIn);
    ASSERT_TRUE(box) << "no message box";
    const double shown = NowMs();
    watch.Stop();
    // Also through the pauses of Pacing=fixed.
    EXPECT_LE(watch.LongestMs(), 250) << "the dialog answered late";
    // A fatal failure inside a helper returns from that helper alone; the macro ends this test as
    // well, so the counts below are not judged on a record already known to be wrong.
    ASSERT_NO_FATAL_FAILURE(ExpectCodeSet(*box, standIn, c.codes, c.deletes, c.disables, code));
    EXPECT_EQ(standIn.Count("delete-click"), c.deletes);
    EXPECT_EQ(standIn.Count("delete-while-disabled"), 0);
    // Turned into a std::string so that the characters are compared; two const char pointers would
    // be compared by address.
    if (std::string(c.settings) == Fixed) {
        // The pauses: 1 s, 100 ms after each "Delete" click, at least one
        // poll for each dialog (it cannot open at once), 100 ms at the end.
        const double pauses =
            PropertiesDelayMs + c.deletes * DeleteIntervalMs + 2 * PollIntervalMs + FinalDelayMs;
        // By the figures above, the case with three deletes needs at least 1000 + 3 * 100 + 100 =
        // 1400 ms, plus two poll intervals.
        EXPECT_GE(shown - pressed, pauses);
        std::printf("F5 to \"Code set!\": %.0f ms (pauses at least %.0f ms)\n", shown - pressed,
                    pauses);
    } else {
        std::printf("F5 to \"Code set!\": %.0f ms\n", shown - pressed);
    }
    // The run counts as busy until its box is closed, and F5 is dropped meanwhile.
    CloseMessageBox(box->window);
}

// Fields a case leaves out keep the defaults of SuccessCase: two codes, two clicks, the standard
// button. With "Button Properties" being 17 characters, the 238 dashes put its end at character
// 238 + 17 = 255; the failure cases below use one dash more.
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

// The delay of 3 s lies within the default deadline of 5 s, which StartLumitel() without an
// argument leaves in force; a shorter deadline would turn this into a failure case.
TEST(Placement, AddIrThreeSecondsLateIsStillFound) {
    LumitelSession lumitel = StartLumitel();
    StandIn standIn({"--add-ir-delay", "3000"});
    const std::string code = MakeCode(lumitel, Temperature, GenerateStandard);
    const std::optional<MessageBoxSeen> box = PlaceOverArea(lumitel, standIn);
    ASSERT_TRUE(box);
    ASSERT_NO_FATAL_FAILURE(ExpectCodeSet(*box, standIn, 2, 2, true, code));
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
    // Compared with the message box's text, so a change of wording in the program has to be made
    // here too.
    const char* message;
    const char* lastStep;  // the last step the stand-in records
    // Shapes the full run before it is cut at lastStep. It has no effect where the run ends at
    // "properties-open", ahead of the first click, and it matters most where the clicks themselves
    // are the failure.
    int deletes = 2;
    bool disables = true;
};

class Failure : public testing::TestWithParam<FailureCase> {};

// Builds the record of a complete run and cuts it after lastStep. Since the two lists must be
// equal, a single click after the failure makes the test fail.
TEST_P(Failure, EndsWithItsMessageAndGoesNoFurther) {
    const FailureCase& c = GetParam();
    // A part missing for good: a short wait for it is enough.
    LumitelSession lumitel = StartLumitel("Deadline=1000");
    StandIn standIn(c.options);
    const std::string code = MakeCode(lumitel, Temperature, GenerateStandard);
    const std::optional<MessageBoxSeen> box = PlaceOverArea(lumitel, standIn);
    ASSERT_TRUE(box) << "no message box";
    ExpectOutcome(*box, c.message, "error");
    // Asserted before the record is read: a step still on its way would otherwise be missed, and
    // the claim that the run went no further would mean little.
    ASSERT_TRUE(standIn.Settle());
    EXPECT_EQ(standIn.Placed(), UpTo(FullPlacement(standIn.AreaDoubleClick(standIn.AreaCenter()), 2,
                                                   c.deletes, c.disables, code),
                                     c.lastStep));
    CloseMessageBox(box->window);
}

// The last steps show when parts are looked for. A missing page, "Set IR", "Delete" or "OK" ends
// the run at "properties-open", so the codes in the button are still there. A missing 1005, 1276
// or "OK" in "Add IR" ends it at "add-ir-open", not at "click-1004": the dialog's controls are
// looked for before the first of them is clicked. The title of 239 dashes ends at character 239 +
// 17 = 256.
INSTANTIATE_TEST_SUITE_P(
    Placement, Failure,
    testing::Values(FailureCase{.name = "NoPage",
                                .options = {"--no-page"},
                                .message = "No Property Add Window available!",
                                .lastStep = "properties-open"},
                    FailureCase{.name = "NoSetIr",
                                .options = {"--no-set-ir"},
                                .message = "No 'Set IR' button available!",
                                .lastStep = "properties-open"},
                    FailureCase{.name = "NoDelete",
                                .options = {"--no-delete"},
                                .message = "No 'Delete' button available!",
                                .lastStep = "properties-open"},
                    // Case-sensitive: these words in other letter case are no "Button Properties".
                    FailureCase{.name = "TitleInOtherLetterCase",
                                .options = {"--properties-title", "Key 3 - button properties"},
                                .message = "No Property Window available!",
                                .lastStep = "properties-open"},
                    // Read up to the 255th character: the words end at the 256th.
                    FailureCase{.name = "TitleBeyond255Characters",
                                .options = {"--properties-title",
                                            std::string(239, '-') + "Button Properties"},
                                .message = "No Property Window available!",
                                .lastStep = "properties-open"},
                    // Checked before the "Delete" clicks: the run could not close the window.
                    FailureCase{.name = "NoPropertiesOk",
                                .options = {"--no-properties-ok"},
                                .message = "No 'OK' button in 'Button Properties' available!",
                                .lastStep = "properties-open"},
                    FailureCase{.name = "No1004",
                                .options = {"--no-1004"},
                                .message = "No 'RC5/6' control (1004) in 'Add IR' available!",
                                .lastStep = "add-ir-open"},
                    FailureCase{.name = "No1005",
                                .options = {"--no-1005"},
                                .message = "No control 1005 in 'Add IR' available!",
                                .lastStep = "add-ir-open"},
                    FailureCase{.name = "No1276",
                                .options = {"--no-1276"},
                                .message = "No code field (1276) in 'Add IR' available!",
                                .lastStep = "add-ir-open"},
                    FailureCase{.name = "NoAddIrOk",
                                .options = {"--no-add-ir-ok"},
                                .message = "No 'OK' button in 'Add IR' available!",
                                .lastStep = "add-ir-open"},
                    FailureCase{.name = "NoDefineOk",
                                .options = {"--no-define-ok"},
                                .message = "No 'OK' button in 'Define RC5/6 Code' available!",
                                .lastStep = "define-open"},
                    // The bound: 50 clicks, and no "Set IR" after them.
                    FailureCase{.name = "DeleteStaysEnabled",
                                .options = {"--delete-stays-enabled"},
                                .message = "The 'Delete' button is still enabled after 50 clicks!",
                                .lastStep = "delete-click 50",
                                .deletes = 50,
                                .disables = false}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// A dialog that never opens: searched at every tick until the default
// deadline of 5 s after the click that should have opened it, then the
// message; the bounds below reckon with that deadline.
struct NeverCase {
    const char* name;
    const char* option;
    // Used twice: as the step to wait for before the clock starts, and as the place where the
    // expected record is cut.
    const char* click;  // the step after which the dialog should have opened
    const char* message;
};

class Never : public testing::TestWithParam<NeverCase> {};

// Presses F5 and waits for the box in separate calls, unlike PlaceOverArea, because the clock has
// to start at the click in the middle of the run.
TEST_P(Never, EndsAfterFiveSeconds) {
    const NeverCase& c = GetParam();
    LumitelSession lumitel = StartLumitel();
    StandIn standIn({c.option});
    const std::string code = MakeCode(lumitel, Temperature, GenerateStandard);
    ASSERT_TRUE(PressF5(standIn.AreaCenter(), standIn.Main()));
    ASSERT_TRUE(standIn.WaitFor(c.click));
    // Taken once the step has been seen in the record, so a little after the click itself. The
    // measured wait can therefore fall short of the real one, which the 100 ms taken off the lower
    // bound make up for.
    const double clicked = NowMs();
    // 15 s is far more than the deadline, so a run that gives up too late fails at the bounds
    // below with a figure, not here for want of a box.
    const std::optional<MessageBoxSeen> box = WaitForMessageBox(lumitel.Dialog(), 15000);
    ASSERT_TRUE(box);
    const double waited = NowMs() - clicked;
    ExpectOutcome(*box, c.message, "error");
    // With the default of 5000 ms, the message has to come between 4900 and 5700 ms after the
    // click was seen; the upper margin covers a last poll and the time until the box is found.
    EXPECT_GE(waited, lumitel::PlacementSettings::DefaultDeadlineMs - 100);
    EXPECT_LE(waited, lumitel::PlacementSettings::DefaultDeadlineMs + 700);
    std::printf("%s: the message %.0f ms after the click\n", c.name, waited);
    ASSERT_TRUE(standIn.Settle());
    // The dialog did not open, so the click that asked for it must be the last step recorded.
    EXPECT_EQ(standIn.Placed(),
              UpTo(FullPlacement(standIn.AreaDoubleClick(standIn.AreaCenter()), 2, 2, true, code),
                   c.click));
    CloseMessageBox(box->window);
}

// In the second case "click-1004" shows that "Add IR" did open and was used; only the dialog
// behind that control is missing.
INSTANTIATE_TEST_SUITE_P(
    Placement, Never,
    testing::Values(NeverCase{.name = "AddIr",
                              .option = "--add-ir-never",
                              .click = "set-ir",
                              .message = "No 'Add IR' button available!"},
                    NeverCase{.name = "Define",
                              .option = "--define-never",
                              .click = "click-1004",
                              .message = "No 'Define RC5/6' button available!"}),
    [](const testing::TestParamInfo<NeverCase>& info) { return info.param.name; });

TEST(Placement, EmptyCodeBoxTouchesNothing) {
    LumitelSession lumitel = StartLumitel();
    StandIn standIn;
    // Makes sure of the starting point: text left in the box would start a real placement.
    ASSERT_EQ(lumitel.Text(CodeBox), "");
    const std::string before = "what the clipboard held before";
    // A known text, set after the program has started, so that the comparison at the end shows
    // whether the refused run wrote to the clipboard.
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
    const std::string code = MakeCode(lumitel, Temperature, GenerateStandard);
    ASSERT_TRUE(PressF5(standIn.AreaCenter(), standIn.Main()));
    // Once the double-click is recorded the run is under way, and it now has about 1.5 s to wait
    // for the property window; the second F5 falls into that gap.
    ASSERT_TRUE(standIn.WaitFor("dblclk area"));

    // During the run: the hook has seen the key before the run ends.
    ASSERT_TRUE(PressF5(standIn.AreaCenter(), standIn.Main()));
    // The number is how many such records to wait for: the first press left one, so the second one
    // belongs to this press.
    ASSERT_TRUE(standIn.WaitFor("key-down 74", 2));
    // With a box already up, the second press would have tested the other case, the one during the
    // message box.
    EXPECT_EQ(FindMessageBox(lumitel.Dialog()), nullptr) << "the run ended too soon to test";

    const std::optional<MessageBoxSeen> box = WaitForMessageBox(lumitel.Dialog(), 15000);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, "Code set!");
    // During its message box.
    ASSERT_TRUE(PressF5(standIn.AreaCenter(), standIn.Main()));
    ASSERT_TRUE(standIn.WaitFor("key-down 74", 3));
    // Waits for the first run's last step, so that the record of that run is complete before a new
    // one begins.
    ASSERT_TRUE(standIn.WaitFor("properties-ok"));
    ASSERT_TRUE(standIn.Settle());
    // The third press must neither close the box nor replace it with another.
    EXPECT_TRUE(IsWindow(box->window));
    CloseMessageBox(box->window);

    // Idle again: the next F5 starts a run, over the main window this time,
    // and nothing of the dropped requests comes after the first run.
    RECT main;
    GetWindowRect(standIn.Main(), &main);
    // Near the bottom right corner: on the main window but outside the button area, so the
    // double-click is recorded as "dblclk main" and opens no property window.
    const POINT empty{main.right - 40, main.bottom - 30};
    ASSERT_TRUE(PressF5(empty, standIn.Main()));
    const std::optional<MessageBoxSeen> next = WaitForMessageBox(lumitel.Dialog(), 15000);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->text, "No Property Window available!");
    ASSERT_TRUE(standIn.Settle());
    // One full run and then a single double-click on the main window. If one of the dropped
    // presses had been kept and carried out later, a second "dblclk area" would stand between
    // them.
    std::vector<std::string> expected =
        FullPlacement(standIn.AreaDoubleClick(standIn.AreaCenter()), 2, 2, true, code);
    // The record holds client coordinates, while the pointer was placed by screen coordinates, so
    // the point is converted before it is written into the expected text.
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

// Both cases point at a window that is not the editor's: the program cannot tell before the
// double-click, so the other program does receive it, and the search for a property window must
// then fail.
class AnotherProgram : public testing::TestWithParam<OtherCase> {};

TEST_P(AnotherProgram, GetsTheDoubleClickAndNoPropertyWindowIsFound) {
    // No property window will open, so the run uses up its deadline; 1500 ms keeps that short but
    // still above PropertiesDelayMs, which is checked below.
    LumitelSession lumitel = StartLumitel("Deadline=1500");
    // Left of the main dialog, which the screen centres.
    OtherProgram other({40, 560});
    // The returned code is not needed, as the run ends before it could be pasted. The box must
    // hold one all the same, or F5 would be refused without a double-click.
    MakeCode(lumitel, Temperature, GenerateStandard);
    RECT window, client;
    GetWindowRect(other.Main(), &window);
    GetClientRect(other.Main(), &client);
    POINT point{(window.left + window.right) / 2, 0};
    if (GetParam().titleBar) {
        // Half the caption's height plus 2 pixels for the frame: with a caption of 20 pixels, the
        // point lies 12 pixels below the window's top edge.
        point.y = window.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 2;
    } else {
        // GetClientRect gives a rectangle that starts at 0, 0, so half of right and bottom is the
        // middle, still to be converted to screen coordinates.
        POINT middle{client.right / 2, client.bottom / 2};
        ClientToScreen(other.Main(), &middle);
        point = middle;
    }
    // The double-click goes to whatever lies under the pointer; if another window covered this
    // point, the rest of the test would watch the wrong one.
    ASSERT_EQ(WindowFromPoint(point), other.Main());
    POINT expected = point;
    ScreenToClient(other.Main(), &expected);
    if (GetParam().titleBar) {
        // The title bar lies above the client area, so its client y is negative. A value of 0 or
        // more would mean that the point missed the title bar and the case repeats the other one.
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
    // Windows reports the second press of a double-click as its own message, hence down, up,
    // dblclk, up, with the same point in each. The whole list is compared, so a further click on
    // this program would fail the test.
    EXPECT_EQ(other.Steps(), (std::vector<std::string>{"shown", "down " + at, "up " + at,
                                                       "dblclk " + at, "up " + at}));
    CloseMessageBox(box->window);
}

INSTANTIATE_TEST_SUITE_P(Placement, AnotherProgram,
                         testing::Values(OtherCase{.name = "ClientArea", .titleBar = false},
                                         OtherCase{.name = "TitleBar", .titleBar = true}),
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
    const std::string code = MakeCode(lumitel, Temperature, GenerateStandard);
    AnswerWatch watch(lumitel.Dialog());
    const std::optional<MessageBoxSeen> box = PlaceOverArea(lumitel, standIn);
    watch.Stop();
    ASSERT_TRUE(box);
    ASSERT_NO_FATAL_FAILURE(ExpectCodeSet(*box, standIn, 2, 2, true, code));
    EXPECT_EQ(standIn.Count("delete-while-disabled"), 0);
    // The three windows, two "Delete" clicks and the paste alone take 1200 + 2 * 300 + 1200 + 600
    // + 600 = 4200 ms, which is room for about 84 questions. Asking for more than 40 leaves slack
    // for a busy machine, yet shows that the watch really ran alongside.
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
    // Passed together with the delay in milliseconds as its value, unlike the options of
    // NeverCase, which stand alone.
    const char* option;
    const char* message;
    const char* lastStep;                // the last step of the run the stand-in records
    std::vector<std::string> lateSteps;  // what the editor does late, on its own
};

class TooSlow : public testing::TestWithParam<TooSlowCase> {};

// Differs from Never in that the awaited thing does come, after the run has given up. The expected
// record is the run up to its last step followed by what the editor still does by itself.
TEST_P(TooSlow, EndsWithThatStepsTextAndPostsNothingMore) {
    const TooSlowCase& c = GetParam();
    // Must stay well above the 600 ms deadline set below: the step comes some 900 ms after the run
    // has stopped waiting for it.
    constexpr int Delay = 1500;
    LumitelSession lumitel = StartLumitel("Deadline=600");
    StandIn standIn({c.option, std::to_string(Delay)});
    const std::string code = MakeCode(lumitel, Temperature, GenerateStandard);
    const std::optional<MessageBoxSeen> box = PlaceOverArea(lumitel, standIn);
    ASSERT_TRUE(box);
    ExpectOutcome(*box, c.message, "error");
    // The delay began before the box appeared, so sleeping for its full length again, plus 300 ms,
    // outlasts what is left of it. Without this the record would be read before a wrongly posted
    // click could show up.
    Sleep(Delay + 300);  // the editor catches up
    ASSERT_TRUE(standIn.Settle());
    std::vector<std::string> expected = UpTo(
        FullPlacement(standIn.AreaDoubleClick(standIn.AreaCenter()), 2, 2, true, code), c.lastStep);
    for (std::string step : c.lateSteps) {
        // The pasted bytes are recorded in hex and the code is made during the test, so the table
        // holds the bare word and the rest is added here. The loop works on a copy, which leaves
        // the shared case unchanged.
        if (step == "paste") step += " " + Hex(code);
        expected.push_back(step);
    }
    EXPECT_EQ(standIn.Placed(), expected);
    CloseMessageBox(box->window);
}

// The two lists are simply joined, so for "Delete" it does not matter that the window's opening
// stands among the late steps although it was in time. "PropertiesChildren" has no late steps
// because children that appear leave no record. In "Paste" the code still arrives, but no "OK" may
// follow it.
INSTANTIATE_TEST_SUITE_P(
    Placement, TooSlow,
    testing::Values(TooSlowCase{.name = "Properties",
                                .option = "--properties-delay",
                                .message = "No Property Window available!",
                                .lastStep = "dblclk",
                                .lateSteps = {"properties-open 2"}},
                    TooSlowCase{.name = "PropertiesChildren",
                                .option = "--children-delay",
                                .message = "No Property Add Window available!",
                                .lastStep = "properties-open",
                                .lateSteps = {}},
                    TooSlowCase{.name = "Delete",
                                .option = "--delete-delay",
                                .message = "ProntoEdit did not take the 'Delete' click in time!",
                                .lastStep = "dblclk",
                                .lateSteps = {"properties-open 2", "delete-click 1"}},
                    TooSlowCase{.name = "AddIr",
                                .option = "--add-ir-delay",
                                .message = "No 'Add IR' button available!",
                                .lastStep = "set-ir",
                                .lateSteps = {"add-ir-open"}},
                    TooSlowCase{.name = "Define",
                                .option = "--define-delay",
                                .message = "No 'Define RC5/6' button available!",
                                .lastStep = "click-1004",
                                .lateSteps = {"define-open"}},
                    TooSlowCase{
                        .name = "Paste",
                        .option = "--paste-delay",
                        .message = "The code did not arrive in the code field (1276) of 'Add IR'!",
                        .lastStep = "click-1005",
                        .lateSteps = {"paste"}}),
    [](const testing::TestParamInfo<TooSlowCase>& info) { return info.param.name; });

// ------------------------------------------------------------ closing, and Lumitel itself

struct CloseCase {
    const char* name;
    bool closeButton;  // else Alt+F4
};

class CloseDuringARun : public testing::TestWithParam<CloseCase> {};

// Closes the program while its run waits for the property window, then lets that window open and
// checks that nobody clicks in it.
TEST_P(CloseDuringARun, EndsTheRunAndTheProgram) {
    LumitelSession lumitel = StartLumitel();
    // The delay is the time in which the program has to be closed; it starts with the double-click
    // awaited below.
    StandIn standIn({"--properties-delay", "1500"});
    MakeCode(lumitel, Temperature, GenerateStandard);
    ASSERT_TRUE(PressF5(standIn.AreaCenter(), standIn.Main()));
    ASSERT_TRUE(standIn.WaitFor("dblclk area"));
    // xdotool addresses X windows, not Windows handles, so the dialog's X window is looked up; 0
    // means that there is none to send the keys to.
    const std::uintptr_t xWindow = XWindowOf(lumitel.Dialog());
    ASSERT_NE(xWindow, 0u);
    if (GetParam().closeButton) {
        RECT button;
        GetWindowRect(lumitel.Item(CloseButton), &button);
        ASSERT_TRUE(RunUnixCommand("xdotool mousemove " +
                                   std::to_string((button.left + button.right) / 2) + " " +
                                   std::to_string((button.top + button.bottom) / 2) + " click 1"));
    } else {
        ASSERT_TRUE(RunUnixCommand("xdotool windowfocus --sync " + std::to_string(xWindow) +
                                   " key --clearmodifiers alt+F4"));
    }
    // A program that finished its run first would still be there with its message box open, so
    // leaving in time shows that the run was given up.
    EXPECT_TRUE(lumitel.WaitForExit(3000)) << "the program ends during the run";
    EXPECT_EQ(lumitel.ExitCode(), 0u);
    // The double-click had already been delivered, so the editor opens its window even though the
    // program is gone.
    ASSERT_TRUE(standIn.WaitFor("properties-open"));
    Sleep(500);  // time enough for a run that went on to click "Delete"
    ASSERT_TRUE(standIn.Settle());
    EXPECT_EQ(standIn.Placed(),
              (std::vector<std::string>{standIn.AreaDoubleClick(standIn.AreaCenter()),
                                        "properties-open 2"}));
}

INSTANTIATE_TEST_SUITE_P(Placement, CloseDuringARun,
                         testing::Values(CloseCase{.name = "CloseButton", .closeButton = true},
                                         CloseCase{.name = "AltF4", .closeButton = false}),
                         [](const testing::TestParamInfo<CloseCase>& info) {
                             return info.param.name;
                         });

// F5 over Lumitel's own buttons: nothing is clicked; over "NG" the code
// stays, over Close the program stays.
TEST(Placement, OverLumitelItselfIsRefused) {
    LumitelSession lumitel = StartLumitel();
    const std::string code = MakeCode(lumitel, Temperature, GenerateStandard);
    const std::string summary = lumitel.Text(Summary);
    // Two buttons whose click would leave a trace: "NG" would make a new code and change the box
    // and the summary, Close would end the program.
    for (int button : {GenerateNg, CloseButton}) {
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
        // Gives a click that was sent despite the message time to take effect before the state is
        // checked.
        Sleep(200);
        EXPECT_TRUE(lumitel.Running());
        EXPECT_EQ(lumitel.Text(CodeBox), code);
        EXPECT_EQ(lumitel.Text(Summary), summary);
    }
}

// Another program holds the clipboard open: the copy cannot be checked, so
// nothing is clicked.
TEST(Placement, ClipboardThatCannotBeFilledTouchesNothing) {
    LumitelSession lumitel = StartLumitel("Deadline=600");
    StandIn standIn;
    MakeCode(lumitel, Temperature, GenerateStandard);
    // Has to come before the clipboard is opened below, and gives the known text for the last
    // comparison.
    ASSERT_TRUE(SetClipboardText("what the clipboard held before"));
    // Windows lets one opener at a time have the clipboard, so while this process holds it the
    // program's own attempts to open it fail.
    ASSERT_TRUE(OpenClipboard(nullptr));
    const std::optional<MessageBoxSeen> box = PlaceOverArea(lumitel, standIn);
    // Closed before the first check that can leave the test: a return with the clipboard still
    // open would block it for the tests that follow. ClipboardText() below also needs it free.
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
    // The vector came by value, so sorting leaves the caller's order of runs alone.
    std::sort(values.begin(), values.end());
    // For an even number of values this is the upper of the middle two: of 1, 2, 3, 4 it gives 3.
    // The vector must not be empty.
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
    // Measuring is opt-in: without the flag the test is skipped. It prints figures and sets no
    // limit on them, but still fails if a run does not end in "Code set!".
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
        MakeCode(lumitel, Temperature, GenerateStandard);
        const POINT area = standIn.AreaCenter();
        // The posted message carries no position, so the pointer has to be over the button area
        // beforehand; it stays there for the whole series.
        ASSERT_TRUE(RunUnixCommand("xdotool mousemove " + std::to_string(area.x) + " " +
                                   std::to_string(area.y)));
        std::vector<double> totals, beyond;
        for (int run = 1; run <= runs; ++run) {
            const std::size_t first = standIn.Events().size();
            AnswerWatch watch(lumitel.Dialog());
            Sleep(60);  // the watch under way
            const double posted = NowMs();
            // Posted rather than sent: the call returns at once and the wait for the box runs
            // beside the placement.
            PostMessageA(lumitel.Dialog(), WM_PLACE_CODE, 0, 0);
            HWND box = nullptr;
            // Looks every millisecond or so, since the polling step goes straight into the figure.
            // The 15 s end the loop when no box comes, and the check for null below then fails the
            // test.
            while ((box = FindMessageBox(lumitel.Dialog())) == nullptr &&
                   NowMs() - posted < 15000) {
                Sleep(1);
            }
            // Read before the watch is stopped, so that stopping it does not count as part of the
            // run.
            const double total = NowMs() - posted;
            watch.Stop();
            ASSERT_NE(box, nullptr);
            ASSERT_EQ(WindowText(GetDlgItem(box, MessageBoxText)), "Code set!");
            // One such step is left by each run, so run number N waits for the Nth; waiting for
            // the first would succeed at once from the second run on.
            ASSERT_TRUE(standIn.WaitFor("properties-ok", run));
            ASSERT_TRUE(standIn.Settle());
            const std::vector<Event> all = standIn.Events();
            const auto deletes =
                std::count_if(all.begin() + static_cast<std::ptrdiff_t>(first), all.end(),
                              [](const Event& e) { return e.text.starts_with("delete-click"); });
            // With two "Delete" clicks: 400 + 3 * 100 + 2 * 200 + 400 + 200 + 200 = 1900 ms. The
            // children's delay counts three times, once for each of the three windows a run opens.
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
            // Must happen before the next round, as a request made while the box is open is
            // dropped.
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
    MakeCode(lumitel, Temperature, GenerateStandard);
    const std::optional<MessageBoxSeen> box = PlaceOverArea(lumitel, standIn);
    ASSERT_TRUE(box);
    ASSERT_EQ(box->text, "Code set!");
    // The box can be up before the editor has dealt with the last click; without this wait the
    // picture might still show the property window.
    ASSERT_TRUE(standIn.WaitFor("properties-ok"));
    ASSERT_TRUE(standIn.Settle());
    Sleep(300);  // the button area's last paint
    RECT editor, dialog;
    GetWindowRect(standIn.Main(), &editor);
    GetWindowRect(lumitel.Dialog(), &dialog);
    // The smallest rectangle that holds both windows, widened by 10 pixels on each side.
    const RECT both{std::min(editor.left, dialog.left) - 10, std::min(editor.top, dialog.top) - 10,
                    std::max(editor.right, dialog.right) + 10,
                    std::max(editor.bottom, dialog.bottom) + 10};
    // EXPECT, not ASSERT, so that the box is closed even if the picture cannot be saved.
    EXPECT_TRUE(SaveScreenshot(both, Placement().screenshot));
    CloseMessageBox(box->window);
}

}  // namespace

int main(int argc, char** argv) {
    // Comes first because it takes googletest's own flags out of argv and lowers argc, leaving
    // ReadFlags the ones meant for these tests.
    testing::InitGoogleTest(&argc, argv);
    std::string runs;
    ReadFlags(argc, argv,
              {{"--program=", &Config().program},
               {"--key-library=", &Placement().keyLibrary},
               {"--standin=", &Placement().standIn},
               {"--other-program=", &Placement().otherProgram},
               {"--screenshot=", &Placement().screenshot},
               {"--timing-runs=", &runs}});
    // The flags are read as strings, so the number is converted here. Text that is not a number
    // gives 0, which skips the timing test as if the flag were absent.
    if (!runs.empty()) Placement().timingRuns = std::atoi(runs.c_str());
    // The four paths have no default, so a missing one ends the program before a test starts; the
    // screenshot and the timing runs are optional.
    if (Config().program.empty() || Placement().keyLibrary.empty() || Placement().standIn.empty() ||
        Placement().otherProgram.empty()) {
        std::fprintf(stderr,
                     "usage: %s --program=Lumitel.exe --key-library=LumitelKey.dll "
                     "--standin=prontoedit_standin.exe --other-program=other_program.exe "
                     "[--timing-runs=N] [--screenshot=FILE.png]\n",
                     argv[0]);
        // Differs from the 1 that RUN_ALL_TESTS returns for failed tests, so a caller can tell a
        // wrong command line from a failure.
        return 2;
    }
    // The message texts are compared in English, so the language has to be set before the first
    // test starts the program.
    Config().language = "English";
    return RUN_ALL_TESTS();
}
