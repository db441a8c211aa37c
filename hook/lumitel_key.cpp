// LumitelKey.dll: the global keyboard hook that turns the first key-down of
// F5 into WM_PLACE_CODE for Lumitel's main dialog.
//
// The platform maps this library into every process whose threads receive
// keyboard input while the hook is installed, so it carries no runtime at all
// (no C or C++ library, no static constructors, no exceptions): it is built
// with its own entry point and links only USER32 and KERNEL32.

#include "hook/lumitel_key.h"

extern "C" {
BOOL WINAPI LumitelKeyEntryPoint(HINSTANCE module, DWORD reason, LPVOID reserved);
LRESULT CALLBACK LumitelKeyboardProc(int code, WPARAM wParam, LPARAM lParam);
HHOOK __cdecl LumitelKeyboardRegister();
int __cdecl LumitelKeyboardUnregister();
}

// The exports must match what the program binds to by name.
static_assert(sizeof(LumitelKeyboardRegisterFunction{&LumitelKeyboardRegister}) != 0);
static_assert(sizeof(LumitelKeyboardUnregisterFunction{&LumitelKeyboardUnregister}) != 0);
static_assert(sizeof(HOOKPROC{&LumitelKeyboardProc}) != 0);

namespace {

// Keystroke flags of a WH_KEYBOARD hook's lParam.
constexpr LPARAM KeyWasDown = 1 << 30;      // previous key state: an auto-repeat
constexpr LPARAM KeyIsReleased = 1u << 31;  // transition state: the key goes up

constexpr char DialogClass[] = "#32770";

// One copy per process; only the program that registered holds the hook.
HINSTANCE moduleHandle;
HHOOK hookHandle;

// Kept out of line, so the path every other key takes stays a few compares.
[[gnu::noinline]] LRESULT CALLBACK PlaceCode(int code, WPARAM wParam, LPARAM lParam) {
    HWND dialog = FindWindowA(DialogClass, MainWindowCaption);
    // Posted, never sent: the hook must not wait for the program.
    if (IsWindow(dialog)) PostMessageA(dialog, WM_PLACE_CODE, 0, 0);
    MessageBeep(0xFFFFFFFF);
    return CallNextHookEx(hookHandle, code, wParam, lParam);
}

}  // namespace

BOOL WINAPI LumitelKeyEntryPoint(HINSTANCE module, DWORD, LPVOID) {
    moduleHandle = module;
    return TRUE;
}

LRESULT CALLBACK LumitelKeyboardProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == VK_F5 && (lParam & (KeyWasDown | KeyIsReleased)) == 0)
        [[unlikely]] {
        return PlaceCode(code, wParam, lParam);
    }
    // Outside the registering process hookHandle is null; the platform
    // ignores this argument.
    return CallNextHookEx(hookHandle, code, wParam, lParam);
}

HHOOK __cdecl LumitelKeyboardRegister() {
    // A second call replaces the hook: the first handle is never lost.
    if (hookHandle) UnhookWindowsHookEx(hookHandle);
    hookHandle = SetWindowsHookExA(WH_KEYBOARD, LumitelKeyboardProc, moduleHandle, 0);
    return hookHandle;
}

int __cdecl LumitelKeyboardUnregister() {
    int removed = 0;
    if (hookHandle) removed = UnhookWindowsHookEx(hookHandle);
    hookHandle = nullptr;
    return removed;
}
