// LumitelKeyboardProc called directly, with a table of hook codes, keys and
// keystroke flags, from inside a keyboard hook chain of this thread: a hook
// of ours follows it in the chain, so the test sees what the procedure hands
// on through CallNextHookEx and that it returns exactly what that hook
// returns. The chain runs when a carrier key, sent to this thread's window
// with SendInput, is taken from the queue; the carrier itself is swallowed.
//
// Usage: lumitel_hook_keyboard_proc_test FULL-PATH-OF-LumitelKey.dll

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "hook/lumitel_key.h"
#include "tests/common/test_window.h"

namespace {

// Set by main before the tests run; each fixture loads the library from it.
std::string libraryPath;

constexpr LPARAM RepeatOnce = 1;
constexpr LPARAM F5Scan = 0x3F << 16;
constexpr LPARAM ExtendedKey = 1 << 24;
constexpr LPARAM AltHeld = 1 << 29;  // the context bit
constexpr LPARAM WasDown = 1 << 30;
// Written as an unsigned literal so that it stays a single bit in a 64-bit LPARAM; a negative int
// would widen with all upper bits set.
constexpr LPARAM Released = static_cast<LPARAM>(0x80000000u);
constexpr LPARAM F5Down = F5Scan | RepeatOnce;

// One call of the procedure and what is expected of it.
struct KeyboardCall {
    const char* what;
    int code;
    WPARAM wParam;
    LPARAM lParam;
    // Whether the call must post WM_PLACE_CODE, provided the main dialog exists.
    bool placesCode;
};

// A post is expected only when the code is HC_ACTION, wParam is exactly VK_F5, and both WasDown
// and Released are clear. The other rows break at least one of these conditions; 0x174, for
// instance, catches a comparison of the low byte alone. The first row must remain a plain F5 press
// that places a code, because the lookalike test takes it by index.
const KeyboardCall keyboardCalls[] = {
    {"F5 first key-down", HC_ACTION, VK_F5, F5Down, true},
    {"F5 key-down, no flags at all", HC_ACTION, VK_F5, 0, true},
    {"F5 key-down, repeat count 7", HC_ACTION, VK_F5, F5Scan | 7, true},
    {"F5 key-down, extended-key bit", HC_ACTION, VK_F5, F5Down | ExtendedKey, true},
    {"Alt+F5 first key-down (context bit)", HC_ACTION, VK_F5, F5Down | AltHeld, true},
    {"F5 auto-repeat", HC_ACTION, VK_F5, F5Down | WasDown, false},
    {"Alt+F5 auto-repeat", HC_ACTION, VK_F5, F5Down | AltHeld | WasDown, false},
    {"F5 release", HC_ACTION, VK_F5, F5Down | WasDown | Released, false},
    {"Alt+F5 release", HC_ACTION, VK_F5, F5Down | AltHeld | WasDown | Released, false},
    {"F5 transition bit alone", HC_ACTION, VK_F5, F5Down | Released, false},
    {"F5 first key-down, HC_NOREMOVE", HC_NOREMOVE, VK_F5, F5Down, false},
    {"F5 first key-down, code 1", 1, VK_F5, F5Down, false},
    {"F5 first key-down, code -1", -1, VK_F5, F5Down, false},
    {"F5 first key-down, code INT_MIN", INT_MIN, VK_F5, F5Down, false},
    {"F4 first key-down", HC_ACTION, VK_F4, 0x3E << 16 | RepeatOnce, false},
    {"F6 first key-down", HC_ACTION, VK_F6, 0x40 << 16 | RepeatOnce, false},
    {"Shift first key-down", HC_ACTION, VK_SHIFT, 0x2A << 16 | RepeatOnce, false},
    {"T first key-down", HC_ACTION, 'T', 0x14 << 16 | RepeatOnce, false},
    {"0x174 (F5 plus a high bit)", HC_ACTION, 0x100 | VK_F5, F5Down, false},
    {"F6 release, code -1", -1, VK_F6, 0x40 << 16 | WasDown | Released | RepeatOnce, false},
};

// Results of the hook after LumitelKeyboardProc, one per call in turn.
const LRESULT nextHookResults[] = {0x13572468, 0, -1, 1, 0x7FFFFFFF, INT_MIN, 42};

// Keyboard states the calls are made in; the procedure must not look at them.
struct Modifiers {
    const char* what;
    // The generic key and its left-hand variant, both marked as held. A zero entry means no key
    // and is skipped.
    int virtualKeys[2];
};
const Modifiers modifierStates[] = {
    {"no modifier", {}},
    {"Shift held", {VK_SHIFT, VK_LSHIFT}},
    {"Ctrl held", {VK_CONTROL, VK_LCONTROL}},
    {"Alt held", {VK_MENU, VK_LMENU}},
};

// Must stay a key that no row of the table uses: CallerHook recognizes its own trigger by it and
// passes other keys on.
constexpr WORD CarrierKey = VK_F24;

// What the hooks of this thread share with the test, one call at a time.
struct ChainCall {
    // Set by Run for one call and cleared when its wait ends, so a carrier key that arrives late
    // starts nothing.
    bool armed = false;
    // Ends the wait in Run and keeps a second carrier key-down from repeating the call.
    bool done = false;
    KeyboardCall call{};
    // Borrowed from the caller of Run, which must keep it alive while the call is armed.
    const Modifiers* modifiers = nullptr;
    LRESULT nextResult = 0;
    LRESULT result = 0;
    // True only while the procedure under test runs, so NextHook can tell its hand-on from
    // ordinary key traffic.
    bool inProcedure = false;
    // A count rather than a flag, so that handing on twice fails as well as not handing on.
    int nextCalls = 0;
    int nextCode = 0;
    WPARAM nextWParam = 0;
    LPARAM nextLParam = 0;
};

// Hook procedures take no user pointer, hence a global. The system runs both hooks on the thread
// that installed them, while it fetches messages, so no lock is needed.
ChainCall chainCall;
HOOKPROC keyboardProc;

// Installed first, so it comes after the one below in the chain.
LRESULT CALLBACK NextHook(int code, WPARAM wParam, LPARAM lParam) {
    // Ordinary keys go on untouched and leave the record alone.
    if (!chainCall.inProcedure) return CallNextHookEx(nullptr, code, wParam, lParam);
    ++chainCall.nextCalls;
    chainCall.nextCode = code;
    chainCall.nextWParam = wParam;
    chainCall.nextLParam = lParam;
    return chainCall.nextResult;
}

// Turns the carrier key-down into one call of the procedure. Being inside a real hook call
// matters: CallNextHookEx in the procedure then leads to NextHook, whose record the test compares.
LRESULT CALLBACK CallerHook(int code, WPARAM wParam, LPARAM lParam) {
    if (wParam != CarrierKey) return CallNextHookEx(nullptr, code, wParam, lParam);
    // Only a key-down actually taken from the queue counts; the carrier's release and mere peeks
    // (HC_NOREMOVE) fall through to the swallowing return.
    if (code == HC_ACTION && !(lParam & Released) && chainCall.armed && !chainCall.done) {
        // Two copies: one is changed to show the modifiers as held, the other restores the
        // thread's key state so that nothing carries over into the next call.
        BYTE saved[256];
        BYTE state[256];
        GetKeyboardState(saved);
        GetKeyboardState(state);
        for (int key : chainCall.modifiers->virtualKeys)
            if (key) state[key] = 0x80;
        SetKeyboardState(state);
        chainCall.inProcedure = true;
        const KeyboardCall& call = chainCall.call;
        chainCall.result = keyboardProc(call.code, call.wParam, call.lParam);
        chainCall.inProcedure = false;
        SetKeyboardState(saved);
        chainCall.done = true;
    }
    // A nonzero result without calling the next hook keeps the carrier from NextHook and from the
    // window.
    return 1;
}

struct Outcome {
    // False when the carrier key did not arrive in time; the recorded values then mean nothing.
    bool ran;
    std::vector<MSG> placeCodes;  // every WM_PLACE_CODE that reached this thread
};

// Empties the queue, and by doing so also drives the test: fetching the carrier key is what makes
// the system call the hooks. WM_PLACE_CODE is kept instead of dispatched, whatever window it
// names, so a post to a wrong window is seen too.
void Collect(std::vector<MSG>& placeCodes) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_PLACE_CODE) {
            placeCodes.push_back(message);
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// The library, the input window and both hooks are set up once and shared by the tests of this
// suite, so each test must destroy the dialogs it creates; one left over would receive the posts
// of the next.
class KeyboardProcTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        m_library = LoadLibraryA(libraryPath.c_str());
        ASSERT_NE(m_library, nullptr) << libraryPath << ": error " << GetLastError();
        keyboardProc = reinterpret_cast<HOOKPROC>(
            reinterpret_cast<void*>(GetProcAddress(m_library, "LumitelKeyboardProc")));
        ASSERT_NE(keyboardProc, nullptr);

        RegisterWindowClass("LumitelKeyProcTest", DefWindowProcA);
        m_input = CreateWindowExA(0, "LumitelKeyProcTest", "LumitelKey direct calls",
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE, 700, 500, 300, 200, nullptr,
                                  nullptr, ThisProgram(), nullptr);
        ASSERT_NE(m_input, nullptr);
        // SendInput delivers to the foreground window's thread, so without the foreground and the
        // focus the carrier never reaches the hooks and each Run times out.
        SetForegroundWindow(m_input);
        SetFocus(m_input);

        DWORD thread = GetCurrentThreadId();
        m_nextHook = SetWindowsHookExA(WH_KEYBOARD, NextHook, nullptr, thread);
        m_callerHook = SetWindowsHookExA(WH_KEYBOARD, CallerHook, nullptr, thread);
        ASSERT_NE(m_nextHook, nullptr);
        ASSERT_NE(m_callerHook, nullptr);
    }

    static void TearDownTestSuite() {
        // The hooks go before the library, since CallerHook calls into it.
        UnhookWindowsHookEx(m_callerHook);
        UnhookWindowsHookEx(m_nextHook);
        DestroyWindow(m_input);
        FreeLibrary(m_library);
    }

    // With a parent the window becomes a child, which a search of top-level windows does not find.
    // The windows are never shown, which does not hide them from FindWindowA and leaves the focus
    // with the input window.
    static HWND CreateDialogWindow(const char* caption, HWND parent = nullptr) {
        DWORD style = parent ? WS_CHILD : WS_POPUP | WS_CAPTION;
        return CreateWindowExA(0, WC_DIALOG, caption, style, 10, 10, 200, 80, parent, nullptr,
                               ThisProgram(), nullptr);
    }

    // Makes one call of the procedure inside the chain and gathers every
    // WM_PLACE_CODE it caused; a post is in this thread's queue by the time
    // PostMessageA returns.
    static Outcome Run(const KeyboardCall& call, const Modifiers& modifiers, LRESULT nextResult) {
        Outcome outcome{};
        // Messages left from before are fetched and dropped while nothing is armed, so they are
        // not counted for this call.
        Collect(outcome.placeCodes);
        outcome.placeCodes.clear();

        chainCall = {};
        chainCall.call = call;
        chainCall.modifiers = &modifiers;
        chainCall.nextResult = nextResult;
        chainCall.armed = true;

        INPUT keys[2]{};
        for (INPUT& key : keys) {
            key.type = INPUT_KEYBOARD;
            key.ki.wVk = CarrierKey;
        }
        // The release follows at once, so the carrier is not left held down for the next call.
        keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, keys, sizeof(INPUT));

        DWORD start = GetTickCount();
        // Gives up after 5 seconds. The unsigned difference stays right even when the tick count
        // wraps to zero in between.
        while (!chainCall.done && GetTickCount() - start < 5000) {
            Collect(outcome.placeCodes);
            // Sleeps until input comes, but at most 20 ms, so a wake-up that is missed costs only
            // a short delay.
            if (!chainCall.done) MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        chainCall.armed = false;
        outcome.ran = chainCall.done;
        MSG message;
        // Takes in only WM_PLACE_CODE; other messages wait for the next Collect.
        while (PeekMessageA(&message, nullptr, WM_PLACE_CODE, WM_PLACE_CODE, PM_REMOVE))
            outcome.placeCodes.push_back(message);
        return outcome;
    }

    // Runs the whole table; a call posts to `dialog` exactly when it places
    // a code and a dialog is given.
    static void RunTable(HWND dialog, const Modifiers& modifiers) {
        std::size_t index = 0;
        for (const KeyboardCall& call : keyboardCalls) {
            SCOPED_TRACE(std::string(call.what) + ", " + modifiers.what);
            // Cycles through the seven results over the twenty rows, so the eighth call gets
            // 0x13572468 again. Changing values show that the result is really passed through and
            // is not a constant.
            LRESULT nextResult = nextHookResults[index++ % std::size(nextHookResults)];
            Outcome outcome = Run(call, modifiers, nextResult);
            // Ends only this table; the calling test goes on with its next modifier state.
            ASSERT_TRUE(outcome.ran)
                << "the carrier key did not reach this thread; foreground window "
                << GetForegroundWindow() << ", ours " << m_input;

            // These hold for every row, also for those that place a code: the key is handed on
            // once, unchanged, and the next hook's answer comes back.
            EXPECT_EQ(chainCall.result, nextResult);
            EXPECT_EQ(chainCall.nextCalls, 1);
            EXPECT_EQ(chainCall.nextCode, call.code);
            EXPECT_EQ(chainCall.nextWParam, call.wParam);
            EXPECT_EQ(chainCall.nextLParam, call.lParam);

            // Without a dialog even the F5 rows must post nothing.
            std::size_t expectedPosts = call.placesCode && dialog ? 1 : 0;
            ASSERT_EQ(outcome.placeCodes.size(), expectedPosts);
            for (const MSG& message : outcome.placeCodes) {
                EXPECT_EQ(message.hwnd, dialog);
                EXPECT_EQ(message.wParam, 0u);
                EXPECT_EQ(message.lParam, 0);
            }
        }
    }

    static inline HMODULE m_library;
    static inline HWND m_input;
    static inline HHOOK m_nextHook;
    static inline HHOOK m_callerHook;
};

