// Handlers for each kind of message-map entry. Built as it is, every entry
// is right and the file must compile; with one of the WRONG_* macros set,
// one entry takes a handler of the wrong signature, which the map must
// refuse at compile time.

#include "framework/message_map.h"

#include <commctrl.h>  // NM_CLICK

class CHandlers : public CCmdTarget {
public:
    void OnCommand() {}
    void OnClicked() {}
    void OnSelectionChanged() {}
    void OnPaint() {}
    HCURSOR OnQueryDragIcon() { return nullptr; }
    LRESULT OnMessage(WPARAM, LPARAM) { return 0; }
    void OnEditChange() {}
    LRESULT OnNotify(NMHDR*) { return 0; }

    int CommandWithResult() { return 0; }
    void ClickedWithArgument(int) {}
    void SelectionChangedConst() const {}
    LRESULT PaintAsMessage(WPARAM, LPARAM) { return 0; }
    HCURSOR DragIconWithArgument(WPARAM) { return nullptr; }
    void MessageWithoutArguments() {}
    LRESULT MessageWithOneArgument(WPARAM) { return 0; }
    LRESULT EditChangeAsMessage(WPARAM, LPARAM) { return 0; }
    void NotifyWithoutResult(NMHDR*) {}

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
END_MESSAGE_MAP()
// clang-format on
