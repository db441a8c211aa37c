#include "app/lumitel_dlg.h"

#include <cstdio>
#include <iterator>
#include <optional>
#include <vector>

#include "app/app_messages.h"
#include "app/res/resource.h"
#include "framework/background_work.h"
#include "framework/resources.h"
#include "framework/wide_text.h"
#include "framework/win_app.h"
#include "hook/lumitel_key.h"
#include "pronto/code_assembly.h"
#include "pronto/ir_formats.h"
#include "senders/sender_address.h"
#include "telegram/composition.h"
#include "telegram/eis_catalogue.h"

static_assert(IDS_EIS_TYPE_FIRST == lumitel::FirstEisTextId &&
              IDS_EIS_TYPE_LAST == lumitel::LastEisTextId);

namespace {

constexpr wchar_t SettingsFileName[] = L"LUMITEL.INI";
constexpr UINT_PTR PlacementTimer = 1;

constexpr UINT CopyAsTexts[] = {IDS_COPY_AS_PRONTO,      IDS_COPY_AS_RAW,       IDS_COPY_AS_LIRC,
                                IDS_COPY_AS_GLOBALCACHE, IDS_COPY_AS_BROADLINK, IDS_COPY_AS_FLIPPER,
                                IDS_COPY_AS_ESPHOME,     IDS_COPY_AS_UCREMOTE};
static_assert(std::size(CopyAsTexts) == lumitel::AllIrFormats.size());

constexpr wchar_t PreviousProcProperty[] = L"LumitelCodeBoxProc";

// A profile string read by its length (a null key: the section's key names,
// NUL-separated): the buffer grows until the text fits.
std::wstring ProfileString(const wchar_t* section, const wchar_t* key, const std::wstring& path) {
    std::vector<wchar_t> text(256);
    for (;;) {
        const DWORD length = GetPrivateProfileStringW(
            section, key, L"", text.data(), static_cast<DWORD>(text.size()), path.c_str());
        if (length + 2 < text.size()) return std::wstring(text.data(), length);
        text.resize(text.size() * 4);
    }
}

// The edit control shows its own menu on WM_CONTEXTMENU and never asks its
// parent; the code box hands it to the dialog instead.
LRESULT CALLBACK CodeBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto previous = reinterpret_cast<WNDPROC>(GetPropW(box, PreviousProcProperty));
    if (message == WM_CONTEXTMENU) return SendMessageW(GetParent(box), message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropW(box, PreviousProcProperty);
    }
    return CallWindowProcW(previous, box, message, wParam, lParam);
}

// Text to the clipboard as Unicode text, with the CR LF line ends it wants.
bool PutOnClipboard(HWND owner, const std::string& text) {
    std::wstring wide;
    for (char c : text) {
        if (c == '\n') wide += L'\r';
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
    if (memory == nullptr) return false;
    auto* target = static_cast<wchar_t*>(GlobalLock(memory));
    std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, target);
    GlobalUnlock(memory);
    if (!OpenClipboard(owner)) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    const bool put = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!put) GlobalFree(memory);
    return put;
}

}  // namespace

CLumitelDlg::CLumitelDlg()
    : CDialog(IDD_LUMITEL_DIALOG),
      m_settingsPath(),
      m_busy(false),
      m_hIcon(LoadIconA(AppInstanceHandle(), MAKEINTRESOURCEA(IDI_LUMITEL))),
      m_hSmallIcon(LoadIconA(AppInstanceHandle(), MAKEINTRESOURCEA(IDI_LUMITEL_SMALL))) {}

// The icons are shared resources and stay.
CLumitelDlg::~CLumitelDlg() { StopSending(); }