// Runs the twenty rows in each of the four keyboard states, 80 calls in all. The expectations do
// not change with the state, which shows that held modifiers make no difference.
TEST_F(KeyboardProcTest, PostsToTheMainDialogOnTheFirstKeyDownOfF5Only) {
    HWND dialog = CreateDialogWindow(MainWindowCaption);
    ASSERT_NE(dialog, nullptr);
    for (const Modifiers& modifiers : modifierStates) RunTable(dialog, modifiers);
    DestroyWindow(dialog);
}

TEST_F(KeyboardProcTest, PostsNothingWithoutTheMainDialog) {
    // Created and closed again, as when the program has ended its dialog.
    HWND closed = CreateDialogWindow(MainWindowCaption);
    ASSERT_NE(closed, nullptr);
    DestroyWindow(closed);
    // A precondition: if another program on the desktop had such a dialog open, the posts would go
    // there and the test would prove nothing.
    ASSERT_EQ(FindWindowA("#32770", MainWindowCaption), nullptr);
    RunTable(nullptr, modifierStates[0]);
}

// Each lookalike misses in one respect: a longer caption, a shorter one, a child instead of a
// top-level window, another window class.
TEST_F(KeyboardProcTest, FindsOnlyATopLevelDialogWithExactlyTheCaption) {
    std::string caption = MainWindowCaption;
    std::string longer = caption + " ";
    std::string shorter = caption.substr(0, caption.size() - 1);

    RegisterWindowClass("LumitelKeyProcTestOther", DefWindowProcA);

    std::vector<HWND> lookalikes = {
        CreateDialogWindow(longer.c_str()),
        CreateDialogWindow(shorter.c_str()),
        CreateDialogWindow(MainWindowCaption, m_input),
        CreateWindowExA(0, "LumitelKeyProcTestOther", MainWindowCaption, WS_POPUP, 0, 0, 10, 10,
                        nullptr, nullptr, ThisProgram(), nullptr),
    };
    for (HWND window : lookalikes) ASSERT_NE(window, nullptr);

    const KeyboardCall& f5Down = keyboardCalls[0];
    ASSERT_TRUE(f5Down.placesCode);
    // The results 7 and 8 differ, so the second check cannot pass on what the first call left
    // behind.
    Outcome outcome = Run(f5Down, modifierStates[0], 7);
    ASSERT_TRUE(outcome.ran);
    EXPECT_EQ(outcome.placeCodes.size(), 0u);
    EXPECT_EQ(chainCall.result, 7);

    // The lookalikes stay open. That the same key now posts, and to this window, shows that the
    // silence before was due to the search and not to a dead procedure.
    HWND dialog = CreateDialogWindow(MainWindowCaption);
    ASSERT_NE(dialog, nullptr);
    outcome = Run(f5Down, modifierStates[0], 8);
    ASSERT_TRUE(outcome.ran);
    ASSERT_EQ(outcome.placeCodes.size(), 1u);
    EXPECT_EQ(outcome.placeCodes[0].hwnd, dialog);
    EXPECT_EQ(chainCall.result, 8);

    DestroyWindow(dialog);
    // The child lookalike must be destroyed here as well, since its parent, the input window,
    // outlives the test.
    for (HWND window : lookalikes) DestroyWindow(window);
}

