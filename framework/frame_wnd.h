// Frame windows: a window with a caption, a menu bar, an accelerator table and an icon loaded
// from one resource id, that holds the views of documents and routes commands through the active
// view (and its document), itself and the application.
#pragma once

#include <memory>

#include "framework/accelerator.h"
#include "framework/cmd_ui.h"
#include "framework/document.h"
#include "framework/menu.h"
#include "framework/window.h"

class CDocTemplate;

// What a new frame is created for: the view class to make, the document it shows.
struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

namespace fw {
inline constexpr const char* kFrameOrViewClass = "AfxFrameOrView";
// The height of a frame's menu bar: a frame with a menu keeps the row even when the menu is empty.
inline constexpr int kMenuBarHeight = 20;
}  // namespace fw

class CFrameWnd : public CWnd {
    DECLARE_DYNAMIC(CFrameWnd)
    DECLARE_MESSAGE_MAP()
public:
    CFrameWnd() = default;
    ~CFrameWnd() override;

    // The place "wherever the framework puts it".
    static const RECT rectDefault;

    // Creates the frame from resource nIDResource: the caption is the first line of string
    // nIDResource, the menu, accelerator table and icon are those of the same id.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd = nullptr,
                           CCreateContext* pContext = nullptr);
    BOOL Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, CCreateContext* pContext);
    using CWnd::Create;

    // Creates the frame's contents: the context's view.
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    CWnd* CreateView(CCreateContext* pContext, UINT nID);

    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* pView);
    virtual CDocument* GetActiveDocument();
    // The frame whose view has the user's attention: this one, or an MDI frame's active child.
    virtual CFrameWnd* GetActiveFrame() { return this; }
    // Shows the frame and makes it the active one.
    virtual void ActivateFrame(int nCmdShow = -1);
    // Sends WM_INITIALUPDATE to its views and shows the frame.
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    // Places the frame's contents (the view, an MDI client) in its client area.
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    // With FWS_ADDTOTITLE the caption carries the active document's title.
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    // The client area in the frame's coordinates: the window below its menu bar.
    RECT ClientArea() const;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    // Menu and accelerator commands run only while their state says they are available.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Updates the state of every item of a pop-up that is about to open.
    void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);

    CMenu* m_hMenuDefault = nullptr;  // the frame's own menu (owned)
    HACCEL m_hAccelTable = nullptr;
    UINT m_nIDHelp = 0;
    BOOL m_bAutoMenuEnable = TRUE;  // commands without a handler are grey in menus

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Frames delete themselves when their window has gone.
    void PostNcDestroy() override { delete this; }
    int OnCreate(LPCREATESTRUCT lpcs);
    void OnClose();
    void OnSize(UINT nType, int cx, int cy);
    LRESULT OnInitMenuPopupMessage(WPARAM wParam, LPARAM lParam);
    // The tool bar and status bar toggles: this framework makes no bars, so they change nothing.
    void OnBarCheck(UINT) {}

    CView* m_pViewActive = nullptr;

    CString m_strTitle;  // the caption from the frame's resource

private:
    std::unique_ptr<CMenu> m_ownMenu;
};
