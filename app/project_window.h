#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/project_jobs.h"
#include "framework/dialog.h"
#include "pronto/pronto_variant.h"

// What the project list asks of the main dialog.
class ProjectListHost {
public:
    virtual ~ProjectListHost() = default;
    // Sets the dialog's fields to the row's address, type and value and
    // makes the code as its generate button would.
    virtual void MakeRowCode(const lumitel::project::CodeRow& row,
                             lumitel::ProntoVariant variant) = 0;
    virtual void OpenProjectAsked() = 0;
    virtual void OpenProjectFile(const std::wstring& path) = 0;
    // What a code is made with besides its telegram, as the dialog has it now.
    virtual lumitel::CodeSettings CurrentCodeSettings(lumitel::ProntoVariant variant) const = 0;
};

// A row of the list, as the placement remembers it: the list it belongs to
// (a new list for other values or another filter) and its place.
struct ProjectRowToken {
    std::uint64_t list = 0;
    std::size_t row = 0;
};

// The project list: a modeless window beside the main dialog with every
// code the export gives, one row each, for the values and the filter given
// in it. Picking a row makes its code in the main dialog.
class CProjectWnd : public CDialog {
public:
    CProjectWnd(ProjectListHost& host, CWnd* owner, int gaDual);
    ~CProjectWnd() override;

    // Makes the window, hidden, for a project on its way; false when it cannot be made.
    bool Prepare();
    // Shows a project read anew, in a new window or in place of the one shown.
    bool Show(std::unique_ptr<LoadedProject> project);
    // Shown with a project (it may be made and hidden before one comes).
    bool IsOpen() const { return m_hWnd != nullptr && m_project != nullptr; }

    // The row whose code the main dialog holds, while it does.
    std::optional<ProjectRowToken> RowOfCode() const;
    // The user made a code by hand: no row holds it.
    void ForgetRowOfCode() { m_codeRow.reset(); }
    // "Code set!" for that row: marked as placed, and the next one picked
    // when the window says so.
    void CodePlaced(const ProjectRowToken& token);
    // Ctrl+S in the main dialog.
    void SaveCodesAsked() { OnSave(); }

protected:
    DECLARE_MESSAGE_MAP()
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    // LVN_GETDISPINFOW: a row's texts, made when the list shows them.
    LRESULT OnGetDisplayInfo(NMHDR* header);
    LRESULT OnRowStateChanged(NMHDR* header);
    LRESULT OnFindRow(NMHDR* header);
    void OnPickFocused();
    void OnRowsMade(UINT_PTR request, std::unique_ptr<MadeRows> made);
    void OnCodesSaved(UINT_PTR tag, std::unique_ptr<SavedCodes> saved);
    void OnTimer(UINT_PTR id);
    void OnSize(UINT type, int cx, int cy);
    void OnGetMinMaxInfo(MINMAXINFO* limits);
    void OnDropFiles(HDROP drop);
    void OnDestroy();
    void OnActivate(UINT state, HWND other, bool minimized);
    void OnSetFocus(HWND lost);
    HWND FocusToRestore() const;
    void OnFilterChanged();
    void OnValuesChanged();
    void OnValueTypeChanged();
    void OnVariantChanged();
    void OnSave();
    void OnShowSkipped();
    void OnOpenProject();
    void OnHelp();

    void ShowProject();
    void FillValueTypes();
    void StartMakingRows();
    lumitel::project::CodeRowOptions RowOptions();
    void ShowRows();
    void PickRow(std::size_t row);
    lumitel::ProntoVariant Variant() const;
    std::wstring CellText(std::size_t row, int column) const;
    void PlaceBesideOwner() const;
    void RememberLayout();

    ProjectListHost& m_host;
    CWnd* m_owner;
    int m_gaDual;
    std::unique_ptr<LoadedProject> m_project;
    lumitel::project::CodeRows m_rows;
    std::uint64_t m_list = 0;              // counts the lists shown, so old rows are known
    std::uint64_t m_rowsWanted = 0;        // the newest list asked for; older ones are dropped
    std::optional<std::size_t> m_codeRow;  // the row whose code the main dialog holds
    // What the placed rows are, so that the marks outlive a new list.
    std::set<std::tuple<std::uint16_t, std::uint32_t, std::string>> m_placed;
    lumitel::project::CodeRowOptions m_shownOptions;   // what the rows shown were made with
    lumitel::project::CodeRowOptions m_wantedOptions;  // what the newest list is made with
    std::map<int, std::wstring> m_valueTexts;          // by the index in the type list
    std::string m_valuesProblem;                       // the first list that is not one, UTF-8
    bool m_settingValues = false;                      // the program, not the user, sets the field
    bool m_pickPending = false;
    std::size_t m_saveType = 0;  // the file type of the last Save as
    std::map<std::uint32_t, std::wstring> m_eisTypeTexts;
    // The layout from the template, to grow the list with the window.
    struct Anchored {
        HWND control;
        RECT place;  // in client coordinates at the template's size
        bool moves;  // below the list: moves down with the window's bottom
    };
    std::vector<Anchored> m_layout;
    SIZE m_templateClient{};
    SIZE m_minimumWindow{};
    HACCEL m_accelerators = nullptr;
    HWND m_savedFocus = nullptr;  // the control that had the focus when the window lost it
};