// clang-format off
BEGIN_MESSAGE_MAP(CLumitelDlg, CDialog)
    ON_WM_PAINT(&CLumitelDlg::OnPaint)
    ON_WM_QUERYDRAGICON(&CLumitelDlg::OnQueryDragIcon)
    ON_BN_CLICKED(IDC_GENERATE_STANDARD, &CLumitelDlg::OnGenerateStandard)
    ON_CBN_SELCHANGE(IDC_EIS_TYPE, &CLumitelDlg::OnEisTypeChanged)
    ON_BN_CLICKED(IDC_CLOSE, &CLumitelDlg::OnCloseButton)
    ON_BN_CLICKED(IDC_GENERATE_NG, &CLumitelDlg::OnGenerateNg)
    ON_MESSAGE(WM_PLACE_CODE, &CLumitelDlg::OnPlaceCode)
    ON_WM_TIMER(&CLumitelDlg::OnTimer)
    ON_WM_CONTEXTMENU(&CLumitelDlg::OnContextMenu)
    ON_MESSAGE_VOID(WM_SEND_DONE, &CLumitelDlg::OnSendDone)
    ON_WM_SYSCOMMAND(&CLumitelDlg::OnSysCommand)
    ON_WM_DROPFILES(&CLumitelDlg::OnDropFiles)
    ON_POSTED_RESULT(WM_PROJECT_LOADED, &CLumitelDlg::OnProjectLoaded)
    ON_WM_DESTROY(&CLumitelDlg::OnDestroy)
    ON_COMMAND(IDM_OPEN_PROJECT, &CLumitelDlg::OnOpenProject)
    ON_COMMAND(IDM_SAVE_CODES, &CLumitelDlg::OnSaveCodes)
END_MESSAGE_MAP()
// clang-format on

// No control is bound to a member: each is read and written directly.
void CLumitelDlg::DoDataExchange(CDataExchange*) {}

BOOL CLumitelDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    Send(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    Send(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hSmallIcon));
    InitDialogContents();
    HWND codeBox = GetDlgItem(IDC_CODE);
    SetPropW(codeBox, PreviousProcProperty,
             reinterpret_cast<HANDLE>(GetWindowLongPtrW(codeBox, GWLP_WNDPROC)));
    SetWindowLongPtrW(codeBox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CodeBoxProc));
    InitProjectOpening();
    return TRUE;  // focus on the first tab stop, the group address
}

void CLumitelDlg::InitDialogContents() {
    // The wide calls: the folder's name may hold any letters, and the
    // extended-length form takes it past MAX_PATH.
    m_settingsPath = ExtendedLengthPath(ProgramDirectory() + SettingsFileName);
    m_gaDual = static_cast<std::int32_t>(
        GetPrivateProfileIntW(L"Settings", L"GADual", 0, m_settingsPath.c_str()));
    SetItemText(IDC_GROUP_ADDRESS, m_gaDual != 0 ? "0/0" : "0/0/0");
    SetItemText(IDC_VALUE, "0");
    FillEisTypeList();
}

void CLumitelDlg::FillEisTypeList() {
    const CComboBox list(GetDlgItem(IDC_EIS_TYPE));
    list.ResetContent();
    for (const lumitel::EisTypeEntry* entry : lumitel::OfferedEisTypes()) {
        const int index = list.AddString(LoadResourceString(entry->textId));
        list.SetItemData(index, entry->code);
    }
    list.SetCurSel(0);  // raises no selection change: the unit label stays empty
}

std::uint32_t CLumitelDlg::SelectedTypeCode() const {
    const CComboBox list(GetDlgItem(IDC_EIS_TYPE));
    // Without a selection the list answers CB_ERR, which reads as 0xFFFFFFFF.
    return static_cast<std::uint32_t>(list.GetItemData(list.GetCurSel()));
}

void CLumitelDlg::OnEisTypeChanged() {
    SetItemText(IDC_UNIT, std::string(lumitel::UnitOfType(SelectedTypeCode())));
}

void CLumitelDlg::OnGenerateStandard() {
    ForgetProjectRow();
    GenerateCode(lumitel::ProntoVariant::Standard);
}

void CLumitelDlg::OnGenerateNg() {
    ForgetProjectRow();
    GenerateCode(lumitel::ProntoVariant::Ng);
}

