#include "framework/message_map.h"

namespace {

bool Matches(const CMessageMapEntry& entry, UINT message, WPARAM wParam) {
    if (entry.message != message) return false;
    if (message != WM_COMMAND) return true;
    return entry.id == LOWORD(wParam) && entry.code == HIWORD(wParam);
}

}  // namespace

bool CCmdTarget::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    for (const CMessageMap* map = GetMessageMap(); map != nullptr;
         map = map->base != nullptr ? map->base() : nullptr) {
        for (const CMessageMapEntry* entry = map->entries; entry->handler != nullptr; ++entry) {
            if (Matches(*entry, message, wParam)) {
                result = entry->handler(*this, wParam, lParam);
                return true;
            }
        }
    }
    return false;
}

const CMessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const CMessageMap* CCmdTarget::GetThisMessageMap() {
    static const CMessageMapEntry entries[] = {{0, 0, 0, nullptr}};
    static const CMessageMap map{nullptr, entries};
    return &map;
}
