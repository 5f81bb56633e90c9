// Multiple-document frames: the main frame holds a client area (class "MDIClient") in which each
// document gets a child frame of its own. The main frame shows its own menu while no child is
// active, else the active child's shared menu (its document template's); commands go to the
// active child (its view and document) first.
#pragma once

#include "framework/frame_wnd.h"

class CMDIChildWnd;

namespace fw {
inline constexpr const char* kMDIFrameClass = "AfxMDIFrame";
inline constexpr const char* kMDIClientClass = "MDIClient";
inline constexpr const char* kMDIChildClass = "AfxMDIChild";
}  // namespace fw

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNAMIC(CMDIFrameWnd)
    DECLARE_MESSAGE_MAP()
public:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    // Creates the client area that holds the child frames.
    virtual BOOL CreateClient(LPCREATESTRUCT lpcs, CMenu* pWindowMenu);
    CWnd* GetMDIClient() { return &m_wndMDIClient; }

    CMDIChildWnd* MDIGetActive() const;
    // Makes the child the active one (brought to the top, its menu shown).
    void MDIActivate(CWnd* pWndActivate);
    // Cascade: each child a step lower and to the right of the one before, all of one size.
    void MDICascade();
    // Tile: the children one above the other, each the client area's full width.
    void MDITile();
    // Arranges minimised children; this framework shows none, so nothing moves.
    void MDIIconArrange() {}

    CFrameWnd* GetActiveFrame() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    void RecalcLayout(BOOL bNotify = TRUE) override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;

    // A child frame has gone: another one (the newest) becomes active, or none.
    void ChildDestroyed(CMDIChildWnd* child);
    // The menu that belongs on the bar now: the active child's shared menu, else the frame's own.
    void UpdateFrameMenu();

protected:
    // The visible children, oldest first.
    std::vector<CMDIChildWnd*> VisibleChildren() const;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnWindowCommand(UINT nID);
    void OnUpdateWindowCommand(CCmdUI* pCmdUI);
    void OnUpdateWindowNew(CCmdUI* pCmdUI);
    void OnWindowNew();

    CWnd m_wndMDIClient;
    CMDIChildWnd* m_pActiveChild = nullptr;
};

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNAMIC(CMDIChildWnd)
    DECLARE_MESSAGE_MAP()
public:
    // pParentWnd: the main MDI frame (null: the application's main window); the child's window
    // goes into that frame's client area.
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd = nullptr,
                   CCreateContext* pContext = nullptr) override;
    void ActivateFrame(int nCmdShow = -1) override;
    CMDIFrameWnd* GetMDIFrame() const;
    void MDIActivate();

    CMenu* m_hMenuShared = nullptr;  // the template's menu, shown while this child is active

protected:
    void AdjustCreateStruct(CREATESTRUCT& cs) override { cs.style |= WS_CHILD; }
    void OnDestroy();
};
