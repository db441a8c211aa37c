#pragma once

// Message maps: a static table per class, chained to its base class's table.
// Each entry holds a small thunk made from a typed member function, so the
// handlers never see wParam or lParam unless they ask for them.

#include <windows.h>

#include <type_traits>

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

template <auto handler>
LRESULT Command(CCmdTarget& target, WPARAM, LPARAM) {
    using Class = ClassOf<handler>;
    static_assert(std::is_same_v<decltype(handler), void (Class::*)()>,
                  "command and notification handlers are void Handler()");
    (static_cast<Class&>(target).*handler)();
    return 0;
}

template <auto handler>
LRESULT Message(CCmdTarget& target, WPARAM wParam, LPARAM lParam) {
    using Class = ClassOf<handler>;
    static_assert(std::is_same_v<decltype(handler), LRESULT (Class::*)(WPARAM, LPARAM)>,
                  "ON_MESSAGE handlers are LRESULT Handler(WPARAM, LPARAM)");
    return (static_cast<Class&>(target).*handler)(wParam, lParam);
}

template <auto handler>
LRESULT Notify(CCmdTarget& target, WPARAM, LPARAM lParam) {
    using Class = ClassOf<handler>;
    static_assert(std::is_same_v<decltype(handler), LRESULT (Class::*)(NMHDR*)>,
                  "ON_NOTIFY handlers are LRESULT Handler(NMHDR*)");
    return (static_cast<Class&>(target).*handler)(reinterpret_cast<NMHDR*>(lParam));
}

template <auto handler>
LRESULT QueryDragIcon(CCmdTarget& target, WPARAM, LPARAM) {
    using Class = ClassOf<handler>;
    static_assert(std::is_same_v<decltype(handler), HCURSOR (Class::*)()>,
                  "ON_WM_QUERYDRAGICON handlers are HCURSOR Handler()");
    return reinterpret_cast<LRESULT>((static_cast<Class&>(target).*handler)());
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

// A menu, accelerator or framework command (BN_CLICKED and menu commands share code 0;
// an accelerator's code 1 counts as 0, as it comes without a control).
#define ON_COMMAND(id, handler) {WM_COMMAND, 0, (id), &message_map_thunks::Command<handler>},
#define ON_BN_CLICKED(id, handler) \
    {WM_COMMAND, BN_CLICKED, (id), &message_map_thunks::Command<handler>},
#define ON_CBN_SELCHANGE(id, handler) \
    {WM_COMMAND, CBN_SELCHANGE, (id), &message_map_thunks::Command<handler>},
#define ON_EN_CHANGE(id, handler) \
    {WM_COMMAND, EN_CHANGE, (id), &message_map_thunks::Command<handler>},
// A common control's notification: LRESULT Handler(NMHDR*), its result the message's.
#define ON_NOTIFY(code, id, handler) \
    {WM_NOTIFY, static_cast<UINT>(code), (id), &message_map_thunks::Notify<handler>},
#define ON_WM_PAINT(handler) {WM_PAINT, 0, 0, &message_map_thunks::Command<handler>},
#define ON_WM_QUERYDRAGICON(handler) \
    {WM_QUERYDRAGICON, 0, 0, &message_map_thunks::QueryDragIcon<handler>},
#define ON_MESSAGE(message, handler) {(message), 0, 0, &message_map_thunks::Message<handler>},