// The two generate buttons differ only in the variant they record, first.
void CLumitelDlg::GenerateCode(lumitel::ProntoVariant variant) {
    m_variant = static_cast<std::int32_t>(variant);
    const lumitel::ComposedTelegram composed = lumitel::ComposeTelegram(
        ItemText(IDC_GROUP_ADDRESS), ItemText(IDC_VALUE), SelectedTypeCode(), m_gaDual);
    SetItemText(IDC_SUMMARY, composed.summary);
    char type[12];
    std::snprintf(type, sizeof type, "%04X", static_cast<unsigned>(SelectedTypeCode()));
    m_codeName = lumitel::CodeNameOf(ItemText(IDC_GROUP_ADDRESS), type, ItemText(IDC_VALUE));
    RunCodeStep(composed.telegram);
}

void CLumitelDlg::RunCodeStep(const lumitel::Telegram& telegram) {
    if (telegram.bits == 0) {
        SetItemText(IDC_CODE, "");  // no code; the clipboard keeps what it holds
        return;
    }
    const bool repetition = IsDlgButtonChecked(m_hWnd, IDC_REPETITION) == BST_CHECKED;
    SetItemText(IDC_CODE,
                lumitel::BuildProntoCode(telegram, static_cast<lumitel::ProntoVariant>(m_variant),
                                         repetition, HeaderSetting()));
    const CEdit code(GetDlgItem(IDC_CODE));
    code.SetSel(0, -1);
    code.ScrollCaret();
    code.Copy();
}

// Read anew for every code.
std::string CLumitelDlg::HeaderSetting() const {
    // The setting's own limit: at most 254 characters of header.
    wchar_t header[255];
    const std::wstring defaultHeader = WideFrom1252(lumitel::DefaultHeader);
    const DWORD length =
        GetPrivateProfileStringW(L"CODEGEN", L"Header", defaultHeader.c_str(), header,
                                 std::size(header), m_settingsPath.c_str());
    return Windows1252From(std::wstring_view(header, length));
}

// Right-click or Shift+F10 on the code box: "Copy as..." each format.
void CLumitelDlg::OnContextMenu(HWND window, POINT at) {
    const HWND codeBox = GetDlgItem(IDC_CODE);
    if (window != codeBox) {
        Default();
        return;
    }
    if (at.x == -1 && at.y == -1) {  // from the keyboard: below the box's top left corner
        RECT box;
        ::GetWindowRect(codeBox, &box);
        at = {box.left + 8, box.top + 8};
    }
    HMENU menu = CreatePopupMenu();
    const bool haveCode = !ItemText(IDC_CODE).empty();
    for (std::size_t i = 0; i < std::size(CopyAsTexts); ++i) {
        AppendMenuW(menu, MF_STRING | (haveCode ? 0 : MF_GRAYED), IDM_COPY_AS_FIRST + i,
                    LoadWideResourceString(CopyAsTexts[i]).c_str());
    }
    // Read anew each time, like the header: an edited file counts at once.
    const std::vector<std::pair<std::wstring, std::wstring>> senders = ReadSenders();
    if (!senders.empty()) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    for (std::size_t i = 0; i < senders.size(); ++i) {
        AppendMenuW(menu, MF_STRING | (haveCode ? 0 : MF_GRAYED), IDM_SEND_VIA_FIRST + i,
                    FormatResourceString(IDS_SEND_VIA, {senders[i].first}).c_str());
    }
    // Modal with its own message loop: the thread keeps pumping.
    const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x,
                                      at.y, 0, m_hWnd, nullptr);
    DestroyMenu(menu);
    if (chosen >= IDM_SEND_VIA_FIRST &&
        static_cast<std::size_t>(chosen - IDM_SEND_VIA_FIRST) < senders.size()) {
        const auto& [name, url] = senders[static_cast<std::size_t>(chosen - IDM_SEND_VIA_FIRST)];
        SendVia(name, url);
    } else if (chosen >= IDM_COPY_AS_FIRST) {
        CopyCodeAs(static_cast<std::size_t>(chosen - IDM_COPY_AS_FIRST));
    }
}

