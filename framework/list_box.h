// The list box control: items of a text and a 32-bit value, kept in insertion order or, with
// LBS_SORT, sorted by text when added with LB_ADDSTRING (LB_INSERTSTRING always goes to the
// index). The first item shown (the top index) never goes past the last full page. Owner-drawn
// lists (LBS_OWNERDRAWFIXED) ask their parent for the item height once, when they are created
// (WM_MEASUREITEM), and for every item they paint (WM_DRAWITEM with the item's rectangle).
//
// Everything but the picture lives here, so a list's behaviour is the same with or without a
// screen; the window backend shows the items this class paints.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/dc.h"
#include "framework/window.h"
#include "platform/win32/control_messages.h"

class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    // LB_* messages, WM_CREATE (the item height of owner-drawn lists) and WM_PAINT.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int GetCount() const { return int(m_items.size()); }
    int GetTopIndex() const { return m_top; }
    int GetCurSel() const { return m_sel; }
    int GetItemHeight() const { return m_itemHeight; }
    BOOL IsOwnerDrawn() const { return (GetStyle() & LBS_OWNERDRAWFIXED) != 0; }

    // The area the items are painted in: the window without its border and, when the items do
    // not all fit, without the vertical scroll bar. In the list's own coordinates from (0, 0).
    RECT ItemArea() const;
    // Whole items the area shows (at least 1), and the largest top index.
    int PageSize() const;
    int MaxTopIndex() const;
    bool NeedsScrollBar() const;
    // The rectangle of an item in the item area (it may lie outside the area).
    RECT ItemRect(int index, const RECT& area) const;

    // Paints the items that the area shows, starting at the top index: owner-drawn lists
    // through WM_DRAWITEM to the parent (an empty list with the focus gets one request for item
    // -1), others as their texts, the selected one highlighted. One device context serves the
    // whole paint, as the platform's does.
    void PaintItems(CDC& dc, const RECT& area, bool focused);
    // The item at height y of the area, or -1.
    int ItemAt(int y, const RECT& area) const;
    // The user picked an item: it becomes the selection, and with LBS_NOTIFY the parent is told.
    void SelectByUser(int index);
    // The user scrolled: the top index as LB_SETTOPINDEX sets it.
    void ScrollByUser(int top);

private:
    struct Item {
        std::string text;
        ULONG_PTR data = 0;
    };
    bool Valid(WPARAM index) const { return index < m_items.size(); }
    int SortedPosition(const std::string& text) const;
    LRESULT Insert(int index, const char* text);
    LRESULT Delete(WPARAM index);
    LRESULT SetTop(int index);
    void MeasureItems();
    void Notify(WORD code);
    void ContentChanged();

    static constexpr int kDefaultItemHeight = 16;

    // Held by pointer: a job's list of thousands has an item replaced (deleted and inserted)
    // for every status, and moving pointers along is far cheaper than moving texts.
    std::vector<std::unique_ptr<Item>> m_items;
    int m_top = 0;
    int m_sel = -1;
    int m_itemHeight = kDefaultItemHeight;
};
