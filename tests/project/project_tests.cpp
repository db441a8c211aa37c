// The project list of the real Lumitel.exe under Wine, worked as a user
// works it: the export opened from the command line, the Open dialog, the
// system menu and a drop; rows picked with the keys; values and the filter
// typed; codes placed with F5 into the ProntoEdit stand-in, one button after
// another; the codes saved through the Save dialog. What it shows and writes
// is held against what the real lumitel-cli.exe makes of the same export.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "framework/wide_text.h"
#include "pronto/ir_formats.h"
#include "telegram/eis_catalogue.h"
#include "tests/common/control_ids.h"
#include "tests/common/flags.h"
#include "tests/common/hex.h"
#include "tests/common/unix_command.h"
#include "tests/common/window_search.h"
#include "tests/placement/placement_harness.h"
#include "tests/project/project_harness.h"

namespace {

// Decides the expected texts and also the mnemonics the tests press, which differ between the
// languages.
bool German() { return Config().language == "German"; }

// This export gives 12 rows without any values and 15 with those of TypeHouseValues; tests below
// wait for these counts.
const char* const House = "layout_1_1.csv";
// Letters of several scripts, so that every path goes through the wide calls.
const char* const FolderName = "Проект Ελληνικά 漢字";

// The export copied into a folder named in several scripts; its path.
std::string HouseCopy(const std::string& fixture = House) {
    // A new folder for each call, so two exports copied in one test never meet, while the file
    // keeps its name, which the window's caption must show.
    const std::string path = NewFolder(FolderName) + "\\" + fixture;
    // A function that returns a value cannot use ASSERT, so a failed copy is recorded and the test
    // goes on to fail at the missing project.
    EXPECT_TRUE(CopyFileTo(Fixture(fixture), path));
    return path;
}

// Line ends as one "\n", none at the end: a message box's text gives them
// back as "\r\r\n".
std::string Normalised(const std::string& text) {
    // Dropping each "\r" makes "a\r\r\nb\r\n" into "a\nb\n", and the loop below then takes off the
    // last line end.
    std::string lines;
    for (char c : text) {
        if (c != '\r') lines += c;
    }
    while (!lines.empty() && lines.back() == '\n') lines.pop_back();
    return lines;
}

// "GA: 01/2/003 - ..." or "GA: 01/0515 - ..." as the list shows the
// address, in the same two or three levels.
std::string ListedAddress(const std::string& summary) {
    // %d reads leading zeros as decimal, so they fall away: "GA: 01/2/003" fills three parts and
    // gives "1/2/3", while "GA: 01/0515" stops after two and gives "1/515".
    int parts[3] = {0, 0, 0};
    const int read = std::sscanf(summary.c_str(), "GA: %d/%d/%d", &parts[0], &parts[1], &parts[2]);
    std::string text = std::to_string(parts[0]) + "/" + std::to_string(parts[1]);
    return read == 3 ? text + "/" + std::to_string(parts[2]) : text;
}

// The data stored with the selected entry of the type list, which ExpectPicked compares with the
// CLI's type code. Selection and entries are asked for separately, so the index is checked against
// the entries; without a selection the result is 0.
std::uint32_t TypeData(const LumitelSession& lumitel) {
    const int selection = lumitel.Selection();
    const std::vector<ListItem> items = lumitel.ListItems();
    return selection >= 0 && static_cast<std::size_t>(selection) < items.size()
               ? items[static_cast<std::size_t>(selection)].data
               : 0;
}

// Every row's address, name and value as the CLI has them, in its order,
// once the list has been made anew.
void ExpectRows(const RemoteList& list, const std::vector<CliRow>& rows) {
    // The list is refilled some time after the keys or the drop that caused it, so the count and
    // all the names are polled until they agree. The fields are then compared one by one, so that
    // a failure names its row.
    auto same = [&] {
        if (list.Count() != static_cast<int>(rows.size())) return false;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (list.Text(static_cast<int>(i), 1) != rows[i].name) return false;
        }
        return true;
    };
    ASSERT_TRUE(WaitUntil(same, 10000)) << list.Count() << " rows, not " << rows.size();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i);
        EXPECT_EQ(list.Text(row, 1), rows[i].name) << i;
        EXPECT_EQ(list.Text(row, 4), rows[i].value) << i;
        // The address comes from the summary, since that is where the CLI writes it in the levels
        // the list shows.
        EXPECT_EQ(list.Text(row, 0), ListedAddress(rows[i].summary)) << i;
    }
}

// The rows ets makes of an export with no options, once the list shows as many.
std::vector<CliRow> RowsShown(const RemoteList& list, const std::string& path) {
    // The returned rows follow the list's order, so tests can use the same index for a CliRow and
    // for a row of the list.
    std::vector<CliRow> rows = CliRows(RunCli({"ets", path}).out);
    EXPECT_TRUE(WaitUntil([&] { return list.Count() == static_cast<int>(rows.size()); }));
    return rows;
}

// The row's code is in the dialog exactly as typing its inputs would make it.
void ExpectPicked(const LumitelSession& lumitel, const CliRow& row) {
    // The code is waited for, because picking takes effect after the key press returns; the
    // inputs, the summary and the clipboard are then read once.
    ASSERT_TRUE(WaitUntil([&] { return lumitel.Text(CodeBox) == row.code; }))
        << "code of " << row.name << ": " << lumitel.Text(CodeBox);
    EXPECT_EQ(lumitel.Text(GroupAddress), row.groupAddress);
    EXPECT_EQ(lumitel.Text(Value), row.value);
    // The CSV writes the type in hexadecimal, hence base 16.
    EXPECT_EQ(TypeData(lumitel), std::stoul(row.type, nullptr, 16));
    EXPECT_EQ(lumitel.Text(Summary), row.summary);
    EXPECT_EQ(ClipboardText().value_or(""), row.code);
}

// Works for controls of the list window as well as of the dialog, since it asks for whichever
// control has the focus.
int FocusedId(const LumitelSession& lumitel) { return GetDlgCtrlID(lumitel.Focus()); }

