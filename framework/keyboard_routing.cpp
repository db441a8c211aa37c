/*
 * Gives modeless dialogs and accelerator tables their keys by hooking the thread's message
 * retrieval. Registering a dialog or a table installs the hook, and removing the last of both
 * takes it off. For each key message the hook calls RouteKeyboardMessage, which compares the root
 * window of the key's target with the registered windows. The lists have no lock, so every call
 * belongs on the user-interface thread.
 */
#include "framework/keyboard_routing.h"

#include <algorithm>
#include <vector>

namespace keyboard_routing {

namespace {

struct Accelerators {
    HWND window;
    HACCEL table;
};

// The program has one user-interface thread; these belong to it.
std::vector<HWND> dialogs;
std::vector<Accelerators> accelerators;
HHOOK hook = nullptr;

bool IsKeyboardMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

// No exception leaves a hook procedure; the platform could not unwind through it.
LRESULT CALLBACK GetMessageHook(int code, WPARAM wParam, LPARAM lParam) {
    // A peek that leaves the message in the queue will meet it again; acting on it then would
    // carry out one key twice.
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        auto* message = reinterpret_cast<MSG*>(lParam);
        try {
            if (RouteKeyboardMessage(*message)) {
                // Taken: whichever loop retrieved it dispatches nothing.
                message->message = WM_NULL;
                message->wParam = 0;
                message->lParam = 0;
            }
        } catch (...) {
        }
    }
    // The key may have closed the last dialog and set hook to null by now; the platform ignores
    // this argument.
    return CallNextHookEx(hook, code, wParam, lParam);
}

void EnsureHook() {
    if (hook == nullptr) {
        hook = SetWindowsHookExW(WH_GETMESSAGE, &GetMessageHook, nullptr, GetCurrentThreadId());
    }
}

void ReleaseHookWhenUnused() {
    if (hook != nullptr && dialogs.empty() && accelerators.empty()) {
        UnhookWindowsHookEx(hook);
        hook = nullptr;
    }
}

}  // namespace

void AddDialog(HWND dialog) {
    // A window is listed once however often it is added. The hook is asked for either way, so a
    // later call tries again if installing it failed before.
    if (std::find(dialogs.begin(), dialogs.end(), dialog) == dialogs.end()) {
        dialogs.push_back(dialog);
    }
    EnsureHook();
}

void RemoveDialog(HWND dialog) {
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), dialog), dialogs.end());
    ReleaseHookWhenUnused();
}

void SetAccelerators(HWND window, HACCEL table) {
    // The old entry goes first, so a window has at most one table and a null table is a plain
    // removal.
    accelerators.erase(std::remove_if(accelerators.begin(), accelerators.end(),
                                      [&](const Accelerators& a) { return a.window == window; }),
                       accelerators.end());
    if (table != nullptr) {
        accelerators.push_back({window, table});
        EnsureHook();
    } else {
        ReleaseHookWhenUnused();
    }
}

bool RouteKeyboardMessage(MSG& message) {
    if (!IsKeyboardMessage(message.message) || message.hwnd == nullptr) return false;
    // The key goes to the focused control, while the lists hold top-level windows.
    const HWND root = GetAncestor(message.hwnd, GA_ROOT);
    // Accelerators come before dialog keys, so a key that both know becomes the command. Either
    // call may run handlers that change these lists, for instance when Esc destroys a dialog;
    // returning at once on true keeps the loop from going on over a changed list.
    for (const Accelerators& a : accelerators) {
        if (a.window == root && TranslateAcceleratorW(a.window, a.table, &message)) return true;
    }
    for (HWND dialog : dialogs) {
        if (dialog == root && IsDialogMessageW(dialog, &message)) return true;
    }
    return false;
}

}  // namespace keyboard_routing