// [Senders] of LUMITEL.INI, names and URLs in the file's order.
std::vector<std::pair<std::wstring, std::wstring>> CLumitelDlg::ReadSenders() const {
    std::vector<std::pair<std::wstring, std::wstring>> senders;
    const std::wstring names = ProfileString(L"Senders", nullptr, m_settingsPath);
    for (std::size_t at = 0; at < names.size() && senders.size() < IDM_SEND_VIA_COUNT;) {
        const std::size_t end = names.find(L'\0', at);
        const std::wstring name = names.substr(at, end - at);
        at = end == std::wstring::npos ? names.size() : end + 1;
        if (name.empty()) continue;
        senders.emplace_back(name, ProfileString(L"Senders", name.c_str(), m_settingsPath));
    }
    return senders;
}

// "Send via NAME": the code box's code, once, on a worker thread; a second
// send while one runs is refused.
void CLumitelDlg::SendVia(const std::wstring& name, const std::wstring& url) {
    const UINT failure = MB_OK | MB_SYSTEMMODAL | MB_ICONERROR;
    if (m_send) {
        ShowMessageBox(FormatResourceString(IDS_SEND_RUNNING, {m_send->name}),
                       MB_OK | MB_SYSTEMMODAL | MB_ICONWARNING);
        return;
    }
    const lumitel::senders::SenderAddressParse address =
        lumitel::senders::ParseSenderUrl(Utf8FromWide(url));
    if (!address.address) {
        ShowMessageBox(name + L": " + WideFromUtf8(address.error), failure);
        return;
    }
    const lumitel::ProntoParse code = lumitel::ParseProntoCode(ItemText(IDC_CODE));
    if (code.error) {
        ShowMessageBox(name + L": " + WideFromUtf8(code.error.message), failure);
        return;
    }
    StopSending();  // the thread of the last send, ended long since
    m_send = std::make_shared<SendJob>();
    m_send->name = name;
    const HWND dialog = m_hWnd;
    m_sendThread = std::thread([job = m_send, to = *address.address, words = code.code, dialog] {
        // No exception leaves the thread.
        try {
            job->result = lumitel::senders::SendCode(to, words, 1, {.cancel = &job->cancel});
        } catch (...) {
            job->result = {lumitel::senders::Outcome::Failed, to.url + ": unexpected failure"};
        }
        PostMessageW(dialog, WM_SEND_DONE, 0, 0);
    });
}

void CLumitelDlg::OnSendDone() {
    if (!m_send) return;
    if (m_sendThread.joinable()) m_sendThread.join();  // it has posted: it ends now
    const std::shared_ptr<SendJob> job = std::move(m_send);
    // As F5's outcome: a system-modal box with the application title.
    if (job->result.outcome == lumitel::senders::Outcome::Confirmed) {
        ShowMessageBox(FormatResourceString(IDS_SENT_VIA, {job->name}),
                       MB_OK | MB_SYSTEMMODAL | MB_ICONINFORMATION);
    } else {
        ShowMessageBox(WideFromUtf8(job->result.message), MB_OK | MB_SYSTEMMODAL | MB_ICONERROR);
    }
}

// Closing ends a send at once: every wait of the worker looks at the flag
// at least every 50 ms.
void CLumitelDlg::StopSending() {
    if (m_send) m_send->cancel.store(true);
    if (m_sendThread.joinable()) m_sendThread.join();
    m_send.reset();
}

void CLumitelDlg::CopyCodeAs(std::size_t formatIndex) {
    if (formatIndex >= lumitel::AllIrFormats.size()) return;
    const std::string code = ItemText(IDC_CODE);
    const lumitel::IrFormat format = lumitel::AllIrFormats[formatIndex];
    std::string text = code;
    if (format != lumitel::IrFormat::Pronto) {
        const lumitel::ProntoParse parsed = lumitel::ParseProntoCode(code);
        // A header that no reader can use makes no timings either.
        const lumitel::ExportResult made =
            parsed.error ? lumitel::ExportResult{{}, parsed.error.message}
                         : lumitel::ExportCode(format, parsed.code, 1, m_codeName);
        if (!made.error.empty()) {
            MessageBeep(MB_ICONWARNING);
            return;
        }
        text = made.text;
    }
    if (!PutOnClipboard(m_hWnd, text)) MessageBeep(MB_ICONWARNING);
}

