/*
 * Drives PlacementRun with a simulated editor and clock, and checks the outcome text, the actions
 * taken and the time each run ends. FakeEditor stores the moment of a click and works out from it,
 * at the current now, which parts exist, which are enabled and whether the code has arrived.
 * RunToEnd moves now forward and passes the same value to Advance, so run and editor share one
 * time and no test sleeps. Full and UpTo build the expected action lists, compared whole so that
 * an extra or misplaced action fails.
 */
#include "placement/placement_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace lumitel {
namespace {

// The upper bounds below allow some ticks on top of the plain delays, because a condition that
// becomes true between two ticks is seen only at the next one: 1110 ms after a click is noticed at
// 1120.
constexpr std::int64_t Tick = 20;

// An editor in time: each part appears at a given moment after the click
// that opens its window, a "Delete" click is taken after a while, and every
// action is written down.
class FakeEditor : public PlacementEditor {
public:
    // Times are in ms after the event that makes the part appear; -1: never.
    std::int64_t propertiesAfterDoubleClick = 0;
    // Added to the delay of the window itself, for each of the three windows: with 1500 and 300,
    // the children of 'Button Properties' are there 1800 ms after the double-click.
    std::int64_t childrenAfterWindow = 0;
    std::int64_t addIrAfterSetIr = 0;
    std::int64_t defineAfterClick = 0;
    std::int64_t pasteAfterPost = 0;
    std::int64_t deleteBusyMs = 0;  // the editor answers nothing this long after a click
    std::int64_t addIrClosesAfterOk = 0;
    int codes = 2;  // "Delete" disables itself once they are gone
    bool deleteStaysEnabled = false;
    bool copyWorks = true;
    Target target = Target::Other;
    std::map<std::string, Post> refused;  // action -> what its post gives
    std::vector<Part> absent;             // never there

    std::int64_t now = 0;
    std::vector<std::string> actions;
    // Counts each attempt, unlike the single entry in actions, so a test can tell repeated tries
    // from one failed try.
    int copies = 0;

    bool CopyCode() override {
        // Tried again while it fails: written down once.
        if (actions.empty()) actions.push_back("copy");
        ++copies;
        return copyWorks;
    }
    Target FindTarget() override { return target; }
    Post DoubleClickTarget() override {
        // Starts the time for 'Button Properties' and its children. Act runs this only for a post
        // that is not refused, so after a refusal no window appears.
        return Act("double-click", [&] { m_doubleClick = now; });
    }
    void Beep() override { actions.push_back("beep"); }

    bool Find(Part part) override {
        // Absence wins over timing: a part listed here is not found even when its window has long
        // been open.
        for (Part missing : absent) {
            if (missing == part) return false;
        }
        // With no default label, a compiler that checks switches over enums can point out a Part
        // that has no case yet.
        switch (part) {
            case Part::Properties:
                return Since(m_doubleClick, propertiesAfterDoubleClick);
            case Part::Page:
            case Part::SetIr:
            case Part::Delete:
            case Part::PropertiesOk:
                // The children of a window appear together, so which one a run reports as missing
                // depends on absent and on the order in which the run looks for them.
                return Since(m_doubleClick, propertiesAfterDoubleClick + childrenAfterWindow);
            case Part::AddIr:
                // Counted from the 'Set IR' click rather than from the start, so the delays of
                // successive steps add up.
                return Since(m_setIr, addIrAfterSetIr);
            case Part::Rc56Control:
            case Part::SecondControl:
            case Part::CodeEdit:
            case Part::AddIrOk:
                return Since(m_setIr, addIrAfterSetIr + childrenAfterWindow);
            case Part::Define:
                return Since(m_rc56, defineAfterClick);
            case Part::DefineOk:
                return Since(m_rc56, defineAfterClick + childrenAfterWindow);
            case Part::Count:
                break;
        }
        return false;
    }

