// Views: a view's window, its place in its frame and its document's commands. Kept apart from the
// document's own code so that a document without views links no window code.
#include "framework/document.h"

#include "framework/command_ids.h"
#include "framework/frame_wnd.h"
#include "framework/message_map.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::~CView()
{
    // Takes the view off the document's list, which would otherwise keep a pointer to a deleted
    // view.
    if (m_pDocument) m_pDocument->RemoveView(this);
}

void CView::OnUpdate(CView*, LPARAM, CObject*) {}

void CView::CloseForDocument()
{
    // Destroying either window can end in PostNcDestroy, which may delete this view, so no member
    // is used after the call.
    CFrameWnd* frame = GetParentFrame();
    if (frame && frame->m_hWnd)
        frame->DestroyWindow();  // destroys the view as well
    else if (m_hWnd)
        DestroyWindow();
}

CFrameWnd* CView::GetParentFrame() const
{
    // Starts at the parent and climbs, so windows between the view and its frame are passed over.
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (auto* frame = dynamic_cast<CFrameWnd*>(w)) return frame;
    return nullptr;
}

BOOL CView::Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle, const RECT& rect,
                   CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    // CreateEx takes a size, not edges: the rectangle (10, 20, 110, 70) becomes position 10, 20
    // and size 100 by 50. pContext comes back in OnCreate as lpCreateParams.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd, nID, pContext);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass) cs.lpszClass = fw::kFrameOrViewClass;
    return CWnd::PreCreateWindow(cs);
}

int CView::OnCreate(LPCREATESTRUCT lpcs)
{
    // The cast is unchecked, so whoever creates a view must pass a CCreateContext or null as the
    // creation parameter.
    auto* context = lpcs ? static_cast<CCreateContext*>(lpcs->lpCreateParams) : nullptr;
    if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    OnDraw(&dc);
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    // The view's own handlers come first; the document sees just the commands they leave.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CView::PostNcDestroy()
{
    // The object is gone after this, so it must stay the last step. A view not made with new needs
    // m_bAutoDelete off.
    if (m_bAutoDelete) delete this;
}
