#pragma once

#include <cstdint>
#include <string>

#include "framework/dialog.h"
#include "pronto/burst_framing.h"
#include "telegram/telegram.h"

// The main dialog: the telegram's inputs above, the code made from them below.
class CLumitelDlg : public CDialog {
public:
    CLumitelDlg();
    ~CLumitelDlg() override;

protected:
    DECLARE_MESSAGE_MAP()
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnGenerateStandard();
    void OnEisTypeChanged();
    void OnCloseButton();
    void OnGenerateNg();
    LRESULT OnPlaceCode(WPARAM wParam, LPARAM lParam);
    void PlacementSequence();  // placement/placement.cpp

    void GenerateCode(lumitel::ProntoVariant variant);
    void InitDialogContents();
    void FillEisTypeList();
    std::uint32_t SelectedTypeCode() const;
    void RunCodeStep(const lumitel::Telegram& telegram);

    std::int32_t m_gaDual = 0;    // GADual: 0 three-level addresses, else two-level
    std::int32_t m_variant = 0;   // ProntoVariant of the last generate button
    std::wstring m_settingsPath;  // LUMITEL.INI beside the program
    bool m_busy;                  // a placement runs
    HICON m_hIcon;
    HICON m_hSmallIcon;
};