// Types a list of values for the type at `index` of the window's type list,
// with real keys: Alt+V (Alt+W in German) to the type list, Home and Down
// to the type, Tab to the field.
void TypeValues(HWND window, int index, const std::string& values) {
    // The index counts the types this project needs values for, so it depends on the export: 5.001
    // is 0 in the house, while in a project of temperatures alone 9.001 is 0. Home first makes the
    // result independent of the earlier choice; index 2 sends Home Down Down, then Tab.
    std::string keys = German() ? "alt+w Home" : "alt+v Home";
    for (int i = 0; i < index; ++i) keys += " Down";
    keys += " Tab";  // which selects the field's text, so typing replaces it
    ASSERT_TRUE(PressKeysIn(window, keys));
    // Typed character by character as a user would, so the program sees the unfinished lists in
    // between as well.
    ASSERT_TRUE(RunUnixCommand("xdotool type --delay 20 '" + values + "'"));
}

std::string Status(HWND window) { return ControlText(window, IDC_PROJECT_STATUS); }

// The values the house takes in ets_test.sh: --values 5.001=0,100 --values 9.001=21.
void TypeHouseValues(HWND window) {
    // Leaves the focus in the values field, so tests that go on with the list first walk there
    // with Tab.
    TypeValues(window, 0, "0,100");
    TypeValues(window, 1, "21");
}

// ------------------------------------------------------------ opening

TEST(ProjectOpen, FromTheCommandLineInEveryLayout) {
    for (const char* fixture :
         {House, "layout_3_3.csv", "project_2level.xml", "project_free.xml"}) {
        SCOPED_TRACE(fixture);
        const std::string path = HouseCopy(fixture);
        // A new program for each layout, so no project can profit from what an earlier one left
        // behind.
        LumitelSession lumitel({.arguments = {path}});
        HWND window = WaitForProjectList(lumitel);
        ASSERT_NE(window, nullptr) << "no project list";
        EXPECT_EQ(WindowTextUtf8(window),
                  std::string(German() ? "Projekt: " : "Project: ") + fixture);
        // The list is an owned window of the dialog, not a child of it and not independent.
        EXPECT_EQ(GetWindow(window, GW_OWNER), lumitel.Dialog());
        const CliRun cli = RunCli({"ets", path});
        ASSERT_EQ(cli.exitCode, 0u);
        const std::vector<CliRow> rows = CliRows(cli.out);
        RemoteList list(GetDlgItem(window, IDC_PROJECT_LIST), lumitel.ProcessId());
        ExpectRows(list, rows);
        // Of the first row, the columns ExpectRows leaves out: the datapoint type, the EIS type
        // with its name in the program's language, and the mark for a placed code, which is empty
        // at the start.
        EXPECT_EQ(list.Text(0, 2), "1.001");
        EXPECT_EQ(list.Text(0, 3), German() ? "0010:Schalter" : "0010:Switch");
        EXPECT_EQ(list.Text(0, 5), "");
        // The tool writes one line to stderr for each address it skips, so the number of lines is
        // the number the window must show.
        const std::string skipped = std::to_string(cli.errors.size());
        EXPECT_EQ(ControlText(window, IDC_PROJECT_SKIPPED),
                  German() ? skipped +
                                 " Adressen \xC3\xBC"
                                 "bersprungen"
                           : skipped + " group addresses skipped");
        // A filter that matches nothing makes the tool say how many addresses it read. The number
        // is cut out of its last line: from "(of 14 " the text after "(of " up to the next space
        // gives "14".
        const CliRun none = RunCli({"ets", "--match", "no such name", path});
        const std::string read = none.errors.back().substr(none.errors.back().rfind("(of ") + 4);
        EXPECT_EQ(Status(window),
                  std::to_string(rows.size()) + (German() ? " Codes aus " : " codes from ") +
                      read.substr(0, read.find(' ')) +
                      (German() ? " gelesenen Gruppenadressen" : " group addresses read"));
        // Nothing is picked until the user picks.
        EXPECT_EQ(lumitel.Text(CodeBox), "");
        EXPECT_TRUE(list.Selected().empty());
    }
}

TEST(ProjectOpen, APathPastMaxPathFromTheCommandLineAndADrop) {
    std::string folder = NewFolder(FolderName);
    // Each round adds a backslash and 60 letters and makes that folder before going deeper. From a
    // path of 80 characters, four rounds lead to 324, well past MAX_PATH.
    while (WideFromUtf8(folder).size() < 300) {
        folder += "\\" + std::string(60, 'd');
        ASSERT_TRUE(CreateDirectoryW(ExtendedLengthPath(WideFromUtf8(folder)).c_str(), nullptr));
    }
    const std::string path = folder + "\\" + House;
    ASSERT_TRUE(CopyFileTo(Fixture(House), path));
    // The tool reads the fixture at its short path; the content is the same, so the rows must be
    // too, and the test depends on Lumitel alone for the long path.
    const std::vector<CliRow> rows = CliRows(RunCli({"ets", Fixture(House)}).out);
    LumitelSession lumitel({.arguments = {path}});
    HWND window = WaitForProjectList(lumitel);
    ASSERT_NE(window, nullptr) << "no project list for a path of " << WideFromUtf8(path).size();
    RemoteList list(GetDlgItem(window, IDC_PROJECT_LIST), lumitel.ProcessId());
    ExpectRows(list, rows);
    // The same long path once more, this time arriving through WM_DROPFILES rather than the
    // command line.
    ASSERT_TRUE(DropFile(window, lumitel.ProcessId(), path));
    ExpectRows(list, rows);
}

TEST(ProjectOpen, TwoLevelAddressesWithGaDual) {
    const std::string path = HouseCopy();
    LumitelSession lumitel({.settings = "[Settings]\r\nGADual=1\r\n", .arguments = {path}});
    HWND window = WaitForProjectList(lumitel);
    ASSERT_NE(window, nullptr);
    RemoteList list(GetDlgItem(window, IDC_PROJECT_LIST), lumitel.ProcessId());
    // Waits for the first rows; the cells below could not be read from an empty list.
    ASSERT_TRUE(WaitUntil([&] { return list.Count() > 0; }));
    // With GADual the middle and last level become one number: 1 * 256 + 1 = 257. In the last row
    // the middle level adds nothing, which leaves "2/1".
    EXPECT_EQ(list.Text(0, 0), "1/257");  // 1/1/1
    EXPECT_EQ(list.Text(list.Count() - 1, 0), "2/1");
}

