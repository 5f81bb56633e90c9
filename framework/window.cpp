/*
 * Keeps a window's state in the CWnd object and carries its life from CreateEx to PostNcDestroy,
 * with or without a screen. State is written to the object first, and Changed then tells the peer,
 * if a backend made one, what kind of thing to show again. A sent message passes through the
 * window procedure's entry to WindowProc, which offers it to OnWndMsg (commands, notifications,
 * message map) and leaves the rest to DefWindowProc. Handlers may destroy or delete windows, so
 * the loops over children check a shared set of live objects before they touch a pointer again.
 */
#include "framework/window.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <unordered_set>

#include "framework/accelerator.h"
#include "framework/cmd_ui.h"
#include "framework/message_box.h"
#include "framework/message_map.h"
#include "framework/message_queue.h"
#include "framework/win_app.h"
#include "framework/window_backend.h"
#include "platform/win32/control_messages.h"

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

namespace {

// Never destroyed: window objects with static lifetime leave it at exit.
std::unordered_set<const CWnd*>& LiveWindows()
{
    // Built on the first call, so a window object with static lifetime in another source file can
    // register itself whatever the order of static construction.
    static auto& live = *new std::unordered_set<const CWnd*>;
    return live;
}

// A default place for top-level windows that ask for one.
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

}  // namespace

// These four are markers: SetWindowPos compares their addresses, and no window is created for them
// here.
const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

namespace fw {
bool IsLiveWindow(const CWnd* wnd)
{
    // The pointer is only looked up, not followed, so a pointer to a deleted window may be passed.
    return wnd && LiveWindows().count(wnd) != 0;
}
}  // namespace fw

CWnd::CWnd()
{
    LiveWindows().insert(this);
}

CWnd::~CWnd()
{
    // In the destructor the object is already a plain CWnd: overrides and message maps of derived
    // classes no longer run. A class that needs its own WM_DESTROY handling must have its window
    // destroyed before this point.
    if (m_hWnd) CWnd::DestroyWindow();
    // DestroyWindow drops them too, but it is skipped for an object without a window.
    fw::DropPostedMessages(this);
    // Reached with a match when the object was made the main window but has no window now; unlike
    // DestroyWindow, this asks for no quit.
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
    LiveWindows().erase(this);
}

// --- Creation and destruction

BOOL CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

