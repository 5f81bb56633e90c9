/*
 * Turns clicks on the job form into changes of the document and then redraws the form from the
 * document's fields. Open probes the chosen files and stores those it accepts as the job; Encode
 * hands the job to the document's runner with this view as status sink. The runner calls back
 * through SetItemStatus and through OnUpdate with kRefreshHint. Messages are handled while a file
 * is being read, so handlers can run in the middle of a pass: m_bBusy keeps Open and Encode from
 * starting then, and Abort merely clears a flag that the reading loop tests.
 */
#include "seal/mesker_view.h"

#include <cstdio>
#include <vector>

#include "framework/message_map.h"
#include "framework/string_table.h"
#include "framework/win_app.h"
#include "platform/win32/control_messages.h"

IMPLEMENT_DYNCREATE(CMeskerView, CFormView)

BEGIN_MESSAGE_MAP(CMeskerView, CFormView)
    ON_BN_CLICKED(IDC_OPEN, OnOpen)
    ON_BN_CLICKED(IDC_ENCODE, OnEncode)
    ON_BN_CLICKED(IDC_ABORT, OnAbort)
    ON_BN_CLICKED(IDC_CLOSE, OnCloseJob)
    ON_BN_CLICKED(IDC_EXIT, OnExit)
    ON_COMMAND(ID_TEST_FILENAME, OnFileName)
    ON_EN_CHANGE(IDC_TOTAL_SIZE, OnChangeTotalSize)
    ON_NOTIFY(NM_CUSTOMDRAW, IDC_PROGRESS, OnCustomDrawProgress)
    ON_WM_MEASUREITEM()
    ON_WM_DRAWITEM()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

namespace {

constexpr const char* kOpenFilter = "(AVI file) *.AVI|*.AVI|All Files (*.*)|*.*||";
constexpr DWORD kOpenFlags = OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST;
// The folder and each name take one extra byte for their terminator, and one more ends the list.
// With a 20-character folder and 12-character names, 21 + 13 * 155 + 1 = 2037 fits, so 155 files
// can be chosen.
constexpr DWORD kOpenBufferSize = 2048;  // room for a multiple selection
constexpr int kMainWindowMenuRow = 20;   // the main window's height beyond the form: its menu bar
constexpr int kViewOverhang = 20;        // the view is larger than its frame by this much

}  // namespace

CMeskerView::CMeskerView() : CFormView(IDD) {}

BOOL CMeskerView::PreCreateWindow(CREATESTRUCT& cs)
{
    return CFormView::PreCreateWindow(cs);
}

void CMeskerView::OnDraw(CDC*) {}

void CMeskerView::OnMouseMove(UINT, CPoint)
{
    Default();
}

void CMeskerView::OnCustomDrawProgress(NMHDR*, LRESULT* pResult)
{
    *pResult = CDRF_DODEFAULT;
}

void CMeskerView::UpdateControls()
{
    const CMeskerDoc* doc = GetDocument();
    if (!doc) return;
    const BOOL idle = !doc->m_bBusy;
    GetDlgItem(IDC_ENCODE)->EnableWindow(idle);
    // RunJob clears m_bDone before its first refresh, so Abort becomes available as the run
    // starts.
    GetDlgItem(IDC_ABORT)->EnableWindow(doc->m_bBusy && !doc->m_bDone);
    GetDlgItem(IDC_CLOSE)->EnableWindow(idle);
    GetDlgItem(IDC_EXIT)->EnableWindow(idle);
    // Open goes with Encode: a job must not change under a running pass.
    GetDlgItem(IDC_OPEN)->EnableWindow(idle);
    CWnd* progress = GetDlgItem(IDC_PROGRESS);
    progress->SendMessage(PBM_SETPOS, WPARAM(doc->m_nProgress));
    // Paints the bar at once; a paint message left in the queue would wait behind other messages
    // during a pass.
    progress->UpdateWindow();
    if (doc->m_bCompleted) FileList()->SendMessage(LB_SETTOPINDEX, 0);
}

void CMeskerView::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
    CMeskerDoc* doc = GetDocument();
    if (!doc) return;
    DDX_Text(pDX, IDC_FILE_NAME, doc->m_strFileName);
    DDX_Text(pDX, IDC_FILE_COUNT, doc->m_nFileCount);
    DDX_Text(pDX, IDC_TOTAL_SIZE, doc->m_nTotalBytes);
    // A value of the moment: what comes back from the box is dropped.
    CString summary;
    // The summary stays empty until a run has reached the end of the job. Counts of 0 and 1 take
    // the singular text, as in " 0 FILE FAILED."; 3 gives " 3 FILES FAILED.".
    if (doc->m_bCompleted) {
        const CString word = AfxLoadString(doc->m_nFailedCount <= 1 ? IDS_FILE_FAILED : IDS_FILES_FAILED);
        char text[256];
        std::snprintf(text, sizeof text, " %d %s", int(doc->m_nFailedCount), word.c_str());
        summary = text;
    }
    DDX_Text(pDX, IDC_STATE, summary);
}