TEST(ProjectOpen, ThroughTheOpenDialogWithCtrlO) {
    const std::string path = HouseCopy();
    LumitelSession lumitel;
    // No export is given at the start, so the dialog is the window that gets the keys and must
    // know the shortcut itself.
    ASSERT_TRUE(lumitel.PressKeys("ctrl+o"));
    HWND open = WaitForFileDialog(lumitel, German() ? "Projekt \xC3\xB6"
                                                      "ffnen"
                                                    : "Open project");
    ASSERT_NE(open, nullptr) << "no Open dialog";
    EXPECT_EQ(GetWindow(open, GW_OWNER), lumitel.Dialog());
    // No type is passed, so the dialog keeps the filter it opens with.
    ChooseInFileDialog(open, path);
    HWND window = WaitForProjectList(lumitel);
    ASSERT_NE(window, nullptr);
    RemoteList list(GetDlgItem(window, IDC_PROJECT_LIST), lumitel.ProcessId());
    // A path picked in the dialog must give the same rows as one from the command line, for a
    // folder name in several scripts too.
    ExpectRows(list, CliRows(RunCli({"ets", path}).out));
}

TEST(ProjectOpen, ThroughTheSystemMenu) {
    LumitelSession lumitel;
    // Alt+Space opens the system menu; the entry's mnemonic opens the dialog.
    ASSERT_TRUE(lumitel.PressKeys(German() ? "alt+space f" : "alt+space o"));
    HWND open = WaitForFileDialog(lumitel, German() ? "Projekt \xC3\xB6"
                                                      "ffnen"
                                                    : "Open project");
    ASSERT_NE(open, nullptr) << "no Open dialog from the system menu";
    // The same command the Cancel button sends. It is posted, and the next line waits until the
    // dialog is really gone.
    PostMessageW(open, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(open); }));
    // Cancelled: nothing opened, the dialog as it was.
    Sleep(300);
    // That something does not appear cannot be waited for, so the pause above gives a wrongly
    // opened list the time to show.
    EXPECT_EQ(FindProjectList(lumitel), nullptr);
    // The address the field holds before anything is picked.
    EXPECT_EQ(lumitel.Text(GroupAddress), "0/0/0");
}

TEST(ProjectOpen, ByDroppingAFileAndAnotherOntoTheList) {
    const std::string first = HouseCopy();
    // A different export, with another file name, so both the caption and the rows tell whether
    // the list has changed over.
    const std::string second = HouseCopy("project_3level.xml");
    LumitelSession lumitel;
    ASSERT_TRUE(DropFile(lumitel.Dialog(), lumitel.ProcessId(), first));
    HWND window = WaitForProjectList(lumitel);
    ASSERT_NE(window, nullptr) << "no project list after the drop";
    RemoteList list(GetDlgItem(window, IDC_PROJECT_LIST), lumitel.ProcessId());
    ExpectRows(list, CliRows(RunCli({"ets", first}).out));
    // Onto the list: the other project takes its place in the same window.
    ASSERT_TRUE(DropFile(window, lumitel.ProcessId(), second));
    // The caption is polled through the old handle. That handle, and the RemoteList made from it,
    // stay good only because the program reuses its window.
    ASSERT_TRUE(WaitUntil([&] { return WindowTextUtf8(window).ends_with("project_3level.xml"); }));
    ExpectRows(list, CliRows(RunCli({"ets", second}).out));
}

// ------------------------------------------------------------ picking

TEST(ProjectPick, ArrowsHomeEndAndTypingPickRows) {
    const std::string path = HouseCopy();
    LumitelSession lumitel({.arguments = {path}});
    HWND window = WaitForProjectList(lumitel);
    ASSERT_NE(window, nullptr);
    RemoteList list(GetDlgItem(window, IDC_PROJECT_LIST), lumitel.ProcessId());
    const std::vector<CliRow> rows = RowsShown(list, path);
    // The steps need distinct rows: the first, the third, the last and the one before it.
    ASSERT_GE(rows.size(), 6u);
    // Must hold before any key is sent, since the first Down has to reach the list without a Tab.
    EXPECT_TRUE(WaitUntil([&] { return FocusedId(lumitel) == IDC_PROJECT_LIST; }, 2000))
        << "the list has the focus when it opens, not " << FocusedId(lumitel);

    struct Step {
        const char* keys;
        std::size_t row;
    };
    const std::size_t last = rows.size() - 1;
    // The steps build on each other: with nothing picked, Down lands on row 0, two more reach row
    // 2, End and Up take the last row and the one above, Home goes back to 0, and "b" finds row 2,
    // whose name is checked below. Another order would need other row numbers.
    const Step steps[] = {{"Down", 0}, {"Down Down", 2}, {"End", last}, {"Up", last - 1},
                          {"Home", 0}, {"b", 2}};  // typing: the next name from "b" on
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keys);
        ASSERT_TRUE(PressKeysIn(window, step.keys));
        ExpectPicked(lumitel, rows[step.row]);
        // Moving on must drop the earlier pick, so the selection is exactly one row.
        EXPECT_EQ(list.Selected(), std::vector<int>{static_cast<int>(step.row)});
    }
    EXPECT_EQ(rows[2].name, "Blinds up");

    // Pronto NG in the list, the repetition in the dialog: as ets --ng --repeat.
    ASSERT_TRUE(PressKeysIn(window, "alt+g"));
    // Alt+G changes the variant but not the pick, so row 2 must get a new code without being
    // picked again.
    const std::vector<CliRow> ng = CliRows(RunCli({"ets", "--ng", path}).out);
    ExpectPicked(lumitel, ng[2]);
    lumitel.Click(Repetition);
    // After the click in the dialog, Alt+F goes to the filter and four Tabs pass the variant, the
    // type list and the values to the list. Down then moves from row 2 to row 3, whose code must
    // have both options.
    ASSERT_TRUE(PressKeysIn(window, "alt+f Tab Tab Tab Tab Down"));
    ExpectPicked(lumitel, CliRows(RunCli({"ets", "--ng", "--repeat", path}).out)[3]);
}

