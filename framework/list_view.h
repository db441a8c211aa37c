#pragma once

// A thin wrapper of the list-view control in report view, for a list whose
// rows the program keeps itself (LVS_OWNERDATA) and hands out on request.

#include <windows.h>

#include <commctrl.h>

#include "framework/wnd.h"

class CListView : public CWindowHandle {
public:
    explicit CListView(HWND window) : CWindowHandle(window) {}

    void AddColumn(int index, const std::wstring& title, int width) const {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<wchar_t*>(title.c_str());
        column.cx = width;
        column.iSubItem = index;
        SendMessageW(m_hWnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&column));
    }
    // The rows of an owner-data list: no text is stored, it is asked for.
    void SetItemCount(int count) const {
        Send(LVM_SETITEMCOUNT, static_cast<WPARAM>(count), LVSICF_NOINVALIDATEALL);
        InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    int ItemCount() const { return static_cast<int>(Send(LVM_GETITEMCOUNT)); }
    // The next row from `start` (-1: the first) with the LVNI_* flags.
    int NextItem(int start, UINT flags) const {
        return static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(start), flags));
    }
    int SelectedCount() const { return static_cast<int>(Send(LVM_GETSELECTEDCOUNT)); }
    void SetItemState(int index, UINT state, UINT mask) const {
        LVITEMW item{};
        item.stateMask = mask;
        item.state = state;
        Send(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    }
    // Makes `index` the one focused and selected row, scrolled into view.
    void SelectOnly(int index) const {
        SetItemState(-1, 0, LVIS_SELECTED);
        SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE);
    }
    void RedrawItem(int index) const { Send(LVM_REDRAWITEMS, static_cast<WPARAM>(index), index); }
    void SetExtendedStyle(DWORD style) const { Send(LVM_SETEXTENDEDLISTVIEWSTYLE, style, style); }
};