void CMeskerView::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    CMeskerDoc* doc = GetDocument();
    if (!doc) return;
    // The range matches m_nProgress, which the sealing pass keeps as a percentage.
    GetDlgItem(IDC_PROGRESS)->SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    if (doc->m_nFileCount != 0) {
        FileList()->SendMessage(LB_RESETCONTENT);
        for (UINT i = 0; i < doc->m_nFileCount && i < doc->m_arrPaths.size(); ++i) {
            ProbeAndVerify(doc->GetPath(i));
            SetItemStatus(int(i), doc->m_nSealState);
        }
        FileList()->SendMessage(LB_SETTOPINDEX, 0);
    }
    UpdateControls();

    const SIZE form = GetTotalSize();
    // For a form of 400 by 300 the main window becomes 400 by 320 and the view 420 by 320, before
    // the frame is fitted to the view.
    if (CWnd* main = AfxGetMainWnd()) main->SetWindowPos(nullptr, 0, 0, form.cx, form.cy + kMainWindowMenuRow, 0);
    SetWindowPos(nullptr, 0, 0, form.cx + kViewOverhang, form.cy + kViewOverhang, 0);
    ResizeParentToFit(TRUE);
}

void CMeskerView::OnUpdate(CView*, LPARAM lHint, CObject*)
{
    if (LOWORD(WPARAM(lHint)) != kRefreshHint) return;
    UpdateControls();
    UpdateData(FALSE);
}

// The answer the callers use is m_nSealState, not the return value. It is cleared first so that
// the previous file's state cannot remain when the probe fails. A document must be attached.
BOOL CMeskerView::ProbeAndVerify(const CString& path)
{
    CMeskerDoc* doc = GetDocument();
    doc->m_nSealState = SEAL_NONE;
    if (!doc->ProbeSeal(path)) return FALSE;
    if (doc->m_nSealState == SEAL_PRESENT && !doc->m_bForceReseal && !doc->VerifySeal(path)) return FALSE;
    return TRUE;
}

void CMeskerView::OnEncode()
{
    CMeskerDoc* doc = GetDocument();
    if (!doc || doc->m_bBusy) return;  // a click queued before the run made Encode grey
    fw::DocumentUse use(doc);
    doc->RunJob(this);
}

void CMeskerView::OnAbort()
{
    if (CMeskerDoc* doc = GetDocument()) doc->m_bContinue = FALSE;
    UpdateControls();
}

void CMeskerView::OnCloseJob()
{
    FileList()->SendMessage(LB_RESETCONTENT);
    if (CMeskerDoc* doc = GetDocument()) doc->ResetJob();
    UpdateControls();
    UpdateData(FALSE);
}

void CMeskerView::OnExit()
{
    // Posted, not sent, so this handler returns before the window starts to close.
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_CLOSE, 0, 0);
}

void CMeskerView::OnOpen()
{
    CMeskerDoc* doc = GetDocument();
    if (!doc || doc->m_bBusy) return;
    fw::DocumentUse use(doc);
    // Set before the dialog opens, because its modal loop also dispatches messages. It is cleared
    // below after OK and Cancel alike; Cancel leaves the old job as it was.
    doc->m_bBusy = TRUE;
    UpdateControls();
    CFileDialog dialog(TRUE, "AVI", nullptr, kOpenFlags, kOpenFilter);
    // Must outlive BuildJobFromChosen, which still reads the names from it. The zeroed start means
    // no file name is suggested.
    std::vector<char> names(kOpenBufferSize, '\0');
    dialog.m_ofn.lpstrFile = names.data();
    dialog.m_ofn.nMaxFile = kOpenBufferSize;
    if (dialog.DoModal() == IDOK) BuildJobFromChosen(dialog);
    doc->m_bBusy = FALSE;
    UpdateControls();
    UpdateData(FALSE);
}

void CMeskerView::BuildJobFromChosen(const CFileDialog& dialog)
{
    CMeskerDoc* doc = GetDocument();
    OnCloseJob();
    doc->m_nFileCount = 1;  // one more than the paths appended, until the last is taken
    doc->m_arrPaths.clear();
    bool rejected = false;
    for (POSITION pos = dialog.GetStartPosition(); pos;) {
        const CString path = dialog.GetNextPathName(pos);
        ProbeAndVerify(path);
        // A file with any seal state other than SEAL_NONE is left out unless resealing is forced.
        if (doc->m_nSealState != SEAL_NONE && !doc->m_bForceReseal) continue;
        // Kept so that a file AddFileByPath refuses leaves no trace in the total or the name box.
        const DWORD totalBefore = doc->m_nTotalBytes;
        const CString nameBefore = doc->m_strFileName;
        if (doc->AddFileByPath(path)) {
            doc->m_arrPaths.push_back(path);
            ++doc->m_nFileCount;
        } else {
            // The paths taken so far stay the job.
            doc->m_nFileCount = UINT(doc->m_arrPaths.size()) + 1;
            doc->m_nTotalBytes = totalBefore;
            doc->m_strFileName = nameBefore;
            rejected = true;
        }
    }
    // Three files with the second refused: the count goes 1, 2, stays 2, then 3, and ends here as
    // 2, the number of stored paths.
    --doc->m_nFileCount;
    // Reported once at the next idle moment, also when files after it were taken.
    if (rejected) doc->m_bPathValid = FALSE;
    for (UINT i = 0; i < doc->m_nFileCount; ++i) {
        const CString text = seal::ListTextOf(doc->GetPath(i));
        // A list box with LBS_HASSTRINGS copies the text, so the temporary string may go away
        // after the call.
        FileList()->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
}