TEST(ProjectPick, TabAndMnemonicsWalkTheWindow) {
    LumitelSession lumitel({.arguments = {HouseCopy()}});
    HWND window = WaitForProjectList(lumitel);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PressKeysIn(window, "alt+f"));
    // The walk below starts from the filter, so the focus has to be there first.
    ASSERT_TRUE(WaitUntil([&] { return FocusedId(lumitel) == IDC_PROJECT_FILTER; }));
    // One full round, ending at the filter it started from. The two variant buttons are a single
    // stop, so the NG button does not appear here.
    const int order[] = {
        IDC_PROJECT_STANDARD,     IDC_PROJECT_VALUE_TYPE, IDC_PROJECT_VALUES,
        IDC_PROJECT_LIST,         IDC_PROJECT_NEXT,       IDC_PROJECT_SELECTED_ONLY,
        IDC_PROJECT_SHOW_SKIPPED, IDC_PROJECT_SAVE,       IDC_PROJECT_FILTER};
    for (int id : order) {
        ASSERT_TRUE(PressKeysIn(window, "Tab"));
        EXPECT_TRUE(WaitUntil([&] { return FocusedId(lumitel) == id; }, 2000))
            << "Tab to " << id << ", focus on " << FocusedId(lumitel);
    }
    // From the filter backwards leads to the last stop, so the round closes in both directions.
    ASSERT_TRUE(PressKeysIn(window, "shift+Tab"));
    EXPECT_TRUE(WaitUntil([&] { return FocusedId(lumitel) == IDC_PROJECT_SAVE; }, 2000));
    // The arrows move between the two variants, as in any group of radio buttons.
    ASSERT_TRUE(PressKeysIn(window, "alt+s Right"));
    EXPECT_TRUE(WaitUntil([&] {
        // Asked of the button itself, as moving the focus alone would not show that the variant
        // changed.
        return SendMessageW(GetDlgItem(window, IDC_PROJECT_NG), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }));
    // Escape closes the list; the dialog stays.
    ASSERT_TRUE(PressKeysIn(window, "Escape"));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(window); }));
    // Closing the list must not take the dialog, its owner, down with it.
    EXPECT_TRUE(lumitel.Running());
}

// ------------------------------------------------------------ values, filter

TEST(ProjectValues, ValuesAndTheFilterGiveTheRowsOfEts) {
    const std::string path = HouseCopy("layout_3_1.csv");
    LumitelSession lumitel({.arguments = {path}});
    HWND window = WaitForProjectList(lumitel);
    ASSERT_NE(window, nullptr);
    RemoteList list(GetDlgItem(window, IDC_PROJECT_LIST), lumitel.ProcessId());
    HWND types = GetDlgItem(window, IDC_PROJECT_VALUE_TYPE);
    // Three types in this export need values; their indexes 0, 1 and 2 are 5.001, 9.001 and
    // 17.001.
    ASSERT_EQ(SendMessageW(types, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(ControlText(window, IDC_PROJECT_VALUES_NOTE),
              German() ? "Zahlen durch Kommas getrennt, Dezimalstellen mit Punkt: 19,21.5"
                       : "Numbers separated by commas, decimals with a point: 19,21.5");

    TypeValues(window, 0, "0,100");  // 5.001
    // Grows along with what is typed into the window, so the tool is given the same values at each
    // stage.
    std::vector<std::string> options = {"ets", "--values", "5.001=0,100"};
    // Captures options by reference, so it uses the lists added since. The arguments in `more`
    // hold for one comparison, and the path goes last.
    auto expect = [&](const std::vector<std::string>& more) {
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), more.begin(), more.end());
        arguments.push_back(path);
        const CliRun cli = RunCli(arguments);
        ASSERT_EQ(cli.exitCode, 0u) << arguments[2];
        ExpectRows(list, CliRows(cli.out));
        EXPECT_TRUE(WaitUntil([&] {
            // The space after the number keeps "1" from matching a text that starts with "12".
            return ControlText(window, IDC_PROJECT_SKIPPED)
                .starts_with(std::to_string(cli.errors.size()) + " ");
        }));
    };
    expect({});
    // The values for 5.001 typed before must stay in force when another type is chosen, so both
    // lists are expected.
    TypeValues(window, 1, "21,19.5");  // 9.001
    options.insert(options.end(), {"--values", "9.001=21,19.5"});
    expect({});
    // The filter, typed: ets --match.
    ASSERT_TRUE(PressKeysIn(window, "alt+f"));
    ASSERT_TRUE(RunUnixCommand("xdotool type --delay 20 KITCHEN"));
    expect({"--match", "KITCHEN"});
    // A row of the filtered list makes its code.
    const std::vector<CliRow> kitchen = [&] {
        // Run once more because expect compares and returns nothing, while the pick below needs
        // the rows.
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"--match", "KITCHEN", path});
        return CliRows(RunCli(arguments).out);
    }();
    // Four Tabs lead from the filter to the list, and End picks the last row that the filter
    // leaves.
    ASSERT_TRUE(PressKeysIn(window, "alt+f Tab Tab Tab Tab End"));
    ExpectPicked(lumitel, kitchen.back());

    // A list that is not one is named and left out, as if not given.
    ASSERT_TRUE(PressKeysIn(window, "alt+f ctrl+a BackSpace"));
    TypeValues(window, 2, "1,2x");  // 17.001
    // The note normally explains the format; it must change to name the type and the part that
    // failed, here "2x" out of "1,2x".
    EXPECT_TRUE(WaitUntil([&] {
        return ControlText(window, IDC_PROJECT_VALUES_NOTE) == "17.001: '2x' is not a whole number";
    })) << ControlText(window, IDC_PROJECT_VALUES_NOTE);
    // The good 1 in "1,2x" gives no row either: the whole list is ignored, so the rows are those
    // of the other two types.
    expect({});
    TypeValues(window, 2, "0,63");
    // A valid list in the same field now counts, which shows that the refused one left nothing
    // behind.
    options.insert(options.end(), {"--values", "17.001=0,63"});
    expect({});
}

// ------------------------------------------------------------ F5, row after row

