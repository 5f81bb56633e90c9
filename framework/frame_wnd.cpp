/*
 * Builds a frame window from a single resource id and keeps one view filling the area below its
 * menu bar. LoadFrame sets the menu before it creates the window; during creation OnCreate takes
 * the CCreateContext from the creation parameters, makes the view and lays it out. A frame created
 * with a context still needs InitialUpdateFrame afterwards, which picks the active view, sends the
 * initial update and sets the caption. Commands, the document and the caption then depend on the
 * active view, a plain pointer that is tested with IsLiveWindow before use.
 */
#include "framework/frame_wnd.h"

#include "framework/command_ids.h"
#include "framework/message_map.h"
#include "framework/message_queue.h"
#include "framework/string_table.h"
#include "framework/win_app.h"

IMPLEMENT_DYNAMIC(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_MESSAGE(WM_INITMENUPOPUP, OnInitMenuPopupMessage)
    ON_COMMAND_RANGE(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, OnBarCheck)
END_MESSAGE_MAP()

const RECT CFrameWnd::rectDefault = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

namespace {

constexpr UINT kSizeMinimized = 1;
// Item ids from here up are not greyed for want of a handler when a menu opens.
constexpr UINT kFirstSystemCommand = 0xF000;

// The first line of a resource string: a frame's caption.
CString FirstLine(UINT id)
{
    const CString text = AfxLoadString(id);
    // Without a line break find gives npos and the whole string is the caption; "Jobs\nJob" gives
    // "Jobs".
    return text.substr(0, text.find('\n'));
}

}  // namespace

CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // Filled in only when empty, so a derived frame can put its own class name in first.
    if (!cs.lpszClass) cs.lpszClass = fw::kFrameOrViewClass;
    return CWnd::PreCreateWindow(cs);
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    m_strTitle = FirstLine(nIDResource);
    m_ownMenu = fw::LoadMenuResource(nIDResource);
    // A second pointer to the menu m_ownMenu owns; it is valid only as long as that one is not
    // replaced.
    m_hMenuDefault = m_ownMenu.get();
    m_hAccelTable = fw::LoadAccelerators(nIDResource);
    if (HICON icon = fw::LoadIconResource(nIDResource)) SetIcon(icon, TRUE);
    // The menu has to be set before Create: OnCreate lays out the view, and ClientArea leaves room
    // for the menu bar only when GetMenu finds a menu.
    if (m_hMenuDefault) SetMenu(m_hMenuDefault);
    if (!Create(nullptr, m_strTitle.c_str(), dwDefaultStyle, rectDefault, pParentWnd, pContext)) return FALSE;
    // With a context the initial update is left to InitialUpdateFrame, so that the views do not
    // get it twice.
    if (!pContext) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    return TRUE;
}

BOOL CFrameWnd::Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, CCreateContext* pContext)
{
    // A left edge of CW_USEDEFAULT marks the whole rectangle as default, and the marker is passed
    // on as the size too, since a subtraction with it gives no usable width. An ordinary {10, 20,
    // 110, 70} gives 100 by 50.
    const bool defaultPlace = rect.left == CW_USEDEFAULT;
    const int cx = defaultPlace ? CW_USEDEFAULT : rect.right - rect.left;
    const int cy = defaultPlace ? CW_USEDEFAULT : rect.bottom - rect.top;
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, cx, cy, pParentWnd, 0, pContext);
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    auto* context = lpcs ? static_cast<CCreateContext*>(lpcs->lpCreateParams) : nullptr;
    // The view must exist before RecalcLayout, which looks it up by its pane id. Returning -1
    // makes the window's creation fail.
    if (!OnCreateClient(lpcs, context)) return -1;
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    // No context or no view class is not an error: the frame is created empty.
    if (pContext && pContext->m_pNewViewClass) return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    CObject* object = pContext->m_pNewViewClass->CreateObject();
    // The cast is null both for a failed creation and for an object that is not a view; the delete
    // covers both.
    auto* view = dynamic_cast<CView*>(object);
    if (!view) {
        delete object;
        return nullptr;
    }
    // Set before Create, because a view whose creation fails is relied on to delete itself. The
    // empty rectangle is enough, as the layout sizes the view afterwards.
    view->m_bAutoDelete = TRUE;
    const RECT none{0, 0, 0, 0};
    // A view that fails to be created has deleted itself.
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, none, this, nID, pContext)) return nullptr;
    return view;
}

void CFrameWnd::SetActiveView(CView* pView)
{
    m_pViewActive = pView;
}

