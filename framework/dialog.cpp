/*
 * Runs dialogs from resource templates, modal or modeless, and feeds their messages to the message
 * maps. LoadTemplate comes first in both DoModal and Create; the platform then calls
 * DialogProcedure, which ties the window to its object at WM_INITDIALOG and hands each later
 * message to HandleMessage. That method deals with start, help and destruction itself and routes
 * the rest through the dialog's map and, for commands, the application's. m_hWnd is set only
 * between WM_INITDIALOG and WM_NCDESTROY, and m_modeless decides how OK and Cancel end the dialog.
 */
#include "framework/dialog.h"

#include <cstring>

#include "framework/framework_ids.h"
#include "framework/keyboard_routing.h"
#include "framework/resources.h"
#include "framework/win_app.h"

namespace {

// Messages whose result a dialog procedure returns itself instead of
// leaving it in DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT message) {
    switch (message) {
        case WM_CHARTOITEM:
        case WM_COMPAREITEM:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_INITDIALOG:
        case WM_QUERYDRAGICON:
        case WM_VKEYTOITEM:
            return true;
        default:
            return false;
    }
}

bool ModifierHeld() {
    return GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
}

}  // namespace

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_pParentWnd(parent) {
    m_nIDHelp = templateId;
}

CDialog::~CDialog() = default;

// Also sets m_placedAtOrigin, which WM_INITDIALOG reads, so it has to run before the window is
// made. The template lies in the loaded module's resources and is not freed.
const DLGTEMPLATE* CDialog::LoadTemplate() {
    HRSRC resource = FindProgramResource(RT_DIALOG, MAKEINTRESOURCEA(m_templateId));
    if (resource == nullptr) return nullptr;
    const void* dialogTemplate = LockResource(LoadResource(AppInstanceHandle(), resource));
    if (dialogTemplate == nullptr) return nullptr;
    m_placedAtOrigin = TemplatePlacedAtOrigin(dialogTemplate);
    return static_cast<const DLGTEMPLATE*>(dialogTemplate);
}

INT_PTR CDialog::DoModal() {
    const DLGTEMPLATE* dialogTemplate = LoadTemplate();
    if (dialogTemplate == nullptr) return -1;
    HWND parent = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr;
    return DialogBoxIndirectParamA(AppInstanceHandle(), dialogTemplate, parent,
                                   &CDialog::DialogProcedure, reinterpret_cast<LPARAM>(this));
}

bool CDialog::Create(CWnd* owner) {
    const DLGTEMPLATE* dialogTemplate = LoadTemplate();
    if (dialogTemplate == nullptr) return false;
    m_pParentWnd = owner;
    // Set before the window is made, because WM_INITDIALOG is handled inside the create call and a
    // handler that ends the dialog there must already take the modeless way.
    m_modeless = true;
    HWND window = CreateDialogIndirectParamW(
        AppInstanceHandle(), dialogTemplate, owner != nullptr ? owner->m_hWnd : nullptr,
        &CDialog::DialogProcedure, reinterpret_cast<LPARAM>(this));
    if (window == nullptr) return false;
    keyboard_routing::AddDialog(window);
    return true;
}

void CDialog::DestroyWindow() {
    // WM_NCDESTROY clears m_hWnd, so a second call does nothing.
    if (m_hWnd != nullptr) ::DestroyWindow(m_hWnd);
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    if (m_modeless) {
        DestroyWindow();
    } else {
        EndDialog(IDOK);
    }
}

void CDialog::OnCancel() {
    if (m_modeless) {
        DestroyWindow();
    } else {
        EndDialog(IDCANCEL);
    }
}

// Returns TRUE whenever the exchange completes. An exception from DoDataExchange passes through
// instead: OnOK then never reaches its closing step, and DialogProcedure catches it with the
// dialog still open.
BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange exchange{this, saveAndValidate};
    DoDataExchange(&exchange);
    return TRUE;
}

