/*
 * Turns EnumWindows into a search by predicate and offers the window checks that such predicates
 * use. A pointer to the predicate and the result travel together through the callback's LPARAM.
 */
#include "tests/common/window_search.h"

#include "tests/common/control_ids.h"

namespace {

BOOL CALLBACK Visit(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<std::pair<const std::function<bool(HWND)>*, HWND>*>(lParam);
    // TRUE asks EnumWindows for the next window; FALSE below ends the search, so the first match
    // stays.
    if (!(*search->first)(window)) return TRUE;
    search->second = window;
    return FALSE;
}

}  // namespace

HWND FindTopWindow(const std::function<bool(HWND)>& match) {
    std::pair<const std::function<bool(HWND)>*, HWND> search{&match, nullptr};
    EnumWindows(&Visit, reinterpret_cast<LPARAM>(&search));
    return search.second;
}

DWORD ProcessOf(HWND window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return processId;
}

std::string ClassOf(HWND window) {
    char name[256] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

bool IsMessageBox(HWND window) {
    return IsWindowVisible(window) && ClassOf(window) == "#32770" &&
           GetDlgItem(window, MessageBoxText) != nullptr;
}