CDocument* CFrameWnd::GetActiveDocument()
{
    CView* view = GetActiveView();
    return fw::IsLiveWindow(view) ? view->GetDocument() : nullptr;
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    ShowWindow(nCmdShow == -1 ? SW_SHOW : nCmdShow);
    SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL bMakeVisible)
{
    // Keeps an active view that is still alive; otherwise the view in the first pane takes over,
    // so that the title below finds its document.
    if (!fw::IsLiveWindow(m_pViewActive))
        if (auto* view = dynamic_cast<CView*>(GetDlgItem(int(AFX_IDW_PANE_FIRST)))) SetActiveView(view);
    if (bMakeVisible) {
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
        if (m_hWnd) ActivateFrame();
    }
    if (m_hWnd) OnUpdateFrameTitle(TRUE);
}

RECT CFrameWnd::ClientArea() const
{
    RECT r;
    GetClientRect(&r);
    // The menu bar's row comes off the height: a client area 600 high gives 580. The lower bound
    // keeps one of 12 from turning negative and gives 0.
    if (GetMenu()) r.bottom = std::max<LONG>(r.top, r.bottom - fw::kMenuBarHeight);
    return r;
}

void CFrameWnd::RecalcLayout(BOOL)
{
    if (CWnd* pane = GetDlgItem(int(AFX_IDW_PANE_FIRST))) {
        const RECT r = ClientArea();
        pane->SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CFrameWnd::OnSize(UINT nType, int, int)
{
    // A minimized frame has no useful client area, so the view keeps its last size.
    if (nType != kSizeMinimized) RecalcLayout();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (!(GetStyle() & FWS_ADDTOTITLE) || !bAddToTitle) return;
    CDocument* doc = GetActiveDocument();
    const CString docTitle = doc ? doc->GetTitle() : CString();
    // Document "Job1" in a frame titled "Jobs" gives "Job1 - Jobs"; when either part is empty the
    // other stands alone, without the dash.
    if (m_strTitle.empty())
        SetWindowText(docTitle);
    else
        SetWindowText(docTitle.empty() ? m_strTitle : docTitle + " - " + m_strTitle);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    // The first target that handles the message ends the search: the active view, then this frame,
    // then the application.
    CView* view = GetActiveView();
    if (fw::IsLiveWindow(view) && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (lParam != 0) return CWnd::OnCommand(wParam, lParam);  // a child's notification
    const UINT id = LOWORD(wParam);
    if (id == 0) return FALSE;
    // A menu item or accelerator (or a command from another process): not run when its state
    // has become unavailable.
    if (!IsCommandAvailable(id)) return TRUE;
    return OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
}

LRESULT CFrameWnd::OnInitMenuPopupMessage(WPARAM wParam, LPARAM lParam)
{
    // The message's wParam holds a CMenu pointer here; the low word of lParam is the menu's
    // position and the high word tells a system menu.
    OnInitMenuPopup(reinterpret_cast<CMenu*>(wParam), LOWORD(WPARAM(lParam)), HIWORD(WPARAM(lParam)));
    return 0;
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
    if (bSysMenu || !pPopupMenu) return;
    CCmdUI state;
    state.m_pMenu = pPopupMenu;
    state.m_nIndexMax = pPopupMenu->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = pPopupMenu->GetMenuItemID(int(state.m_nIndex));
        if (state.m_nID == 0 || state.m_nID == UINT(-1)) continue;  // separators and sub-menus
        state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < kFirstSystemCommand);
        // An update may have removed items (the recent files) or added some.
        const UINT count = pPopupMenu->GetMenuItemCount();
        if (count < state.m_nIndexMax) {
            // Steps back by the number of items removed: at index 4, a count falling from 10 to 7
            // gives index 1. The minimum keeps the unsigned index from wrapping below 0. The loop
            // then passes items that carry the id just updated, so that they are not updated
            // again.
            state.m_nIndex -= std::min(state.m_nIndex, state.m_nIndexMax - count);
            while (state.m_nIndex < count && pPopupMenu->GetMenuItemID(int(state.m_nIndex)) == state.m_nID)
                ++state.m_nIndex;
        }
        state.m_nIndexMax = count;
    }
}

void CFrameWnd::OnClose()
{
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // Work with a nested loop on its stack still uses its documents: the close follows it.
        if (app->AnyDocumentInUse()) {
            app->DeferClose();
            return;
        }
        if (!app->SaveAllModified()) return;
        // Closing the documents can destroy this frame, which then deletes itself. Until
        // m_pMainWnd has been checked, only the local app pointer may be used, no member of the
        // frame.
        app->CloseAllDocuments(FALSE);
        if (!app->m_pMainWnd) {
            fw::PostQuitMessage(0);  // closing the documents destroyed the main window
            return;
        }
    } else if (CDocument* doc = GetActiveDocument(); doc && (doc->IsInUse() || !doc->CanCloseFrame(this))) {
        // For a frame that is not the main window, a document in use or one that refuses the close
        // keeps it open; a frame without a document closes at once.
        return;
    }
    DestroyWindow();
}