    bool IsOpen(Part window) override {
        // The answer below holds for 'Add IR' alone, so a question about another window fails the
        // test. Until its 'OK' is clicked the window counts as open, since m_addIrOk is still -1.
        EXPECT_EQ(window, Part::AddIr);
        return !Since(m_addIrOk, addIrClosesAfterOk);
    }

    bool IsEnabled(Part control) override {
        EXPECT_EQ(control, Part::Delete);
        // Depends on clicks taken, not clicks posted: with two codes the button stays enabled
        // while the second click is still being worked on. With codes at 0 it is disabled from the
        // start, as 0 < 0 is false.
        return deleteStaysEnabled || TakenDeletes() < codes;
    }

    Post Click(Part control) override {
        // The at() below throws for a part that is not in this map, so a click on something the
        // run should only look for, such as the code field, fails the test.
        static const std::map<Part, std::string> names = {{Part::Delete, "delete"},
                                                          {Part::SetIr, "set-ir"},
                                                          {Part::Rc56Control, "1004"},
                                                          {Part::DefineOk, "define-ok"},
                                                          {Part::SecondControl, "1005"},
                                                          {Part::AddIrOk, "add-ir-ok"},
                                                          {Part::PropertiesOk, "properties-ok"}};
        return Act(names.at(control), [&] {
            // Only the clicks that a later answer depends on store their moment; the others just
            // show up in actions.
            if (control == Part::Delete) m_deleteClicks.push_back(now);
            if (control == Part::SetIr) m_setIr = now;
            if (control == Part::Rc56Control) m_rc56 = now;
            if (control == Part::AddIrOk) m_addIrOk = now;
        });
    }

    Post Paste() override {
        return Act("paste", [&] { m_paste = now; });
    }
    bool CodeArrived() override { return Since(m_paste, pasteAfterPost); }
    bool Answers(Part) override {
        // Measured from the latest click: with deleteBusyMs at 400 and a click at 1800, the editor
        // answers again from 2200 on.
        return m_deleteClicks.empty() || now >= m_deleteClicks.back() + deleteBusyMs;
    }

    int DeleteClicks() const { return static_cast<int>(m_deleteClicks.size()); }

private:
    // A refusal returns before anything is written down or any moment is stored. The expected
    // lists in RefusedPostIsExplained rely on that.
    template <typename Effect>
    Post Act(const std::string& name, Effect effect) {
        auto refusal = refused.find(name);
        if (refusal != refused.end()) return refusal->second;
        actions.push_back(name);
        effect();
        return Post::Done;
    }

    bool Since(std::int64_t event, std::int64_t delay) const {
        // An event at -1 has not happened and a delay of -1 never ends. Without the first check,
        // an event at -1 with delay 0 would count as past from time 0 on.
        return event >= 0 && delay >= 0 && now >= event + delay;
    }

    // A click is taken once the editor has been free of the one before.
    int TakenDeletes() const {
        // With deleteBusyMs at 400 and clicks at 0 and 420, at 500 the first is taken (500 >= 400)
        // and the second is not (500 < 820), so the result is 1.
        int taken = 0;
        for (std::int64_t click : m_deleteClicks) {
            if (now >= click + deleteBusyMs) ++taken;
        }
        return taken;
    }