// The screen rectangles of the stand-in's buttons, from its record.
std::vector<RECT> ButtonAreas(const StandIn& standIn) {
    // Reads lines of the form "area1 10 20 110 50": a name and the four edges on the screen. Lines
    // that lack a number or begin otherwise are passed over, and the result keeps the order of the
    // record.
    std::vector<RECT> areas;
    for (const Event& event : standIn.Events()) {
        RECT area{};
        // Room for the 15 characters that %15s allows and the ending null.
        char name[16] = "";
        if (std::sscanf(event.text.c_str(), "%15s %ld %ld %ld %ld", name, &area.left, &area.top,
                        &area.right, &area.bottom) == 5 &&
            std::string(name).starts_with("area")) {
            areas.push_back(area);
        }
    }
    return areas;
}

POINT Centre(const RECT& area) {
    // The area 10, 20, 110, 50 gives the point 60, 35.
    return {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
}

TEST(ProjectPlacement, ThreeButtonsOneRowAfterTheOther) {
    const std::string path = HouseCopy();
    StartOptions options;
    options.keyLibrary = Placement().keyLibrary;
    options.settings = "[Placement]\r\nDeadline=800\r\n";
    options.arguments = {path};
    LumitelSession lumitel(options);
    // Must stay alive for the whole test: its buttons are the targets and its record is the
    // evidence.
    StandIn standIn({"--buttons", "3"});
    const std::vector<RECT> areas = ButtonAreas(standIn);
    ASSERT_EQ(areas.size(), 3u);
    HWND window = WaitForProjectList(lumitel);
    ASSERT_NE(window, nullptr);
    RemoteList list(GetDlgItem(window, IDC_PROJECT_LIST), lumitel.ProcessId());
    const std::vector<CliRow> rows = RowsShown(list, path);
    // The loop reads rows up to 3, and the failed placement after it uses row 4.
    ASSERT_GE(rows.size(), 6u);
    // Picks the first row, so a code is ready before the first F5.
    ASSERT_TRUE(PressKeysIn(window, "Down"));
    ExpectPicked(lumitel, rows[0]);

    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE("button " + std::to_string(k + 1));
        // The mouse position tells F5 which button is meant, so each press aims at the centre of
        // its area.
        ASSERT_TRUE(PressF5(Centre(areas[k]), standIn.Main()));
        const std::optional<MessageBoxSeen> box = WaitForMessageBox(lumitel.Dialog(), 15000);
        ASSERT_TRUE(box) << "no message box";
        ExpectOutcome(*box, "Code set!", "information");
        // Row k is marked, row k + 1 is picked and its code made.
        EXPECT_EQ(list.Text(static_cast<int>(k), 5), German() ? "ja" : "yes");
        // Checked with the message box still open: the mark, the next pick and its code must be
        // there before the user answers.
        EXPECT_EQ(list.Selected(), std::vector<int>{static_cast<int>(k + 1)});
        EXPECT_EQ(lumitel.Text(CodeBox), rows[k + 1].code);
        // Has to go before the next round, which waits for a box of its own.
        CloseMessageBox(box->window);
    }
    ASSERT_TRUE(standIn.WaitFor("button-code", 3));
    std::vector<std::string> stored;
    for (const Event& event : standIn.Events()) {
        if (event.text.starts_with("button-code ")) stored.push_back(event.text);
    }
    ASSERT_EQ(stored.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        // Button 1 must hold the code of row 0, and so on. This proves that each button got the
        // code picked when F5 was pressed, not that of the row the list moved to afterwards.
        EXPECT_EQ(stored[k], "button-code " + std::to_string(k + 1) + " " + Hex(rows[k].code));
    }

    // The option off: the row is marked, the pick stays.
    ASSERT_TRUE(PressKeysIn(window, "alt+n"));
    ASSERT_TRUE(WaitUntil([&] {
        return SendMessageW(GetDlgItem(window, IDC_PROJECT_NEXT), BM_GETCHECK, 0, 0) ==
               BST_UNCHECKED;
    }));
    // The loop has left row 3 picked. The first button is used again, as a button may be given a
    // new code.
    ASSERT_TRUE(PressF5(Centre(areas[0]), standIn.Main()));
    std::optional<MessageBoxSeen> box = WaitForMessageBox(lumitel.Dialog(), 15000);
    ASSERT_TRUE(box);
    ExpectOutcome(*box, "Code set!", "information");
    EXPECT_EQ(list.Text(3, 5), German() ? "ja" : "yes");
    // Still row 3, where the loop above would have moved on to row 4.
    EXPECT_EQ(list.Selected(), std::vector<int>{3});
    EXPECT_EQ(lumitel.Text(CodeBox), rows[3].code);
    CloseMessageBox(box->window);

    // A failed placement leaves the row as it was.
    ASSERT_TRUE(PressKeysIn(window, "alt+f Tab Tab Tab Tab Down"));
    // Down from row 3 picks row 4, a row without a mark, so that a wrongly set mark would show.
    ExpectPicked(lumitel, rows[4]);
    RECT main;
    GetWindowRect(standIn.Main(), &main);
    // A point near the lower left corner of the main window instead of a button, which is what
    // makes this placement fail.
    ASSERT_TRUE(PressF5({main.left + 20, main.bottom - 20}, standIn.Main()));
    box = WaitForMessageBox(lumitel.Dialog(), 15000);
    ASSERT_TRUE(box);
    ExpectOutcome(*box, "No Property Window available!", "error");
    // No mark, the same pick and the same code: the user can try again at once, without picking
    // the row anew.
    EXPECT_EQ(list.Text(4, 5), "");
    EXPECT_EQ(list.Selected(), std::vector<int>{4});
    EXPECT_EQ(lumitel.Text(CodeBox), rows[4].code);
    CloseMessageBox(box->window);
}

// ------------------------------------------------------------ Save as

