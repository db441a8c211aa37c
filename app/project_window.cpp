/*
 * Lists the rows of one read export in a dialog, has the host make the code of the picked row, and
 * saves codes to a file. Show takes over a LoadedProject with its rows. Edits to the filter or
 * values restart a timer, whose tick hands RowOptions to a background MakeRows, and OnRowsMade
 * swaps the new rows in. Selection changes reach PickRow through a posted message, and CodePlaced
 * marks a row and can step to the next. Rows are known by their index in m_rows, so m_list and
 * m_rowsWanted number the lists and requests, and tokens or results of an earlier one are dropped.
 */
#include "app/project_window.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "app/app_messages.h"
#include "app/res/resource.h"
#include "framework/background_work.h"
#include "framework/file_dialogs.h"
#include "framework/keyboard_routing.h"
#include "framework/list_view.h"
#include "framework/resources.h"
#include "framework/wide_text.h"
#include "framework/win_app.h"
#include "pronto/ir_formats.h"
#include "telegram/datapoint_types.h"
#include "telegram/eis_catalogue.h"
#include "telegram/group_address.h"
#include "telegram/text_format.h"

namespace {

using lumitel::project::CodeRow;

// Both timers arrive at OnTimer, which tells them apart by these ids alone, so they must differ.
constexpr UINT_PTR RowsTimer = 1;
constexpr UINT_PTR ActivateTimer = 2;
constexpr UINT ActivateDelayMs = 100;
// Typing in the filter or a list of values makes the list anew once the
// keys pause this long, not for every key.
constexpr UINT RowsDelayMs = 250;

// The values are the list's subitem indices: the columns array in OnInitDialog must keep this
// order, or CellText fills the wrong column.
enum Column { AddressColumn, NameColumn, DptColumn, EisTypeColumn, ValueColumn, PlacedColumn };

// One index runs through this table, SaveExtensions, AllIrFormats and m_saveType, so a format
// added or moved in one must be added or moved in all.
constexpr UINT SaveTypeTexts[] = {
    IDS_SAVE_AS_PRONTO,    IDS_SAVE_AS_RAW,     IDS_SAVE_AS_LIRC,    IDS_SAVE_AS_GLOBALCACHE,
    IDS_SAVE_AS_BROADLINK, IDS_SAVE_AS_FLIPPER, IDS_SAVE_AS_ESPHOME, IDS_SAVE_AS_UCREMOTE};
static_assert(std::size(SaveTypeTexts) == lumitel::AllIrFormats.size());

// The file name's extension of each export format, in the order of AllIrFormats.
constexpr const wchar_t* SaveExtensions[] = {L"csv", L"csv", L"conf", L"csv",
                                             L"csv", L"ir",  L"yaml", L"csv"};
// The assertions compare lengths only; two entries swapped would still compile and give a format
// the other's extension.
static_assert(std::size(SaveExtensions) == lumitel::AllIrFormats.size());

std::wstring Number(std::size_t value) { return std::to_wstring(value); }

// The address as the dialog's field takes it, in its two- or three-level style.
std::wstring AddressText(std::uint16_t address, int gaDual) {
    return WideFromUtf8(lumitel::PlainGroupAddress(address, gaDual != 0));
}

// The buffer has one character more than the length for the terminating null, and is then cut to
// what GetWindowTextW says it copied, since the length asked for beforehand may be larger than the
// text.
std::wstring WindowTextOf(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

// Marks of placed codes are kept by what a row holds, not by its index, so they outlast a list
// made anew for another filter or other values. Rows that differ in name alone share one mark.
std::tuple<std::uint16_t, std::uint32_t, std::string> PlacedKey(const CodeRow& row) {
    return {row.address, row.eisType, row.value};
}

// Messages of ets carry its name; in the dialog they stand alone.
std::wstring WithoutCommandName(const std::string& lines) {
    // Lines end in CR LF, as a multiline edit control needs to break them. "lumitel-cli ets: a\nb"
    // becomes "a\r\nb\r\n": the prefix goes where a line has it, and a last line without a newline
    // gets its ending too.
    std::string text;
    constexpr std::string_view prefix = "lumitel-cli ets: ";
    std::size_t start = 0;
    while (start < lines.size()) {
        std::size_t end = lines.find('\n', start);
        if (end == std::string::npos) end = lines.size();
        std::string_view line(lines.data() + start, end - start);
        if (line.starts_with(prefix)) line.remove_prefix(prefix.size());
        text.append(line).append("\r\n");
        start = end + 1;
    }
    return WideFromUtf8(text);
}

// The list of skipped addresses: a text to read and a Close button.
class CSkippedDlg : public CDialog {
public:
    CSkippedDlg(CWnd* parent, std::wstring text)
        : CDialog(IDD_PROJECT_SKIPPED, parent), m_text(std::move(text)) {}

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        HWND edit = GetDlgItem(IDC_SKIPPED_TEXT);
        SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);  // as much as the skipped lines take
        SetWindowTextW(edit, m_text.c_str());
        return TRUE;
    }

private:
    std::wstring m_text;
};

}  // namespace

