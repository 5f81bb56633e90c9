/*
 * Runs a main frame whose client area is filled by one MDI client window, with the document frames
 * as children of that client. The active child is the shared state: the menu bar, the caption and
 * the command route of the main frame follow it. MDIActivate changes it and refreshes menu and
 * caption, and a child that is destroyed reports through ChildDestroyed so that another can take
 * its place. The main frame's client window must exist before a child frame can be loaded.
 */
#include "framework/mdi.h"

#include <algorithm>

#include "framework/command_ids.h"
#include "framework/doc_template.h"
#include "framework/message_map.h"
#include "framework/string_table.h"
#include "framework/win_app.h"

IMPLEMENT_DYNAMIC(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNAMIC(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
    ON_COMMAND_RANGE(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_HORZ, OnWindowCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_HORZ, OnUpdateWindowCommand)
    ON_COMMAND(ID_WINDOW_NEW, OnWindowNew)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_NEW, OnUpdateWindowNew)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

// --- The main frame

BOOL CMDIFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // Set before the base class runs, which would otherwise fill in the plain frame class.
    if (!cs.lpszClass) cs.lpszClass = fw::kMDIFrameClass;
    return CFrameWnd::PreCreateWindow(cs);
}

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext*)
{
    // Takes the place of the view a plain frame makes here; the context is not used, since views
    // belong to the child frames.
    return CreateClient(lpcs, nullptr);
}

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT, CMenu*)
{
    const RECT r = ClientArea();
    return m_wndMDIClient.CreateEx(0, fw::kMDIClientClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, r.left,
                                   r.top, r.right - r.left, r.bottom - r.top, this, 0);
}

void CMDIFrameWnd::RecalcLayout(BOOL)
{
    // A layout can be asked for while there is no client window; there is nothing to place then.
    if (!m_wndMDIClient.m_hWnd) return;
    const RECT r = ClientArea();
    m_wndMDIClient.SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                SWP_NOZORDER | SWP_NOACTIVATE);
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const
{
    // The stored pointer counts only while the child is alive and still has its window; otherwise
    // there is no active child.
    return fw::IsLiveWindow(m_pActiveChild) && m_pActiveChild->m_hWnd ? m_pActiveChild : nullptr;
}

void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate)
{
    auto* child = dynamic_cast<CMDIChildWnd*>(pWndActivate);
    // Windows that are not child frames of this frame's own client are ignored.
    if (!child || child->GetParent() != &m_wndMDIClient) return;
    // Compared before the assignment, because MDIGetActive reads the member about to change. Only
    // a real change raises the child, but menu and caption are refreshed either way.
    const bool changed = child != MDIGetActive();
    m_pActiveChild = child;
    if (changed) child->SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    UpdateFrameMenu();
    OnUpdateFrameTitle(TRUE);
}

void CMDIFrameWnd::ChildDestroyed(CMDIChildWnd* child)
{
    // The end of a child that is not active changes neither menu nor caption.
    if (m_pActiveChild != child) return;
    // Cleared first: if no other child is left, the menu and caption updates below must not find
    // the one being destroyed.
    m_pActiveChild = nullptr;
    const std::vector<CWnd*>& children = m_wndMDIClient.GetChildren();
    // Searches from the end of the client's list, so the last remaining child frame becomes
    // active. The closing child may still be in the list and is passed over.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (*it != child)
            if (auto* other = dynamic_cast<CMDIChildWnd*>(*it)) {
                MDIActivate(other);
                return;
            }
    UpdateFrameMenu();
    OnUpdateFrameTitle(TRUE);
}