std::string SaveCodes(const LumitelSession& lumitel, HWND window, const std::string& path,
                      int type) {
    // Uses EXPECT and an early return because the function gives back the file's bytes; the empty
    // string it returns without a dialog then fails the caller's comparison too.
    EXPECT_TRUE(PressKeysIn(window, "ctrl+s"));
    HWND save = WaitForFileDialog(lumitel, German() ? "Codes speichern unter" : "Save codes as");
    if (save == nullptr) {
        ADD_FAILURE() << "no Save dialog";
        return {};
    }
    // Offered: the export's name with the extension of the type last chosen.
    const std::string offered = FileDialogName(save);
    // Just the stem is checked, since the extension depends on the type chosen in the save before.
    EXPECT_TRUE(offered.find("layout_1_1.") != std::string::npos) << offered;
    ChooseInFileDialog(save, path, type);
    const std::string saved =
        German() ? " Codes gespeichert in " + path : " codes saved in " + path;
    // The status line names the path when the file is done, so waiting for it keeps the read below
    // from meeting half a file. The number of codes in front is left open, as callers save
    // different numbers of rows.
    EXPECT_TRUE(WaitUntil([&] { return Status(window).ends_with(saved); }, 20000))
        << Status(window);
    return FileContents(path);
}

TEST(ProjectSave, EveryFormByteForByteAsEts) {
    const std::string path = HouseCopy();
    LumitelSession lumitel({.arguments = {path}});
    HWND window = WaitForProjectList(lumitel);
    ASSERT_NE(window, nullptr);
    TypeHouseValues(window);
    // The same lists as TypeHouseValues types; the two must be changed together.
    const std::vector<std::string> values = {"--values", "5.001=0,100", "--values", "9.001=21"};
    RemoteList list(GetDlgItem(window, IDC_PROJECT_LIST), lumitel.ProcessId());
    // The list must have taken in both value lists before the first save, or that save would write
    // fewer rows than the tool.
    ASSERT_TRUE(WaitUntil([&] { return list.Count() == 15; }));
    const std::string folder = NewFolder(FolderName);
    // The order is that of the file types in the Save dialog: the index of a format here is the
    // type picked there, and the same index finds its extension.
    const char* const formats[] = {"pronto",    "raw",     "lirc",    "globalcache",
                                   "broadlink", "flipper", "esphome", "ucremote"};
    const char* const extensions[] = {"csv", "csv", "conf", "csv", "csv", "ir", "yaml", "csv"};
    // A format added to the program stops this file from compiling until it is listed here as
    // well.
    static_assert(std::size(formats) == lumitel::AllIrFormats.size());
    for (int type = 0; type < static_cast<int>(std::size(formats)); ++type) {
        SCOPED_TRACE(formats[type]);
        const std::string file = folder + "\\codes-" + formats[type] + "." + extensions[type];
        // One session saves all the formats in turn, so each save also starts from the type the
        // last one chose.
        const std::string written = SaveCodes(lumitel, window, file, type);
        std::vector<std::string> arguments = {"ets"};
        arguments.insert(arguments.end(), values.begin(), values.end());
        arguments.insert(arguments.end(), {"--format", formats[type], path});
        const CliRun cli = RunCli(arguments);
        ASSERT_EQ(cli.exitCode, 0u);
        // Two empty results would be equal too, so an empty output is ruled out first.
        ASSERT_FALSE(cli.out.empty());
        EXPECT_EQ(written, cli.out);
    }

    // The selected rows alone, with the names they have in the list.
    list.Select({1, 10});
    // Turns on the option for the selected rows; Select has just set rows 1 and 10.
    ASSERT_TRUE(PressKeysIn(window, German() ? "alt+m" : "alt+o"));
    const std::string some = SaveCodes(lumitel, window, folder + "\\some.csv", 0);
    std::vector<std::string> arguments = {"ets"};
    arguments.insert(arguments.end(), values.begin(), values.end());
    arguments.push_back(path);
    const std::vector<std::string> lines = Lines(Normalised(RunCli(arguments).out) + "\n");
    EXPECT_EQ(some, lines[0] + "\r\n" + lines[2] + "\r\n" + lines[11] + "\r\n");
    // The 2 sets this name apart from others in the full list and must survive when few rows are
    // saved. The comma ends the name field, so a longer name would not match.
    EXPECT_NE(lines[11].find("Ceiling light on 2,"), std::string::npos) << lines[11];
    // Nothing is written but the user's own files.
    WIN32_FIND_DATAW found;
    // The pattern matches the folder's own "." and ".." as well, which is why an untouched folder
    // counts 2.
    HANDLE search = FindFirstFileW(
        ExtendedLengthPath(WideFromUtf8(lumitel.WorkingFolder() + "\\*")).c_str(), &found);
    int entries = 0;
    if (search != INVALID_HANDLE_VALUE) {
        // The first entry is already in `found` when the search opens, so it is counted before the
        // next is asked for.
        do ++entries;
        while (FindNextFileW(search, &found));
        FindClose(search);
    }
    EXPECT_EQ(entries, 2) << "only . and .. in the working folder";
}

TEST(ProjectSave, NgRepetitionSettingsAndTheFilterAsEts) {
    const std::string path = HouseCopy();
    // One setting changes how addresses are written and the other the code itself, so a save that
    // ignored the settings would differ in its bytes.
    const std::string settings = "[Settings]\r\nGADual=1\r\n[CODEGEN]\r\nHeader=0000 0070\r\n";
    LumitelSession lumitel({.settings = settings, .arguments = {path}});
    HWND window = WaitForProjectList(lumitel);
    ASSERT_NE(window, nullptr);
    lumitel.Click(Repetition);
    // Alt+G switches to NG, then Alt+F moves to the filter, where the typing below goes.
    ASSERT_TRUE(PressKeysIn(window, "alt+g alt+f"));
    ASSERT_TRUE(RunUnixCommand("xdotool type --delay 20 light"));
    RemoteList list(GetDlgItem(window, IDC_PROJECT_LIST), lumitel.ProcessId());
    // The tool reads the very file this session runs with, so the settings cannot drift apart.
    const std::string ini = lumitel.ProgramFolder() + "LUMITEL.INI";
    const std::vector<std::string> same = {"ets", "--ng",    "--repeat", "--settings",
                                           ini,   "--match", "light"};
    std::vector<std::string> arguments = same;
    arguments.push_back(path);
    const CliRun cli = RunCli(arguments);
    ASSERT_EQ(cli.exitCode, 0u);
    // Makes sure that the filter has taken effect before anything is saved.
    ExpectRows(list, CliRows(cli.out));
    const std::string folder = NewFolder(FolderName);
    EXPECT_EQ(SaveCodes(lumitel, window, folder + "\\light.csv", 0), cli.out);
    // Inserted before the last argument, so the path stays at the end.
    arguments.insert(arguments.end() - 1, {"--format", "lirc"});
    // Type 2 is lirc, as in the list of formats in the test above; type 0 before it is pronto,
    // which the tool writes without --format.
    EXPECT_EQ(SaveCodes(lumitel, window, folder + "\\light.conf", 2), RunCli(arguments).out);
}