CProjectWnd::CProjectWnd(ProjectListHost& host, CWnd* owner, int gaDual)
    : CDialog(IDD_PROJECT, owner), m_host(host), m_owner(owner), m_gaDual(gaDual) {}

// The window is destroyed here, not left to the base class, so that OnDestroy still finds this
// class's members alive.
CProjectWnd::~CProjectWnd() { DestroyWindow(); }

// clang-format off
BEGIN_MESSAGE_MAP(CProjectWnd, CDialog)
    ON_NOTIFY(LVN_GETDISPINFOW, IDC_PROJECT_LIST, &CProjectWnd::OnGetDisplayInfo)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_PROJECT_LIST, &CProjectWnd::OnRowStateChanged)
    ON_NOTIFY(LVN_ODSTATECHANGED, IDC_PROJECT_LIST, &CProjectWnd::OnRowStateChanged)
    ON_NOTIFY(NM_CLICK, IDC_PROJECT_LIST, &CProjectWnd::OnRowStateChanged)
    ON_NOTIFY(LVN_ODFINDITEMW, IDC_PROJECT_LIST, &CProjectWnd::OnFindRow)
    ON_MESSAGE_VOID(WM_PICK_FOCUSED, &CProjectWnd::OnPickFocused)
    ON_POSTED_RESULT(WM_ROWS_MADE, &CProjectWnd::OnRowsMade)
    ON_POSTED_RESULT(WM_CODES_SAVED, &CProjectWnd::OnCodesSaved)
    ON_WM_TIMER(&CProjectWnd::OnTimer)
    ON_WM_SIZE(&CProjectWnd::OnSize)
    ON_WM_GETMINMAXINFO(&CProjectWnd::OnGetMinMaxInfo)
    ON_WM_DROPFILES(&CProjectWnd::OnDropFiles)
    ON_WM_DESTROY(&CProjectWnd::OnDestroy)
    ON_WM_ACTIVATE(&CProjectWnd::OnActivate)
    ON_WM_SETFOCUS(&CProjectWnd::OnSetFocus)
    ON_EN_CHANGE(IDC_PROJECT_FILTER, &CProjectWnd::OnFilterChanged)
    ON_EN_CHANGE(IDC_PROJECT_VALUES, &CProjectWnd::OnValuesChanged)
    ON_CBN_SELCHANGE(IDC_PROJECT_VALUE_TYPE, &CProjectWnd::OnValueTypeChanged)
    ON_BN_CLICKED(IDC_PROJECT_STANDARD, &CProjectWnd::OnVariantChanged)
    ON_BN_CLICKED(IDC_PROJECT_NG, &CProjectWnd::OnVariantChanged)
    ON_BN_CLICKED(IDC_PROJECT_SAVE, &CProjectWnd::OnSave)
    ON_BN_CLICKED(IDC_PROJECT_SHOW_SKIPPED, &CProjectWnd::OnShowSkipped)
    ON_COMMAND(IDM_SAVE_CODES, &CProjectWnd::OnSave)
    ON_COMMAND(IDM_OPEN_PROJECT, &CProjectWnd::OnOpenProject)
    ON_COMMAND(ID_HELP, &CProjectWnd::OnHelp)
END_MESSAGE_MAP()
// clang-format on

// Making the window takes a good part of what showing it takes (under Wine
// about 50 ms): it is done while the export is read, so that neither step
// keeps the dialog's thread from its messages for long.
bool CProjectWnd::Prepare() {
    // Show calls this too, so a window made earlier is used again and a second call costs nothing.
    if (m_hWnd != nullptr) return true;
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&classes);
    return Create(m_owner);
}

// The project must hold an export: ShowRows reads project->exported, which LoadProject leaves null
// for Unreadable and NotRead. On false the window could not be made, but the project before has
// already been replaced.
bool CProjectWnd::Show(std::unique_ptr<LoadedProject> project) {
    m_project = std::move(project);
    if (!Prepare()) return false;
    ShowProject();
    // Shown at once, activated a moment later: under Wine without a window
    // manager, activating a window in the same moment that the Open dialog
    // gives the activation back to its owner makes the two windows take the
    // X input focus from each other for ever.
    ShowWindow(m_hWnd, SW_SHOWNA);
    SetTimer(m_hWnd, ActivateTimer, ActivateDelayMs, nullptr);
    return true;
}

