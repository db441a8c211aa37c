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

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    // TRUE: the platform puts the focus on the first tab stop.
    virtual BOOL OnInitDialog();
    // Exchange data, then end with IDOK.
    virtual void OnOK();
    // End with IDCANCEL.
    virtual void OnCancel();

    BOOL UpdateData(BOOL saveAndValidate);
    void EndDialog(INT_PTR result) const { ::EndDialog(m_hWnd, result); }

    DECLARE_MESSAGE_MAP()

private:
    static INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool RouteMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    UINT m_templateId;
    CWnd* m_pParentWnd;
    bool m_placedAtOrigin = false;
};

// Whether a dialog template (standard or extended form) puts the dialog at
// 0, 0 without asking the platform to centre it.
bool TemplatePlacedAtOrigin(const void* dialogTemplate);