    std::int64_t m_doubleClick = -1, m_setIr = -1, m_rc56 = -1, m_paste = -1, m_addIrOk = -1;
    std::vector<std::int64_t> m_deleteClicks;
};

// endedMs is the fake time of the Advance call that returned true, or -1 for a run that never
// ended, which fails the lower bounds in the tests.
struct Result {
    PlacementOutcome outcome;
    std::int64_t endedMs;
};

// The very text of the list, not a copy: the documents are held against
// the list, so an outcome missing from it would go unchecked there.
bool Listed(const char* text) {
    const std::span<const char* const> texts = PlacementTexts();
    // std::find compares the pointers here, so a string with the same characters at another
    // address is not found.
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Runs to the end on the fake clock, a tick every 20 ms.
Result RunToEnd(FakeEditor& editor, const PlacementSettings& settings = {}, bool hasCode = true,
                bool hasPointer = true) {
    PlacementRun run(editor, settings, hasCode, hasPointer);
    // The longest run in these tests may take 7200 ms, so only a run that is stuck comes near this
    // limit.
    for (editor.now = 0; editor.now < 120000; editor.now += Tick) {
        if (run.Advance(editor.now)) {
            // EXPECT and ADD_FAILURE, not ASSERT or FAIL: those return without a value, which does
            // not compile in a function that has a result.
            EXPECT_TRUE(Listed(run.Outcome().text))
                << run.Outcome().text << " is not in PlacementTexts()";
            return {run.Outcome(), editor.now};
        }
    }
    ADD_FAILURE() << "the run never ended";
    return {{"", true}, -1};
}

// The complete actions of a successful run. Full(2) has 12 entries: three before the deletes, two
// deletes and seven after them.
std::vector<std::string> Full(int deletes) {
    std::vector<std::string> steps = {"copy", "double-click", "beep"};
    for (int i = 0; i < deletes; ++i) steps.push_back("delete");
    steps.insert(steps.end(),
                 {"set-ir", "1004", "define-ok", "1005", "paste", "add-ir-ok", "properties-ok"});
    return steps;
}

std::vector<std::string> UpTo(std::vector<std::string> steps, const std::string& last) {
    // Cuts after the first match: UpTo(Full(2), "delete") ends with one 'delete', not two. A name
    // that is not in the list gives the whole list back.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i] == last) {
            steps.resize(i + 1);
            return steps;
        }
    }
    return steps;
}

TEST(PlacementRun, QuickEditorTakesAFewTicks) {
    // With each delay at 0, what is left is the time the run itself needs between its steps, at
    // most 240 ms.
    FakeEditor editor;
    const Result result = RunToEnd(editor);
    EXPECT_STREQ(result.outcome.text, "Code set!");
    EXPECT_FALSE(result.outcome.error);
    EXPECT_EQ(editor.actions, Full(2));
    // Double-click, then per "Delete" two answers on two ticks, then one tick
    // for each window that opens on a click and for the paste.
    EXPECT_LE(result.endedMs, 12 * Tick);
}

TEST(PlacementRun, SlowEditorIsWaitedForStepByStep) {
    FakeEditor editor;
    editor.propertiesAfterDoubleClick = 1500;
    editor.childrenAfterWindow = 300;
    editor.deleteBusyMs = 400;
    editor.addIrAfterSetIr = 2000;
    editor.defineAfterClick = 700;
    editor.pasteAfterPost = 900;
    editor.addIrClosesAfterOk = 200;
    const Result result = RunToEnd(editor);
    EXPECT_STREQ(result.outcome.text, "Code set!");
    EXPECT_EQ(editor.actions, Full(2)) << "one click per code, each after the one before is taken";
    // The sum is 7000 ms, more than the default deadline of 5000. Success therefore shows that the
    // deadline applies to each wait and not to the run as a whole.
    const std::int64_t delays = 1500 + 300 + 2 * 400 + 2000 + 300 + 700 + 300 + 900 + 200;
    EXPECT_GE(result.endedMs, delays);
    EXPECT_LE(result.endedMs, delays + 10 * Tick);
}

struct TooSlowCase {
    // Becomes the end of the test's name, so gtest needs it to be non-empty, unique and made of
    // letters and digits.
    const char* name;
    // A plain function pointer, which a lambda converts to only while it captures nothing.
    void (*slow)(FakeEditor&);
    const char* text;
    const char* lastAction;
};

class TooSlow : public testing::TestWithParam<TooSlowCase> {};

