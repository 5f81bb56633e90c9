/*
 * Builds a view from a dialog template and sizes the surrounding frame to it. Create makes the
 * hidden window and its controls, records the template's pixel size as the total size, then moves
 * the window to the caller's rectangle. ResizeParentToFit later works from that recorded size.
 */
#include "framework/form_view.h"

#include <algorithm>

#include "framework/controls.h"
#include "framework/exception.h"
#include "framework/frame_wnd.h"

IMPLEMENT_DYNAMIC(CScrollView, CView)
IMPLEMENT_DYNAMIC(CFormView, CScrollView)

void CScrollView::SetScrollSizes(int, SIZE sizeTotal)
{
    m_totalDev = sizeTotal;
}

void CScrollView::ResizeParentToFit(BOOL bShrinkOnly)
{
    CFrameWnd* frame = GetParentFrame();
    if (!frame) return;
    RECT client;
    GetClientRect(&client);
    SIZE wanted = m_totalDev;
    if (bShrinkOnly) {
        wanted.cx = std::min<LONG>(wanted.cx, client.right);
        wanted.cy = std::min<LONG>(wanted.cy, client.bottom);
    }
    // The frame keeps what lies around its client area (its menu bar, when it has one).
    RECT frameRect, frameClient;
    frame->GetWindowRect(&frameRect);
    frameClient = frame->ClientArea();
    // A frame 220 high with a client area of 200 has 20 extra, so a wanted height of 150 makes the
    // frame 170 high.
    const int extraX = (frameRect.right - frameRect.left) - (frameClient.right - frameClient.left);
    const int extraY = (frameRect.bottom - frameRect.top) - (frameClient.bottom - frameClient.top);
    frame->SetWindowPos(nullptr, 0, 0, wanted.cx + extraX, wanted.cy + extraY, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CFormView::Create(const char*, const char*, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                       CCreateContext* pContext)
{
    const fw::DialogTemplate* form = fw::FindDialogTemplate(m_nIDTemplate);
    if (!form) {
        // No window exists yet whose end would clean up the view, and CreateView expects a view
        // that failed to be created to be gone already. No member may be touched after this call.
        PostNcDestroy();
        return FALSE;
    }
    m_baseUnits = fw::TemplateBaseUnits(*form);
    if ((form->style & DS_SETFONT) && !form->fontName.empty())
        SetFontSpec(fw::FontSpec{form->fontName, form->pointSize});
    const RECT px = fw::DialogUnitsToPixels(0, 0, form->cx, form->cy, m_baseUnits);
    // The template's style, child and hidden until it is placed; shown as the caller asked.
    const DWORD style = (form->style | WS_CHILD) & ~(WS_VISIBLE | WS_POPUP | WS_CAPTION);
    if (!CreateEx(form->exStyle, fw::kDialogClass, nullptr, style, 0, 0, px.right, px.bottom, pParentWnd, nID,
                  pContext))
        return FALSE;
    if (!fw::CreateTemplateControls(*this, *form, m_baseUnits)) {
        DestroyWindow();
        return FALSE;
    }
    SetScrollSizes(MM_TEXT, SIZE{px.right, px.bottom});
    SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // Of the caller's style only this bit counts. Showing comes last, when the controls exist and
    // the view is in place.
    if (dwStyle & WS_VISIBLE) ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}


void CFormView::OnInitialUpdate()
{
    // FALSE copies from the members to the controls, so these hold their values before the base
    // class runs its own initial update.
    UpdateData(FALSE);
    CScrollView::OnInitialUpdate();
}