// ------------------------------------------------------------ bad input

TEST(ProjectBadInput, AMessageNamesTheProblemAndNothingOpens) {
    const std::string folder = NewFolder(FolderName);
    // Seven fields, which is the number the message for width.csv names.
    const std::string head =
        "\"Group name\";\"Address\";\"Central\";\"Unfiltered\";\"Description\";"
        "\"DatapointType\";\"Security\"\r\n";
    auto xml = [](const std::string& body) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<GroupAddress-Export>\r\n" + body +
               "\r\n</GroupAddress-Export>\r\n";
    };
    struct Case {
        std::string name;
        std::string contents;  // empty: no such file
        std::string message;
    };
    const std::string notRead =
        German() ? " ist kein Gruppenadressen-Export, den Lumitel lesen kann:\n\n"
                 : " is not a group address export that Lumitel reads:\n\n";
    const Case cases[] = {
        {.name = "width.csv",
         .contents = head + "\"Light\";\"1/1/1\";\"\";\"\";\"\";\"DPST-1-1\";\"Auto\"\r\n"
                            "\"Fan\";\"1/1/2\";\"\";\"DPST-1-1\"\r\n",
         .message = "width.csv" + notRead + "line 3: 4 fields, the header has 7"},
        {.name = "nesting.xml",
         .contents = xml("<GroupRange Name=\"A\"><GroupAddress Name=\"L\" Address=\"1/1/1\" "
                         "DPTs=\"DPST-1-1\"></GroupRange>"),
         .message = "nesting.xml" + notRead +
                    "malformed XML: line 3, column 77: </GroupRange> closes <GroupAddress> of "
                    "line 3"},
        {.name = "noaddress.xml",
         .contents = xml("<GroupAddress Name=\"L\" DPTs=\"DPST-1-1\"/>"),
         .message =
             "noaddress.xml" + notRead + "line 3: <GroupAddress Name=\"L\">: no Address attribute"},
        {.name = "clocks.csv",
         .contents = head + "\"Clock\";\"1/1/1\";\"\";\"\";\"\";\"DPST-10-1\";\"Auto\"\r\n"
                            "\"Status\";\"1/1/2\";\"\";\"\";\"\";\"\";\"Auto\"\r\n",
         .message = std::string(German() ? "Keine Gruppenadresse aus clocks.csv kann einen Code "
                                           "ergeben (2 gelesen):\n\n"
                                         : "No group address of clocks.csv can give a code (2 "
                                           "read):\n\n") +
                    "line 2, 1/1/1 'Clock': no EIS type of the list sends DPT 10.001; skipped\n"
                    "line 3, 1/1/2 'Status': no datapoint type; skipped"},
        {.name = "missing.csv",
         .contents = "",
         .message =
             (German() ? "Die Datei kann nicht gelesen werden:\n" : "The file cannot be read:\n") +
             folder + "\\missing.csv"},
    };
    // One program takes all the bad files in turn, so each case also shows that the one before
    // left it able to go on.
    LumitelSession lumitel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder + "\\" + c.name;
        // For missing.csv nothing is written, and the drop names a path that does not exist.
        if (!c.contents.empty()) {
            HANDLE handle = CreateFileW(ExtendedLengthPath(WideFromUtf8(file)).c_str(),
                                        GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            DWORD written = 0;
            WriteFile(handle, c.contents.data(), static_cast<DWORD>(c.contents.size()), &written,
                      nullptr);
            // Closed before the drop: the handle shares nothing, so the program could not open the
            // file while it is held.
            CloseHandle(handle);
        }
        ASSERT_TRUE(DropFile(lumitel.Dialog(), lumitel.ProcessId(), file));
        // Taking the box also clears the way, as the next drop needs a dialog that is free again.
        EXPECT_EQ(Normalised(lumitel.TakeMessageBox()), c.message);
        EXPECT_EQ(FindProjectList(lumitel), nullptr);
        EXPECT_EQ(lumitel.Text(GroupAddress), "0/0/0");
        EXPECT_EQ(lumitel.Text(CodeBox), "");
        // Address, code and summary together show that the fields are as they were before the
        // drop.
        EXPECT_EQ(lumitel.Text(Summary), "");
    }
    // A file past an export's bound is refused unread: no 32-bit process
    // holds what it might grow to. (Sparse: it costs no disk.)
    {
        const std::string large = folder + "\\large.csv";
        HANDLE handle = CreateFileW(ExtendedLengthPath(WideFromUtf8(large)).c_str(),
                                    GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        LARGE_INTEGER end{};
        // 256 * 1048576 + 1 = 268435457 bytes, the smallest size that is over the bound.
        end.QuadPart = (LONGLONG{256} << 20) + 1;
        ASSERT_TRUE(SetFilePointerEx(handle, end, nullptr, FILE_BEGIN));
        // Moving the pointer alone changes nothing; this call makes the file that long without
        // writing its content.
        ASSERT_TRUE(SetEndOfFile(handle));
        CloseHandle(handle);
        ASSERT_TRUE(DropFile(lumitel.Dialog(), lumitel.ProcessId(), large));
        EXPECT_EQ(Normalised(lumitel.TakeMessageBox()),
                  "large.csv" + notRead + "the file is larger than 256 MiB; not read");
        EXPECT_EQ(FindProjectList(lumitel), nullptr);
        // Removed at once and not with its folder at the end of the run, so the large file does
        // not stay around for the other tests.
        DeleteFileW(ExtendedLengthPath(WideFromUtf8(large)).c_str());
    }

    // A folder in the file's place cannot be read either.
    const std::string subfolder = NewFolder("export.csv");
    ASSERT_TRUE(DropFile(lumitel.Dialog(), lumitel.ProcessId(), subfolder));
    EXPECT_EQ(Normalised(lumitel.TakeMessageBox()),
              (German() ? "Die Datei kann nicht gelesen werden:\n" : "The file cannot be read:\n") +
                  subfolder);

    // An open project stays as it is when the next file is bad.
    const std::string house = HouseCopy();
    ASSERT_TRUE(DropFile(lumitel.Dialog(), lumitel.ProcessId(), house));
    HWND window = WaitForProjectList(lumitel);
    ASSERT_NE(window, nullptr);
    RemoteList list(GetDlgItem(window, IDC_PROJECT_LIST), lumitel.ProcessId());
    // The list must be complete first, or the count after the bad file would prove nothing.
    ASSERT_TRUE(WaitUntil([&] { return list.Count() == 12; }));
    // The file from the first case above still lies in the folder.
    ASSERT_TRUE(DropFile(lumitel.Dialog(), lumitel.ProcessId(), folder + "\\width.csv"));
    EXPECT_NE(Normalised(lumitel.TakeMessageBox()).find("line 3: 4 fields"), std::string::npos);
    // Neither the caption nor the rows may change; either one alone could hide a project that was
    // half replaced.
    EXPECT_EQ(WindowTextUtf8(window), std::string(German() ? "Projekt: " : "Project: ") + House);
    EXPECT_EQ(list.Count(), 12);
}