// Each wait ends at its deadline with that step's text; nothing after it.
TEST_P(TooSlow, EndsAtTheDeadlineWithTheStepsText) {
    FakeEditor editor;
    GetParam().slow(editor);
    PlacementSettings settings;
    // The late parts come after 1100 ms, just past this, so a run that kept waiting would go on to
    // 'Code set!' and fail the test.
    settings.deadlineMs = 1000;
    const Result result = RunToEnd(editor, settings);
    EXPECT_STREQ(result.outcome.text, GetParam().text);
    EXPECT_TRUE(result.outcome.error);
    // For the case AddIrClosing this is the whole of Full(2): the run has already clicked the last
    // 'OK' when it gives up on 'Add IR' closing.
    EXPECT_EQ(editor.actions, UpTo(Full(2), GetParam().lastAction));
    EXPECT_LE(result.endedMs, 1000 + 12 * Tick);
    if (!editor.copyWorks) {
        // Ticks of 20 ms leave room for about 50 tries in 1000 ms, so more than 10 is a loose
        // bound.
        EXPECT_GT(editor.copies, 10) << "tried again until the deadline";
    }
}

INSTANTIATE_TEST_SUITE_P(
    PlacementRun, TooSlow,
    testing::Values(
        TooSlowCase{.name = "Properties",
                    .slow = [](FakeEditor& e) { e.propertiesAfterDoubleClick = 1100; },
                    .text = "No Property Window available!",
                    .lastAction = "beep"},
        TooSlowCase{.name = "PropertiesChildren",
                    .slow = [](FakeEditor& e) { e.childrenAfterWindow = 1100; },
                    .text = "No Property Add Window available!",
                    .lastAction = "beep"},
        TooSlowCase{.name = "Delete",
                    .slow = [](FakeEditor& e) { e.deleteBusyMs = 1100; },
                    .text = "ProntoEdit did not take the 'Delete' click in time!",
                    .lastAction = "delete"},
        TooSlowCase{.name = "AddIr",
                    .slow = [](FakeEditor& e) { e.addIrAfterSetIr = 1100; },
                    .text = "No 'Add IR' button available!",
                    .lastAction = "set-ir"},
        TooSlowCase{.name = "Define",
                    .slow = [](FakeEditor& e) { e.defineAfterClick = 1100; },
                    .text = "No 'Define RC5/6' button available!",
                    .lastAction = "1004"},
        TooSlowCase{.name = "Paste",
                    .slow = [](FakeEditor& e) { e.pasteAfterPost = 1100; },
                    .text = "The code did not arrive in the code field (1276) of 'Add IR'!",
                    .lastAction = "paste"},
        TooSlowCase{.name = "AddIrClosing",
                    .slow = [](FakeEditor& e) { e.addIrClosesAfterOk = 1100; },
                    .text = "'Add IR' is still open after its 'OK'!",
                    .lastAction = "properties-ok"},
        TooSlowCase{
            .name = "CopyToTheClipboard",
            .slow = [](FakeEditor& e) { e.copyWorks = false; },
            .text = "The code could not be put on the clipboard. Nothing was clicked; please try "
                    "again.",
            .lastAction = "copy"}),
    [](const testing::TestParamInfo<TooSlowCase>& info) { return info.param.name; });

// A child missing for good: the text of the first one missing, in the order
// they are taken.
struct MissingCase {
    Part part;
    const char* text;
    const char* lastAction;
};

class Missing : public testing::TestWithParam<MissingCase> {};

// lastAction shows when the run looks: the children of 'Button Properties' are checked before the
// first 'delete', those of 'Add IR' before '1004'. A missing 'OK' in 'Button Properties' is thus
// found before any code is deleted.
TEST_P(Missing, NamesTheFirstMissingPart) {
    FakeEditor editor;
    editor.absent = {GetParam().part};
    PlacementSettings settings;
    settings.deadlineMs = 500;
    EXPECT_STREQ(RunToEnd(editor, settings).outcome.text, GetParam().text);
    EXPECT_EQ(editor.actions, UpTo(Full(2), GetParam().lastAction));
}

