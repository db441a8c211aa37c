// Handlers for each kind of message-map entry. Built as it is, every entry
// is right and the file must compile; with one of the WRONG_* macros set,
// one entry takes a handler of the wrong signature, which the map must
// refuse at compile time.

#include "framework/background_work.h"
#include "framework/message_map.h"

#include <commctrl.h>  // NM_CLICK

#include <memory>

// Compiles one message map whose entries each choose, by preprocessor, between a handler of the
// accepted signature and a near miss. The first group of member functions holds the accepted ones,
// the second the near misses, and the map at the end pairs them up. The whole outcome is whether
// the compiler accepts the map: nothing here dispatches a message, so the bodies do no more than
// return zero or null. A build should set one macro at a time, since with two set a refusal by
// either entry would hide that the other one was let through.
class CHandlers : public CCmdTarget {
public:
    void OnCommand() {}
    void OnClicked() {}
    void OnSelectionChanged() {}
    void OnPaint() {}
    HCURSOR OnQueryDragIcon() { return nullptr; }
    LRESULT OnMessage(WPARAM, LPARAM) { return 0; }
    void OnEditChange() {}
    // A notification handler has a result to hand back, unlike the command handlers above, which
    // return void; NotifyWithoutResult checks that difference.
    LRESULT OnNotify(NMHDR*) { return 0; }
    void OnTimer(UINT_PTR) {}
    void OnContextMenu(HWND, POINT) {}
    void OnSysCommand(UINT) {}
    void OnDropFiles(HDROP) {}
    void OnDestroy() {}
    void OnSize(UINT, int, int) {}
    void OnGetMinMaxInfo(MINMAXINFO*) {}
    void OnActivate(UINT, HWND, bool) {}
    void OnSetFocus(HWND) {}
    void OnNothingCarried() {}
    // The unique_ptr is taken by value, so the handler owns the posted object and frees it on
    // return unless it moves it on.
    void OnPosted(UINT_PTR, std::unique_ptr<int>) {}

    // From here on come the near misses. Most differ from their partner in the parameters, and
    // this one in the result alone, so the map must check the return type as well.
    int CommandWithResult() { return 0; }
    void ClickedWithArgument(int) {}
    // Only the const differs. A pointer to a const member function is a type of its own and does
    // not convert to the non-const one, so an entry that names the exact type refuses it.
    void SelectionChangedConst() const {}
    LRESULT PaintAsMessage(WPARAM, LPARAM) { return 0; }
    HCURSOR DragIconWithArgument(WPARAM) { return nullptr; }
    void MessageWithoutArguments() {}
    // A second near miss for ON_MESSAGE, under a macro of its own: the result is right and one
    // argument is missing, while MessageWithoutArguments has both result and arguments wrong.
    LRESULT MessageWithOneArgument(WPARAM) { return 0; }
    LRESULT EditChangeAsMessage(WPARAM, LPARAM) { return 0; }
    void NotifyWithoutResult(NMHDR*) {}
    LRESULT TimerAsMessage(WPARAM, LPARAM) { return 0; }
    // Takes the position still packed in an LPARAM where the entry hands over a POINT. The other
    // handlers named AsPacked make the same slip with their own parameters.
    void ContextMenuWithPacked(HWND, LPARAM) {}
    void SysCommandAsMessage(WPARAM, LPARAM) {}
    void DropFilesAsPacked(WPARAM) {}
    LRESULT DestroyAsMessage(WPARAM, LPARAM) { return 0; }
    void SizeAsPacked(UINT, LPARAM) {}
    void MinMaxInfoAsPacked(LPARAM) {}
    void ActivateAsPacked(WPARAM, LPARAM) {}
    void SetFocusWithoutWindow() {}
    LRESULT NothingCarriedAsMessage(WPARAM, LPARAM) { return 0; }
    // Taking a raw pointer would leave it open who frees the result. A unique_ptr does not convert
    // to a raw pointer by itself, so the two signatures stay apart.
    void PostedAsPointer(UINT_PTR, int*) {}

    DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CHandlers, CCmdTarget)
#if defined(WRONG_COMMAND)
    ON_COMMAND(100, &CHandlers::CommandWithResult)
#else
    ON_COMMAND(100, &CHandlers::OnCommand)
#endif
#if defined(WRONG_BN_CLICKED)
    ON_BN_CLICKED(101, &CHandlers::ClickedWithArgument)
