/*
 * Runs a list box on its items, top index, selection and item height. LB_* messages reach
 * DefWindowProc, which changes that state itself or through Insert, Delete and SetTop, and
 * ContentChanged then asks the window's peer, if there is one, to sync. For painting, ItemArea
 * gives the space left by border and scroll bar, ItemRect places items relative to the top index,
 * and PaintItems draws the texts or sends WM_DRAWITEM to the parent. The item height is a divisor
 * in the page arithmetic, so it must stay above zero.
 */
#include "framework/list_box.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "framework/window_backend.h"

IMPLEMENT_DYNAMIC(CListBox, CWnd)

namespace {

// The list's order: without regard to letter case, byte by byte beyond ASCII.
int CompareTexts(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // The cast matters because tolower is undefined for negative values other than EOF, which
        // a signed char beyond ASCII would give.
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // When the common part ties, the shorter text comes first: "ab" sorts before "ABC".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

const char* TextParam(LPARAM lParam)
{
    return lParam ? reinterpret_cast<const char*>(lParam) : "";
}

constexpr COLORREF kWindow = RGB(255, 255, 255);
constexpr COLORREF kWindowText = RGB(0, 0, 0);
constexpr COLORREF kHighlight = RGB(0, 120, 215);
constexpr COLORREF kHighlightText = RGB(255, 255, 255);

}  // namespace

LRESULT CListBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        MeasureItems();
        return 0;
    case WM_PAINT: {
        CPaintDC dc(this);
        const RECT area = ItemArea();
        dc.FillSolidRect(&area, kWindow);
        dc.SetBkColor(kWindow);
        // With focused false, no item is given ODS_FOCUS and an empty owner-drawn list sends its
        // parent nothing.
        PaintItems(dc, area, false);
        return 0;
    }
    case LB_ADDSTRING: {
        const char* text = TextParam(lParam);
        const bool sorted = (GetStyle() & LBS_SORT) != 0;
        return Insert(sorted ? SortedPosition(text) : GetCount(), text);
    }
    case LB_INSERTSTRING: {
        const int index = int(wParam);
        // Index -1 means append and must be tested before the range check, which refuses negative
        // values. An index equal to the count is also accepted and appends.
        if (index == -1) return Insert(GetCount(), TextParam(lParam));
        if (index < 0 || index > GetCount()) return LB_ERR;
        return Insert(index, TextParam(lParam));
    }
    case LB_DELETESTRING:
        return Delete(wParam);
    case LB_RESETCONTENT:
        m_items.clear();
        m_top = 0;
        m_sel = -1;
        ContentChanged();
        return 0;
    case LB_GETCOUNT:
        return GetCount();
    case LB_GETTEXT:
        // The index is unsigned here, so a caller's -1 becomes a huge number and fails Valid like
        // any index past the end.
        if (!Valid(wParam)) return LB_ERR;
        // The caller's buffer must hold the text plus its terminating zero. The returned length
        // leaves that zero out, and a null lParam asks for the length only.
        if (lParam) std::memcpy(reinterpret_cast<char*>(lParam), m_items[wParam]->text.c_str(), m_items[wParam]->text.size() + 1);
        return LRESULT(m_items[wParam]->text.size());
    case LB_GETTEXTLEN:
        return Valid(wParam) ? LRESULT(m_items[wParam]->text.size()) : LB_ERR;
    case LB_GETITEMDATA:
        return Valid(wParam) ? LRESULT(m_items[wParam]->data) : LB_ERR;
    case LB_SETITEMDATA:
        if (!Valid(wParam)) return LB_ERR;
        m_items[wParam]->data = ULONG_PTR(lParam);
        ContentChanged();
        return LB_OKAY;
    case LB_GETTOPINDEX:
        return m_top;
    case LB_SETTOPINDEX:
        return SetTop(int(wParam));
    case LB_GETCURSEL:
        return m_sel;
    case LB_SETCURSEL:
        // An invalid index clears the selection. In a list of three, index 99 leaves -1 selected
        // and returns LB_ERR.
        m_sel = Valid(wParam) ? int(wParam) : -1;
        ContentChanged();
        return m_sel == int(wParam) ? m_sel : LB_ERR;
    case LB_GETITEMHEIGHT:
        return m_itemHeight;
    case LB_SETITEMHEIGHT:
        // Zero would make ItemArea and PageSize divide by zero.
        if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
        m_itemHeight = LOWORD(lParam);
        // A smaller height lowers the largest top index, so the old one is clamped again. Ten
        // items in an 80-pixel area allow top 5 at height 16, but only 0 at height 8.
        SetTop(m_top);
        ContentChanged();
        return LB_OKAY;
    case LB_GETITEMRECT:
        if (!Valid(wParam) || !lParam) return LB_ERR;
        *reinterpret_cast<RECT*>(lParam) = ItemRect(int(wParam), ItemArea());
        return LB_OKAY;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

// The binary search relies on the items already being in CompareTexts order.
int CListBox::SortedPosition(const std::string& text) const
{
    // After the items that sort equal, so equal texts keep the order in which they came.
    const auto it = std::upper_bound(m_items.begin(), m_items.end(), text,
                                     [](const std::string& t, const std::unique_ptr<Item>& item) { return CompareTexts(t, item->text) < 0; });
    return int(it - m_items.begin());
}

LRESULT CListBox::Insert(int index, const char* text)
{
    m_items.insert(m_items.begin() + index, std::make_unique<Item>(Item{text, 0}));
    // The selection follows its item: with item 2 selected, an insertion at 2 makes it 3. No
    // selection (-1) stays as it is, because index is at least 0.
    if (m_sel >= index) ++m_sel;
    ContentChanged();
    return index;
}

LRESULT CListBox::Delete(WPARAM index)
{
    if (!Valid(index)) return LB_ERR;
    m_items.erase(m_items.begin() + std::ptrdiff_t(index));
    if (m_sel == int(index))
        m_sel = -1;
    else if (m_sel > int(index))
        --m_sel;
    // One item fewer can lower the largest top index. With ten items and a page of four, top 6
    // becomes 5 after a deletion.
    m_top = std::clamp(m_top, 0, MaxTopIndex());
    ContentChanged();
    return GetCount();
}

LRESULT CListBox::SetTop(int index)
{
    // The platform scrolls until the item is at the top or the last page is full.
    const int top = std::clamp(index, 0, MaxTopIndex());
    if (top != m_top) {
        m_top = top;
        ContentChanged();
    }
    return LB_OKAY;
}

void CListBox::MeasureItems()
{
    if (!IsOwnerDrawn()) return;
    CWnd* parent = GetParent();
    if (!parent) return;
    RECT r;
    GetClientRect(&r);
    MEASUREITEMSTRUCT measure;
    measure.CtlType = ODT_LISTBOX;
    measure.CtlID = UINT(GetDlgCtrlID());
    measure.itemWidth = UINT(r.right);
    // The current height goes in as the default, so a parent that leaves the structure alone keeps
    // it. An answer of 0 or above 255 is ignored below.
    measure.itemHeight = UINT(m_itemHeight);
    parent->SendMessage(WM_MEASUREITEM, WPARAM(measure.CtlID), reinterpret_cast<LPARAM>(&measure));
    if (measure.itemHeight > 0 && measure.itemHeight <= 255) m_itemHeight = int(measure.itemHeight);
}

RECT CListBox::ItemArea() const
{
    RECT r;
    GetClientRect(&r);
    if (GetStyle() & WS_BORDER) InflateRect(&r, -1, -1);
    OffsetRect(&r, -r.left, -r.top);
    const int height = std::max<int>(r.bottom, 0);
    // Worked out here rather than by PageSize, which calls ItemArea and would recurse without end.
    // The count uses the height alone, so taking the scroll bar off the width cannot change it.
    const int whole = std::max(1, height / m_itemHeight);
    if ((GetStyle() & WS_VSCROLL) && GetCount() > whole) r.right -= ::GetSystemMetrics(SM_CXVSCROLL);
    r.right = std::max<LONG>(r.right, 0);
    r.bottom = height;
    return r;
}

int CListBox::PageSize() const
{
    const RECT area = ItemArea();
    return std::max(1, int(area.bottom - area.top) / m_itemHeight);
}

int CListBox::MaxTopIndex() const
{
    return std::max(0, GetCount() - PageSize());
}

bool CListBox::NeedsScrollBar() const
{
    return (GetStyle() & WS_VSCROLL) && GetCount() > PageSize();
}

RECT CListBox::ItemRect(int index, const RECT& area) const
{
    // Items above the top index get a rectangle above the area. With top index 3, height 16 and
    // the area at 0, item 5 spans 32 to 48 and item 2 spans -16 to 0.
    const int top = area.top + (index - m_top) * m_itemHeight;
    return RECT{area.left, top, area.right, top + m_itemHeight};
}

int CListBox::ItemAt(int y, const RECT& area) const
{
    // Needed before the division, which truncates towards zero: a y just above the area would
    // otherwise count as the top item.
    if (y < area.top || y >= area.bottom) return -1;
    const int index = m_top + (y - area.top) / m_itemHeight;
    return index < GetCount() ? index : -1;
}

void CListBox::PaintItems(CDC& dc, const RECT& area, bool focused)
{
    CWnd* parent = GetParent();
    if (IsOwnerDrawn() && parent && m_items.empty()) {
        if (!focused) return;
        DRAWITEMSTRUCT draw;
        draw.CtlType = ODT_LISTBOX;
        draw.CtlID = UINT(GetDlgCtrlID());
        draw.itemID = UINT(-1);
        draw.itemAction = ODA_FOCUS;
        draw.itemState = ODS_FOCUS;
        draw.hwndItem = this;
        draw.hDC = &dc;
        draw.rcItem = ItemRect(0, area);
        parent->SendMessage(WM_DRAWITEM, WPARAM(draw.CtlID), reinterpret_cast<LPARAM>(&draw));
        return;
    }
    for (int i = m_top; i < GetCount(); ++i) {
        const RECT rect = ItemRect(i, area);
        // Stops at the first item that starts below the area, so a last item only partly inside is
        // still painted.
        if (rect.top >= area.bottom) break;
        if (!IsOwnerDrawn() || !parent) {
            RECT text = rect;
            const bool selected = i == m_sel;
            if (selected) dc.FillSolidRect(&rect, kHighlight);
            dc.SetTextColor(selected ? kHighlightText : kWindowText);
            text.left += 2;
            dc.DrawText(m_items[size_t(i)]->text, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            // The next item is painted with the same context, so the window colours are put back
            // first.
            dc.SetBkColor(kWindow);
            dc.SetTextColor(kWindowText);
            continue;
        }
        DRAWITEMSTRUCT draw;
        draw.CtlType = ODT_LISTBOX;
        draw.CtlID = UINT(GetDlgCtrlID());
        draw.itemID = UINT(i);
        draw.itemAction = ODA_DRAWENTIRE;
        // Without a selection the focus mark goes to item 0, since max(-1, 0) is 0.
        draw.itemState = (i == m_sel ? ODS_SELECTED : 0) | (focused && i == std::max(m_sel, 0) ? ODS_FOCUS : 0);
        draw.hwndItem = this;
        draw.hDC = &dc;
        draw.rcItem = rect;
        draw.itemData = m_items[size_t(i)]->data;
        parent->SendMessage(WM_DRAWITEM, WPARAM(draw.CtlID), reinterpret_cast<LPARAM>(&draw));
        // The handler can destroy this object, so liveness is tested before m_hWnd or any other
        // member is read again.
        if (!fw::IsLiveWindow(this) || !m_hWnd) return;  // the parent closed it while drawing
    }
}

void CListBox::SelectByUser(int index)
{
    // Picking the selected item again does nothing, so the parent hears only of real changes.
    // LB_SETCURSEL does not pass through here and sends no LBN_SELCHANGE.
    if (index < 0 || index >= GetCount() || index == m_sel) return;
    m_sel = index;
    ContentChanged();
    // Comes last: the peer has been asked to sync before the parent reacts, and no member is used
    // after the parent's code has run.
    if (GetStyle() & LBS_NOTIFY) Notify(LBN_SELCHANGE);
}

void CListBox::ScrollByUser(int top)
{
    SetTop(top);
}

void CListBox::Notify(WORD code)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID()), code), reinterpret_cast<LPARAM>(this));
}

void CListBox::ContentChanged()
{
    if (Peer()) Peer()->Sync(fw::WindowChange::Content);
}
