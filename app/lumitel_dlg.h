#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/dialog.h"
#include "placement/placement.h"
#include "pronto/pronto_variant.h"
#include "senders/sender.h"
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
    LRESULT OnTimer(WPARAM wParam, LPARAM lParam);
    lumitel::PlacementSettings ReadPlacementSettings() const;
    void FinishPlacement();
    void StopPlacement();
    LRESULT OnContextMenu(WPARAM wParam, LPARAM lParam);

    void GenerateCode(lumitel::ProntoVariant variant);
    void InitDialogContents();
    void FillEisTypeList();
    std::uint32_t SelectedTypeCode() const;
    void RunCodeStep(const lumitel::Telegram& telegram);
    void CopyCodeAs(std::size_t formatIndex);
    std::vector<std::pair<std::wstring, std::wstring>> ReadSenders() const;
    void SendVia(const std::wstring& name, const std::wstring& url);
    LRESULT OnSendDone(WPARAM wParam, LPARAM lParam);
    void StopSending();

    // A send through a networked box, run on a worker thread so that this
    // thread (the keyboard hook's) keeps pumping; the outcome is posted back.
    struct SendJob {
        lumitel::senders::CancelFlag cancel{false};
        lumitel::senders::SendResult result;
        std::wstring name;
    };

    std::int32_t m_gaDual = 0;    // GADual: 0 three-level addresses, else two-level
    std::int32_t m_variant = 0;   // ProntoVariant of the last generate button
    std::wstring m_settingsPath;  // LUMITEL.INI beside the program
    std::string m_codeName;       // the last code's name in the formats that name codes
    bool m_busy;                  // a placement runs, or its closing message box is open
    std::unique_ptr<lumitel::Placement> m_placement;  // the run, advanced by a timer
    std::shared_ptr<SendJob> m_send;                  // the send that runs, if one does
    std::thread m_sendThread;
    HICON m_hIcon;
    HICON m_hSmallIcon;
};