#else
    ON_BN_CLICKED(101, &CHandlers::OnClicked)
#endif
#if defined(WRONG_CBN_SELCHANGE)
    ON_CBN_SELCHANGE(102, &CHandlers::SelectionChangedConst)
#else
    ON_CBN_SELCHANGE(102, &CHandlers::OnSelectionChanged)
#endif
#if defined(WRONG_WM_PAINT)
    ON_WM_PAINT(&CHandlers::PaintAsMessage)
#else
    ON_WM_PAINT(&CHandlers::OnPaint)
#endif
#if defined(WRONG_WM_QUERYDRAGICON)
    ON_WM_QUERYDRAGICON(&CHandlers::DragIconWithArgument)
#else
    ON_WM_QUERYDRAGICON(&CHandlers::OnQueryDragIcon)
#endif
#if defined(WRONG_MESSAGE)
    ON_MESSAGE(WM_USER, &CHandlers::MessageWithoutArguments)
#elif defined(WRONG_MESSAGE_ARGUMENTS)
    ON_MESSAGE(WM_USER, &CHandlers::MessageWithOneArgument)
#else
    ON_MESSAGE(WM_USER, &CHandlers::OnMessage)
#endif
#if defined(WRONG_EN_CHANGE)
    ON_EN_CHANGE(103, &CHandlers::EditChangeAsMessage)
#else
    ON_EN_CHANGE(103, &CHandlers::OnEditChange)
#endif
#if defined(WRONG_NOTIFY)
    ON_NOTIFY(NM_CLICK, 104, &CHandlers::NotifyWithoutResult)
#else
    ON_NOTIFY(NM_CLICK, 104, &CHandlers::OnNotify)
#endif
#if defined(WRONG_WM_TIMER)
    ON_WM_TIMER(&CHandlers::TimerAsMessage)
#else
    ON_WM_TIMER(&CHandlers::OnTimer)
#endif
#if defined(WRONG_WM_CONTEXTMENU)
    ON_WM_CONTEXTMENU(&CHandlers::ContextMenuWithPacked)
#else
    ON_WM_CONTEXTMENU(&CHandlers::OnContextMenu)
#endif
#if defined(WRONG_WM_SYSCOMMAND)
    ON_WM_SYSCOMMAND(&CHandlers::SysCommandAsMessage)
#else
    ON_WM_SYSCOMMAND(&CHandlers::OnSysCommand)
#endif
#if defined(WRONG_WM_DROPFILES)
    ON_WM_DROPFILES(&CHandlers::DropFilesAsPacked)
#else
    ON_WM_DROPFILES(&CHandlers::OnDropFiles)
#endif
#if defined(WRONG_WM_DESTROY)
    ON_WM_DESTROY(&CHandlers::DestroyAsMessage)
#else
    ON_WM_DESTROY(&CHandlers::OnDestroy)
#endif
#if defined(WRONG_WM_SIZE)
    ON_WM_SIZE(&CHandlers::SizeAsPacked)
#else
    ON_WM_SIZE(&CHandlers::OnSize)
#endif
#if defined(WRONG_WM_GETMINMAXINFO)
    ON_WM_GETMINMAXINFO(&CHandlers::MinMaxInfoAsPacked)
#else
    ON_WM_GETMINMAXINFO(&CHandlers::OnGetMinMaxInfo)
#endif
#if defined(WRONG_WM_ACTIVATE)
    ON_WM_ACTIVATE(&CHandlers::ActivateAsPacked)
#else
    ON_WM_ACTIVATE(&CHandlers::OnActivate)
#endif
#if defined(WRONG_WM_SETFOCUS)
    ON_WM_SETFOCUS(&CHandlers::SetFocusWithoutWindow)
#else
    ON_WM_SETFOCUS(&CHandlers::OnSetFocus)
#endif
#if defined(WRONG_MESSAGE_VOID)
    ON_MESSAGE_VOID(WM_APP, &CHandlers::NothingCarriedAsMessage)
#else
    ON_MESSAGE_VOID(WM_APP, &CHandlers::OnNothingCarried)
#endif
#if defined(WRONG_POSTED_RESULT)
    ON_POSTED_RESULT(WM_APP + 1, &CHandlers::PostedAsPointer)
#else
    ON_POSTED_RESULT(WM_APP + 1, &CHandlers::OnPosted)
#endif
END_MESSAGE_MAP()
// clang-format on
