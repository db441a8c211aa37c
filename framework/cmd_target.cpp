/*
 * Finds the handler for a message by walking static tables from the most derived class to the root
 * and running the first entry that matches. The virtual GetMessageMap picks the starting table,
 * each table's base function gives the next, and the empty root table ends the chain. A derived
 * entry therefore hides a base entry for the same message, id and code.
 */
#include "framework/message_map.h"

namespace {

bool Matches(const CMessageMapEntry& entry, UINT message, WPARAM wParam, LPARAM lParam) {
    if (entry.message != message) return false;
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        return header != nullptr && entry.id == header->idFrom && entry.code == header->code;
    }
    if (message != WM_COMMAND) return true;
    if (entry.id != LOWORD(wParam)) return false;
    // Menus send code 0, accelerators 1, both without a control: to a
    // command's entry they are the same command.
    const bool accelerator = HIWORD(wParam) == 1 && lParam == 0;
    // An accelerator for id 7 comes as wParam 0x00010007 with lParam 0, so an entry with code 0
    // takes it. A control's notification with code 1 carries its window in lParam and needs an
    // entry with code 1.
    return entry.code == HIWORD(wParam) || (accelerator && entry.code == 0);
}

}  // namespace

bool CCmdTarget::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    for (const CMessageMap* map = GetMessageMap(); map != nullptr;
         map = map->base != nullptr ? map->base() : nullptr) {
        for (const CMessageMapEntry* entry = map->entries; entry->handler != nullptr; ++entry) {
            if (Matches(*entry, message, wParam, lParam)) {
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
