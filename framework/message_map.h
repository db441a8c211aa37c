#pragma once

// Message maps: a static table per class, chained to its base class's table.
// Each entry holds a small thunk made from a typed member function, so the
// handlers never see wParam or lParam unless they ask for them.

#include <windows.h>

#include <type_traits>
#include <utility>

class CCmdTarget;

struct CMessageMapEntry {
    UINT message;  // WM_COMMAND or WM_NOTIFY for commands and control notifications
    UINT code;     // notification code; WM_COMMAND and WM_NOTIFY only
    UINT id;       // command or control id; WM_COMMAND and WM_NOTIFY only
    LRESULT (*handler)(CCmdTarget& target, WPARAM wParam, LPARAM lParam);
};

struct CMessageMap {
    const CMessageMap* (*base)();     // null for the root
    const CMessageMapEntry* entries;  // ends with an entry whose handler is null
};

// Anything that handles messages through a map.
class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // Runs the first handler of the class chain that takes the message.
    bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

protected:
    virtual const CMessageMap* GetMessageMap() const;
    static const CMessageMap* GetThisMessageMap();
};

namespace message_map_thunks {

template <class>
struct MemberOf;
template <class Class, class Function>
struct MemberOf<Function Class::*> {
    using type = Class;
};

template <auto handler>
using ClassOf = typename MemberOf<decltype(handler)>::type;

// A handler of the signature `Function` in its own class.
template <auto handler, class Function>
inline constexpr bool Takes = std::is_same_v<decltype(handler), Function ClassOf<handler>::*>;

template <auto handler, class... Arguments>
auto Call(CCmdTarget& target, Arguments&&... arguments) {
    return (static_cast<ClassOf<handler>&>(target).*handler)(std::forward<Arguments>(arguments)...);
}

// A handler that returns nothing: the message's result is 0.
template <auto handler, class... Arguments>
LRESULT Run(CCmdTarget& target, Arguments&&... arguments) {
    Call<handler>(target, std::forward<Arguments>(arguments)...);
    return 0;
}

template <auto handler>
LRESULT Command(CCmdTarget& target, WPARAM, LPARAM) {
    static_assert(Takes<handler, void()>, "command and notification handlers are void Handler()");
    return Run<handler>(target);
}

template <auto handler>
LRESULT Message(CCmdTarget& target, WPARAM wParam, LPARAM lParam) {
    static_assert(Takes<handler, LRESULT(WPARAM, LPARAM)>,
                  "ON_MESSAGE handlers are LRESULT Handler(WPARAM, LPARAM)");
    return Call<handler>(target, wParam, lParam);
}

template <auto handler>
LRESULT Notify(CCmdTarget& target, WPARAM, LPARAM lParam) {
    static_assert(Takes<handler, LRESULT(NMHDR*)>,
                  "ON_NOTIFY handlers are LRESULT Handler(NMHDR*)");
    return Call<handler>(target, reinterpret_cast<NMHDR*>(lParam));
}

template <auto handler>
LRESULT QueryDragIcon(CCmdTarget& target, WPARAM, LPARAM) {
    static_assert(Takes<handler, HCURSOR()>, "ON_WM_QUERYDRAGICON handlers are HCURSOR Handler()");
    return reinterpret_cast<LRESULT>(Call<handler>(target));
}

template <auto handler>
LRESULT MessageVoid(CCmdTarget& target, WPARAM, LPARAM) {
    static_assert(Takes<handler, void()>, "ON_MESSAGE_VOID handlers are void Handler()");
    return Run<handler>(target);
}

template <auto handler>
LRESULT Timer(CCmdTarget& target, WPARAM wParam, LPARAM) {
    static_assert(Takes<handler, void(UINT_PTR)>,
                  "ON_WM_TIMER handlers are void Handler(UINT_PTR)");
    return Run<handler>(target, static_cast<UINT_PTR>(wParam));
}

// The point in screen coordinates; both -1 when the keyboard asked.
template <auto handler>
LRESULT ContextMenu(CCmdTarget& target, WPARAM wParam, LPARAM lParam) {
    static_assert(Takes<handler, void(HWND, POINT)>,
                  "ON_WM_CONTEXTMENU handlers are void Handler(HWND, POINT)");
    const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    return Run<handler>(target, reinterpret_cast<HWND>(wParam), at);
}

// The platform keeps the four low bits of the command for itself.
template <auto handler>
LRESULT SysCommand(CCmdTarget& target, WPARAM wParam, LPARAM) {
    static_assert(Takes<handler, void(UINT)>, "ON_WM_SYSCOMMAND handlers are void Handler(UINT)");
    return Run<handler>(target, static_cast<UINT>(wParam & 0xFFF0));
}

template <auto handler>
LRESULT DropFiles(CCmdTarget& target, WPARAM wParam, LPARAM) {
    static_assert(Takes<handler, void(HDROP)>, "ON_WM_DROPFILES handlers are void Handler(HDROP)");
    return Run<handler>(target, reinterpret_cast<HDROP>(wParam));
}

template <auto handler>
LRESULT Size(CCmdTarget& target, WPARAM wParam, LPARAM lParam) {
    static_assert(Takes<handler, void(UINT, int, int)>,
                  "ON_WM_SIZE handlers are void Handler(UINT, int, int)");
    return Run<handler>(target, static_cast<UINT>(wParam), static_cast<int>(LOWORD(lParam)),
                        static_cast<int>(HIWORD(lParam)));
}

template <auto handler>
LRESULT GetMinMaxInfo(CCmdTarget& target, WPARAM, LPARAM lParam) {
    static_assert(Takes<handler, void(MINMAXINFO*)>,
                  "ON_WM_GETMINMAXINFO handlers are void Handler(MINMAXINFO*)");
    return Run<handler>(target, reinterpret_cast<MINMAXINFO*>(lParam));
}

template <auto handler>
LRESULT Activate(CCmdTarget& target, WPARAM wParam, LPARAM lParam) {
    static_assert(Takes<handler, void(UINT, HWND, bool)>,
                  "ON_WM_ACTIVATE handlers are void Handler(UINT, HWND, bool)");
    return Run<handler>(target, static_cast<UINT>(LOWORD(wParam)), reinterpret_cast<HWND>(lParam),
                        HIWORD(wParam) != 0);
}

template <auto handler>
LRESULT Focus(CCmdTarget& target, WPARAM wParam, LPARAM) {
    static_assert(Takes<handler, void(HWND)>, "ON_WM_SETFOCUS handlers are void Handler(HWND)");
    return Run<handler>(target, reinterpret_cast<HWND>(wParam));
}

}  // namespace message_map_thunks