BOOL CWnd::Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID)
{
    // The rectangle's edges become a size: left 10 and right 110 give a width of 100. WS_CHILD is
    // always added, so CreateEx keeps nID as the control id.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd, nID);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle, int x,
                    int y, int nWidth, int nHeight, CWnd* pParentWnd, UINT nID, void* lpParam)
{
    // One object holds at most one window at a time; once that is destroyed, CreateEx may be
    // called again.
    if (m_hWnd) return FALSE;
    CREATESTRUCT cs;
    cs.lpCreateParams = lpParam;
    cs.hMenu = nID;
    cs.hwndParent = pParentWnd;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.style = LONG(dwStyle);
    cs.lpszName = lpszWindowName;
    cs.lpszClass = lpszClassName;
    cs.dwExStyle = dwExStyle;
    if (!PreCreateWindow(cs)) {
        // A refused creation still ends in PostNcDestroy, so an object that deletes itself there
        // is not left behind. It may be gone afterwards, so nothing of it is read before
        // returning.
        PostNcDestroy();
        return FALSE;
    }
    AdjustCreateStruct(cs);
    if (cs.hwndParent && !cs.hwndParent->m_hWnd) return FALSE;

    // From here on only cs counts, as both hooks may have changed it. The strings are copied
    // because cs holds bare pointers.
    m_strClassName = cs.lpszClass ? cs.lpszClass : "";
    m_strText = cs.lpszName ? cs.lpszName : "";
    m_dwStyle = DWORD(cs.style);
    m_dwExStyle = cs.dwExStyle;
    m_nID = (m_dwStyle & WS_CHILD) ? cs.hMenu : 0;
    m_pParentWnd = cs.hwndParent;
    // Only x and cx are tested for the default; y and cy are then ignored. With x at
    // CW_USEDEFAULT, cx 300 and cy 200 the rectangle is (0, 0, 300, 200). Negative sizes become 0.
    const bool defaultPlace = cs.x == CW_USEDEFAULT;
    const bool defaultSize = cs.cx == CW_USEDEFAULT;
    m_rect.left = defaultPlace ? 0 : cs.x;
    m_rect.top = defaultPlace ? 0 : cs.y;
    m_rect.right = m_rect.left + (defaultSize ? kDefaultWidth : std::max(cs.cx, 0));
    m_rect.bottom = m_rect.top + (defaultSize ? kDefaultHeight : std::max(cs.cy, 0));
    // The parent's font is copied once, so a later change of the parent's font does not reach this
    // window.
    if (m_pParentWnd && m_font.faceName.empty()) m_font = m_pParentWnd->m_font;

    // Shown only once WM_CREATE has been handled.
    const bool visible = (m_dwStyle & WS_VISIBLE) != 0;
    // With the bit cleared, ShowWindow below sees a real change of style and tells the peer; with
    // it still set, the peer would hear nothing.
    m_dwStyle &= ~WS_VISIBLE;
    // Handle, place in the parent's list and peer are set before WM_CREATE, so its handler can
    // already create children: CreateEx refuses a parent without a handle.
    m_hWnd = this;
    if (m_pParentWnd) m_pParentWnd->m_children.push_back(this);
    if (fw::WindowBackend* backend = fw::CurrentWindowBackend()) m_peer = backend->CreatePeer(*this);

    // A result of -1 takes the full way out, with WM_DESTROY and PostNcDestroy. The object may be
    // deleted by then, so FALSE is returned without reading a member.
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    if (visible && m_hWnd) ShowWindow(SW_SHOW);
    return m_hWnd != nullptr;
}

BOOL CWnd::DestroyWindow()
{
    // The flag stops a second entry: a WM_DESTROY handler that calls DestroyWindow again gets
    // FALSE.
    if (!m_hWnd || m_bDestroying) return FALSE;
    m_bDestroying = true;
    // Sent while the handle, the children and the peer still exist, so the handler can still read
    // its controls.
    SendMessage(WM_DESTROY);
    DestroyChildren();
    m_peer.reset();
    if (m_pParentWnd) std::erase(m_pParentWnd->m_children, this);
    m_pParentWnd = nullptr;
    m_hWnd = nullptr;
    m_bDestroying = false;
    // Dropped this late so that messages posted by the handlers that ran during the destruction go
    // too.
    fw::DropPostedMessages(this);
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
        // The program ends with its main window.
        app->m_pMainWnd = nullptr;
        fw::PostQuitMessage(0);
    }
    PostNcDestroy();  // may delete this
    return TRUE;
}

void CWnd::DestroyChildren()
{
    // A copy, because each destroyed child removes itself from m_children. The children go in
    // reverse order, the last one added first.
    const std::vector<CWnd*> children = m_children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CWnd* child = *it;
        // The handlers of a child destroyed earlier may have deleted this one.
        if (!fw::IsLiveWindow(child)) continue;
        // Read beforehand, because the child may delete itself in PostNcDestroy; the live check
        // below then prevents a second delete.
        const bool owned = child->m_bOwnedByParent;
        child->DestroyWindow();
        if (owned && fw::IsLiveWindow(child)) delete child;
    }
}