BOOL CProjectWnd::OnInitDialog() {
    CDialog::OnInitDialog();
    const CListView list(GetDlgItem(IDC_PROJECT_LIST));
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    // Widths in dialog units: the columns fill the template's list.
    const std::pair<UINT, int> columns[] = {{IDS_COLUMN_ADDRESS, 48}, {IDS_COLUMN_NAME, 76},
                                            {IDS_COLUMN_DPT, 22},     {IDS_COLUMN_EIS_TYPE, 58},
                                            {IDS_COLUMN_VALUE, 22},   {IDS_COLUMN_PLACED, 28}};
    // MapDialogRect turns dialog units into pixels for the dialog's font, so the columns keep
    // their share of the list whatever the font size.
    for (int i = 0; i < static_cast<int>(std::size(columns)); ++i) {
        RECT width{0, 0, columns[i].second, 0};
        MapDialogRect(m_hWnd, &width);
        list.AddColumn(i, LoadWideResourceString(columns[i].first), width.right);
    }
    CheckRadioButton(m_hWnd, IDC_PROJECT_STANDARD, IDC_PROJECT_NG, IDC_PROJECT_STANDARD);
    CheckDlgButton(m_hWnd, IDC_PROJECT_NEXT, BST_CHECKED);
    // Must run while the window still has the template's size: the places taken here are what
    // OnSize reckons from, and the size becomes the smallest allowed.
    RememberLayout();
    PlaceBesideOwner();
    m_accelerators = LoadAcceleratorsW(AppInstanceHandle(), MAKEINTRESOURCEW(IDR_ACCELERATORS));
    keyboard_routing::SetAccelerators(m_hWnd, m_accelerators);
    // The project comes with Show. No focus yet: giving it would activate the
    // window before it shows.
    return FALSE;
}

// Enter in the list makes the focused row's code again; the window stays.
void CProjectWnd::OnOK() {
    const int focused = CListView(GetDlgItem(IDC_PROJECT_LIST)).NextItem(-1, LVNI_FOCUSED);
    if (focused >= 0 && static_cast<std::size_t>(focused) < m_rows.rows.size()) {
        PickRow(static_cast<std::size_t>(focused));
    }
}

void CProjectWnd::ShowProject() {
    SetWindowTextW(m_hWnd,
                   FormatResourceString(IDS_PROJECT_CAPTION, {m_project->fileName}).c_str());
    // m_project stays for its export, path and value types, but its rows are empty of use after
    // this move; read m_rows instead.
    m_rows = std::move(m_project->rows);  // the window's own from now on
    // Empty options are those LoadProject made these rows with, so a save before any typing makes
    // the same rows again.
    m_shownOptions = {};
    m_wantedOptions = {};
    // Tokens given out for the list before no longer match, so CodePlaced ignores a code placed
    // from it.
    ++m_list;
    ++m_rowsWanted;  // a list still being made belongs to the project before
    KillTimer(m_hWnd, RowsTimer);
    m_placed.clear();
    m_codeRow.reset();
    // Setting an edit control's text sends EN_CHANGE just as typing does. Without the flag,
    // clearing the filter would start the timer and make the rows again for nothing.
    m_settingValues = true;
    SetDlgItemTextW(m_hWnd, IDC_PROJECT_FILTER, L"");
    m_settingValues = false;
    FillValueTypes();
    // The index -1 means all items. The list keeps selection and focus by index, so without this
    // the old position would stay selected on an unrelated row of the new list.
    CListView(GetDlgItem(IDC_PROJECT_LIST)).SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ShowRows();
}

void CProjectWnd::FillValueTypes() {
    m_valueTexts.clear();
    m_valuesProblem.clear();
    HWND types = GetDlgItem(IDC_PROJECT_VALUE_TYPE);
    SendMessageW(types, CB_RESETCONTENT, 0, 0);
    // The combo box's index is used as the index into valueTypes and as the key of m_valueTexts,
    // so the items must stay in the order they are added; a sorted box would tie values to the
    // wrong type.
    for (const lumitel::DatapointType& type : m_project->valueTypes) {
        const lumitel::DatapointMapping* mapping = lumitel::FindDatapointMapping(type);
        std::string text = lumitel::DatapointTypeText(type);
        if (mapping != nullptr) text.append(1, ' ').append(mapping->meaning);
        SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromUtf8(text).c_str()));
    }
    const bool any = !m_project->valueTypes.empty();
    SendMessageW(types, CB_SETCURSEL, any ? 0 : static_cast<WPARAM>(-1), 0);
    EnableWindow(types, any);
    EnableWindow(GetDlgItem(IDC_PROJECT_VALUES), any);
    // Without the flag, OnValuesChanged would store this empty text for the first type and start
    // the timer.
    m_settingValues = true;
    SetDlgItemTextW(m_hWnd, IDC_PROJECT_VALUES, L"");
    m_settingValues = false;
}