// Callers may bind by name or by ordinal, so both lookups must give the same address. For other
// exports it tries the ordinals next to the range, 1 and 5, and a few likely names.
TEST(KeyboardLibraryTest, ExportsEachNameAtItsOrdinalAndNothingElse) {
    HMODULE library = LoadLibraryA(libraryPath.c_str());
    ASSERT_NE(library, nullptr);
    struct Export {
        WORD ordinal;
        const char* name;
    };
    const Export exports[] = {{2, "LumitelKeyboardProc"},
                              {3, "LumitelKeyboardRegister"},
                              {4, "LumitelKeyboardUnregister"}};
    for (const Export& entry : exports) {
        SCOPED_TRACE(entry.name);
        FARPROC byName = GetProcAddress(library, entry.name);
        ASSERT_NE(byName, nullptr);
        EXPECT_EQ(GetProcAddress(library, MAKEINTRESOURCEA(entry.ordinal)), byName);
    }
    for (WORD ordinal : {1, 5})
        EXPECT_EQ(GetProcAddress(library, MAKEINTRESOURCEA(ordinal)), nullptr) << ordinal;
    // The suffix @12 is how 32-bit stdcall names mark three four-byte parameters; the exports must
    // carry the plain names.
    for (const char* decorated : {"LumitelKeyboardProc@12", "_LumitelKeyboardProc@12",
                                  "_LumitelKeyboardRegister", "LumitelKeyEntryPoint"})
        EXPECT_EQ(GetProcAddress(library, decorated), nullptr) << decorated;
    FreeLibrary(library);
}