// --- Messages

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return fw::CallWindowProc(this, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return fw::PostWindowMessage(this, message, wParam, lParam) ? TRUE : FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT result = 0;
    BOOL handled = FALSE;
    // Commands and notifications take their own routes, since their map entries are also chosen by
    // code and id, not by the message alone.
    if (message == WM_COMMAND) {
        handled = OnCommand(wParam, lParam);
        result = 1;
    } else if (message == WM_NOTIFY) {
        handled = OnNotify(wParam, lParam, &result);
    } else if (const fw::MessageEntry* e = FindEntry(message)) {
        result = e->thunk(this, wParam, lParam);
        handled = TRUE;
    }
    // The result is passed on only when something handled the message; the 1 set for an unhandled
    // command is dropped and DefWindowProc decides.
    if (handled && pResult) *pResult = result;
    return handled;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM)
{
    // The low word is the id and the high word the code: 0x00010065 is command 101 with code 1, an
    // accelerator.
    const UINT id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // TRUE marks the refused command as handled, so it goes no further. Other codes, such as a
    // control's own notifications, are passed on without this check.
    if ((code == CN_COMMAND || code == kAcceleratorNotification) && !IsCommandAvailable(id)) return TRUE;  // refused
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    // Only a state query that no map answered gets past here; pExtra is then the CCmdUI to fill
    // in.
    if (nCode != CN_UPDATE_COMMAND_UI || !pExtra || pHandlerInfo) return FALSE;
    const CWnd* control = GetDlgItem(int(nID));
    if (!control) return FALSE;
    static_cast<CCmdUI*>(pExtra)->Enable(control->IsWindowEnabled());
    return TRUE;
}

BOOL CWnd::IsCommandAvailable(UINT nID)
{
    // Asks by running the real update route on a temporary state. OnCmdMsg is virtual, so a
    // derived class's routing takes part; if nobody answers, the initial state stands.
    CCmdUI state;
    state.m_nID = nID;
    OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
    return state.m_bEnabled;
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header) return FALSE;
    // The entry is found by the notification's code and the sender's id together. The result is
    // stored without a null test, so a caller must pass a place for it, as OnWndMsg does.
    const fw::MessageEntry* e = FindEntry(WM_NOTIFY, header->code, UINT(header->idFrom));
    if (!e) return FALSE;
    *pResult = e->thunk(this, wParam, lParam);
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        // This may delete the object, so nothing of it may be used afterwards.
        DestroyWindow();
        return 0;
    case WM_SETTEXT:
        SetWindowText(lParam ? reinterpret_cast<const char*>(lParam) : "");
        return TRUE;
    case WM_GETTEXT: {
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0) return 0;
        // wParam counts the closing zero: "Hello" with a buffer of 4 gives "Hel" and returns 3.
        // The test above keeps a size of 0 from wrapping round in the subtraction.
        const size_t n = std::min<size_t>(m_strText.size(), wParam - 1);
        std::memcpy(buffer, m_strText.data(), n);
        buffer[n] = '\0';
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(m_strText.size());
    case WM_SETICON:
    case WM_GETICON:
        return HandleIcon(message, wParam, lParam);
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND:
        return 1;  // the backend paints the background
    default:
        return 0;
    }
}

LRESULT CWnd::HandleIcon(UINT message, WPARAM wParam, LPARAM lParam)
{
    HICON& slot = wParam == ICON_BIG ? m_hIconBig : m_hIconSmall;
    if (message == WM_GETICON) {
        // A window with only a big icon answers a query for the small one with the big one.
        // GetIcon reads the slot directly and has no such fallback.
        HICON icon = slot ? slot : (wParam == ICON_BIG ? nullptr : m_hIconBig);
        return reinterpret_cast<LRESULT>(icon);
    }
    HICON previous = slot;
    slot = reinterpret_cast<HICON>(lParam);
    Changed(fw::WindowChange::Icon);
    return reinterpret_cast<LRESULT>(previous);
}

// --- Text and state