// clang-format off
#define DECLARE_MESSAGE_MAP()                                   \
protected:                                                      \
    static const CMessageMap* GetThisMessageMap();              \
    const CMessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                         \
    const CMessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const CMessageMap* theClass::GetThisMessageMap() {                                 \
        using BaseOfThisMap = baseClass;                                               \
        static const CMessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                          \
            {0, 0, 0, nullptr}                                                     \
        };                                                                         \
        static const CMessageMap map{&BaseOfThisMap::GetThisMessageMap, entries};  \
        return &map;                                                               \
    }
// clang-format on

// Each entry's handler signature stands above it; the map refuses any other
// at compile time.

// void Handler(): a menu, accelerator or framework command (BN_CLICKED and
// menu commands share code 0; an accelerator's code 1 counts as 0, as it
// comes without a control).
#define ON_COMMAND(id, handler) {WM_COMMAND, 0, (id), &message_map_thunks::Command<handler>},
// void Handler()
#define ON_BN_CLICKED(id, handler) \
    {WM_COMMAND, BN_CLICKED, (id), &message_map_thunks::Command<handler>},
// void Handler()
#define ON_CBN_SELCHANGE(id, handler) \
    {WM_COMMAND, CBN_SELCHANGE, (id), &message_map_thunks::Command<handler>},
// void Handler()
#define ON_EN_CHANGE(id, handler) \
    {WM_COMMAND, EN_CHANGE, (id), &message_map_thunks::Command<handler>},
// LRESULT Handler(NMHDR* header): a common control's notification, its
// result the message's.
#define ON_NOTIFY(code, id, handler) \
    {WM_NOTIFY, static_cast<UINT>(code), (id), &message_map_thunks::Notify<handler>},
// void Handler()
#define ON_WM_PAINT(handler) {WM_PAINT, 0, 0, &message_map_thunks::Command<handler>},
// HCURSOR Handler()
#define ON_WM_QUERYDRAGICON(handler) \
    {WM_QUERYDRAGICON, 0, 0, &message_map_thunks::QueryDragIcon<handler>},
// void Handler(UINT_PTR id): the timer's id.
#define ON_WM_TIMER(handler) {WM_TIMER, 0, 0, &message_map_thunks::Timer<handler>},
// void Handler(HWND window, POINT at): the window clicked and the point in
// screen coordinates, {-1, -1} when the menu was asked for from the keyboard.
#define ON_WM_CONTEXTMENU(handler) \
    {WM_CONTEXTMENU, 0, 0, &message_map_thunks::ContextMenu<handler>},
// void Handler(UINT command): the system menu's command, its four low bits
// (the platform's own) cleared.
#define ON_WM_SYSCOMMAND(handler) {WM_SYSCOMMAND, 0, 0, &message_map_thunks::SysCommand<handler>},
// void Handler(HDROP drop): the handler owns the drop (DragFinish).
#define ON_WM_DROPFILES(handler) {WM_DROPFILES, 0, 0, &message_map_thunks::DropFiles<handler>},
// void Handler()
#define ON_WM_DESTROY(handler) {WM_DESTROY, 0, 0, &message_map_thunks::Command<handler>},
// void Handler(UINT type, int cx, int cy): SIZE_RESTORED and the like, the
// new client area's width and height.
#define ON_WM_SIZE(handler) {WM_SIZE, 0, 0, &message_map_thunks::Size<handler>},
// void Handler(MINMAXINFO* limits)
#define ON_WM_GETMINMAXINFO(handler) \
    {WM_GETMINMAXINFO, 0, 0, &message_map_thunks::GetMinMaxInfo<handler>},
// void Handler(UINT state, HWND other, bool minimized): WA_INACTIVE,
// WA_ACTIVE or WA_CLICKACTIVE, the window that loses or gains the
// activation, whether this one is minimised.
#define ON_WM_ACTIVATE(handler) {WM_ACTIVATE, 0, 0, &message_map_thunks::Activate<handler>},
// void Handler(HWND lost): the window that had the focus, if any.
#define ON_WM_SETFOCUS(handler) {WM_SETFOCUS, 0, 0, &message_map_thunks::Focus<handler>},
// void Handler(): a message whose parameters carry nothing.
#define ON_MESSAGE_VOID(message, handler) \
    {(message), 0, 0, &message_map_thunks::MessageVoid<handler>},
// LRESULT Handler(WPARAM wParam, LPARAM lParam): any other message, as it
// comes.
#define ON_MESSAGE(message, handler) {(message), 0, 0, &message_map_thunks::Message<handler>},