void CMDIFrameWnd::UpdateFrameMenu()
{
    CMDIChildWnd* active = MDIGetActive();
    // The active child's shared menu is shown in the main frame; without a child, or for one
    // without such a menu, the frame's own menu returns.
    CMenu* menu = active && active->m_hMenuShared ? active->m_hMenuShared : m_hMenuDefault;
    if (GetMenu() != menu) SetMenu(menu);
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::VisibleChildren() const
{
    std::vector<CMDIChildWnd*> children;
    // Hidden children are left out, so that cascading and tiling reserve no place for them.
    for (CWnd* w : m_wndMDIClient.GetChildren())
        if (auto* child = dynamic_cast<CMDIChildWnd*>(w); child && (child->GetStyle() & WS_VISIBLE))
            children.push_back(child);
    return children;
}

void CMDIFrameWnd::MDICascade()
{
    constexpr int kStep = 20;
    const std::vector<CMDIChildWnd*> children = VisibleChildren();
    if (children.empty()) return;
    RECT client;
    m_wndMDIClient.GetClientRect(&client);
    const int n = int(children.size());
    // Leaves room for the steps: three children in 800 by 600 are each 760 by 560, and the last,
    // at (40, 40), ends exactly at the corner. Half the client area is the least size, so with 30
    // children the width is 400, not 220, and the last ones reach past the edge.
    const int cx = std::max<int>(client.right - (n - 1) * kStep, client.right / 2);
    const int cy = std::max<int>(client.bottom - (n - 1) * kStep, client.bottom / 2);
    for (int i = 0; i < n; ++i)
        children[size_t(i)]->SetWindowPos(nullptr, i * kStep, i * kStep, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMDIFrameWnd::MDITile()
{
    const std::vector<CMDIChildWnd*> children = VisibleChildren();
    if (children.empty()) return;
    RECT client;
    m_wndMDIClient.GetClientRect(&client);
    const int n = int(children.size());
    for (int i = 0; i < n; ++i) {
        // Both edges are computed from the index, so the rounding leaves no gap: three children in
        // a height of 100 get 0-33, 33-66 and 66-100.
        const int top = int(client.bottom) * i / n;
        const int bottom = int(client.bottom) * (i + 1) / n;
        children[size_t(i)]->SetWindowPos(nullptr, 0, top, client.right, bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    CMDIChildWnd* active = MDIGetActive();
    return active ? static_cast<CFrameWnd*>(active) : this;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    // The active child is asked first; what it leaves unhandled goes through this frame's own
    // route, which ends at the application.
    if (CMDIChildWnd* active = MDIGetActive(); active && active->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (!(GetStyle() & FWS_ADDTOTITLE) || !bAddToTitle) return;
    CMDIChildWnd* active = MDIGetActive();
    CDocument* doc = active ? active->GetActiveDocument() : nullptr;
    // The order is the reverse of a plain frame's: "Jobs - Job1", or just "Jobs" without a titled
    // document.
    SetWindowText(doc && !doc->GetTitle().empty() ? m_strTitle + " - " + doc->GetTitle() : m_strTitle);
}

void CMDIFrameWnd::OnWindowCommand(UINT nID)
{
    switch (nID) {
    case ID_WINDOW_CASCADE:
        MDICascade();
        break;
    case ID_WINDOW_TILE_HORZ:
        MDITile();
        break;
    // The other ids of the mapped range, ID_WINDOW_ARRANGE among them, come here.
    default:
        MDIIconArrange();
        break;
    }
}

void CMDIFrameWnd::OnUpdateWindowCommand(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(MDIGetActive() != nullptr);
}

// A new view's initial update would run inside work that holds the document (a run, a dialog):
// no new window for a document in use.
void CMDIFrameWnd::OnUpdateWindowNew(CCmdUI* pCmdUI)
{
    CMDIChildWnd* active = MDIGetActive();
    CDocument* doc = active ? active->GetActiveDocument() : nullptr;
    pCmdUI->Enable(doc && !doc->IsInUse());
}

void CMDIFrameWnd::OnWindowNew()
{
    // Another frame and view for the active child's document.
    CMDIChildWnd* active = MDIGetActive();
    CDocument* doc = active ? active->GetActiveDocument() : nullptr;
    CDocTemplate* docTemplate = doc ? doc->GetDocTemplate() : nullptr;
    // Without an active child, a document or its template there is nothing to make a second window
    // from.
    if (!docTemplate) return;
    CFrameWnd* frame = docTemplate->CreateNewFrame(doc, active);
    // Loading a child frame sends no initial update, so it is asked for here, once the frame
    // exists.
    if (frame) docTemplate->InitialUpdateFrame(frame, doc, TRUE);
}

// --- Child frames

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    // Without a parent the application's main window is used; one that is not an MDI frame, or has
    // no client window yet, makes the load fail.
    auto* main = dynamic_cast<CMDIFrameWnd*>(pParentWnd ? pParentWnd : AfxGetMainWnd());
    if (!main || !main->GetMDIClient()->m_hWnd) return FALSE;
    m_nIDHelp = nIDResource;
    const CString text = AfxLoadString(nIDResource);
    m_strTitle = text.substr(0, text.find('\n'));
    if (HICON icon = fw::LoadIconResource(nIDResource)) SetIcon(icon, TRUE);
    // The parent is the client window, not the main frame: MDIActivate accepts only such children,
    // and GetMDIFrame climbs these two levels. No menu is set on the child itself.
    return CreateEx(0, fw::kMDIChildClass, m_strTitle.c_str(), dwDefaultStyle | WS_CHILD, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, main->GetMDIClient(), 0, pContext);
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    CWnd* client = GetParent();
    return client ? dynamic_cast<CMDIFrameWnd*>(client->GetParent()) : nullptr;
}

void CMDIChildWnd::MDIActivate()
{
    if (CMDIFrameWnd* main = GetMDIFrame()) main->MDIActivate(this);
}

void CMDIChildWnd::ActivateFrame(int nCmdShow)
{
    ShowWindow(nCmdShow == -1 ? SW_SHOW : nCmdShow);
    // Goes through the main frame instead of only raising the window, so that its menu and caption
    // change along with the active child.
    MDIActivate();
}

void CMDIChildWnd::OnDestroy()
{
    // Reported while the child object still exists, so that the main frame does not go on holding
    // it as the active child.
    if (CMDIFrameWnd* main = GetMDIFrame()) main->ChildDestroyed(this);
}