// Without a function for the names, gtest numbers these cases from 0, so their order here decides
// what a failing test is called.
INSTANTIATE_TEST_SUITE_P(
    PlacementRun, Missing,
    testing::Values(
        MissingCase{
            .part = Part::Page, .text = "No Property Add Window available!", .lastAction = "beep"},
        MissingCase{
            .part = Part::SetIr, .text = "No 'Set IR' button available!", .lastAction = "beep"},
        MissingCase{
            .part = Part::Delete, .text = "No 'Delete' button available!", .lastAction = "beep"},
        MissingCase{.part = Part::PropertiesOk,
                    .text = "No 'OK' button in 'Button Properties' available!",
                    .lastAction = "beep"},
        MissingCase{.part = Part::Rc56Control,
                    .text = "No 'RC5/6' control (1004) in 'Add IR' available!",
                    .lastAction = "set-ir"},
        MissingCase{.part = Part::SecondControl,
                    .text = "No control 1005 in 'Add IR' available!",
                    .lastAction = "set-ir"},
        MissingCase{.part = Part::CodeEdit,
                    .text = "No code field (1276) in 'Add IR' available!",
                    .lastAction = "set-ir"},
        MissingCase{.part = Part::AddIrOk,
                    .text = "No 'OK' button in 'Add IR' available!",
                    .lastAction = "set-ir"},
        MissingCase{.part = Part::DefineOk,
                    .text = "No 'OK' button in 'Define RC5/6 Code' available!",
                    .lastAction = "1004"}));

TEST(PlacementRun, BeforeTheDoubleClick) {
    struct Case {
        const char* name;
        bool hasCode, hasPointer;
        Target target;
        const char* text;
        std::vector<std::string> actions;
    };
    // Without a code not even the clipboard is touched. The pointer and the target are judged
    // after the copy, so 'copy' is in the actions of the other three cases.
    const Case cases[] = {
        {.name = "empty code box",
         .hasCode = false,
         .hasPointer = true,
         .target = Target::Other,
         .text = "No IR code available!",
         .actions = {}},
        {.name = "no pointer",
         .hasCode = true,
         .hasPointer = false,
         .target = Target::Other,
         .text = "The mouse pointer's position cannot be read. Nothing was clicked.",
         .actions = {"copy"}},
        {.name = "no window",
         .hasCode = true,
         .hasPointer = true,
         .target = Target::None,
         .text = "No window below the cursor!",
         .actions = {"copy"}},
        {.name = "over Lumitel",
         .hasCode = true,
         .hasPointer = true,
         .target = Target::OwnProcess,
         .text =
             "The mouse pointer is over Lumitel itself. Nothing was clicked: point at a ProntoEdit "
             "button and press F5 again.",
         .actions = {"copy"}},
    };
    for (const Case& c : cases) {
        FakeEditor editor;
        editor.target = c.target;
        const Result result = RunToEnd(editor, {}, c.hasCode, c.hasPointer);
        EXPECT_STREQ(result.outcome.text, c.text) << c.name;
        EXPECT_TRUE(result.outcome.error) << c.name;
        EXPECT_EQ(editor.actions, c.actions) << c.name;
        // Time 0 means that the first Advance call already gives the outcome; none of these cases
        // waits for a deadline.
        EXPECT_EQ(result.endedMs, 0) << c.name << ": at once";
    }
}