// The library loaded, with its two registration calls.
class KeyboardRegistrationTest : public testing::Test {
protected:
    // Runs before each test. The tests leave no hook registered when they pass, so the next one
    // starts with none held.
    void SetUp() override {
        m_library = LoadLibraryA(libraryPath.c_str());
        ASSERT_NE(m_library, nullptr);
        m_registerHook = reinterpret_cast<LumitelKeyboardRegisterFunction>(
            reinterpret_cast<void*>(GetProcAddress(m_library, "LumitelKeyboardRegister")));
        m_unregisterHook = reinterpret_cast<LumitelKeyboardUnregisterFunction>(
            reinterpret_cast<void*>(GetProcAddress(m_library, "LumitelKeyboardUnregister")));
        ASSERT_NE(m_registerHook, nullptr);
        ASSERT_NE(m_unregisterHook, nullptr);
    }
    void TearDown() override {
        // TearDown runs even after a failed assertion in SetUp, when the library may not be
        // loaded.
        if (m_library != nullptr) FreeLibrary(m_library);
    }

    HMODULE m_library = nullptr;
    LumitelKeyboardRegisterFunction m_registerHook = nullptr;
    LumitelKeyboardUnregisterFunction m_unregisterHook = nullptr;
};

// The second round shows that registering works again after a removal.
TEST_F(KeyboardRegistrationTest, UnregisterReturnsNonZeroOnlyForAHeldHook) {
    EXPECT_EQ(m_unregisterHook(), 0) << "never registered";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        HHOOK hook = m_registerHook();
        ASSERT_NE(hook, nullptr);
        EXPECT_NE(m_unregisterHook(), 0);
        EXPECT_EQ(m_unregisterHook(), 0) << "already unregistered";
        // The handle is gone: the hook was really removed.
        EXPECT_FALSE(UnhookWindowsHookEx(hook));
    }
}

// Registrations are not counted: after two of them a single unregister removes the held hook, and
// the next one returns 0.
TEST_F(KeyboardRegistrationTest, RegisterWhileHeldReplacesTheHookAndLosesNoHandle) {
    HHOOK first = m_registerHook();
    ASSERT_NE(first, nullptr);
    HHOOK second = m_registerHook();
    ASSERT_NE(second, nullptr);
    // The first hook was removed by the second call, not left behind.
    EXPECT_FALSE(UnhookWindowsHookEx(first));
    EXPECT_NE(m_unregisterHook(), 0);
    EXPECT_FALSE(UnhookWindowsHookEx(second)) << "the held hook was removed by unregistering";
    EXPECT_EQ(m_unregisterHook(), 0);
}

}  // namespace

int main(int argc, char** argv) {
    // Takes GoogleTest's own options out of argv first, so the count below sees only the program
    // name and the library path.
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FULL-PATH-OF-LumitelKey.dll\n", argv[0]);
        return 2;
    }
    libraryPath = argv[1];
    return RUN_ALL_TESTS();
}