// One edit field serves all the types: each type's text waits in m_valueTexts under its index and
// is put back when the type is chosen. The flag keeps this from counting as typing, as the values
// themselves have not changed.
void CProjectWnd::OnValueTypeChanged() {
    const auto index =
        static_cast<int>(SendDlgItemMessageW(m_hWnd, IDC_PROJECT_VALUE_TYPE, CB_GETCURSEL, 0, 0));
    m_settingValues = true;
    SetDlgItemTextW(m_hWnd, IDC_PROJECT_VALUES, m_valueTexts[index].c_str());
    m_settingValues = false;
}

void CProjectWnd::OnValuesChanged() {
    if (m_settingValues) return;
    const auto index =
        static_cast<int>(SendDlgItemMessageW(m_hWnd, IDC_PROJECT_VALUE_TYPE, CB_GETCURSEL, 0, 0));
    // No type is chosen, so there is none to keep the text for.
    if (index < 0) return;
    m_valueTexts[index] = WindowTextOf(GetDlgItem(IDC_PROJECT_VALUES));
    // Setting a timer that already runs starts its wait again, so the rows are made once after the
    // last key: keys at 0, 100 and 200 ms give one tick at about 450 ms.
    SetTimer(m_hWnd, RowsTimer, RowsDelayMs, nullptr);
}

void CProjectWnd::OnFilterChanged() {
    if (m_settingValues) return;
    SetTimer(m_hWnd, RowsTimer, RowsDelayMs, nullptr);
}

void CProjectWnd::OnTimer(UINT_PTR id) {
    // Windows timers repeat until killed; this makes both of them fire once.
    KillTimer(m_hWnd, id);
    if (id == RowsTimer) StartMakingRows();
    // Unless the user has come first: the focus to the list, and so the window.
    if (id == ActivateTimer && GetActiveWindow() != m_hWnd) SetFocus(FocusToRestore());
}

// The window's values and filter as ets takes them: a list that is not
// one is left out (its addresses are skipped for want of values) and named.
lumitel::project::CodeRowOptions CProjectWnd::RowOptions() {
    lumitel::project::CodeRowOptions options;
    // Cleared on every call, so a complaint about a list goes away once the list is mended or
    // emptied.
    m_valuesProblem.clear();
    for (const auto& [index, wide] : m_valueTexts) {
        if (index < 0 || static_cast<std::size_t>(index) >= m_project->valueTypes.size()) continue;
        const std::string text = Utf8FromWide(wide);
        // A type whose text is blank counts as having no values given, not as a faulty list, so it
        // leaves no message.
        if (lumitel::TrimBlanks(text).empty()) continue;
        const lumitel::DatapointType& type = m_project->valueTypes[index];
        const lumitel::DatapointMapping* mapping = lumitel::FindDatapointMapping(type);
        if (mapping == nullptr) continue;
        std::string error;
        std::optional<std::vector<std::string>> values =
            lumitel::project::ParseValueList(*mapping, text, error);
        if (!values) {
            // There is room for one note, so the first faulty list is named and the others show up
            // as it is put right.
            if (m_valuesProblem.empty()) {
                m_valuesProblem = lumitel::DatapointTypeText(type) + ": " + error;
            }
            continue;
        }
        options.values.push_back({type, std::move(*values)});
    }
    const std::string filter = Utf8FromWide(WindowTextOf(GetDlgItem(IDC_PROJECT_FILTER)));
    // An empty filter adds no entry to match, rather than an empty one.
    if (!filter.empty()) options.match.push_back(filter);
    return options;
}

void CProjectWnd::StartMakingRows() {
    m_wantedOptions = RowOptions();
    SetDlgItemTextW(m_hWnd, IDC_PROJECT_STATUS,
                    LoadWideResourceString(IDS_PROJECT_LOADING).c_str());
    // The job carries its own copy of the options and a share of the export, so typing on, or
    // opening another project, changes nothing under it. The number comes back with the result,
    // and OnRowsMade compares it with the newest.
    RunInBackground<MadeRows>(m_hWnd, WM_ROWS_MADE, static_cast<WPARAM>(++m_rowsWanted),
                              [exported = m_project->exported, options = m_wantedOptions] {
                                  return MakeRows(*exported, options);
                              });
    ShowRows();  // the note on the values, at once
}

void CProjectWnd::OnRowsMade(UINT_PTR request, std::unique_ptr<MadeRows> made) {
    // Only the newest request counts; the user has typed on since the others.
    if (made == nullptr || request != static_cast<UINT_PTR>(m_rowsWanted)) return;
    m_rows = std::move(made->rows);
    // The request is the newest, so m_wantedOptions are the very options these rows were made
    // with. OnSave relies on that match.
    m_shownOptions = m_wantedOptions;
    ++m_list;
    // The old index would point at another row of the new list, and changing the variant would
    // then make the wrong code.
    m_codeRow.reset();
    CListView(GetDlgItem(IDC_PROJECT_LIST)).SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ShowRows();
}