void CWnd::SetWindowText(const char* text)
{
    const std::string newText = text ? text : "";
    if (newText == m_strText) return;
    m_strText = newText;
    Changed(fw::WindowChange::Text);
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    const BOOL wasDisabled = (m_dwStyle & WS_DISABLED) != 0;
    if (bEnable)
        m_dwStyle &= ~WS_DISABLED;
    else
        m_dwStyle |= WS_DISABLED;
    // Equal means that nothing changed: disabling an already disabled window compares 1 with true,
    // so the peer is not told.
    if (wasDisabled == !bEnable) return wasDisabled;
    Changed(fw::WindowChange::Enabled);
    return wasDisabled;
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    const BOOL wasVisible = (m_dwStyle & WS_VISIBLE) != 0;
    // The whole style is compared, not just visibility, so going from shown to maximized is
    // reported too.
    const DWORD before = m_dwStyle;
    switch (nCmdShow) {
    case SW_HIDE:
        m_dwStyle &= ~WS_VISIBLE;
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        m_dwStyle = (m_dwStyle | WS_VISIBLE | WS_MINIMIZE) & ~WS_MAXIMIZE;
        break;
    case SW_SHOWMAXIMIZED:
        m_dwStyle = (m_dwStyle | WS_VISIBLE | WS_MAXIMIZE) & ~WS_MINIMIZE;
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
        m_dwStyle = (m_dwStyle | WS_VISIBLE) & ~(WS_MINIMIZE | WS_MAXIMIZE);
        break;
    default:  // SW_SHOW, SW_SHOWNA, SW_SHOWNOACTIVATE
        // Leaves the minimized and maximized bits alone, unlike the cases above.
        m_dwStyle |= WS_VISIBLE;
        break;
    }
    if (m_dwStyle != before) Changed(fw::WindowChange::ShowState);
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const
{
    // A child is visible when it and its parents are; an owned window on its own.
    for (const CWnd* w = this; w; w = (w->m_dwStyle & WS_CHILD) ? w->m_pParentWnd : nullptr)
        if (!w->m_hWnd || (w->m_dwStyle & WS_VISIBLE) == 0) return FALSE;
    return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT)
{
    // Removal comes first, so a bit named in both arguments ends up set: 0x6 without 0x2 and with
    // 0x1 gives 0x5.
    const DWORD style = (m_dwStyle & ~dwRemove) | dwAdd;
    if (style == m_dwStyle) return FALSE;
    SetWindowLong(GWL_STYLE, LONG(style));
    return TRUE;
}

LONG CWnd::GetWindowLong(int nIndex) const
{
    switch (nIndex) {
    case GWL_USERDATA:
        return LONG(m_userData);
    case GWL_STYLE:
        return LONG(m_dwStyle);
    case GWL_EXSTYLE:
        return LONG(m_dwExStyle);
    case GWL_ID:
        return LONG(m_nID);
    default:
        return 0;
    }
}

LONG CWnd::SetWindowLong(int nIndex, LONG dwNewLong)
{
    const LONG previous = GetWindowLong(nIndex);
    switch (nIndex) {
    case GWL_USERDATA:
        m_userData = dwNewLong;
        break;
    case GWL_STYLE: {
        // The exclusive or leaves just the bits that differ, and each group has its own notice.
        // Adding WS_DISABLED alone sends Enabled only; one call can send up to three notices.
        const DWORD changed = m_dwStyle ^ DWORD(dwNewLong);
        m_dwStyle = DWORD(dwNewLong);
        if (changed & WS_DISABLED) Changed(fw::WindowChange::Enabled);
        if (changed & (WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE)) Changed(fw::WindowChange::ShowState);
        if (changed & ~(WS_DISABLED | WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE)) Changed(fw::WindowChange::Style);
        break;
    }
    case GWL_EXSTYLE:
        m_dwExStyle = DWORD(dwNewLong);
        Changed(fw::WindowChange::Style);
        break;
    case GWL_ID:
        m_nID = UINT(dwNewLong);
        break;
    default:
        return 0;
    }
    return previous;
}

void CWnd::SetFontSpec(const fw::FontSpec& font)
{
    m_font = font;
    Changed(fw::WindowChange::Font);
}

// --- Place

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    if (!m_hWnd) return FALSE;
    const RECT before = m_rect;
    if (!(nFlags & SWP_NOMOVE)) {
        // The right and bottom edges come first because they need the old left and top: (10, 10,
        // 110, 60) moved to (30, 40) becomes (30, 40, 130, 90).
        m_rect.right = x + (m_rect.right - m_rect.left);
        m_rect.bottom = y + (m_rect.bottom - m_rect.top);
        m_rect.left = x;
        m_rect.top = y;
    }
    if (!(nFlags & SWP_NOSIZE)) {
        // Measured from the left and top as they are after the move, so moving and sizing work in
        // one call.
        m_rect.right = m_rect.left + std::max(cx, 0);
        m_rect.bottom = m_rect.top + std::max(cy, 0);
    }
    const bool moved = before.left != m_rect.left || before.top != m_rect.top;
    const bool sized = (before.right - before.left) != (m_rect.right - m_rect.left) ||
                       (before.bottom - before.top) != (m_rect.bottom - m_rect.top);
    if (moved || sized) Changed(fw::WindowChange::Geometry);
    if (!(nFlags & SWP_NOZORDER)) {
        if (pWndInsertAfter == &wndTopMost) m_dwExStyle |= WS_EX_TOPMOST;
        if (pWndInsertAfter == &wndNoTopMost) m_dwExStyle &= ~WS_EX_TOPMOST;
        Changed(fw::WindowChange::ZOrder);
    }
    if (nFlags & SWP_SHOWWINDOW) ShowWindow(SW_SHOWNA);
    if (nFlags & SWP_HIDEWINDOW) ShowWindow(SW_HIDE);
    // Sent last, so handlers find the new place, order and visibility already set. Coordinates are
    // cut to 16 bits: a left of -5 arrives as 65531, which a handler must read as signed.
    if (moved) SendMessage(WM_MOVE, 0, MAKELPARAM(WORD(m_rect.left), WORD(m_rect.top)));
    if (sized)
        SendMessage(WM_SIZE, 0, MAKELPARAM(WORD(m_rect.right - m_rect.left), WORD(m_rect.bottom - m_rect.top)));
    return TRUE;
}

