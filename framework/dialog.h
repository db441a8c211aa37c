#pragma once

// A modal dialog made from a template of the program's resources.

#include <windows.h>

#include "framework/wnd.h"

class CDialog;

// What DoDataExchange is handed: the direction of the exchange.
struct CDataExchange {
    CDialog* m_pDlgWnd;
    BOOL m_bSaveAndValidate;  // TRUE: controls to members
};

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Runs the dialog until it ends; the EndDialog result, or -1 when the
    // template is missing or the dialog cannot be created.
    INT_PTR DoModal();

    // Makes the dialog modeless, owned by `owner`, its keyboard messages
    // routed to it (keyboard_routing.h); false when the template is missing
    // or the window cannot be made. It lives until DestroyWindow.
    bool Create(CWnd* owner);
    void DestroyWindow();

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    // TRUE: the platform puts the focus on the first tab stop.
    virtual BOOL OnInitDialog();
    // Exchange data, then end with IDOK (a modeless dialog: destroy it).
    virtual void OnOK();
    // End with IDCANCEL (a modeless dialog: destroy it).
    virtual void OnCancel();

    BOOL UpdateData(BOOL saveAndValidate);
    void EndDialog(INT_PTR result) const { ::EndDialog(m_hWnd, result); }

    DECLARE_MESSAGE_MAP()

private:
    static INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool RouteMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // The template in the resource language; null when it is missing.
    const DLGTEMPLATE* LoadTemplate();

    UINT m_templateId;
    CWnd* m_pParentWnd;
    bool m_placedAtOrigin = false;
    bool m_modeless = false;
};

// Whether a dialog template (standard or extended form) puts the dialog at
// 0, 0 without asking the platform to centre it.
bool TemplatePlacedAtOrigin(const void* dialogTemplate);