void CProjectWnd::ShowRows() {
    const CListView list(GetDlgItem(IDC_PROJECT_LIST));
    // With an unchanged count the list has no cause of its own to redraw, though the rows may be
    // different ones; so it is told to repaint.
    if (list.ItemCount() != static_cast<int>(m_rows.rows.size())) {
        list.SetItemCount(static_cast<int>(m_rows.rows.size()));
    } else {
        InvalidateRect(list.m_hWnd, nullptr, FALSE);
    }
    const std::size_t skipped = m_rows.skipped.size();
    SetDlgItemTextW(m_hWnd, IDC_PROJECT_SKIPPED,
                    (skipped == 0 ? LoadWideResourceString(IDS_SKIPPED_NONE)
                                  : FormatResourceString(IDS_SKIPPED_COUNT, {Number(skipped)}))
                        .c_str());
    EnableWindow(GetDlgItem(IDC_PROJECT_SHOW_SKIPPED), skipped != 0);
    SetDlgItemTextW(
        m_hWnd, IDC_PROJECT_STATUS,
        FormatResourceString(IDS_PROJECT_STATUS, {Number(m_rows.rows.size()),
                                                  Number(m_project->exported->addresses.size())})
            .c_str());
    std::wstring note;
    // An export with no type that takes values comes first, as neither a problem nor the hint
    // could apply; then the faulty list, then the hint.
    if (m_project->valueTypes.empty()) {
        note = LoadWideResourceString(IDS_VALUES_NO_TYPE);
    } else if (!m_valuesProblem.empty()) {
        note = WideFromUtf8(m_valuesProblem);
    } else {
        note = LoadWideResourceString(IDS_VALUES_HINT);
    }
    SetDlgItemTextW(m_hWnd, IDC_PROJECT_VALUES_NOTE, note.c_str());
}

LRESULT CProjectWnd::OnGetDisplayInfo(NMHDR* header) {
    auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
    LVITEMW& item = info->item;
    if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) return 0;
    // The index is checked because m_rows is replaced before the list gets its new count: a list
    // going from 50 rows to 10 may still ask for row 30 in between, and gets an empty text.
    const std::wstring text =
        item.iItem >= 0 && static_cast<std::size_t>(item.iItem) < m_rows.rows.size()
            ? CellText(static_cast<std::size_t>(item.iItem), item.iSubItem)
            : std::wstring();
    // Cuts the text to the list's buffer and ends it with a null, so a long name is shortened
    // rather than written past the end.
    lstrcpynW(item.pszText, text.c_str(), item.cchTextMax);
    return 0;
}

std::wstring CProjectWnd::CellText(std::size_t index, int column) const {
    const CodeRow& row = m_rows.rows[index];
    switch (column) {
        case AddressColumn:
            return AddressText(row.address, m_gaDual);
        case NameColumn:
            return WideFromUtf8(row.name);
        case DptColumn:
            return WideFromUtf8(lumitel::DatapointTypeText(row.datapointType));
        case EisTypeColumn: {
            const lumitel::EisTypeEntry* entry = lumitel::FindEisType(row.eisType);
            // A type without an entry in the catalogue is shown by the text the row itself
            // carries.
            return entry != nullptr ? LoadWideResourceString(entry->textId)
                                    : WideFromUtf8(row.type);
        }
        case ValueColumn:
            return WideFromUtf8(row.value);
        case PlacedColumn:
            return m_placed.contains(PlacedKey(row)) ? LoadWideResourceString(IDS_PLACED_MARK)
                                                     : std::wstring();
        default:
            return {};
    }
}

// Typing in the list finds the next row whose name begins so (ASCII case
// ignored), from the focused one on, around the end.
LRESULT CProjectWnd::OnFindRow(NMHDR* header) {
    const auto* find = reinterpret_cast<const NMLVFINDITEMW*>(header);
    if ((find->lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) == 0 || find->lvfi.psz == nullptr ||
        m_rows.rows.empty()) {
        return -1;
    }
    const std::string wanted = Utf8FromWide(find->lvfi.psz);
    const std::size_t count = m_rows.rows.size();
    const std::size_t start =
        find->iStart >= 0 && static_cast<std::size_t>(find->iStart) < count ? find->iStart : 0;
    for (std::size_t i = 0; i < count; ++i) {
        // With 5 rows and a start of 3 this tries 3, 4, 0, 1, 2: each row once, the starting one
        // first.
        const std::size_t row = (start + i) % count;
        if (lumitel::StartsWithNoCase(m_rows.rows[row].name, wanted))
            return static_cast<LRESULT>(row);
    }
    // Tells the list that nothing matches, which leaves the focus where it is; 0 would mean the
    // first row.
    return -1;
}