// A refused post ends the run there, whichever post it is, with either
// pacing.
TEST(PlacementRun, RefusedPostIsExplained) {
    const char* rights =
        "ProntoEdit does not accept messages from Lumitel. Start both programs at the same "
        "rights level (both as administrator, or neither) and try again.";
    const std::vector<std::string> posts = {"double-click", "delete",    "set-ir",
                                            "1004",         "define-ok", "1005",
                                            "paste",        "add-ir-ok", "properties-ok"};
    // Rebuilt from Full so that a post added there has to be added to the list above too. 'copy'
    // and 'beep' do not go through Act and cannot be refused.
    std::vector<std::string> everyPost = Full(1);
    std::erase(everyPost, "copy");
    std::erase(everyPost, "beep");
    ASSERT_EQ(posts, everyPost) << "each post of a run, once";
    for (Pacing pacing : {Pacing::Conditions, Pacing::Fixed}) {
        PlacementSettings settings;
        settings.pacing = pacing;
        for (const std::string& action : posts) {
            for (Post post : {Post::Refused, Post::WindowGone}) {
                FakeEditor editor;
                editor.refused[action] = post;
                const Result result = RunToEnd(editor, settings);
                const std::string where =
                    action + (pacing == Pacing::Fixed ? ", fixed pacing" : ", conditions");
                EXPECT_STREQ(result.outcome.text,
                             post == Post::Refused
                                 ? rights
                                 : "A ProntoEdit window closed during the placement!")
                    << where;
                EXPECT_TRUE(result.outcome.error) << where;
                // For 'delete' this leaves copy, double-click and beep once the last entry is
                // dropped: the refused first click ends the run before a second.
                std::vector<std::string> expected = UpTo(Full(2), action);
                expected.pop_back();  // the refused one is not done
                EXPECT_EQ(editor.actions, expected) << where;
            }
        }
    }
}

// A second Advance at the same time (a timer message that came early) adds
// no answer of the editor: a "Delete" click counts as taken only after
// answers at two different times.
TEST(PlacementRun, DeleteIsTakenAfterAnswersAtTwoTimes) {
    FakeEditor editor;
    editor.deleteStaysEnabled = true;
    PlacementRun run(editor, {}, true, true);
    std::vector<std::int64_t> clicks;
    // 50 clicks 40 ms apart span 1960 ms, well within this limit.
    for (editor.now = 0; editor.now < 10000 && !run.Finished(); editor.now += Tick) {
        for (int call = 0; call < 2 && !run.Advance(editor.now); ++call) {
            // A loop and not an if: two clicks posted in one call would both be noted, with a gap
            // of 0 that the check below rejects.
            while (static_cast<int>(clicks.size()) < editor.DeleteClicks()) {
                clicks.push_back(editor.now);
            }
        }
    }
    ASSERT_TRUE(run.Finished());
    EXPECT_STREQ(run.Outcome().text, "The 'Delete' button is still enabled after 50 clicks!");
    ASSERT_EQ(clicks.size(), 50u);
    for (std::size_t i = 1; i < clicks.size(); ++i) {
        // If the second call at the same time counted as an answer, the gap would be one tick
        // instead of two.
        EXPECT_EQ(clicks[i] - clicks[i - 1], 2 * Tick) << "after click " << i;
    }
}

TEST(PlacementRun, DeleteBoundAndDisabledFromTheStart) {
    FakeEditor stays;
    stays.deleteStaysEnabled = true;
    EXPECT_STREQ(RunToEnd(stays).outcome.text,
                 "The 'Delete' button is still enabled after 50 clicks!");
    EXPECT_EQ(stays.DeleteClicks(), 50);
    // The run ends on a 'delete', so 'Set IR' is not clicked while the button is still enabled.
    EXPECT_EQ(stays.actions.back(), "delete");

    FakeEditor none;
    none.codes = 0;
    EXPECT_STREQ(RunToEnd(none).outcome.text, "Code set!");
    EXPECT_EQ(none.actions, Full(0));
}

