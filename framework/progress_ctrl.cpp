/*
 * Answers the progress bar messages from a range and a position, and passes other messages to the
 * base window class. Each change holds the position inside the range before the peer, if there is
 * one, is told to refresh its content.
 */
#include "framework/progress_ctrl.h"

#include <algorithm>

#include "framework/window_backend.h"

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

LRESULT CProgressCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case PBM_SETRANGE:
        // Two 16-bit unsigned halves of lParam; the old range comes back the same way.
        return SetRange(LOWORD(WPARAM(lParam)), HIWORD(WPARAM(lParam)));
    case PBM_SETRANGE32: {
        // Only the low 16 bits of each limit fit in the result: an old upper limit of 70000 comes
        // back as 4464.
        const LRESULT old = MAKELRESULT(WORD(m_low), WORD(m_high));
        SetRange(int(wParam), int(lParam));
        return old;
    }
    case PBM_GETRANGE:
        return wParam ? m_low : m_high;
    case PBM_SETPOS:
        return SetPos(int(wParam));
    case PBM_DELTAPOS:
        return SetPos(m_pos + int(wParam));
    case PBM_GETPOS:
        return m_pos;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

int CProgressCtrl::SetPos(int pos)
{
    const int old = m_pos;
    // std::clamp needs its bounds in order, and a range may be given reversed: with 100 to 0,
    // position 150 becomes 100.
    m_pos = std::clamp(pos, std::min(m_low, m_high), std::max(m_low, m_high));
    if (m_pos != old && Peer()) Peer()->Sync(fw::WindowChange::Content);
    return old;
}

LRESULT CProgressCtrl::SetRange(int low, int high)
{
    const LRESULT old = MAKELRESULT(WORD(m_low), WORD(m_high));
    m_low = low;
    m_high = high;
    m_pos = std::clamp(m_pos, std::min(m_low, m_high), std::max(m_low, m_high));
    if (Peer()) Peer()->Sync(fw::WindowChange::Content);
    return old;
}