TEST(ProjectBadInput, AProjectThatNeedsValuesOpensEmpty) {
    const std::string file = NewFolder(FolderName) + "\\temperatures.csv";
    // Commas, no quotes and three columns: a plainer layout than the one in the test above. Both
    // addresses are temperatures, which give no code until a value is typed.
    const std::string text =
        "Group name,Address,DatapointType\r\nHall,1/1/1,DPST-9-1\r\nBath,1/1/2,DPST-9-1\r\n";
    HANDLE handle = CreateFileW(ExtendedLengthPath(WideFromUtf8(file)).c_str(), GENERIC_WRITE, 0,
                                nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(handle);
    LumitelSession lumitel({.arguments = {file}});
    HWND window = WaitForProjectList(lumitel);
    ASSERT_NE(window, nullptr);
    RemoteList list(GetDlgItem(window, IDC_PROJECT_LIST), lumitel.ProcessId());
    // The list opens although it has no rows, unlike for clocks.csv, because here values typed
    // into the window can still produce some.
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(ControlText(window, IDC_PROJECT_SKIPPED), German() ? "2 Adressen \xC3\xBC"
                                                                   "bersprungen"
                                                                 : "2 group addresses skipped");
    // 9.001 is the one type in this project, so it stands at index 0.
    TypeValues(window, 0, "20,22");
    ExpectRows(list, CliRows(RunCli({"ets", "--values", "9.001=20,22", file}).out));
}

// ------------------------------------------------------------ the pictures

TEST(Screenshot, TheProjectListBesideTheDialog) {
    // The picture is made on request; without a path to write to, the test reports itself as
    // skipped.
    if (Project().screenshot.empty()) GTEST_SKIP() << "no --screenshot";
    const std::string path = HouseCopy();
    LumitelSession lumitel({.arguments = {path}});
    HWND window = WaitForProjectList(lumitel);
    ASSERT_NE(window, nullptr);
    TypeHouseValues(window);
    RemoteList list(GetDlgItem(window, IDC_PROJECT_LIST), lumitel.ProcessId());
    // The typed values change the rows, so the list must have settled before one is picked for the
    // picture.
    ASSERT_TRUE(WaitUntil([&] { return list.Count() == 15; }));
    // Four Tabs from the filter reach the list, and three Downs pick row 2.
    ASSERT_TRUE(PressKeysIn(window, "alt+f Tab Tab Tab Tab Down Down Down"));
    // The dialog should show a code too, and that is made after the key press returns.
    ASSERT_TRUE(WaitUntil([&] { return !lumitel.Text(CodeBox).empty(); }));
    RECT dialog, project;
    GetWindowRect(lumitel.Dialog(), &dialog);
    GetWindowRect(window, &project);
    RECT both;
    // The smallest rectangle that holds both windows, so the picture takes in the screen between
    // them as well.
    UnionRect(&both, &dialog, &project);
    Sleep(300);
    EXPECT_TRUE(SaveScreenshot(both, Project().screenshot));
}

}  // namespace

int main(int argc, char** argv) {
    // Comes first because it takes GoogleTest's own flags out of argv, which leaves the program's
    // flags for ReadFlags.
    testing::InitGoogleTest(&argc, argv);
    std::string runs;
    // Each flag writes straight into the settings object that the tests read later. The number of
    // runs goes through a string, as the targets here are strings.
    ReadFlags(argc, argv,
              {{"--program=", &Config().program},
               {"--language=", &Config().language},
               {"--key-library=", &Placement().keyLibrary},
               {"--standin=", &Placement().standIn},
               {"--cli=", &Project().cli},
               {"--fixtures=", &Project().fixtures},
               {"--screenshot=", &Project().screenshot},
               {"--timing-runs=", &runs}});
    // A text that is not a number gives 0, the same as leaving the flag out.
    if (!runs.empty()) Project().timingRuns = std::atoi(runs.c_str());
    // The language and the screenshot may be left out; without the others the tests could not
    // start their programs or find their exports.
    if (Config().program.empty() || Project().cli.empty() || Project().fixtures.empty() ||
        Placement().keyLibrary.empty() || Placement().standIn.empty()) {
        std::fprintf(stderr,
                     "usage: %s --program=Lumitel.exe --cli=lumitel-cli.exe --fixtures=DIR "
                     "--key-library=LumitelKey.dll --standin=prontoedit_standin.exe "
                     "[--language=English|German] [--screenshot=FILE.png] [--timing-runs=N]\n",
                     argv[0]);
        // Different from the 1 that RUN_ALL_TESTS gives for failed tests, so a script can tell a
        // wrong call from a failure.
        return 2;
    }
    // Set before the tests run, so that those in English need no flag.
    if (Config().language.empty()) Config().language = "English";
    return RUN_ALL_TESTS();
}