// The list tells of focus and selection changes one row or one range at a
// time, mid-click; the focused row is looked at once they are all told.
LRESULT CProjectWnd::OnRowStateChanged(NMHDR*) {
    // One posted message stands for a whole burst of changes, and is handled after the list has
    // finished with the click.
    if (!m_pickPending) {
        m_pickPending = true;
        PostMessageW(m_hWnd, WM_PICK_FOCUSED, 0, 0);
    }
    return 0;
}

void CProjectWnd::OnPickFocused() {
    // Cleared before anything else, so that changes from here on post a message of their own.
    m_pickPending = false;
    HWND list = GetDlgItem(IDC_PROJECT_LIST);
    const int focused = CListView(list).NextItem(-1, LVNI_FOCUSED);
    // The list may have been replaced by a shorter one, or have lost its focused row, between the
    // posting and now.
    if (focused < 0 || static_cast<std::size_t>(focused) >= m_rows.rows.size()) return;
    const bool selected =
        (SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(focused), LVIS_SELECTED) &
         LVIS_SELECTED) != 0;
    // A row that has the focus without being selected, as when moving with Ctrl held, makes no
    // code. The row whose code is already made is not made again; an empty m_codeRow differs from
    // every index, so the first pick passes.
    if (selected && m_codeRow != static_cast<std::size_t>(focused)) {
        PickRow(static_cast<std::size_t>(focused));
    }
}

// The row must be within m_rows: callers check the index or pass m_codeRow, which is reset
// whenever the list is replaced.
void CProjectWnd::PickRow(std::size_t row) {
    m_host.MakeRowCode(m_rows.rows[row], Variant());
    m_codeRow = row;
}

lumitel::ProntoVariant CProjectWnd::Variant() const {
    return IsDlgButtonChecked(m_hWnd, IDC_PROJECT_NG) == BST_CHECKED
               ? lumitel::ProntoVariant::Ng
               : lumitel::ProntoVariant::Standard;
}

void CProjectWnd::OnVariantChanged() {
    // Until a row has been picked there is no code to make in the other variant; the choice is
    // read at the next pick.
    if (m_codeRow) PickRow(*m_codeRow);
}

// The token ties the row's index to the number of its list. Whoever holds it hands it back to
// CodePlaced, which can then tell whether the index still means the same row.
std::optional<ProjectRowToken> CProjectWnd::RowOfCode() const {
    if (!IsOpen() || !m_codeRow) return std::nullopt;
    return ProjectRowToken{m_list, *m_codeRow};
}

void CProjectWnd::CodePlaced(const ProjectRowToken& token) {
    // The code may be placed after the window has closed or the list has changed; the index would
    // then name another row, so nothing is marked.
    if (!IsOpen() || token.list != m_list || token.row >= m_rows.rows.size()) return;
    m_placed.insert(PlacedKey(m_rows.rows[token.row]));
    const CListView list(GetDlgItem(IDC_PROJECT_LIST));
    list.RedrawItem(static_cast<int>(token.row));
    const std::size_t next = token.row + 1;
    // After the last row there is no next one, and the selection stays where it is.
    if (IsDlgButtonChecked(m_hWnd, IDC_PROJECT_NEXT) != BST_CHECKED || next >= m_rows.rows.size()) {
        return;
    }
    // Picked here and now, so that the code is ready before "Code set!" shows.
    m_codeRow = next;
    // The state changes this causes lead to OnPickFocused later, which finds m_codeRow already at
    // this row and does not make the code a second time.
    list.SelectOnly(static_cast<int>(next));
    PickRow(next);
}