// The close button ends the dialog with OK, past the OnOK that Enter reaches.
void CLumitelDlg::OnCloseButton() {
    StopPlacement();
    StopSending();
    CDialog::OnOK();
}

// Enter in a field raises OK; the dialog stays open.
void CLumitelDlg::OnOK() {}

void CLumitelDlg::OnCancel() {
    StopPlacement();
    StopSending();
    CDialog::OnCancel();
}

// F5 starts a run that a timer advances, so that this thread, which the
// keyboard hook needs, keeps taking its messages throughout.
LRESULT CLumitelDlg::OnPlaceCode(WPARAM, LPARAM) {
    // Dropped, not queued, while a run or the message box that ends it is on.
    if (m_busy) return 0;
    m_busy = true;
    m_placingRow = ProjectRowOfCode();
    POINT pointer{};
    std::optional<POINT> where;
    if (GetCursorPos(&pointer)) where = pointer;
    m_placement =
        std::make_unique<lumitel::Placement>(GetDlgItem(IDC_CODE), where, ReadPlacementSettings());
    if (m_placement->Tick()) {
        FinishPlacement();
    } else {
        SetTimer(m_hWnd, PlacementTimer, lumitel::Placement::TickMs, nullptr);
    }
    return 0;
}

void CLumitelDlg::OnTimer(UINT_PTR id) {
    if (id == PlacementTimer && m_placement && m_placement->Tick()) FinishPlacement();
    if (id != PlacementTimer) OnProjectTimer(id);
}

// Read anew for every run, like the header.
lumitel::PlacementSettings CLumitelDlg::ReadPlacementSettings() const {
    wchar_t pacing[16];
    const DWORD length = GetPrivateProfileStringW(L"Placement", L"Pacing", L"", pacing,
                                                  std::size(pacing), m_settingsPath.c_str());
    const auto deadline = static_cast<std::int32_t>(
        GetPrivateProfileIntW(L"Placement", L"Deadline", 0, m_settingsPath.c_str()));
    return lumitel::ReadPlacementSettings(Windows1252From(std::wstring_view(pacing, length)),
                                          deadline);
}

// Every outcome ends in a system-modal box owned by the dialog, captioned
// with the application title.
void CLumitelDlg::FinishPlacement() {
    KillTimer(m_hWnd, PlacementTimer);
    const lumitel::PlacementOutcome outcome = m_placement->Outcome();
    m_placement.reset();
    // The next row's code is made before the box shows: the user points at
    // the next button while reading it.
    if (!outcome.error && m_placingRow && m_project) m_project->CodePlaced(*m_placingRow);
    m_placingRow.reset();
    ShowMessageBox(outcome.text,
                   MB_OK | MB_SYSTEMMODAL | (outcome.error ? MB_ICONERROR : MB_ICONINFORMATION));
    m_busy = false;
}

// Closing ends a run at once: nothing more is posted to ProntoEdit.
void CLumitelDlg::StopPlacement() {
    KillTimer(m_hWnd, PlacementTimer);
    m_placement.reset();
}

void CLumitelDlg::OnPaint() {
    if (!IsIconic()) {
        Default();
        return;
    }
    CPaintDC dc(this);
    Send(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.m_hDC), 0);
    const int iconWidth = GetSystemMetrics(SM_CXICON);
    const int iconHeight = GetSystemMetrics(SM_CYICON);
    RECT client;
    GetClientRect(&client);
    const int x = (client.right - client.left - iconWidth + 1) / 2;
    const int y = (client.bottom - client.top - iconHeight + 1) / 2;
    DrawIcon(dc.m_hDC, x, y, m_hIcon);
}

HCURSOR CLumitelDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }
