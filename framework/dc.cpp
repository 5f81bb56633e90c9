/*
 * Keeps a context's colours and forwards drawing to its painter; without a painter the calls draw
 * nothing. Colours reach the painter with each DrawText call, so they must be set before it.
 */
#include "framework/dc.h"

#include <utility>

#include "framework/window.h"
#include "framework/window_backend.h"

COLORREF CDC::SetBkColor(COLORREF color)
{
    return std::exchange(m_bkColor, color);
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    return std::exchange(m_textColor, color);
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color)
{
    SetBkColor(color);
    if (m_pPainter && rect) m_pPainter->FillRect(*rect, color);
}

int CDC::DrawText(const CString& text, LPRECT rect, UINT format)
{
    if (!m_pPainter || !rect) return 0;
    m_pPainter->DrawText(text, *rect, format, fw::TextStyle{m_textColor, m_bkColor, m_bkMode});
    // This is the height of the rectangle passed in: top 10 and bottom 30 give 20.
    return rect->bottom - rect->top;
}

BOOL CDC::DrawIcon(int x, int y, HICON icon)
{
    if (!icon) return FALSE;
    if (m_pPainter) m_pPainter->DrawIcon(x, y, icon);
    return TRUE;
}

CPaintDC::CPaintDC(CWnd* wnd) : m_pWnd(wnd)
{
    if (wnd && wnd->Peer()) m_pPainter = wnd->Peer()->CurrentPainter();
}
