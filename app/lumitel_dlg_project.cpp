// The main dialog's side of the project list: opening a project, and making
// the code of a row as the user would make it by hand.

#include <string>
#include <vector>

#include "app/app_messages.h"
#include "app/lumitel_dlg.h"
#include "app/res/resource.h"
#include "framework/file_dialogs.h"
#include "framework/keyboard_routing.h"
#include "framework/resources.h"
#include "framework/wide_text.h"
#include "framework/win_app.h"

namespace {

constexpr UINT_PTR CommandLineTimer = 2;
constexpr UINT CommandLineDelayMs = 300;

// The skip lines a message shows at most; the project list shows them all.
constexpr std::size_t MessageLines = 12;

std::wstring FirstLines(const std::string& lines) {
    std::wstring text;
    std::size_t start = 0;
    for (std::size_t count = 0; start < lines.size(); ++count) {
        const std::size_t end = lines.find('\n', start);
        if (count == MessageLines) {
            text += L"\u2026";
            break;
        }
        text += WideFromUtf8(lines.substr(start, end - start)) + L"\n";
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return text;
}

// A path as the user gave it, made full against the current folder, read
// by its length so that it may pass MAX_PATH.
std::wstring FullPath(const std::wstring& path) {
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0) return path;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length) return path;
    full.resize(written);
    return full;
}

}  // namespace

void CLumitelDlg::InitProjectOpening() {
    HMENU system = GetSystemMenu(m_hWnd, FALSE);
    if (system != nullptr) {
        AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(system, MF_STRING, IDM_OPEN_PROJECT,
                    LoadWideResourceString(IDS_OPEN_PROJECT_MENU).c_str());
    }
    DragAcceptFiles(m_hWnd, TRUE);
    m_accelerators = LoadAcceleratorsW(AppInstanceHandle(), MAKEINTRESOURCEW(IDR_ACCELERATORS));
    keyboard_routing::SetAccelerators(m_hWnd, m_accelerators);
    // Read once the dialog shows: the modal loop shows and activates its
    // dialog when its queue first runs empty, and would take the activation
    // from a project list shown before.
    if (!CommandLineArguments().empty()) {
        SetTimer(m_hWnd, CommandLineTimer, CommandLineDelayMs, nullptr);
    }
}

void CLumitelDlg::OnProjectTimer(UINT_PTR id) {
    if (id != CommandLineTimer) return;
    KillTimer(m_hWnd, CommandLineTimer);
    const std::vector<std::wstring> arguments = CommandLineArguments();
    if (!arguments.empty()) OpenProjectFile(arguments.front());
}

void CLumitelDlg::OnDestroy() {
    keyboard_routing::SetAccelerators(m_hWnd, nullptr);
    Default();
}

// The system menu's own commands go on to the platform.
void CLumitelDlg::OnSysCommand(UINT command) {
    if (command == IDM_OPEN_PROJECT) {
        OpenProjectAsked();
    } else {
        Default();
    }
}

void CLumitelDlg::OnOpenProject() { OpenProjectAsked(); }

void CLumitelDlg::OnSaveCodes() {
    if (m_project && m_project->IsOpen()) m_project->SaveCodesAsked();
}

void CLumitelDlg::OnDropFiles(HDROP drop) {
    const std::vector<std::wstring> files = TakeDroppedFiles(drop);
    if (!files.empty()) OpenProjectFile(files.front());
}

void CLumitelDlg::OpenProjectAsked() {
    const std::vector<FileType> types = {
        {LoadWideResourceString(IDS_PROJECT_FILE_TYPES), L"*.csv;*.xml", L""},
        {LoadWideResourceString(IDS_ALL_FILE_TYPES), L"*.*", L""}};
    const std::optional<std::wstring> path =
        AskFileToOpen(m_hWnd, LoadWideResourceString(IDS_OPEN_PROJECT_TITLE), types);
    if (path) OpenProjectFile(*path);
}

// Read on a thread of its own; the dialog stays as it is until it is read.
void CLumitelDlg::OpenProjectFile(const std::wstring& path) {
    ProjectListHost& host = *this;
    if (!m_project) m_project = std::make_unique<CProjectWnd>(host, this, m_gaDual);
    m_project->Prepare();
    RunInBackground<LoadedProject>(m_hWnd, WM_PROJECT_LOADED, ++m_projectLoads,
                                   [path = FullPath(path)] { return LoadProject(path); });
}

void CLumitelDlg::OnProjectLoaded(UINT_PTR load, std::unique_ptr<LoadedProject> loaded) {
    if (load != m_projectLoads) return;  // another file was asked for since
    if (loaded == nullptr) {
        ShowMessageBox(FormatResourceString(IDS_PROJECT_UNREADABLE, {L""}), MB_OK | MB_ICONERROR);
        return;
    }
    switch (loaded->problem) {
        case LoadedProject::Problem::Unreadable:
            ShowMessageBox(FormatResourceString(IDS_PROJECT_UNREADABLE, {loaded->path}),
                           MB_OK | MB_ICONERROR);
            return;
        case LoadedProject::Problem::NotRead:
            ShowMessageBox(FormatResourceString(IDS_PROJECT_NOT_READ,
                                                {loaded->fileName, WideFromUtf8(loaded->error)}),
                           MB_OK | MB_ICONERROR);
            return;
        case LoadedProject::Problem::NoCodes:
            ShowMessageBox(
                FormatResourceString(
                    IDS_PROJECT_NO_CODES,
                    {loaded->fileName, std::to_wstring(loaded->exported->addresses.size()),
                     FirstLines(loaded->error)}),
                MB_OK | MB_ICONERROR);
            return;
        case LoadedProject::Problem::None:
            break;
    }
    if (!m_project || !m_project->Show(std::move(loaded))) MessageBeep(MB_ICONERROR);
}

// As the user would: the three inputs typed, the type picked (which shows
// its unit), then the generate button of the variant.
void CLumitelDlg::MakeRowCode(const lumitel::project::CodeRow& row,
                              lumitel::ProntoVariant variant) {
    SetItemText(IDC_GROUP_ADDRESS, row.groupAddress);
    const CComboBox list(GetDlgItem(IDC_EIS_TYPE));
    const int count = static_cast<int>(list.Send(CB_GETCOUNT));
    for (int index = 0; index < count; ++index) {
        if (list.GetItemData(index) == row.eisType) {
            list.SetCurSel(index);
            OnEisTypeChanged();
            break;
        }
    }
    SetItemText(IDC_VALUE, row.value);
    GenerateCode(variant);
    m_projectCode = ItemText(IDC_CODE);
}

lumitel::CodeSettings CLumitelDlg::CurrentCodeSettings(lumitel::ProntoVariant variant) const {
    lumitel::CodeSettings settings;
    settings.variant = variant;
    settings.repetition = IsDlgButtonChecked(m_hWnd, IDC_REPETITION) == BST_CHECKED;
    settings.gaDual = m_gaDual;
    settings.header = HeaderSetting();
    return settings;
}

std::optional<ProjectRowToken> CLumitelDlg::ProjectRowOfCode() const {
    if (!m_project || m_projectCode.empty() || ItemText(IDC_CODE) != m_projectCode) {
        return std::nullopt;
    }
    return m_project->RowOfCode();
}

void CLumitelDlg::ForgetProjectRow() {
    m_projectCode.clear();
    if (m_project) m_project->ForgetRowOfCode();
}
