#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/project_window.h"
#include "framework/dialog.h"
#include "placement/placement.h"
#include "pronto/pronto_variant.h"
#include "senders/sender.h"
#include "telegram/telegram.h"

// The main dialog: the telegram's inputs above, the code made from them below.
class CLumitelDlg : public CDialog, private ProjectListHost {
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
    void OnTimer(UINT_PTR id);
    lumitel::PlacementSettings ReadPlacementSettings() const;
    void FinishPlacement();
    void StopPlacement();
    void OnContextMenu(HWND window, POINT at);

    // The project list (lumitel_dlg_project.cpp): opened from the system
    // menu, Ctrl+O, a drop or the command line; its rows make codes here.
    void InitProjectOpening();
    void OnSysCommand(UINT command);
    void OnDropFiles(HDROP drop);
    void OnProjectLoaded(UINT_PTR load, std::unique_ptr<LoadedProject> loaded);
    void OnDestroy();
    void OnProjectTimer(UINT_PTR id);
    void OnOpenProject();
    void OnSaveCodes();
    void MakeRowCode(const lumitel::project::CodeRow& row, lumitel::ProntoVariant variant) override;
    void OpenProjectAsked() override;
    void OpenProjectFile(const std::wstring& path) override;
    lumitel::CodeSettings CurrentCodeSettings(lumitel::ProntoVariant variant) const override;
    // The project row whose code the code box holds; none once it holds another.
    std::optional<ProjectRowToken> ProjectRowOfCode() const;
    void ForgetProjectRow();

    void GenerateCode(lumitel::ProntoVariant variant);
    std::string HeaderSetting() const;
    void InitDialogContents();
    void FillEisTypeList();
    std::uint32_t SelectedTypeCode() const;
    void RunCodeStep(const lumitel::Telegram& telegram);
    void CopyCodeAs(std::size_t formatIndex);
    std::vector<std::pair<std::wstring, std::wstring>> ReadSenders() const;
    void SendVia(const std::wstring& name, const std::wstring& url);
    void OnSendDone();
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
    std::unique_ptr<CProjectWnd> m_project;       // the project list, once opened
    WPARAM m_projectLoads = 0;                    // the newest load counts, no other
    std::string m_projectCode;                    // the code the last project row made
    std::optional<ProjectRowToken> m_placingRow;  // the row whose code F5 places
    HACCEL m_accelerators = nullptr;
    HICON m_hIcon;
    HICON m_hSmallIcon;
};