void CWnd::GetWindowRect(LPRECT rect) const
{
    if (!rect) return;
    *rect = m_rect;
    // Adds each parent's origin up to the first window that is not a child: (5, 5) in a parent at
    // (20, 30) within a top-level window at (100, 100) gives (125, 135).
    for (const CWnd* w = this; (w->m_dwStyle & WS_CHILD) && w->m_pParentWnd; w = w->m_pParentWnd)
        OffsetRect(rect, w->m_pParentWnd->m_rect.left, w->m_pParentWnd->m_rect.top);
}

void CWnd::GetClientRect(LPRECT rect) const
{
    if (rect) *rect = RECT{0, 0, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top};
}

// --- Painting

void CWnd::UpdateWindow()
{
    if (m_peer) m_peer->UpdateNow();
}

// --- Children

CWnd* CWnd::GetDlgItem(int nID) const
{
    // Searches direct children only; when ids repeat, the child added first wins.
    for (CWnd* child : m_children)
        if (int(child->m_nID) == nID) return child;
    return nullptr;
}

void CWnd::SetDlgItemText(int nID, const char* text)
{
    // Goes through WM_SETTEXT, so a control that handles this message itself sees the new text.
    if (CWnd* item = GetDlgItem(nID)) item->SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

int CWnd::GetDlgItemText(int nID, CString& text) const
{
    // Cleared first, so a missing control gives an empty text and 0.
    text.clear();
    if (CWnd* item = GetDlgItem(nID)) item->GetWindowText(text);
    return int(text.size());
}

void CWnd::SetDlgItemInt(int nID, UINT value, BOOL bSigned)
{
    // The same bits read two ways: 4294967295 is written as "-1" when signed and as "4294967295"
    // when not.
    const std::string text = bSigned ? std::to_string(int32_t(value)) : std::to_string(value);
    SetDlgItemText(nID, text.c_str());
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* pTranslated, BOOL bSigned) const
{
    // Stays FALSE on every failing path, which is how a caller tells a failure from a real 0.
    if (pTranslated) *pTranslated = FALSE;
    CString text;
    if (!GetDlgItem(nID)) return 0;
    GetDlgItemText(nID, text);
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    if (first == std::string::npos) return 0;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    if (bSigned) {
        int32_t v = 0;
        auto [ptr, ec] = std::from_chars(begin, end, v);
        // Apart from blanks around it, the whole text must be a number in range: " 42 " gives 42,
        // while "42x", "+5" and "3000000000" (too large when signed) fail.
        if (ec != std::errc() || ptr != end) return 0;
        if (pTranslated) *pTranslated = TRUE;
        return UINT(v);
    }
    uint32_t v = 0;
    auto [ptr, ec] = std::from_chars(begin, end, v);
    if (ec != std::errc() || ptr != end) return 0;
    if (pTranslated) *pTranslated = TRUE;
    return v;
}

CWnd* CWnd::SetFocus()
{
    // The focus is not recorded here: only the peer acts on it, and the result does not name the
    // window that had it before.
    Changed(fw::WindowChange::Focus);
    return nullptr;
}

// --- The menu bar

BOOL CWnd::SetMenu(CMenu* pMenu)
{
    m_pMenu = pMenu;
    Changed(fw::WindowChange::Menu);
    return TRUE;
}

void CWnd::DrawMenuBar()
{
    Changed(fw::WindowChange::Menu);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
    // A copy, since a handler may create or destroy children during the loop.
    const std::vector<CWnd*> children = m_children;
    for (CWnd* child : children) {
        if (!fw::IsLiveWindow(child) || !child->m_hWnd) continue;
        child->SendMessage(message, wParam, lParam);
        // Checked again because the child's own handler may just have destroyed or deleted it.
        if (bDeep && fw::IsLiveWindow(child) && child->m_hWnd) child->SendMessageToDescendants(message, wParam, lParam, TRUE);
    }
}

// --- Icons, boxes, timers

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    // Sent as a message so that a handler can take part; by default HandleIcon swaps the icon and
    // returns the previous one.
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const
{
    return bBigIcon ? m_hIconBig : m_hIconSmall;
}

int CWnd::MessageBox(const char* text, const char* caption, UINT type)
{
    return fw::ShowMessageBox(caption ? caption : fw::AppTitle(), text ? text : "", type);
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void*)
{
    fw::WindowBackend* backend = fw::CurrentWindowBackend();
    if (!m_hWnd || !backend || !backend->StartTimer(*this, nIDEvent, nElapse)) return 0;
    return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    fw::WindowBackend* backend = fw::CurrentWindowBackend();
    if (!m_hWnd || !backend) return FALSE;
    // TRUE means that the request was passed on, not that such a timer was running.
    backend->StopTimer(*this, nIDEvent);
    return TRUE;
}

void CWnd::Changed(fw::WindowChange change)
{
    // The peer learns only the kind of change, not the new value, so callers must store the new
    // state before calling this.
    if (m_peer) m_peer->Sync(change);
}

// --- The platform's functions over handles: a handle of a window object that has gone is
// refused without being touched.

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return fw::IsLiveWindow(hWnd) ? hWnd->PostMessage(message, wParam, lParam) : FALSE;
}

LONG GetWindowLong(HWND hWnd, int nIndex)
{
    // A 0 can also be the stored value itself, so it does not prove that the window has gone.
    return fw::IsLiveWindow(hWnd) ? hWnd->GetWindowLong(nIndex) : 0;
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
    case SM_CXVSCROLL:
        return 16;
    default:
        return 0;
    }
}