void CProjectWnd::OnSave() {
    if (!IsOpen()) return;
    if (m_rows.rows.empty()) {
        ShowMessageBox(LoadWideResourceString(IDS_SAVE_NO_CODES), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Left without a value it means every row; an empty vector would mean none, which is why an
    // empty selection stops below instead of writing a file with no codes.
    std::optional<std::vector<std::size_t>> only;
    if (IsDlgButtonChecked(m_hWnd, IDC_PROJECT_SELECTED_ONLY) == BST_CHECKED) {
        const CListView list(GetDlgItem(IDC_PROJECT_LIST));
        only.emplace();
        for (int row = list.NextItem(-1, LVNI_SELECTED); row >= 0;
             row = list.NextItem(row, LVNI_SELECTED)) {
            only->push_back(static_cast<std::size_t>(row));
        }
        if (only->empty()) {
            ShowMessageBox(LoadWideResourceString(IDS_SAVE_NO_SELECTION),
                           MB_OK | MB_ICONINFORMATION);
            return;
        }
    }
    std::vector<FileType> types;
    for (std::size_t i = 0; i < std::size(SaveTypeTexts); ++i) {
        const std::wstring extension = SaveExtensions[i];
        types.push_back({LoadWideResourceString(SaveTypeTexts[i]), L"*." + extension, extension});
    }
    // Offered beside the export, under its name.
    std::wstring name = m_project->path;
    // Only a dot inside the last part, and not at its start, begins an extension. In
    // "D:\a\home.csv" the last slash is at 4 and the dot at 9, past 5, so the name is cut to
    // "D:\a\home"; in "D:\a\.home" the dot is at 5 and the name stays whole. Without a slash, npos
    // + 1 wraps to 0 and the same test holds.
    const std::size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos && dot > name.find_last_of(L"\\/") + 1) name.resize(dot);
    name += L"." + std::wstring(SaveExtensions[m_saveType]);
    const std::optional<std::wstring> path =
        AskFileToSave(m_hWnd, LoadWideResourceString(IDS_SAVE_TITLE), types, m_saveType, name);
    if (!path) return;

    SaveRequest request;
    request.exported = m_project->exported;
    // The options of the list on show, not those of a request still running: SaveCodes makes the
    // rows again from them, and the indices in only must fall on the same rows the user selected.
    request.options = m_shownOptions;
    request.only = std::move(only);
    request.batch.settings = m_host.CurrentCodeSettings(Variant());
    request.batch.format = lumitel::AllIrFormats[m_saveType];
    request.batch.command = "ets";
    request.path = *path;
    // OnCodesSaved enables the button again, whatever became of the save.
    EnableWindow(GetDlgItem(IDC_PROJECT_SAVE), FALSE);
    RunInBackground<SavedCodes>(m_hWnd, WM_CODES_SAVED, 0,
                                [request = std::move(request)] { return SaveCodes(request); });
}

void CProjectWnd::OnCodesSaved(UINT_PTR, std::unique_ptr<SavedCodes> saved) {
    EnableWindow(GetDlgItem(IDC_PROJECT_SAVE), TRUE);
    // A missing result is reported like a failed write, with no path to name.
    if (saved == nullptr || !saved->written) {
        ShowMessageBox(
            FormatResourceString(IDS_SAVE_FAILED, {saved != nullptr ? saved->path : L""}),
            MB_OK | MB_ICONERROR);
        return;
    }
    SetDlgItemTextW(m_hWnd, IDC_PROJECT_STATUS,
                    FormatResourceString(IDS_SAVED, {Number(saved->codes), saved->path}).c_str());
    // The file has been written at this point; these are rows that gave no code, so it is a
    // warning and not an error.
    if (!saved->problems.empty()) {
        ShowMessageBox(FormatResourceString(IDS_SAVE_PROBLEMS,
                                            {saved->path, WithoutCommandName(saved->problems)}),
                       MB_OK | MB_ICONWARNING);
    }
}

void CProjectWnd::OnShowSkipped() {
    std::string lines;
    for (const lumitel::project::SkippedAddress& skipped : m_rows.skipped) {
        lines += lumitel::project::SkippedText(skipped) + '\n';
    }
    CSkippedDlg dialog(this, WithoutCommandName(lines));
    dialog.DoModal();  // its own message loop: this thread keeps pumping
}

void CProjectWnd::OnOpenProject() { m_host.OpenProjectAsked(); }

void CProjectWnd::OnHelp() {
    if (CWinApp* app = CWinApp::Current()) {
        app->ShowHelp(m_hWnd, HelpContextBaseForResource + IDD_PROJECT);
    }
}

void CProjectWnd::OnDropFiles(HDROP drop) {
    const std::vector<std::wstring> files = TakeDroppedFiles(drop);
    // Of several files dropped at once the first is opened and the others are ignored.
    if (!files.empty()) m_host.OpenProjectFile(files.front());
}

// The dialog's own handling would put the focus on the first control (the
// filter) when the window is first activated or given the focus itself;
// the list is where the work is.
void CProjectWnd::OnActivate(UINT state, HWND, bool) {
    if (state == WA_INACTIVE) {
        HWND focus = GetFocus();
        // Only a control of this window is remembered; the focus may be elsewhere by the time the
        // window is told.
        if (focus != nullptr && IsChild(m_hWnd, focus)) m_savedFocus = focus;
    } else {
        SetFocus(FocusToRestore());
    }
}

void CProjectWnd::OnSetFocus(HWND) { SetFocus(FocusToRestore()); }

// The remembered handle is checked again because its control may be gone, for instance when the
// window was destroyed and made anew; the list takes the focus then.
HWND CProjectWnd::FocusToRestore() const {
    return m_savedFocus != nullptr && IsWindow(m_savedFocus) && IsChild(m_hWnd, m_savedFocus)
               ? m_savedFocus
               : GetDlgItem(IDC_PROJECT_LIST);
}

void CProjectWnd::OnDestroy() {
    KillTimer(m_hWnd, RowsTimer);
    KillTimer(m_hWnd, ActivateTimer);
    keyboard_routing::SetAccelerators(m_hWnd, nullptr);
    // Results on their way here die with the window.
    MSG message;
    // The filter takes every message number from the first to the last. Each result has to be
    // taken as the type it was posted with, hence the two cases.
    while (PeekMessageW(&message, m_hWnd, WM_ROWS_MADE, WM_CODES_SAVED, PM_REMOVE)) {
        if (message.message == WM_ROWS_MADE) TakeResult<MadeRows>(message.lParam);
        if (message.message == WM_CODES_SAVED) TakeResult<SavedCodes>(message.lParam);
    }
    // A posted WM_PICK_FOCUSED is lost with the window. Were the flag left set, a window made
    // again by Prepare would never post another, and selecting rows would do nothing.
    m_pickPending = false;
    Default();
}

void CProjectWnd::RememberLayout() {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    m_templateClient = {client.right, client.bottom};
    RECT window;
    GetWindowRect(m_hWnd, &window);
    m_minimumWindow = {window.right - window.left, window.bottom - window.top};
    RECT list;
    GetWindowRect(GetDlgItem(IDC_PROJECT_LIST), &list);
    // GetWindowRect gives screen coordinates; they are turned into client coordinates, which
    // DeferWindowPos needs for child windows. The 2 points are the rectangle's two corners.
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&list), 2);
    m_layout.clear();
    for (HWND child = GetWindow(m_hWnd, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        RECT place;
        GetWindowRect(child, &place);
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
        m_layout.push_back({child, place, place.top >= list.bottom});
    }
}

