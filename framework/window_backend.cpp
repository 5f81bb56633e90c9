/*
 * Keeps the pointer to the installed backend and turns a backend's reports about a realized window
 * into the CWnd's own state. Each report writes the CWnd's fields first; text, size and place
 * reports then send a message through CallWindowProc, so a handler already sees the new values. A
 * report that repeats the current text, size or place sends nothing.
 */
#include "framework/window_backend.h"

#include <utility>

#include "framework/window.h"

namespace fw {
namespace {
WindowBackend* g_backend = nullptr;
}

WindowBackend* SetWindowBackend(WindowBackend* backend)
{
    return std::exchange(g_backend, backend);
}

WindowBackend* CurrentWindowBackend()
{
    return g_backend;
}

void UserChanges::TextEdited(CWnd& wnd, const std::string& text)
{
    if (wnd.m_strText == text) return;
    wnd.m_strText = text;
    if (CWnd* parent = wnd.m_pParentWnd)
        CallWindowProc(parent, WM_COMMAND, MAKEWPARAM(WORD(wnd.m_nID), WORD(EN_CHANGE)), reinterpret_cast<LPARAM>(&wnd));
}

void UserChanges::Resized(CWnd& wnd, int cx, int cy)
{
    RECT& r = wnd.m_rect;
    if (r.right - r.left == cx && r.bottom - r.top == cy) return;
    r.right = r.left + cx;
    r.bottom = r.top + cy;
    constexpr WPARAM kSizeRestored = 0, kSizeMinimized = 1, kSizeMaximized = 2;
    // Minimized wins when both bits are set. The kind is read from the style, so ShowStateChanged
    // must run before Resized.
    const WPARAM kind = wnd.IsIconic() ? kSizeMinimized : wnd.IsZoomed() ? kSizeMaximized : kSizeRestored;
    CallWindowProc(&wnd, WM_SIZE, kind, MAKELPARAM(WORD(cx), WORD(cy)));
}

void UserChanges::Moved(CWnd& wnd, int x, int y)
{
    RECT& r = wnd.m_rect;
    if (r.left == x && r.top == y) return;
    OffsetRect(&r, x - r.left, y - r.top);
    CallWindowProc(&wnd, WM_MOVE, 0, MAKELPARAM(WORD(x), WORD(y)));
}

void UserChanges::ShowStateChanged(CWnd& wnd, bool minimized, bool maximized)
{
    DWORD& style = wnd.m_dwStyle;
    style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    if (minimized) style |= WS_MINIMIZE;
    if (maximized) style |= WS_MAXIMIZE;
}

}  // namespace fw