// `this` comes with WM_INITDIALOG and stays in the window's user data. No
// exception leaves this procedure: the platform could not unwind through it.
INT_PTR CALLBACK CDialog::DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CDialog* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<CDialog*>(lParam);
        // Stored before any handling, since OnInitDialog may cause further messages to this
        // window, and those find the object only through the user data.
        SetWindowLongPtrA(window, GWLP_USERDATA, lParam);
        dialog->m_hWnd = window;
    } else {
        dialog = reinterpret_cast<CDialog*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    }
    if (dialog == nullptr) return FALSE;  // WM_SETFONT and the like come before WM_INITDIALOG
    try {
        return dialog->HandleMessage(message, wParam, lParam);
    } catch (...) {
        return FALSE;  // a handler that failed leaves the message to the platform
    }
}

INT_PTR CDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // These three messages are settled here and do not reach the maps, so a map entry for one of
    // them would not run from this procedure.
    switch (message) {
        case WM_INITDIALOG:
            if (m_placedAtOrigin) CenterWindow();
            return OnInitDialog();
        case WM_HELP:
            // F1 alone is the help command; the platform reports it as WM_HELP.
            if (ModifierHeld()) return TRUE;
            // Sent with code 0 and no control, as a menu would send it, so an ON_COMMAND entry for
            // ID_HELP in the dialog's map takes it, or else one in the application's.
            Send(WM_COMMAND, ID_HELP, 0);
            return TRUE;
        // The last message of the window. The routing entry goes while m_hWnd still names it; then
        // both links between window and object are cut, so neither reaches the other afterwards.
        // The object itself is not deleted here.
        case WM_NCDESTROY: {
            if (m_modeless) keyboard_routing::RemoveDialog(m_hWnd);
            CWinApp* app = CWinApp::Current();
            if (app != nullptr && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
            SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
            m_hWnd = nullptr;
            return FALSE;
        }
        default:
            break;
    }
    LRESULT result = 0;
    // Cleared for each message so that an earlier request does not carry over. When it is set
    // after routing, a handler has run, yet FALSE still lets the platform do its default handling.
    m_defaultRequested = false;
    if (!RouteMessage(message, wParam, lParam, result) || m_defaultRequested) return FALSE;
    // A WM_CTLCOLORSTATIC handler's brush is itself the return value. A WM_NOTIFY handler's 1 goes
    // into DWLP_MSGRESULT, and the TRUE below only says that the message was handled.
    if (ReturnsResultDirectly(message)) return static_cast<INT_PTR>(result);
    SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, result);
    return TRUE;
}

// The dialog's own map first; commands it does not take go on to the
// application's map.
bool CDialog::RouteMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (Dispatch(message, wParam, lParam, result)) return true;
    CWinApp* app = CWinApp::Current();
    return message == WM_COMMAND && app != nullptr &&
           app->Dispatch(message, wParam, lParam, result);
}

// clang-format off
BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()
// clang-format on

bool TemplatePlacedAtOrigin(const void* dialogTemplate) {
    const auto* bytes = static_cast<const BYTE*>(dialogTemplate);
    WORD version = 0;
    WORD signature = 0;
    std::memcpy(&version, bytes, sizeof version);
    std::memcpy(&signature, bytes + 2, sizeof signature);
    // In the standard form these four bytes are the style. The fields are copied out by offset
    // because the platform headers declare no DLGTEMPLATEEX structure.
    const bool extended = version == 1 && signature == 0xFFFF;
    // DLGTEMPLATEEX: version, signature, help id, extended style, style,
    // item count, x, y. DLGTEMPLATE: style, extended style, item count, x, y.
    DWORD style = 0;
    short x = 0;
    short y = 0;
    // The position follows the fields listed above: 4 + 4 + 2 = 10 bytes in the standard form, 2 +
    // 2 + 4 + 4 + 4 + 2 = 18 in the extended one, whose style starts at 2 + 2 + 4 + 4 = 12.
    const BYTE* position = bytes + (extended ? 18 : 10);
    std::memcpy(&style, bytes + (extended ? 12 : 0), sizeof style);
    std::memcpy(&x, position, sizeof x);
    std::memcpy(&y, position + 2, sizeof y);
    // With either centring style the platform chooses the place itself, so 0, 0 then does not
    // count as a position to correct.
    return x == 0 && y == 0 && (style & (DS_CENTER | DS_CENTERMOUSE)) == 0;
}