// The list grows with the window; what stands below it moves down, and
// what stands in its right half moves right too.
void CProjectWnd::OnSize(UINT type, int cx, int cy) {
    // The layout is empty until OnInitDialog has recorded it, and sizes can arrive earlier while
    // the window is being created.
    if (type == SIZE_MINIMIZED || m_layout.empty()) return;
    // Growth is measured from the template's size and applied to the template's places, not to the
    // current ones, so repeated sizing adds up no error. A client area smaller than the template
    // counts as no growth.
    const int dx = std::max(0, static_cast<int>(cx - m_templateClient.cx));
    const int dy = std::max(0, static_cast<int>(cy - m_templateClient.cy));
    HWND list = GetDlgItem(IDC_PROJECT_LIST);
    HDWP moves = BeginDeferWindowPos(static_cast<int>(m_layout.size()));
    for (const Anchored& anchored : m_layout) {
        RECT place = anchored.place;
        if (anchored.control == list) {
            place.right += dx;
            place.bottom += dy;
        } else if (anchored.moves) {
            // With a template 400 wide and a window grown by 100 by 60, a control below the list
            // at left 250 moves 100 right and 60 down; one at left 20 only moves down.
            OffsetRect(&place, place.left > m_templateClient.cx / 2 ? dx : 0, dy);
        }
        if (moves != nullptr) {
            // A failed call gives null and the batch is lost with it, so the remaining controls
            // are passed over and EndDeferWindowPos is not called.
            moves = DeferWindowPos(moves, anchored.control, nullptr, place.left, place.top,
                                   place.right - place.left, place.bottom - place.top,
                                   SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (moves != nullptr) EndDeferWindowPos(moves);
}

void CProjectWnd::OnGetMinMaxInfo(MINMAXINFO* limits) {
    // Windows asks for the limits before OnInitDialog has measured the window; until then its own
    // defaults stand.
    if (m_minimumWindow.cx > 0) limits->ptMinTrackSize = {m_minimumWindow.cx, m_minimumWindow.cy};
}

// Beside the main dialog, where the work area has room: right of it, else
// left of it, else at the work area's right edge.
void CProjectWnd::PlaceBesideOwner() const {
    if (m_owner == nullptr || m_owner->m_hWnd == nullptr) return;
    RECT owner, window;
    GetWindowRect(m_owner->m_hWnd, &owner);
    GetWindowRect(m_hWnd, &window);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(m_owner->m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    const int left = monitor.rcWork.left, top = monitor.rcWork.top;
    const int right = monitor.rcWork.right, bottom = monitor.rcWork.bottom;
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    constexpr int Gap = 8;
    int x = owner.right + Gap;
    // On a work area from 0 to 1920 with a window 500 wide: an owner from 1000 to 1500 gives 1508,
    // which would end at 2008, so 492 on the left is taken. An owner from 300 to 1700 leaves no
    // room on either side (1708, then -208), so the window goes to 1420, over the owner.
    if (x + width > right) x = owner.left - Gap - width;
    if (x < left) x = std::max(left, right - width);
    // The inner max keeps the upper limit from falling below the lower one when the window is
    // taller than the work area, which std::clamp does not allow; the window's top then stays in
    // view.
    const int y = std::clamp(static_cast<int>(owner.top), top, std::max(top, bottom - height));
    SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
