#include "seal/child_frame.h"

IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)

namespace {
constexpr int kStartSize = 1000;  // the view's initial update shrinks it to the form
}

BOOL CChildFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CMDIChildWnd::PreCreateWindow(cs)) return FALSE;
    cs.cx = kStartSize;
    cs.cy = kStartSize;
    // Every bit but WS_MAXIMIZE goes: no caption, border, system menu or sizing frame, and
    // hidden until the framework activates it.
    cs.style &= LONG(WS_MAXIMIZE);
    return TRUE;
}
