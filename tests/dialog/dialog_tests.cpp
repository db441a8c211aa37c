// The real Lumitel.exe under Wine, worked through its dialog as a user would:
// texts typed, list items picked, buttons clicked, keys pressed on the X
// display. What it shows is checked against the core's own operations and
// against the fixed codes and texts of the program's examples.

#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <string>
#include <vector>

#include "framework/wide_text.h"
#include "hook/lumitel_key.h"
#include "pronto/code_assembly.h"
#include "pronto/ir_formats.h"
#include "telegram/composition.h"
#include "telegram/eis_catalogue.h"
#include "tests/common/control_ids.h"
#include "tests/common/examples.h"
#include "tests/common/flags.h"
#include "tests/common/lumitel_session.h"
#include "tests/common/test_window.h"
#include "tests/common/unix_command.h"
#include "tests/common/window_search.h"

namespace {

using lumitel::ProntoVariant;

// The comparison is exact: any other value, such as "german", makes the tests expect the English
// texts.
bool German() { return Config().language == "German"; }

// ---------------------------------------------------------------- start-up

TEST(StartUp, WithoutSettingsFile) {
    // With default options no settings text is given, so what shows here are the program's own
    // defaults: a three-part address, the first list entry, and an empty summary and code box
    // until a generate button is pressed.
    LumitelSession lumitel;
    EXPECT_EQ(lumitel.Text(GroupAddress), "0/0/0");
    EXPECT_EQ(lumitel.Text(Value), "0");
    EXPECT_EQ(lumitel.Selection(), 0);
    EXPECT_EQ(lumitel.Text(TypeList), German() ? "0010:Schalter" : "0010:Switch");
    EXPECT_EQ(lumitel.Text(Unit), "");
    EXPECT_EQ(lumitel.Text(Summary), "");
    EXPECT_EQ(lumitel.Text(CodeBox), "");
    EXPECT_FALSE(lumitel.Checked(Repetition));
    EXPECT_EQ(lumitel.Focus(), lumitel.Item(GroupAddress));
}

TEST(StartUp, TheDialogAsItIsShown) {
    LumitelSession lumitel;
    HWND dialog = lumitel.Dialog();
    EXPECT_EQ(WindowText(dialog), MainWindowCaption);
    const LONG style = GetWindowLongA(dialog, GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    // The mask covers both styles, so one of them alone is enough to fail: the dialog can be
    // minimized but neither maximized nor resized.
    EXPECT_FALSE(style & (WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_TRUE(GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    // Placed at 0, 0 in the template, so centred on the screen's work area.
    RECT window, area;
    GetWindowRect(dialog, &window);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    // Left plus right is twice the centre, so a tolerance of 2 allows one pixel of rounding. In a
    // work area from 0 to 1024, a window from 312 to 711 gives 1023 against 1024.
    EXPECT_NEAR(window.left + window.right, area.left + area.right, 2);
    EXPECT_NEAR(window.top + window.bottom, area.top + area.bottom, 2);
    // The sums alone would also fit a window as wide as the work area; a left edge above 0 shows
    // that the dialog was really moved away from its template position.
    EXPECT_GT(window.left, 0);
}

TEST(StartUp, GaDualSetting) {
    struct Case {
        const char* settings;
        const char* address;
        const char* summary;
    };
    // Section and key match in any letter case, and a number other than 0 (here 1 and 7) selects
    // the two-part address. "abc" counts as 0, and a key in another section has no effect; both
    // leave the three-part form.
    const Case cases[] = {
        {.settings = "[Settings]\r\nGADual=1\r\n",
         .address = "0/0",
         .summary = "GA: 00/0000 - Bits: 1 - Data: [0000]"},
        {.settings = "[settings]\r\ngadual = 7\r\n",
         .address = "0/0",
         .summary = "GA: 00/0000 - Bits: 1 - Data: [0000]"},
        {.settings = "[Settings]\r\nGADual=abc\r\n",
         .address = "0/0/0",
         .summary = "GA: 00/0/000 - Bits: 1 - Data: [0000]"},
        {.settings = "[Other]\r\nGADual=1\r\n",
         .address = "0/0/0",
         .summary = "GA: 00/0/000 - Bits: 1 - Data: [0000]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        // A fresh session for each case, because the settings text is put in place before the
        // program starts and the address field gets its first text at the start.
        LumitelSession lumitel({.settings = c.settings});
        EXPECT_EQ(lumitel.Text(GroupAddress), c.address);
        // Generating from the untouched inputs shows that the setting also reaches the summary:
        // the address 0/0 is written as 00/0000, and 0/0/0 as 00/0/000.
        lumitel.Click(GenerateStandard);
        EXPECT_EQ(lumitel.Text(Summary), c.summary);
    }
}

// --------------------------------------------------------------- language

struct ControlText {
    int order;  // position among the dialog's children, in template order
    const char* german;
    const char* english;
};

TEST(Language, ListItemsAndTexts) {
    LumitelSession lumitel;
    const lumitel::TextLanguage language =
        German() ? lumitel::TextLanguage::German : lumitel::TextLanguage::English;
    const std::vector<ListItem> items = lumitel.ListItems();
    const auto offered = lumitel::OfferedEisTypes();
    // Both sizes are asserted, not just expected, because the loop and the checks of entries 23
    // and 24 index into the lists without a further test.
    ASSERT_EQ(items.size(), 25u);
    ASSERT_EQ(offered.size(), 25u);
    // The whole list is compared with the core's catalogue first. The first three and last two
    // entries are then checked against fixed texts as well, since the window and the catalogue
    // could agree on a wrong text.
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].text, lumitel::EisTypeText(offered[i]->textId, language)) << i;
        EXPECT_EQ(items[i].data, offered[i]->code) << i;
    }
    // The literal is split after \xB0 because a hex escape takes in each hex digit that follows:
    // "\xB0C" would be read as the single escape 0xB0C.
    const std::vector<std::string> english = {"0010:Switch", "0020:Dim value",
                                              "5001:Temperature [\xB0"
                                              "C] 16-Bit"};
    const std::vector<std::string> german = {"0010:Schalter", "0020:Dimmwert",
                                             "5001:Temperatur [\xB0"
                                             "C] 16-Bit"};
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(items[i].text, German() ? german[i] : english[i]);
    // The item's data holds the type code as a number whose hex digits are those before the colon
    // in the text: "5001:" goes with 0x5001 and "10000:" with 0x10000. PickType and the code
    // generation depend on such codes rather than on list positions.
    EXPECT_EQ(items[2].data, 0x5001u);
    EXPECT_EQ(items[23].text,
              German() ? "10000:Vorzl. Zahl [16-Bit]" : "10000:unsigned number [16-Bit]");
    EXPECT_EQ(items[23].data, 0x10000u);
    EXPECT_EQ(items[24].text, German() ? "10001:Zahl [16-Bit]" : "10001:signed number [16-Bit]");

    const ControlText texts[] = {
        {3, "Telegrammwiederholung", "Telegram repetition"},
        {4, "Std. Pronto: IR-Code erzeugen", "Std. Pronto: create IR code"},
        {5, "Pronto NG: IR-Code erzeugen", "Pronto NG: create IR code"},
        {7, "Beenden", "Close"},
        {8, "Gruppenadresse:", "Group address:"},
        {9, "Zu sendendes Telegramm", "Telegram"},
        {10, "EIS-Typ:", "EIS type:"},
        {11, "Wert:", "Value:"},
        {12, "Erzeugter IR-Code", "Created IR code"},
        {14, "Telegramm:", "Telegram:"},
        {15, "Code:", "Code:"},
        {17,
         "Der erzeugte Code kann per <F5> in den mit dem Mauszeiger ausgew\xE4hlten "
         "ProntoEdit-Taster gesetzt werden.",
         "The created code can be placed into the ProntoEdit by moving the mouse cursor over a "
         "button and pressing the <F5> key."},
    };
    std::vector<HWND> children;
    // The walk goes down the Z order. A dialog's controls are created in template order, each
    // below the one before, so the position in this vector is the order number that the table
    // uses.
    for (HWND child = GetWindow(lumitel.Dialog(), GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    // The highest order in the table is 17, so 18 children are needed before indexing. A control
    // added to or removed from the template shifts the later numbers and has to be followed in the
    // table.
    ASSERT_EQ(children.size(), 18u);
    for (const ControlText& text : texts) {
        EXPECT_EQ(WindowText(children[text.order]), German() ? text.german : text.english);
    }
}

// ------------------------------------------------------------------ codes

TEST(Codes, UnitLabelFollowsTheSelection) {
    LumitelSession lumitel;
    struct Case {
        std::uint32_t type;
        const char* unit;
    };
    // Types with and without a unit alternate at the start: after 0x5001 has shown a unit, 0x0010
    // must clear it again, so a label that is merely left standing is noticed.
    const Case cases[] = {
        {0x5001,
         "\xB0"
         "C"},
        {0x0010, ""},
        {0x6003, "\xB0"},
        {0x5004, "Lux"},
        {0x6002, "%"},
        {0x5003, "K/h"},
        {0x10000, ""},
    };
    for (const Case& c : cases) {
        lumitel.PickType(c.type);
        EXPECT_EQ(lumitel.Text(Unit), c.unit) << std::hex << c.type;
    }
}

TEST(Codes, CompleteCodesThroughTheWindow) {
    LumitelSession lumitel;
    struct Case {
        ExampleTelegram telegram;
        int button;
        bool repetition = false;
        const char* code;
    };
    // The same telegram goes through both generate buttons, then a repeated code is followed by a
    // plain one. All cases share one session, so what an earlier case left in the dialog must not
    // leak into a later result.
    const Case cases[] = {
        {.telegram = SwitchOn, .button = GenerateStandard, .code = SwitchOnStandardCode},
        {.telegram = SwitchOn, .button = GenerateNg, .code = SwitchOnNgCode},
        {.telegram = FullByte,
         .button = GenerateNg,
         .repetition = true,
         .code = FullByteNgRepeatedCode},
        {.telegram = Counter, .button = GenerateStandard, .code = CounterStandardCode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A click toggles the box, so it is pressed only when its state differs from the case.
        // Here that happens twice: the third case switches repetition on, and the fourth switches
        // it off again.
        if (lumitel.Checked(Repetition) != c.repetition) lumitel.Click(Repetition);
        ASSERT_EQ(lumitel.Checked(Repetition), c.repetition);
        lumitel.Generate(c.telegram, c.button);
        EXPECT_EQ(lumitel.Text(Summary), c.telegram.summary);
        EXPECT_EQ(lumitel.Text(CodeBox), c.code);
        EXPECT_EQ(ClipboardText(), c.code);
    }
    // The telegram of the program's walk-through.
    lumitel.Generate(Temperature, GenerateStandard);
    EXPECT_EQ(lumitel.Text(Summary), "GA: 01/2/003 - Bits: 16 - Data: [010C]");
    // rfind with start position 0 can match only at the beginning, so a result of 0 means that the
    // code starts with these four words; the burst words after them are not compared here.
    EXPECT_EQ(lumitel.Text(CodeBox).rfind("0000 006D 0013 0000 ", 0), 0u);
}

TEST(Codes, StandardRightAfterStart) {
    LumitelSession lumitel;
    lumitel.Click(GenerateStandard);
    EXPECT_EQ(lumitel.Text(Summary), "GA: 00/0/000 - Bits: 1 - Data: [0000]");
    // The core's builder supplies the expected code here, so this checks that the dialog hands its
    // initial inputs to the core unchanged and shows the result; the coding itself is checked by
    // the fixed codes in the other tests.
    const std::string code =
        lumitel::BuildProntoCode({0, 1, 0}, ProntoVariant::Standard, false, lumitel::DefaultHeader);
    EXPECT_EQ(lumitel.Text(CodeBox), code);
    EXPECT_EQ(ClipboardText(), code);
}

TEST(Codes, NgThenStandardAndRepetition) {
    LumitelSession lumitel;
    lumitel.Generate(SwitchOn, GenerateNg);
    EXPECT_EQ(lumitel.Text(CodeBox), SwitchOnNgCode);
    // Only the button is pressed, with nothing typed anew: the inputs must survive the first
    // generation, and the second code must replace the first instead of being added to it.
    lumitel.Click(GenerateStandard);
    EXPECT_EQ(lumitel.Text(CodeBox), SwitchOnStandardCode);
    lumitel.Click(Repetition);
    ASSERT_TRUE(lumitel.Checked(Repetition));
    lumitel.Click(GenerateStandard);
    std::string repeated = SwitchOnStandardCode;
    // A word and its space take five characters, so positions 10 to 19 hold the third and fourth
    // words, the lengths of the once part and the repeat part. Repetition moves the 0010 from the
    // third to the fourth and leaves the burst words as they were.
    repeated.replace(10, 10, "0000 0010 ");
    EXPECT_EQ(lumitel.Text(CodeBox), repeated);
    EXPECT_EQ(ClipboardText(), repeated);
    // The second click switches repetition off, and the next code must equal the first one again:
    // the flag is taken from the box at each generation.
    lumitel.Click(Repetition);
    lumitel.Click(GenerateStandard);
    EXPECT_EQ(lumitel.Text(CodeBox), SwitchOnStandardCode);
}

TEST(Codes, HeaderReadAnewForEveryCode) {
    LumitelSession lumitel({.settings = "[CODEGEN]\r\nHeader=0100 0071 \t\r\n"});
    // The header takes the place of the first two words, which with their spaces fill ten
    // characters. What follows them is the same for each header tried below.
    const std::string tail = std::string(SwitchOnStandardCode).substr(10);
    lumitel.Generate(SwitchOn, GenerateStandard);
    // The blank and the tab at the end of the setting are gone, and exactly one space parts the
    // header from the rest.
    EXPECT_EQ(lumitel.Text(CodeBox), "0100 0071 " + tail);
    // Written while the program runs. A header kept from the start would still give "0100 0071"
    // after the next click.
    lumitel.WriteSettings("[CODEGEN]\r\nHeader=AAAA\r\n");
    lumitel.Click(GenerateStandard);
    EXPECT_EQ(lumitel.Text(CodeBox), "AAAA " + tail);
    EXPECT_EQ(ClipboardText(), "AAAA " + tail);
    lumitel.WriteSettings("[CODEGEN]\r\nHeader=\r\n");
    lumitel.Click(GenerateStandard);
    // A key that is present but empty is taken as it is, without a default header in its place;
    // the separating space stays, so the code begins with a blank.
    EXPECT_EQ(lumitel.Text(CodeBox), " " + tail);
    lumitel.WriteSettings("[CODEGEN]\r\nHeader=" + std::string(300, 'x') + "\r\n");
    lumitel.Click(GenerateStandard);
    // The header is cut to 254 characters: of the 300 given, 46 are lost without an error, and the
    // separating space and the burst words follow in full.
    EXPECT_EQ(lumitel.Text(CodeBox), std::string(254, 'x') + " " + tail);
}

TEST(Codes, Eis8EmptiesTheCodeBoxAndLeavesTheClipboard) {
    LumitelSession lumitel;
    // A code is put in the box first, so that the box has something to lose when the next
    // generation yields none.
    lumitel.Generate(SwitchOn, GenerateStandard);
    ASSERT_EQ(lumitel.Text(CodeBox), SwitchOnStandardCode);
    for (int button : {GenerateStandard, GenerateNg}) {
        // The text is set again before each button, since the generation above has already filled
        // the clipboard. Finding it unchanged afterwards shows that a telegram without a code does
        // not touch the clipboard.
        ASSERT_TRUE(SetClipboardText("held before"));
        lumitel.Generate("0/0/0", 0x0080, "5", button);
        EXPECT_EQ(lumitel.Text(Summary), "GA: 00/0/000 - Bits: 0 - Data: [0000]");
        EXPECT_EQ(lumitel.Text(CodeBox), "");
        EXPECT_EQ(ClipboardText(), "held before");
    }
}

TEST(Codes, VeryLongTexts) {
    LumitelSession lumitel;
    struct Case {
        std::string address;
        std::uint32_t type;
        std::string value;
        const char* summary;
    };
    // The inputs are 100000 characters each, and reading stops where the number ends. "20,5" gives
    // 010C: 20.5 is 0.01 * 1025 * 2, so exponent 1 and mantissa 0x401 make 0x0C01, shown low byte
    // first. Text without digits counts as 0, "3/" followed by slashes as 3/0/0, and leading
    // blanks before the 1 are skipped.
    const Case cases[] = {
        // Long runs of digits take Wine's edit control minutes to lay out, so
        // the digits come first and letters make up the length.
        {.address = "1/2/3" + std::string(99995, 'x'),
         .type = 0x5001,
         .value = "20,5" + std::string(99996, 'x'),
         .summary = "GA: 01/2/003 - Bits: 16 - Data: [010C]"},
        {.address = std::string(100000, 'x'),
         .type = 0x10001,
         .value = std::string(100000, '-'),
         .summary = "GA: 00/0/000 - Bits: 16 - Data: [0000]"},
        {.address = "3/" + std::string(99998, '/'),
         .type = 0x0010,
         .value = std::string(99999, ' ') + "1",
         .summary = "GA: 03/0/000 - Bits: 1 - Data: [0001]"},
    };
    for (const Case& c : cases) {
        lumitel.Generate(c.address, c.type, c.value, GenerateStandard);
        ASSERT_TRUE(lumitel.Running());
        // The lengths are read back to make sure that the edit controls took the full texts. A
        // control that cut its input would give the same summary for the first two cases and hide
        // the cut.
        EXPECT_EQ(lumitel.Text(GroupAddress).size(), c.address.size());
        EXPECT_EQ(lumitel.Text(Value).size(), c.value.size());
        const lumitel::ComposedTelegram made =
            lumitel::ComposeTelegram(c.address, c.value, c.type, 0);
        // Two steps: the fixed summary checks the core, and the next line checks the window
        // against the core. When both fail, the fault lies in the reading of the inputs, not in
        // the dialog.
        EXPECT_EQ(made.summary, c.summary);
        EXPECT_EQ(lumitel.Text(Summary), made.summary);
        EXPECT_EQ(lumitel.Text(CodeBox),
                  lumitel::BuildProntoCode(made.telegram, ProntoVariant::Standard, false,
                                           lumitel::DefaultHeader));
    }
}

// ------------------------------------------------------------------- keys

// ------------------------------------------------------------- copy as

// What "Copy as..." puts on the clipboard for format k: the core's export
// of the code box's code, with Windows line ends.
std::string CopiedAs(std::size_t k, const std::string& code, const std::string& name) {
    // k is the entry's position in the menu as well, since the menu lists the formats in the order
    // of AllIrFormats. MenuKeys depends on the same order.
    const lumitel::IrFormat format = lumitel::AllIrFormats[k];
    std::string text = code;
    if (format != lumitel::IrFormat::Pronto) {
        text = lumitel::ExportCode(format, lumitel::ParseProntoCode(code).code, 1, name).text;
    }
    std::string crlf;
    // Each line feed gets a carriage return put before it. The export has to use bare line feeds
    // for this: an existing "\r\n" would turn into "\r\r\n" and match nothing on the clipboard.
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crlf;
}

// The menu's items from the keyboard: the first Down selects the first.
std::string MenuKeys(std::size_t k) {
    // One Down more than the index, because an opened menu has nothing selected yet: k = 0 gives
    // "Down Return", k = 2 gives "Down Down Down Return".
    std::string keys;
    for (std::size_t i = 0; i <= k; ++i) keys += "Down ";
    return keys + "Return";
}

TEST(CopyAs, EveryFormatThroughTheRealMenu) {
    LumitelSession lumitel;
    lumitel.Generate(SwitchOn, GenerateStandard);
    ASSERT_EQ(lumitel.Text(CodeBox), SwitchOnStandardCode);
    const std::string name = lumitel::CodeNameOf("1/0/1", "0010", "1");
    for (std::size_t k = 0; k < lumitel::AllIrFormats.size(); ++k) {
        SCOPED_TRACE(std::string(lumitel::IrFormatName(lumitel::AllIrFormats[k])));
        // Without this, the code that the generation put on the clipboard would satisfy the Pronto
        // entry, which copies that very text, even if the menu did nothing.
        ASSERT_TRUE(SetClipboardText("before"));
        // Even entries are reached by mouse and odd ones by keyboard, so both ways of opening the
        // menu are used several times in one pass.
        if (k % 2 == 0) {
            // A right-click on the code box, where the pointer is; each time
            // a little further on, as mousemove --sync waits for a move.
            RECT box;
            ASSERT_TRUE(GetWindowRect(lumitel.Item(CodeBox), &box));
            const std::uintptr_t xWindow = XWindowOf(lumitel.Dialog());
            ASSERT_NE(xWindow, 0u);
            // Only even k come here, so the pointer moves on by 20 pixels each time: 20 from the
            // left edge for k = 0, 40 for k = 2. A target where the pointer already stands would
            // leave --sync waiting.
            const long x = box.left + 20 + static_cast<long>(k) * 10, y = box.top + 20;
            ASSERT_TRUE(RunUnixCommand("xdotool windowfocus --sync " + std::to_string(xWindow) +
                                       " mousemove --sync " + std::to_string(x) + " " +
                                       std::to_string(y) + " click 3"));
        } else {
            // Shift+F10 with the focus in the code box.
            ASSERT_TRUE(lumitel.FocusOn(CodeBox));
            ASSERT_TRUE(lumitel.PressKeys("shift+F10"));
        }
        // "#32768" is the system's window class for popup menus. Keys sent before the menu is up
        // would go to the dialog and act on its controls.
        ASSERT_TRUE(WaitUntil([] { return FindWindowA("#32768", nullptr) != nullptr; }))
            << "no popup menu";
        // Into the menu, which has the keyboard now: no focus change first.
        ASSERT_TRUE(RunUnixCommand("xdotool key --clearmodifiers " + MenuKeys(k)));
        const std::string want = CopiedAs(k, SwitchOnStandardCode, name);
        // xdotool returns when the keys are sent, not when the program has handled them, so the
        // clipboard is polled. It may also be briefly unreadable while the other process holds it
        // open.
        EXPECT_TRUE(WaitUntil([&] { return ClipboardText() == want; }))
            << "clipboard: " << ClipboardText().value_or("(none)");
        if (lumitel::AllIrFormats[k] == lumitel::IrFormat::Ucremote) {
            // As the published codesets are written: the code's words in
            // upper case, nothing after the last.
            std::string words = SwitchOnStandardCode;
            // The code in the box ends with a space; dropping that last character leaves the words
            // as they stand between the quotes.
            words.pop_back();
            for (char& c : words)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // This checks the expected text itself against a fixed form. The comparison with the
            // clipboard above relies on the core's export on both sides and would not notice a
            // wrong layout.
            EXPECT_EQ(want, "\"key\",\"format\",\"code\"\r\n\"" + name + "\",\"PRONTO\",\"" +
                                words + "\"\r\n");
        }
    }
    // The code box keeps its code; the menu does not change it.
    EXPECT_EQ(lumitel.Text(CodeBox), SwitchOnStandardCode);
}

TEST(Language, CopyAsMenuTexts) {
    // The texts of the menu, read from the program's string table in the
    // language under test.
    const std::string program = Config().program;
    // Loaded as a data file, the program is mapped for its resources only: none of its code runs
    // and its imports are not resolved.
    HMODULE module = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    const LANGID language = German() ? MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN)
                                     : MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    // String resources (type 6) are stored in blocks of 16 ids, and block n holds the ids from (n
    // - 1) * 16 on. Id 35, for example, lies in block 3 at place 3. Asking for the language
    // explicitly keeps the result independent of the locale that the test runs in.
    HRSRC block = FindResourceExA(module, MAKEINTRESOURCEA(6),
                                  MAKEINTRESOURCEA(IDS_COPY_AS_PRONTO / 16 + 1), language);
    ASSERT_NE(block, nullptr);
    const auto* words = static_cast<const WCHAR*>(LockResource(LoadResource(module, block)));
    std::vector<std::wstring> texts;
    // A string is a length word followed by that many characters, with no closing zero, so the
    // block has to be walked from its first id even if the wanted ones start later. Just one block
    // is loaded, so the ids from IDS_COPY_AS_PRONTO to IDS_COPY_AS_UCREMOTE must lie within the
    // same group of 16.
    for (UINT id = (IDS_COPY_AS_PRONTO / 16) * 16; id <= IDS_COPY_AS_UCREMOTE; ++id) {
        if (id >= IDS_COPY_AS_PRONTO) texts.emplace_back(words + 1, *words);
        words += 1 + *words;
    }
    const std::vector<std::wstring> german = {L"Als Pronto-Code kopieren",
                                              L"Als Rohdaten (\u00B5s) kopieren",
                                              L"Als LIRC-lircd.conf kopieren",
                                              L"Als Global-Cach\u00E9-sendir kopieren",
                                              L"Als Broadlink-Code (Home Assistant) kopieren",
                                              L"Als Flipper-Zero-Datei kopieren",
                                              L"Als ESPHome-YAML kopieren",
                                              L"Als Unfolded-Circle-Codeset (CSV) kopieren"};
    const std::vector<std::wstring> english = {L"Copy as Pronto code",
                                               L"Copy as raw timings (\u00B5s)",
                                               L"Copy as LIRC lircd.conf",
                                               L"Copy as Global Cach\u00E9 sendir",
                                               L"Copy as Broadlink code (Home Assistant)",
                                               L"Copy as Flipper Zero file",
                                               L"Copy as ESPHome YAML",
                                               L"Copy as Unfolded Circle codeset (CSV)"};
    EXPECT_TRUE(texts == (German() ? german : english));
    FreeLibrary(module);
}

// ----------------------------------------------------------- send via

// A text of the program's string table in the language under test.
std::wstring ProgramString(UINT id) {
    HMODULE module = LoadLibraryExA(Config().program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // The texts in angle brackets stand for a failed lookup. They equal none of the expected
    // strings, so a comparison fails and names the step that went wrong.
    if (module == nullptr) return L"<no program>";
    const LANGID language = German() ? MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN)
                                     : MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    std::wstring text = L"<no block>";
    if (HRSRC block =
            FindResourceExA(module, MAKEINTRESOURCEA(6), MAKEINTRESOURCEA(id / 16 + 1), language)) {
        const auto* words = static_cast<const WCHAR*>(LockResource(LoadResource(module, block)));
        // Steps over the strings before the wanted one: id 37 is in block 3, with five strings to
        // skip. An unused id still has a length word of 0, so the count holds across gaps.
        for (UINT skip = id % 16; skip > 0; --skip) words += 1 + *words;
        text.assign(words + 1, *words);
    }
    // The text was copied by assign before this; words points into the mapped module and is
    // invalid from here on.
    FreeLibrary(module);
    return text;
}

TEST(Language, SendViaTexts) {
    // The raw strings are compared with their %s still in place. Replaced relies on that
    // placeholder to put in the sender's name.
    const std::vector<std::wstring> german = {
        L"Senden \u00FCber %s", L"Gesendet \u00FCber %s.",
        L"Das Senden \u00FCber %s l\u00E4uft noch; bitte auf sein Ergebnis warten."};
    const std::vector<std::wstring> english = {
        L"Send via %s", L"Sent via %s.",
        L"Sending via %s is still running; please wait for its outcome."};
    const std::vector<std::wstring> texts = {
        ProgramString(IDS_SEND_VIA), ProgramString(IDS_SENT_VIA), ProgramString(IDS_SEND_RUNNING)};
    EXPECT_TRUE(texts == (German() ? german : english));
}

// Opens the code box's menu as a user does: a right-click where the pointer
// is, or Shift+F10 with the focus in the box.
::testing::AssertionResult OpenCodeMenu(const LumitelSession& lumitel, bool byMouse) {
    if (byMouse) {
        RECT box;
        if (!GetWindowRect(lumitel.Item(CodeBox), &box)) return testing::AssertionFailure();
        // Kept across calls and sessions so that each call aims at another spot than the one
        // before: offsets 30 to 100 in steps of 10, then back to 30. A pointer already at its
        // target would make mousemove --sync wait for a move that does not come.
        static long step = 0;
        const long x = box.left + 30 + (step++ % 8) * 10, y = box.top + 30;
        if (!RunUnixCommand("xdotool windowfocus --sync " +
                            std::to_string(XWindowOf(lumitel.Dialog())) + " mousemove --sync " +
                            std::to_string(x) + " " + std::to_string(y) + " click 3")) {
            return testing::AssertionFailure() << "xdotool";
        }
    } else if (!lumitel.FocusOn(CodeBox) || !lumitel.PressKeys("shift+F10")) {
        return testing::AssertionFailure() << "Shift+F10";
    }
    // Callers send their keys right after this returns, so success has to mean that the menu is on
    // the screen and not just that the click was made.
    if (!WaitUntil([] { return FindWindowA("#32768", nullptr) != nullptr; })) {
        return testing::AssertionFailure() << "no popup menu";
    }
    return testing::AssertionSuccess();
}

// The n-th "Send via" entry (from 0), below the "Copy as..." entries; the
// keyboard passes over the separator.
bool ChooseSender(std::size_t n) {
    // With the eight copy formats, n = 0 becomes MenuKeys(8), which is nine times Down and Return.
    // A format added to AllIrFormats moves these entries along by itself.
    return RunUnixCommand("xdotool key --clearmodifiers " +
                          MenuKeys(lumitel::AllIrFormats.size() + n));
}

std::string Utf8Of(const std::wstring& text) { return Utf8FromWide(text); }

std::string Replaced(std::wstring text, const std::string& name) {
    // The text must contain %s: otherwise find gives npos and replace throws std::out_of_range,
    // which fails the test. That also happens with the placeholder texts of a failed
    // ProgramString.
    text.replace(text.find(L"%s"), 2, WideFromUtf8(name));
    return Utf8Of(text);
}

std::string NumberList(const std::vector<std::uint16_t>& values) {
    std::string list;
    for (std::uint16_t v : values) list += (list.empty() ? "" : ",") + std::to_string(v);
    return list;
}

// A settings file in UTF-16 with its byte-order mark: names in any letters.
std::string Utf16Settings(const std::string& utf8) {
    const std::wstring wide = WideFromUtf8(utf8);
    // FF FE marks little-endian order, so the low byte of each unit goes first below: "A" is
    // written as 41 00. A letter outside the basic plane is already two units in a Windows wide
    // string and needs no special care.
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : wide) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

TEST(SendVia, EachBoxThroughTheRealMenu) {
    if (Config().itachPort.empty()) GTEST_SKIP() << "no stand-ins (run_dialog_tests.sh sendvia)";
    // A name in any letters, as the wide calls read it.
    const std::string kitchen =
        "K\xC3\xBC"
        "che";
    // The order of the lines matters: the first sender becomes entry 0 for ChooseSender and the
    // second entry 1. The "/1:2" at the end of the iTach address is the connector that its record
    // must show.
    LumitelSession lumitel(
        {.settings = Utf16Settings("[Senders]\r\nLiving=itach://127.0.0.1:" + Config().itachPort +
                                   "/1:2\r\n" + kitchen +
                                   "=broadlink://127.0.0.1:" + Config().broadlinkPort + "\r\n")});
    lumitel.Generate(Temperature, GenerateStandard);
    const std::string code = lumitel.Text(CodeBox);
    // The expected burst numbers and packet bytes are derived from the text in the code box, so
    // the records are checked against what the user sees and not against a separately computed
    // telegram.
    const lumitel::ProntoCode words = lumitel::ParseProntoCode(code).code;

    ASSERT_TRUE(OpenCodeMenu(lumitel, true));
    ASSERT_TRUE(ChooseSender(0));
    EXPECT_EQ(lumitel.TakeMessageBox(), Replaced(ProgramString(IDS_SENT_VIA), "Living"));
    const std::string itach = FileContents(WindowsPathOf(Config().itachRecord));
    EXPECT_NE(itach.find("\"connector\":\"1:2\""), std::string::npos) << itach;
    EXPECT_NE(itach.find("\"values\":[" + NumberList(words.bursts) + "]"), std::string::npos)
        << itach;

    ASSERT_TRUE(OpenCodeMenu(lumitel, false));
    ASSERT_TRUE(ChooseSender(1));
    EXPECT_EQ(lumitel.TakeMessageBox(), Replaced(ProgramString(IDS_SENT_VIA), kitchen));
    std::string hex;
    // Going through unsigned char keeps bytes from 0x80 up from being sign-extended, which would
    // print ffffffb0 instead of b0. Three characters hold two digits and the closing zero.
    for (unsigned char b : lumitel::BroadlinkPacketOf(words, 1).bytes) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    const std::string broadlink = FileContents(WindowsPathOf(Config().broadlinkRecord));
    EXPECT_NE(broadlink.find("\"data\":\"" + hex + "\""), std::string::npos) << broadlink;
    EXPECT_EQ(lumitel.Text(CodeBox), code);
}

TEST(SendVia, ASecondSendIsRefusedWhileTheDialogKeepsAnswering) {
    if (Config().silentPort.empty()) GTEST_SKIP() << "no stand-ins (run_dialog_tests.sh sendvia)";
    LumitelSession lumitel(
        {.settings = "[Senders]\r\nSlow=itach://127.0.0.1:" + Config().silentPort + "\r\n"});
    lumitel.Generate(SwitchOn, GenerateNg);
    // The first menu is opened by keyboard and the second by mouse, the latter while the first
    // send is still waiting.
    ASSERT_TRUE(OpenCodeMenu(lumitel, false));
    ASSERT_TRUE(ChooseSender(0));
    // The box never answers: the send waits its 3 s on its own thread.
    ASSERT_TRUE(OpenCodeMenu(lumitel, true));
    ASSERT_TRUE(ChooseSender(0));
    EXPECT_EQ(lumitel.TakeMessageBox(), Replaced(ProgramString(IDS_SEND_RUNNING), "Slow"));
    // That box gone first, so that the next one taken is the outcome's.
    const DWORD process = lumitel.ProcessId();
    // TakeMessageBox accepts a message box of the program as soon as it shows, and a box that is
    // just closing could be taken twice. The search is limited to this process, so boxes of other
    // programs do not hold it up.
    ASSERT_TRUE(WaitUntil([process] {
        return FindTopWindow([process](HWND window) {
                   DWORD owner = 0;
                   GetWindowThreadProcessId(window, &owner);
                   return owner == process && IsMessageBox(window);
               }) == nullptr;
    }));
    DWORD_PTR answer = 0;
    // WM_NULL does nothing, so an answer only proves that the dialog's thread is handling
    // messages. SendMessageTimeoutA returns 0 when none comes within 250 ms, as it would if the
    // send blocked that thread.
    EXPECT_NE(SendMessageTimeoutA(lumitel.Dialog(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 250, &answer),
              0);
    const std::string outcome = lumitel.TakeMessageBox();
    // Position 0 means that the outcome starts with the address of the box. It belongs to the
    // first send; the refused second one brought no more than the notice taken above.
    EXPECT_EQ(outcome.find("itach://127.0.0.1:" + Config().silentPort + ": no answer from"), 0u)
        << outcome;
    EXPECT_TRUE(lumitel.Running());
}

TEST(SendVia, ClosingDuringASendEndsTheProgramAtOnce) {
    if (Config().silentPort.empty()) GTEST_SKIP() << "no stand-ins (run_dialog_tests.sh sendvia)";
    LumitelSession lumitel(
        {.settings = "[Senders]\r\nSlow=itach://127.0.0.1:" + Config().silentPort + "\r\n"});
    lumitel.Generate(SwitchOn, GenerateStandard);
    ASSERT_TRUE(OpenCodeMenu(lumitel, false));
    ASSERT_TRUE(ChooseSender(0));
    lumitel.Click(CloseButton);
    // Well before the send's 3 s are up.
    EXPECT_TRUE(lumitel.WaitForExit(1500));
    EXPECT_EQ(lumitel.ExitCode(), 0u);
}

TEST(Keys, ArrowKeysInTheListChangeTheUnit) {
    LumitelSession lumitel;
    ASSERT_TRUE(lumitel.FocusOn(TypeList));
    ASSERT_TRUE(lumitel.PressKeys("Down Down"));  // 0010, 0020, then 5001
    // The keys pass through the X server and the program's queue, so the label is polled. Once the
    // unit of the third entry shows, the selection can be read without waiting.
    EXPECT_TRUE(WaitUntil([&] {
        return lumitel.Text(Unit) ==
               "\xB0"
               "C";
    }));
    EXPECT_EQ(lumitel.Selection(), 2);
}

TEST(Keys, EnterKeepsTheDialogOpen) {
    LumitelSession lumitel;
    for (int field : {GroupAddress, Value}) {
        ASSERT_TRUE(lumitel.FocusOn(field));
        lumitel.SetText(field, "1");
        // Enter, then a digit: once the digit shows, Enter has been handled.
        ASSERT_TRUE(lumitel.PressKeys("Return End 2"));
        EXPECT_TRUE(WaitUntil([&] { return lumitel.Text(field) == "12"; })) << lumitel.Text(field);
        EXPECT_TRUE(lumitel.Running());
        EXPECT_TRUE(IsWindowVisible(lumitel.Dialog()));
    }
    ASSERT_TRUE(lumitel.FocusOn(TypeList));
    ASSERT_TRUE(lumitel.PressKeys("Return Down"));
    // The Down after Return serves as the marker here, as the digit did above: the selection
    // moving from 0 to 1 shows that Return has been handled.
    EXPECT_TRUE(WaitUntil([&] { return lumitel.Selection() == 1; }));
    EXPECT_TRUE(lumitel.Running());
    // Gives a close that was merely delayed another 300 ms to show; the check before it sees just
    // one moment.
    EXPECT_FALSE(lumitel.WaitForExit(300));
}

TEST(Keys, EscapeAndCloseEndTheDialog) {
    struct Case {
        int focus;
        const char* keys;  // none: the close button
    };
    // Escape is tried from an input field and from the code box, since an edit control can take
    // keys for itself before the dialog sees them.
    const Case cases[] = {
        {GroupAddress, "Escape"}, {CodeBox, "Escape"}, {Value, "alt+F4"}, {GroupAddress, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys ? c.keys : "close button");
        LumitelSession lumitel;
        lumitel.Click(GenerateStandard);  // a code in the box
        ASSERT_TRUE(lumitel.FocusOn(c.focus));
        if (c.keys != nullptr) {
            ASSERT_TRUE(lumitel.PressKeys(c.keys));
        } else {
            // Posted, not sent: the test goes on at once and does not wait for an answer from a
            // window that is about to be destroyed.
            PostMessageA(lumitel.Item(CloseButton), BM_CLICK, 0, 0);
        }
        EXPECT_TRUE(lumitel.WaitForExit(5000));
        EXPECT_EQ(lumitel.ExitCode(), 0u);
    }
}

// ------------------------------------------------------- the hook library

TEST(Library, LoadedFromTheProgramFolderAndReleased) {
    struct Case {
        const char* variant;
        std::vector<std::string> calls;  // after the attach line
    };
    // The fake libraries differ in which functions they offer. A missing one is passed over: the
    // other is still called, and the library is released in each case, as its last log line shows.
    const Case cases[] = {
        {"both", {"register dialog=none", "unregister dialog=none", "detach freed"}},
        {"register_only", {"register dialog=none", "detach freed"}},
        {"unregister_only", {"unregister dialog=none", "detach freed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        LumitelSession lumitel({.libraryBeside = c.variant});
        const std::string folder = lumitel.ProgramFolder();
        lumitel.Generate(SwitchOn, GenerateStandard);
        EXPECT_EQ(lumitel.Text(CodeBox), SwitchOnStandardCode);
        lumitel.Click(CloseButton);
        // The detach line is written while the program ends, so the log is complete only after the
        // exit.
        ASSERT_TRUE(lumitel.WaitForExit(5000));
        // ProgramFolder already ends with a backslash, so the name is appended directly. The full
        // path in the attach line proves which copy of the library was loaded.
        std::vector<std::string> expected = {"attach " + folder + "LumitelKey.dll"};
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(Lines(lumitel.LibraryLog(folder)), expected);
    }
}

TEST(Library, NoneBesideTheProgram) {
    LumitelSession lumitel;
    lumitel.Generate(SwitchOn, GenerateNg);
    EXPECT_EQ(lumitel.Text(CodeBox), SwitchOnNgCode);
    EXPECT_EQ(ClipboardText(), SwitchOnNgCode);
    lumitel.Click(CloseButton);
    EXPECT_TRUE(lumitel.WaitForExit(5000));
}

TEST(Library, PlantedElsewhereIsNotLoaded) {
    {
        LumitelSession lumitel({.libraryInWorkingDir = "both"});
        lumitel.Generate(SwitchOn, GenerateStandard);
        EXPECT_EQ(lumitel.Text(CodeBox), SwitchOnStandardCode);
        lumitel.Click(CloseButton);
        ASSERT_TRUE(lumitel.WaitForExit(5000));
        // WorkingFolder has no closing backslash, unlike ProgramFolder, so one is added here. An
        // empty log at both places means that the fake was not loaded from either.
        EXPECT_EQ(lumitel.LibraryLog(lumitel.WorkingFolder() + "\\"), "");
        EXPECT_EQ(lumitel.LibraryLog(lumitel.ProgramFolder()), "");
    }
    {
        LumitelSession lumitel({.libraryOnPath = "both"});
        lumitel.Click(CloseButton);
        ASSERT_TRUE(lumitel.WaitForExit(5000));
        // The folder on PATH lies next to the working folder: the last part of the path is cut off
        // and "onpath" put in its place, so X:\\t\\work leads to X:\\t\\onpath\\.
        const std::string onPath =
            lumitel.WorkingFolder().substr(0, lumitel.WorkingFolder().rfind('\\')) + "\\onpath\\";
        EXPECT_EQ(lumitel.LibraryLog(onPath), "");
    }
}

TEST(Library, ProgramPathOf256Characters) {
    LumitelSession lumitel(
        {.settings = "[Settings]\r\nGADual=1\r\n", .libraryBeside = "both", .deepFolder = true});
    const std::string folder = lumitel.ProgramFolder();
    // Confirms the length that the case is about, just past 255 characters; with a shorter folder
    // the checks below would pass without showing anything. The settings file and the library are
    // then both looked for beside a path of this length.
    ASSERT_EQ((folder + "Lumitel.exe").size(), 256u);
    EXPECT_EQ(lumitel.Text(GroupAddress), "0/0");
    lumitel.Click(CloseButton);
    ASSERT_TRUE(lumitel.WaitForExit(5000));
    const std::vector<std::string> lines = Lines(lumitel.LibraryLog(folder));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "attach " + folder + "LumitelKey.dll");
}

// ------------------------------------------------------------------- help

// Stands in for the help engine: WinHelpA hands its request to the window
// of class MS_WINHELP.
struct HelpRequest {
    bool seen = false;
    UINT command = 0;
    LONG context = 0;
    std::string file;
};
// Global because the window procedure has no other link to the test. It runs on the test's own
// thread while that thread looks for messages, so no lock is needed; tests reset it before they
// press keys.
HelpRequest helpRequest;

LRESULT CALLBACK HelpEngineProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        // The layout of the block that WinHelpA sends. The file name lies behind the fixed part,
        // and fileOffset counts its bytes from the start of the block; 0 means that no file is
        // named.
        struct WinHelpData {
            WORD size;
            WORD command;
            LONG data;
            LONG reserved;
            WORD fileOffset;
            WORD dataOffset;
        };
        const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        const auto* request = static_cast<const WinHelpData*>(copy->lpData);
        helpRequest.seen = true;
        helpRequest.command = request->command;
        helpRequest.context = request->data;
        if (request->fileOffset != 0) {
            // Copied into the string at once, since the data of WM_COPYDATA is valid only while
            // the message is being handled.
            helpRequest.file = reinterpret_cast<const char*>(request) + request->fileOffset;
        }
        return TRUE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The help engine's window while the object lives.
class HelpEngine {
public:
    HelpEngine() {
        // The result is not checked: the class outlives the object, so when a second HelpEngine is
        // made in the same run this fails and the window uses the class registered before.
        RegisterWindowClass("MS_WINHELP", &HelpEngineProc);
        m_window = CreateWindowA("MS_WINHELP", "help", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 ThisProgram(), nullptr);
    }
    ~HelpEngine() { DestroyWindow(m_window); }
    HelpEngine(const HelpEngine&) = delete;
    HelpEngine& operator=(const HelpEngine&) = delete;
    HWND Window() const { return m_window; }

private:
    HWND m_window = nullptr;
};

// A help file of the old kind beside the program.
StartOptions WithOldHelpFile() {
    return {.beforeStart = [](const std::string& folder) {
        // An empty file is enough, since the tests just need it to exist in the folder. The handle
        // is closed at once so that the program can open or remove the file.
        CloseHandle(CreateFileW(WideFromUtf8(folder + "Lumitel.HLP").c_str(), GENERIC_WRITE, 0,
                                nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    }};
}

bool PumpUntil(const std::function<bool()>& condition, DWORD milliseconds) {
    return WaitUntil(
        [&] {
            // The request is sent by the program to a window of this thread and is delivered while
            // the thread looks for messages. With plain waiting it would stay undelivered, and the
            // program would hang in its call.
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
            return condition();
        },
        milliseconds);
}

TEST(Help, F1AsksForTheDialogsHelpContext) {
    const HelpEngine engine;
    ASSERT_NE(engine.Window(), nullptr);
    // A help file of the old kind beside the program keeps the old route.
    LumitelSession lumitel(WithOldHelpFile());
    ASSERT_TRUE(lumitel.FocusOn(Value));
    helpRequest = {};
    // Shift+F1 goes first, so a wrong request from it would arrive in the time in which the one
    // from F1 is awaited or in the extra wait at the end.
    ASSERT_TRUE(lumitel.PressKeys("shift+F1"));
    ASSERT_TRUE(lumitel.PressKeys("F1"));
    ASSERT_TRUE(PumpUntil([] { return helpRequest.seen; }, 5000));
    EXPECT_EQ(helpRequest.command, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(helpRequest.context, 0x20066);
    EXPECT_EQ(helpRequest.file, lumitel.ProgramFolder() + "Lumitel.HLP");
    // Only one request: Shift+F1 asked for none.
    helpRequest.seen = false;
    // A second request would set the flag again within these 500 ms. The result is ignored because
    // running into the timeout is the expected end.
    PumpUntil([] { return helpRequest.seen; }, 500);
    EXPECT_FALSE(helpRequest.seen);
}

// ------------------------------------------------------------- HTML Help
// Run with the stand-in hhctrl.ocx (run_dialog_tests.sh windows), which
// records each HtmlHelpW call in Config().helpLog.

std::vector<std::string> HelpCalls() { return Lines(FileContents(Config().helpLog)); }

std::string ExpectedHelpCall(const LumitelSession& lumitel) {
    return "HtmlHelpW 0 " + lumitel.ProgramFolder() +
           (German() ? "Lumitel-de.chm" : "Lumitel-en.chm") + "::/dialog.htm";
}

// F1 pressed in the dialog; the calls that it made.
std::vector<std::string> HelpCallsOfF1(const LumitelSession& lumitel) {
    const std::size_t before = HelpCalls().size();
    // A failed key press gives an empty list, as a timeout does. Callers assert the size before
    // they look at an entry.
    if (!lumitel.FocusOn(Value) || !lumitel.PressKeys("F1")) return {};
    WaitUntil([&] { return HelpCalls().size() > before; }, 5000);
    std::vector<std::string> calls = HelpCalls();
    // Drops the lines that were there before: with 3 earlier lines and 4 now, the one new call
    // remains.
    calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(before));
    return calls;
}

TEST(HtmlHelp, F1OpensTheDialogTopicInTheDialogsLanguage) {
    ASSERT_FALSE(Config().helpLog.empty()) << "no --help-log";
    LumitelSession lumitel;
    ASSERT_TRUE(lumitel.FocusOn(Value));
    // Counted before Shift+F1, while HelpCallsOfF1 counts again after it. A call that Shift+F1 had
    // already logged by then would be missing from calls but shows up in the total at the end.
    const std::size_t before = HelpCalls().size();
    ASSERT_TRUE(lumitel.PressKeys("shift+F1"));
    const std::vector<std::string> calls = HelpCallsOfF1(lumitel);
    ASSERT_EQ(calls.size(), 1u) << "Shift+F1 asks for no help; F1 once";
    EXPECT_EQ(calls[0], ExpectedHelpCall(lumitel));
    EXPECT_EQ(HelpCalls().size(), before + 1);
}

TEST(HtmlHelp, F1InTheProjectListOpensItsPage) {
    ASSERT_FALSE(Config().helpLog.empty()) << "no --help-log";
    StartOptions options;
    options.beforeStart = [](const std::string& folder) {
        HANDLE file = CreateFileW(WideFromUtf8(folder + "house.csv").c_str(), GENERIC_WRITE, 0,
                                  nullptr, CREATE_ALWAYS, 0, nullptr);
        // A heading line and a single group address are enough to make the program offer its
        // project list.
        const std::string text = "Group name,Address,DatapointType\r\nLight,1/1/1,DPST-1-1\r\n";
        DWORD written = 0;
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(file);
    };
    // From the working folder beside the program's.
    options.arguments = {"..\\program\\house.csv"};
    LumitelSession lumitel(options);
    HWND list = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        list = FindTopWindow([&](HWND window) {
            // The list is told from the main dialog by its owner, which is that dialog. Waiting
            // until it is in the foreground as well makes sure that it is ready to take the key.
            return ProcessOf(window) == lumitel.ProcessId() && IsWindowVisible(window) &&
                   GetForegroundWindow() == window &&
                   GetWindow(window, GW_OWNER) == lumitel.Dialog();
        });
        return list != nullptr;
    })) << "no project list";
    const std::size_t before = HelpCalls().size();
    // PressKeys aims at the main dialog's X window, so the list's own X window is given the focus
    // here before the key is sent.
    ASSERT_TRUE(RunUnixCommand("xdotool windowfocus --sync " + std::to_string(XWindowOf(list)) +
                               " key --clearmodifiers F1"));
    ASSERT_TRUE(WaitUntil([&] { return HelpCalls().size() > before; }, 5000));
    EXPECT_EQ(HelpCalls().back(), "HtmlHelpW 0 " + lumitel.ProgramFolder() +
                                      (German() ? "Lumitel-de.chm" : "Lumitel-en.chm") +
                                      "::/project.htm");
}

TEST(HtmlHelp, AnOldHelpFileBesideTheProgramTakesTheWinHelpRoute) {
    ASSERT_FALSE(Config().helpLog.empty()) << "no --help-log";
    const HelpEngine engine;
    ASSERT_NE(engine.Window(), nullptr);
    LumitelSession lumitel(WithOldHelpFile());
    const std::size_t before = HelpCalls().size();
    helpRequest = {};
    ASSERT_TRUE(lumitel.FocusOn(Value));
    ASSERT_TRUE(lumitel.PressKeys("F1"));
    EXPECT_TRUE(PumpUntil([] { return helpRequest.seen; }, 5000));
    EXPECT_EQ(helpRequest.file, lumitel.ProgramFolder() + "Lumitel.HLP");
    // The request has been seen by now, so an unchanged number of lines shows that the program
    // took one route and not both.
    EXPECT_EQ(HelpCalls().size(), before) << "HTML Help was asked too";
}

// --------------------------------------------- folders with any letters

struct FolderCase {
    const char* name;
    std::string folderName;  // UTF-8
    std::size_t programPathLength;
};

// Carries nothing but the parameter; each case starts its own session in the test body.
class UnicodeFolder : public testing::TestWithParam<FolderCase> {};

// The real program and hook library in the folder: the library loads (F5
// with an empty code box says so), the settings file there is read, and F1
// names the help file there.
TEST_P(UnicodeFolder, LibrarySettingsAndHelpAreFound) {
    ASSERT_FALSE(Config().keyLibrary.empty()) << "no --key";
    // The header differs from the default one, so a code that starts with it proves that the
    // settings file in this folder was read.
    LumitelSession lumitel({.settings = "[CODEGEN]\r\nHeader=1234 5678\r\n",
                            .keyLibrary = Config().keyLibrary,
                            .programPathLength = GetParam().programPathLength,
                            .folderName = GetParam().folderName});
    const std::string folder = lumitel.ProgramFolder();
    ASSERT_NE(folder.find(GetParam().folderName), std::string::npos);
    if (GetParam().programPathLength != 0) {
        // 258 for the program means 261 for the library, as "LumitelKey.dll" is three characters
        // longer than "Lumitel.exe": the program stays under the 260 of MAX_PATH while the library
        // passes it. Lengths count UTF-16 units, in which the emoji takes two.
        ASSERT_EQ(WideLength(folder + "Lumitel.exe"), GetParam().programPathLength);
        ASSERT_GE(WideLength(folder + "LumitelKey.dll"), static_cast<std::size_t>(MAX_PATH));
    }

    lumitel.Generate(Temperature, GenerateStandard);
    EXPECT_EQ(lumitel.Text(CodeBox).substr(0, 10), "1234 5678 ");

    EXPECT_TRUE(ModuleLoaded(lumitel.ProcessId(), L"LumitelKey.dll"));
    if (WideLength(folder + "LumitelKey.dll") < MAX_PATH) {
        // Wine installs no global hook from a library whose path passes
        // MAX_PATH (it takes the module's name in a buffer of that size), so
        // F5 is tried where the hook can be in place.
        lumitel.SetText(CodeBox, "");
        // The emptied code box makes F5 answer with a message instead of placing a code, which
        // shows that the key reached the program through the hook.
        ASSERT_TRUE(lumitel.FocusOn(GroupAddress));
        ASSERT_TRUE(lumitel.PressKeys("F5"));
        EXPECT_EQ(lumitel.TakeMessageBox(), "No IR code available!");
    }

    if (!Config().helpLog.empty()) {
        const std::vector<std::string> calls = HelpCallsOfF1(lumitel);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], ExpectedHelpCall(lumitel));
    }
}

// The first field becomes the test's name, which must consist of ASCII letters, digits and
// underscores, so the folder name itself cannot serve. The backslash in the second case makes two
// nested folders, and 0 asks for no particular path length.
INSTANTIATE_TEST_SUITE_P(
    Folders, UnicodeFolder,
    testing::Values(FolderCase{"CyrillicGreekCjk", "Пример Ελληνικά 漢字テスト", 0},
                    FolderCase{"EmojiAndLevels", "Ünïcødé 😀\\Ещё уровень", 0},
                    // The library's and the help file's paths pass MAX_PATH.
                    FolderCase{"BeyondMaxPath", "Пример Ελληνικά 漢字", 258}),
    [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

// -------------------------------------------------- other code pages
// Run under a locale whose code page puts another letter where
// Windows-1252 has "°" (run_dialog_tests.sh windows: Japanese, 932).

TEST(CodePage, UnitLabelShowsTheDegreeSign) {
    // Under another code page the byte for the degree sign could come out right by chance, so the
    // test fails here instead of passing without meaning.
    ASSERT_EQ(GetACP(), 932u) << "not run under a Japanese locale";
    LumitelSession lumitel;
    lumitel.PickType(0x5001);
    EXPECT_EQ(WindowTextUtf8(lumitel.Item(Unit)), "°C");
    lumitel.PickType(0x6003);
    EXPECT_EQ(WindowTextUtf8(lumitel.Item(Unit)), "°");
    // The list's texts too.
    const LRESULT index = SendMessageW(lumitel.Item(TypeList), CB_GETCURSEL, 0, 0);
    // CB_GETLBTEXT is not told the size of the buffer, so it must hold the longest text and its
    // closing zero; the English one here has 23 characters. The system carries the text across the
    // process border for this message.
    wchar_t text[64] = {};
    SendMessageW(lumitel.Item(TypeList), CB_GETLBTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(Utf8FromWide(text), German() ? "6003:Windrichtung [°]" : "6003:Wind direction [°]");
}

// ------------------------------------------------------------ screenshots

TEST(Screenshot, AfterACode) {
    if (Config().screenshotDir.empty()) GTEST_SKIP() << "no --screenshots folder";
    LumitelSession lumitel;
    lumitel.Generate(Temperature, GenerateStandard);
    // Asserted before the picture is taken, so that a dialog without its result does not end up as
    // a screenshot.
    ASSERT_EQ(lumitel.Text(Summary), "GA: 01/2/003 - Bits: 16 - Data: [010C]");
    // The language is part of the name, so a German and an English run into the same folder do not
    // overwrite each other's picture.
    const std::string file = Config().screenshotDir + "/lumitel-" +
                             (German() ? std::string("de") : std::string("en")) + ".png";
    EXPECT_TRUE(ScreenshotOfWindow(lumitel.Dialog(), file));
}

}  // namespace

int main(int argc, char** argv) {
    // Runs first because it takes googletest's own flags out of argv; ReadFlags then sees what is
    // left and writes the values into the one shared Config object.
    testing::InitGoogleTest(&argc, argv);
    ReadFlags(argc, argv,
              {{"--program=", &Config().program},
               {"--fakes=", &Config().fakeLibraryDir},
               {"--language=", &Config().language},
               {"--screenshots=", &Config().screenshotDir},
               {"--key=", &Config().keyLibrary},
               {"--help-log=", &Config().helpLog},
               {"--itach-port=", &Config().itachPort},
               {"--itach-record=", &Config().itachRecord},
               {"--broadlink-port=", &Config().broadlinkPort},
               {"--broadlink-record=", &Config().broadlinkRecord},
               {"--silent-port=", &Config().silentPort}});
    // Just these two are required of every run. Without a port the sending tests skip themselves,
    // without a screenshot folder so does the picture, and without a help log the HTML Help tests
    // fail at their first check.
    if (Config().program.empty() || Config().language.empty()) {
        fprintf(stderr, "usage: %s --program=Lumitel.exe --fakes=DIR --language=English|German\n",
                argv[0]);
        return 2;
    }
    return RUN_ALL_TESTS();
}
