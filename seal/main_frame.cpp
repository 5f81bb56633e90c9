/*
 * Fixes the main window's size and style, tags it once created, and handles its closing. On close,
 * running jobs are only asked to stop through their m_bContinue flag and open file dialogs are
 * cancelled; the base class then gets the close request in either case.
 */
#include "seal/main_frame.h"

#include "framework/file_dialog.h"
#include "framework/message_map.h"
#include "framework/win_app.h"
#include "seal/mesker_doc.h"

IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

namespace {
constexpr int kWidth = 515;
constexpr int kHeight = 340;
// Sizing border, minimise and maximise boxes, and the job's name in the caption go.
constexpr DWORD kKeptStyle = 0xFFF87FFF;
}  // namespace

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.cx = kWidth;
    cs.cy = kHeight;
    // The mask clears bits 15 to 18 before the base class sees the style; caption and system menu
    // stay.
    cs.style &= LONG(kKeptStyle);
    return CMDIFrameWnd::PreCreateWindow(cs);
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CMDIFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
    SetWindowLong(GWL_USERDATA, LONG(kTag));
    return 0;
}

void CMainFrame::OnClose()
{
    CWinApp* app = AfxGetApp();
    if (app && app->AnyDocumentInUse()) {
        StopRunningJobs();
        CFileDialog::CancelShownDialogs();
    }
    CMDIFrameWnd::OnClose();
}

void CMainFrame::StopRunningJobs()
{
    CWinApp* app = AfxGetApp();
    for (POSITION t = app->GetFirstDocTemplatePosition(); t;) {
        CDocTemplate* docTemplate = app->GetNextDocTemplate(t);
        for (POSITION d = docTemplate->GetFirstDocPosition(); d;) {
            auto* job = dynamic_cast<CMeskerDoc*>(docTemplate->GetNextDoc(d));
            // Idle jobs are left alone, so their m_bContinue stays as it was.
            if (job && job->IsInUse() && job->m_bBusy) job->m_bContinue = FALSE;
        }
    }
}
