/*
 * Builds the lists of steps that a placement should leave in a program's record, drives the dialog
 * and the F5 key, and reads the message box that ends a run. A test starts a session, makes a
 * code, then has F5 pressed over the button area, and the box comes back as plain values. Those
 * values and the recorded steps are then compared with the expected ones. The box belongs to
 * another process, so its parts are read through window calls and its icon from the screen. The
 * configuration must be filled in before a session or recording program is started, since their
 * paths come from it.
 */
#include "tests/placement/placement_harness.h"

#include "tests/common/control_ids.h"
#include "tests/common/hex.h"

// One object for the whole process, built on the first call, so it can be used whatever the order
// of static initialisation. The reference lets the caller fill it in.
PlacementConfig& Placement() {
    static PlacementConfig config;
    return config;
}

double NowMs() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    // Converted to double before multiplying, which keeps fractions: 25000 ticks at 10000000 a
    // second give 2.5 ms.
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Only makes the name; no file is created. The process id separates concurrent test runs and the
// counter separates calls: the second call in process 412 with "record" ends in
// "lumitel-placement-412-2-record.txt".
std::string TempFile(const std::string& stem) {
    static int count = 0;
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    return std::string(temp) + "lumitel-placement-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++count) + "-" + stem + ".txt";
}

// With codes 2, deletes 1 and disables true, the list runs: the double-click, "properties-open 2",
// "delete-click 1", "delete-disabled", then the fixed steps from "set-ir" on. With deletes 0 no
// click is listed.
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

std::vector<std::string> UpTo(std::vector<std::string> steps, const std::string& last) {
    // Compares beginnings, so "delete-click" stops at "delete-click 1". If nothing matches, the
    // list comes back whole.
    auto end = std::find_if(steps.begin(), steps.end(),
                            [&](const std::string& step) { return step.starts_with(last); });
    if (end != steps.end()) steps.erase(end + 1, steps.end());
    return steps;
}

namespace {

std::vector<COLORREF> Pixels(HDC source, int x, int y, int width, int height) {
    HDC memory = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateCompatibleBitmap(source, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // One copy into memory first, so all pixels come from the same moment and GetPixel does not go
    // to the screen each time.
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
    // The icon's transparent parts let the background through, so it must be the dialog's face
    // colour for an exact match.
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
    // The type is a number within the mask, not a set of flags: SS_ICON is 3 and shares a bit with
    // SS_RIGHT, which is 2.
    if (ClassOf(child) == "Static" && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        *reinterpret_cast<HWND*>(lParam) = child;
        // Ends the enumeration at the first icon found.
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
            // The screen's own DC, because the rectangle is in screen coordinates. A window lying
            // over the icon would be read in its place.
            HDC screen = GetDC(nullptr);
            const std::vector<COLORREF> shown =
                Pixels(screen, place.left, place.top, width, height);
            ReleaseDC(nullptr, screen);
            for (const Known& candidate : known) {
                // Drawn at the control's size, so both lists have equal length and order; a single
                // differing pixel rules the candidate out.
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

}  // namespace

HWND FindMessageBox(HWND owner) {
    return FindTopWindow(
        [&](HWND window) { return GetWindow(window, GW_OWNER) == owner && IsMessageBox(window); });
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
    // Read last because it may wait up to 3 seconds for painting, on top of the time allowed for
    // the box to appear.
    seen.icon = IconOf(box);
    return seen;
}

void CloseMessageBox(HWND box) {
    // Posted, as if OK had been pressed, so the test does not block inside the box's handling.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
}

void ExpectOutcome(const MessageBoxSeen& box, const std::string& text, const std::string& icon) {
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.caption, ApplicationTitle);
    EXPECT_EQ(box.icon, icon);
    EXPECT_TRUE(box.topmost) << "MB_SYSTEMMODAL";
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK}) << "MB_OK";
    EXPECT_TRUE(box.ownerDisabled) << "owned by the main dialog";
}

void ExpectCodeSet(const MessageBoxSeen& box, const StandIn& standIn, int codes, int deletes,
                   bool disables, const std::string& code) {
    ExpectOutcome(box, "Code set!", "information");
    ASSERT_TRUE(standIn.WaitFor("properties-ok"));
    // Messages posted before this point are recorded before the comparison, so a surplus step
    // after "properties-ok" shows up too.
    ASSERT_TRUE(standIn.Settle());
    EXPECT_EQ(standIn.Placed(), FullPlacement(standIn.AreaDoubleClick(standIn.AreaCenter()), codes,
                                              deletes, disables, code));
}

LumitelSession StartLumitel(const std::string& placement) {
    StartOptions options;
    options.keyLibrary = Placement().keyLibrary;
    // The text goes in unchanged, so several keys need "\r\n" between them.
    if (!placement.empty()) options.settings = "[Placement]\r\n" + placement + "\r\n";
    return LumitelSession(options);
}

std::string MakeCode(const LumitelSession& lumitel, const ExampleTelegram& telegram, int button,
                     bool repetition) {
    if (repetition) lumitel.Click(Repetition);
    lumitel.Generate(telegram, button);
    const std::string code = lumitel.Text(CodeBox);
    EXPECT_FALSE(code.empty());
    return code;
}

bool PressF5(POINT point, HWND focus) {
    const std::uintptr_t xWindow = XWindowOf(focus);
    if (xWindow == 0) return false;
    if (!RunUnixCommand("xdotool mousemove " + std::to_string(point.x) + " " +
                        std::to_string(point.y) + " windowfocus --sync " +
                        std::to_string(xWindow))) {
        return false;
    }
    // --sync waits for X's focus; Wine hands the key to its own foreground
    // window, which under load may still be the one before for a while.
    const HWND top = GetAncestor(focus, GA_ROOT);
    if (!WaitUntil([&] { return GetForegroundWindow() == top; }, 3000)) {
        std::printf("F5: %p is not Wine's foreground window 3 s after X's focus\n",
                    static_cast<void*>(top));
    }
    // True means the command succeeded, not that the key arrived. It is sent even after the wait
    // above has run out.
    return RunUnixCommand("xdotool key F5");
}

std::optional<MessageBoxSeen> PlaceOverArea(const LumitelSession& lumitel, const StandIn& standIn,
                                            DWORD milliseconds) {
    // Counted before the press so that an earlier F5 is not taken for this one: with 2 recorded,
    // the wait is for a third. 74 is VK_F5 in hex.
    const int keys = standIn.Count("key-down 74");
    if (!PressF5(standIn.AreaCenter(), standIn.Main())) return std::nullopt;
    EXPECT_TRUE(standIn.WaitFor("key-down 74", keys + 1)) << "F5 did not reach the stand-in";
    return WaitForMessageBox(lumitel.Dialog(), milliseconds);
}

std::string EditedCode() {
    std::string text = "0000 006D 0002 0000 0026 0026 0026 03dc \r\n";
    // The counter is an int because a char could not pass 0xFF to end the loop.
    for (int byte = 0x80; byte <= 0xFF; ++byte) text += static_cast<char>(byte);
    return text + "\r\n\xB0 end ";
}