// Fixed pacing: the pauses of the first versions, 1 s after the double-click,
// 100 ms per "Delete" click, polls 500 ms apart, 100 ms at the end.
TEST(PlacementRun, FixedPacingKeepsThePauses) {
    PlacementSettings fixed;
    fixed.pacing = Pacing::Fixed;
    FakeEditor editor;
    editor.addIrAfterSetIr = 700;  // found by the second poll after the first
    const Result result = RunToEnd(editor, fixed);
    EXPECT_STREQ(result.outcome.text, "Code set!");
    EXPECT_EQ(editor.actions, Full(2));
    // 2300 ms in all. The delay of 700 costs two full pauses, because the polls fall 0, 500 and
    // 1000 ms after the 'Set IR' click.
    const std::int64_t pauses = 1000 + 2 * 100 + 2 * 500 + 100;
    EXPECT_GE(result.endedMs, pauses);
    EXPECT_LE(result.endedMs, pauses + 8 * Tick);

    // A "Button Properties" later than 1 s is not waited for, however long
    // the deadline; a dialog that never opens ends after its tenth pause.
    FakeEditor late;
    late.propertiesAfterDoubleClick = 1100;
    EXPECT_STREQ(RunToEnd(late, fixed).outcome.text, "No Property Window available!");
    FakeEditor never;
    never.addIrAfterSetIr = -1;
    const Result ended = RunToEnd(never, fixed);
    EXPECT_STREQ(ended.outcome.text, "No 'Add IR' button available!");
    // 6200 ms, of which the wait for 'Add IR' takes ten pauses of 500. With this pacing the number
    // of polls ends the wait, not deadlineMs.
    EXPECT_GE(ended.endedMs, 1000 + 200 + 5000);
    EXPECT_LE(ended.endedMs, 1000 + 200 + 5000 + 6 * Tick);
}

TEST(PlacementRun, DefaultDeadlineIsFiveSeconds) {
    FakeEditor editor;
    editor.propertiesAfterDoubleClick = -1;
    const Result result = RunToEnd(editor);
    EXPECT_STREQ(result.outcome.text, "No Property Window available!");
    // The double-click happens at time 0 here, so the end of the run is the deadline itself, give
    // or take the tick on which it is noticed.
    EXPECT_GE(result.endedMs, 5000);
    EXPECT_LE(result.endedMs, 5000 + Tick);
}

TEST(PlacementTexts, EachTextOnceSuccessFirst) {
    const std::span<const char* const> texts = PlacementTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_STREQ(texts.front(), "Code set!");
    std::set<std::string> distinct;
    for (const char* text : texts) {
        // An ASSERT, because the next line dereferences the pointer.
        ASSERT_NE(text, nullptr);
        EXPECT_NE(*text, '\0');
        EXPECT_TRUE(distinct.insert(text).second) << text << " is listed twice";
    }
}

TEST(ReadPlacementSettings, PacingAndDeadline) {
    struct Case {
        const char* pacing;
        long long deadline;
        Pacing expectedPacing;
        int expectedDeadline;
    };
    // The word is read without regard to case, and an unknown one such as 'slow' means Conditions.
    // A deadline of 0 or less gives the default of 5000, 1 is kept as it is, and 9000000000, too
    // large for a 32-bit int, is capped at 600000.
    const Case cases[] = {
        {"", 0, Pacing::Conditions, 5000},
        {"fixed", 0, Pacing::Fixed, 5000},
        {"Fixed", 800, Pacing::Fixed, 800},
        {"FIXED", -3, Pacing::Fixed, 5000},
        {"conditions", 1, Pacing::Conditions, 1},
        {"slow", 9000000000LL, Pacing::Conditions, 600000},
    };
    for (const Case& c : cases) {
        const PlacementSettings settings = ReadPlacementSettings(c.pacing, c.deadline);
        EXPECT_EQ(settings.pacing, c.expectedPacing) << c.pacing;
        EXPECT_EQ(settings.deadlineMs, c.expectedDeadline) << c.pacing << " " << c.deadline;
    }
}

}  // namespace
}  // namespace lumitel
